#pragma once

#include "core/etxmlconfig.h"

#include <QDateTime>
#include <QMutex>
#include <QString>

// The program's version, build date and distribution channel from "version.xml", so that
// the installer of an edition can set them. Option -V replaces the version text.
class ETVersionConfig : public ETXMLConfig
{
public:
    // The one object; the first call reads "version.xml" ("default.xml" when it is unusable).
    static ETVersionConfig *instance();
    // Test-only: the next instance() reads the file anew and has no override.
    static void resetForTests();

    // The override when set, else "number" of "version" ("1.0.0").
    QString version() const;
    // Set by option -V; an empty text means none.
    void setVersionOverride(const QString &version);
    QString versionOverride() const;

    // "date" of "build" as ISO 8601; without it the time the program was built
    // (programBuildDate). A text that is no ISO date gives an invalid date-time.
    QDateTime buildDate() const;
    // When this program was built, stamped by the build.
    static QDateTime programBuildDate();
    // buildDate() as "yyyyMMddhhmmss".
    QString buildDateString() const;
    QString distributionChannel() const;
    QString softwareSource() const;

    // The version as one integer: each dot-separated part in turn, result times 1000 plus
    // the part (1.2.3 is 1002003). Held within the range of int, which project files store.
    int versionNumber() const;
    // Parts shorter than three characters padded to two digits: 1.2.3 is 01.02.03.
    QString twoDigitVersion() const;

private:
    ETVersionConfig();

    mutable QMutex m_mutex;
    QString m_versionOverride;
};
