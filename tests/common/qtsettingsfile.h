#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

class QSettings;

// What QSettings makes of a settings file, as a program started now would. QSettings keeps
// every file it read in a cache that answers while the file's size and time stamp look the
// same; the program writes its settings file itself, so these helpers hand QSettings a copy
// under a name it has never seen.
namespace LumoTest {

struct QtSettingsReading
{
    QMap<QString, QVariant> values;
    bool formatError = false;
};

QtSettingsReading qtReadSettings(const QByteArray &text);
// The program's settings store; a missing one has no values.
QtSettingsReading qtReadStore();
// The text QSettings writes for the values.
QByteArray qtWriteSettings(const QMap<QString, QVariant> &values);
// Another program changes the store through QSettings; false when that failed.
bool qtChangeStore(const std::function<void(QSettings &)> &change);

} // namespace LumoTest
