#pragma once

#include <QByteArray>
#include <QString>

// The character sets of text files written by older programs: UTF-8, ISO 8859-1 and
// ISO 8859-2. Bytes that do not fit the set are decoded as the replacement character.
class ETLegacyTextCodec
{
public:
    enum Charset { Utf8, Latin1, Latin2 };

    static QString decode(const QByteArray &bytes, Charset charset);
};
