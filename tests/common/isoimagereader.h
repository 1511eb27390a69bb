#pragma once

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "lumotestutil.h"

#include <ftw.h>
#include <sys/stat.h>

// Reads ISO images back with xorriso, a reader that shares no code with the program.
namespace IsoImageReader {

// What xorriso printed on standard output (with the exit code in `exitCode`).
inline QByteArray xorriso(const QStringList &arguments, int *exitCode = nullptr)
{
    // Names are UTF-8 whatever locale the test runs under; without this xorriso mangles
    // non-ASCII Joliet names when no locale is set.
    QProcess process;
    process.start(QStringLiteral("xorriso"), QStringList{QStringLiteral("-local_charset"), QStringLiteral("UTF-8")} + arguments);
    process.waitForFinished(LumoTest::busyMachineWaitMs);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput() + process.readAllStandardError();
}

// Path inside the image → size in bytes (-1 for folders). `joliet` reads the Joliet tree
// instead of the Rock Ridge names.
inline QMap<QString, qint64> listing(const QString &image, bool joliet)
{
    QStringList arguments;
    if (joliet)
        arguments << QStringLiteral("-read_fs") << QStringLiteral("norock");
    arguments << QStringLiteral("-indev") << image << QStringLiteral("-find") << QStringLiteral("/")
              << QStringLiteral("-exec") << QStringLiteral("lsdl");
    QMap<QString, qint64> result;
    static const QRegularExpression line(QStringLiteral("^([-dl])\\S+\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s.*'(/.*)'$"));
    const QStringList lines = QString::fromUtf8(xorriso(arguments)).split(QLatin1Char('\n'));
    for (const QString &text : lines) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch() || match.captured(3) == QLatin1String("/"))
            continue;
        result.insert(match.captured(3), match.captured(1) == QLatin1String("d") ? -1 : match.captured(2).toLongLong());
    }
    return result;
}

// The volume id of the image's primary descriptor.
inline QString volumeId(const QString &image)
{
    static const QRegularExpression line(QStringLiteral("Volume Id\\s*:\\s*(.*)"));
    const QRegularExpressionMatch match =
        line.match(QString::fromUtf8(xorriso({QStringLiteral("-indev"), image, QStringLiteral("-pvd_info")})));
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// Extracts the whole image into the folder; true on success. The folders come out as the
// disc has them, read-only; they are given back the owner's write permission, so that the
// test's temporary folder can be removed by a user other than root too.
inline bool extract(const QString &image, const QString &folder)
{
    int exitCode = -1;
    xorriso({QStringLiteral("-osirrox"), QStringLiteral("on"), QStringLiteral("-indev"), image,
             QStringLiteral("-extract"), QStringLiteral("/"), folder},
            &exitCode);
    ::nftw(
        QFile::encodeName(folder).constData(),
        [](const char *path, const struct stat *found, int type, FTW *) {
            if (type == FTW_D || type == FTW_DNR)
                ::chmod(path, (found->st_mode & 07777) | S_IRWXU);
            return 0;
        },
        16, FTW_PHYS);
    return exitCode == 0;
}

} // namespace IsoImageReader
