#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// The translation context of texts that come from configuration and resource files
// (program name, start-screen captions, calendar schema names). The file's text is the
// source text, taken as UTF-8; without a translation it comes back unchanged.
class ETTranslate
{
    Q_DECLARE_TR_FUNCTIONS(ETTranslate)

public:
    static QString tr(const QString &text) { return tr(text.toUtf8()); }
    static QString tr(const QByteArray &text)
    {
        return QCoreApplication::translate("ETTranslate", text.constData());
    }
};
