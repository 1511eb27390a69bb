/*
 * Lets tests read, write and change settings text through QSettings, by way of temporary files in
 * the system's temp folder. Each helper takes a fresh name, works on that file with QSettings and
 * removes it at the end. The store itself is read and written as plain bytes and is never opened
 * by QSettings here.
 */
#include "qtsettingsfile.h"

#include "lumotestutil.h"

#include "core/etconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

// A name of its own for every use, so that none QSettings saw before comes again.
QString qtSettingsFreshName()
{
    // Goes up with every call, and the process id keeps test programs running side by side apart:
    // process 4711 gets qtsettings-4711-1.conf, then qtsettings-4711-2.conf.
    static int count = 0;
    return QDir::tempPath()
           + QStringLiteral("/qtsettings-%1-%2.conf").arg(QCoreApplication::applicationPid()).arg(++count);
}

QByteArray qtSettingsFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

namespace LumoTest {

QtSettingsReading qtReadSettings(const QByteArray &text)
{
    const QString name = qtSettingsFreshName();
    QtSettingsReading reading;
    if (!writeFile(name, text))
        return reading;
    {
        const QSettings settings(name, QSettings::IniFormat);
        // A key that is empty after its section has no value QSettings could give.
        for (const QString &key : settings.allKeys())
            reading.values.insert(key, key.isEmpty() || key.endsWith(u'/') ? QVariant() : settings.value(key));
        // Known only once every section was read.
        reading.formatError = settings.status() == QSettings::FormatError;
    }
    QFile::remove(name);
    return reading;
}

QtSettingsReading qtReadStore()
{
    // A missing store reads as empty bytes, which QSettings takes as a file without keys.
    return qtReadSettings(qtSettingsFileBytes(ETConfig::storeFileName()));
}

QByteArray qtWriteSettings(const QMap<QString, QVariant> &values)
{
    const QString name = qtSettingsFreshName();
    {
        // QSettings writes its pending values when it is destroyed, so this block must end before
        // the file is read back.
        QSettings settings(name, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    const QByteArray text = qtSettingsFileBytes(name);
    QFile::remove(name);
    return text;
}

bool qtChangeStore(const std::function<void(QSettings &)> &change)
{
    const QString name = qtSettingsFreshName();
    if (!writeFile(name, qtSettingsFileBytes(ETConfig::storeFileName())))
        return false;
    bool written = false;
    {
        QSettings settings(name, QSettings::IniFormat);
        change(settings);
        // Writes the changes out now, so that the status below covers the writing too. The store
        // is overwritten just when that went well.
        settings.sync();
        written = settings.status() == QSettings::NoError;
    }
    written = written && writeFile(ETConfig::storeFileName(), qtSettingsFileBytes(name));
    QFile::remove(name);
    return written;
}

} // namespace LumoTest
