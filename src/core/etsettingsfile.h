#pragma once

#include "core/etregularfile.h"
#include "core/etsettingsini.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

struct ETWriteFailure;

// One settings file as this process holds it: the values last read from it with the changes
// made since on top. All settings objects on the file share the one object, so that what one
// changes the others see at once, and a change that could not be written stays for the next
// write.
//
// Only write() puts the file on disk: its text comes from ETSettingsIni and goes through
// ETSafeFile, under the lock file QSettings takes too ("<file>.lock"), onto what the file holds
// at that moment, so that keys another program wrote meanwhile stay. QSettings' own commit is
// never used: on a nearly full disk it puts an empty or cut file in place of the settings.
class ETSettingsFile
{
public:
    // Settings take a few KB; a larger file is not one of them.
    static constexpr qint64 maxBytes = 4 * 1024 * 1024;

    // The object of the file, made on first use; an empty name gives one that is kept in
    // memory only.
    static std::shared_ptr<ETSettingsFile> of(const QString &fileName);
    // Test-only: forgets every file with its unwritten changes.
    static void forgetAllForTests();

    explicit ETSettingsFile(const QString &fileName);
    ETSettingsFile(const ETSettingsFile &) = delete;
    ETSettingsFile &operator=(const ETSettingsFile &) = delete;

    QString fileName() const { return m_fileName; }

    // Reads the file again. Opened or Missing: the values are the file's (none for a missing
    // one) with the unwritten changes on top; otherwise the file is not used and the values
    // stay. A file with parts that cannot be read is logged once, when it is read first.
    ETRegularFile::Status load();

    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    // Removes the key and every key below it.
    void remove(const QString &key);

    // Writes the changes that are not on the disk yet, also those a failed write left; a file
    // whose values would stay as they are is left alone. False with `failure` when the file
    // could not be written: it stays as it was, and the changes stay for the next write. A
    // file its owner made read-only is never written (failure.readOnly).
    bool write(ETWriteFailure *failure);
    // How many changes were made so far: tells a retry of the same changes from new ones.
    quint64 changeCount() const;

private:
    // A key set to a value, or removed with the keys below it (no value).
    struct Change
    {
        QString key;
        std::optional<QVariant> value;
    };

    static void apply(ETSettingsIni::Values &values, const Change &change);
    void change(const Change &change);
    // Takes the text as the file's content, when it is new.
    void adopt(const QByteArray &text);
    bool writeLocked(const QByteArray &text, ETWriteFailure *failure);

    const QString m_fileName;
    mutable QMutex m_mutex;
    QByteArray m_fileText;
    ETSettingsIni::Values m_fileValues;
    ETSettingsIni::Values m_values;
    QList<Change> m_unwritten;
    // Changes were made that are not on the disk yet.
    bool m_pending = false;
    quint64 m_changes = 0;
};
