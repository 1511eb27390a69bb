#pragma once

#include <QFileInfo>
#include <QMap>
#include <QString>

// The keys of an order text file (the INI-like text an order of an older ordering program
// carries): sections "[..]", subsections "(..)" and "key=value" lines, read into a sorted
// map from the full key (section prefix and the key in upper case) to its value. A key
// containing "CHARACTERSET" switches the character set of the lines after it: 1 ISO 8859-1,
// 2 UTF-8, 3 ISO 8859-2; the file starts in UTF-8.
//
// Bounds: a file of more than 8 MB, a line longer than 64 KB or more than 100000 keys is
// refused as a whole (logged with the bound); only regular files are read.
class ETOrderTextKeyMap
{
public:
    static constexpr qint64 MaxBytes = 8 * 1024 * 1024;
    static constexpr qint64 MaxLineBytes = 64 * 1024;
    static constexpr int MaxKeys = 100000;

    // Empty when the file cannot be read or passes a bound.
    static QMap<QString, QString> read(const QFileInfo &file);
    // The same for text already in memory (lines separated by LF or CR LF).
    static QMap<QString, QString> parse(const QByteArray &bytes, const QString &source);
};
