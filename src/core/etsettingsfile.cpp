#include "core/etsettingsfile.h"

#include "core/etsafefile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutexLocker>

#include <sys/stat.h>

namespace {

// The settings may hold customer data: the file is its owner's only, from its first byte on.
constexpr mode_t kSettingsFileMode = 0600;
// Another program writes the settings in a moment; a lock held longer belongs to a hung one.
constexpr int kSettingsFileLockWaitMs = 5000;
// The lock file takes a block of its own.
constexpr qint64 kSettingsFileLockRoom = 4096;

QMutex settingsFileRegistryMutex;

QHash<QString, std::shared_ptr<ETSettingsFile>> &settingsFileRegistry()
{
    static QHash<QString, std::shared_ptr<ETSettingsFile>> files;
    return files;
}

// "a//b/" and "/a/b" name the key "a/b", as in QSettings.
QString settingsFileKey(const QString &key)
{
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

QString settingsFileLockReason(QLockFile::LockError error)
{
    switch (error) {
    case QLockFile::LockFailedError:
        return QStringLiteral("another program holds its lock file");
    case QLockFile::PermissionError:
        return QStringLiteral("its lock file cannot be created here");
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        break;
    }
    return QStringLiteral("its lock file cannot be written");
}

} // namespace

std::shared_ptr<ETSettingsFile> ETSettingsFile::of(const QString &fileName)
{
    const QString path = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
    QMutexLocker lock(&settingsFileRegistryMutex);
    std::shared_ptr<ETSettingsFile> &file = settingsFileRegistry()[path];
    if (!file)
        file = std::make_shared<ETSettingsFile>(path);
    return file;
}

void ETSettingsFile::forgetAllForTests()
{
    QMutexLocker lock(&settingsFileRegistryMutex);
    settingsFileRegistry().clear();
}

ETSettingsFile::ETSettingsFile(const QString &fileName)
    : m_fileName(fileName)
{
}

ETRegularFile::Status ETSettingsFile::load()
{
    QMutexLocker lock(&m_mutex);
    QByteArray text;
    const ETRegularFile::Status status = ETRegularFile::read(m_fileName, maxBytes, text);
    if (status == ETRegularFile::Opened || status == ETRegularFile::Missing)
        adopt(text);
    return status;
}

void ETSettingsFile::adopt(const QByteArray &text)
{
    if (text == m_fileText)
        return;
    m_fileText = text;
    if (!ETSettingsIni::read(text, &m_fileValues))
        qWarning().noquote() << QStringLiteral("The settings file %1 is malformed; what cannot be read is ignored and "
                                               "dropped when settings are saved")
                                    .arg(m_fileName);
    m_values = m_fileValues;
    for (const Change &each : std::as_const(m_unwritten))
        apply(m_values, each);
}

QVariant ETSettingsFile::value(const QString &key, const QVariant &defaultValue) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.value(settingsFileKey(key), defaultValue);
}

bool ETSettingsFile::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(settingsFileKey(key));
}

void ETSettingsFile::setValue(const QString &key, const QVariant &value)
{
    change({settingsFileKey(key), value});
}

void ETSettingsFile::remove(const QString &key)
{
    change({settingsFileKey(key), std::nullopt});
}

void ETSettingsFile::apply(ETSettingsIni::Values &values, const Change &change)
{
    if (change.value) {
        values.insert(change.key, *change.value);
        return;
    }
    const QString below = change.key + u'/';
    values.removeIf([&](const auto &entry) { return entry.key() == change.key || entry.key().startsWith(below); });
}

void ETSettingsFile::change(const Change &change)
{
    QMutexLocker lock(&m_mutex);
    // A value set again replaces the one set before; a removal also takes the keys below.
    if (change.value)
        m_unwritten.removeIf([&](const Change &each) { return each.value && each.key == change.key; });
    m_unwritten.append(change);
    apply(m_values, change);
    m_pending = true;
    ++m_changes;
}

quint64 ETSettingsFile::changeCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_changes;
}

bool ETSettingsFile::write(ETWriteFailure *failure)
{
    QMutexLocker lock(&m_mutex);
    if (!m_pending || m_fileName.isEmpty())
        return true;
    const QString folder = QFileInfo(m_fileName).absolutePath();
    if (!QDir().mkpath(folder)) {
        *failure = ETWriteFailure{m_fileName, QStringLiteral("its folder cannot be created"),
                                  ETSafeFile::noRoomFor(QFileInfo(folder).absolutePath(), 1)};
        return false;
    }
    QLockFile fileLock(m_fileName + QStringLiteral(".lock"));
    if (!fileLock.tryLock(kSettingsFileLockWaitMs)) {
        *failure = ETWriteFailure{m_fileName, settingsFileLockReason(fileLock.error()),
                                  ETSafeFile::noRoomFor(folder, kSettingsFileLockRoom)};
        return false;
    }
    // What another program wrote since the file was read stays; the changes go on top.
    QByteArray onDisk;
    const ETRegularFile::Status status = ETRegularFile::read(m_fileName, maxBytes, onDisk);
    if (status != ETRegularFile::Opened && status != ETRegularFile::Missing) {
        *failure = ETWriteFailure{m_fileName, ETRegularFile::describe(status, maxBytes), false};
        return false;
    }
    adopt(onDisk);
    const QByteArray text = ETSettingsIni::write(m_values);
    if (text != ETSettingsIni::write(m_fileValues)) {
        if (!writeLocked(text, failure))
            return false;
        m_fileText = text;
        m_fileValues = m_values;
    }
    m_unwritten.clear();
    m_pending = false;
    return true;
}

bool ETSettingsFile::writeLocked(const QByteArray &text, ETWriteFailure *failure)
{
    const QByteArray name = QFile::encodeName(m_fileName);
    struct stat existing {};
    if (::stat(name.constData(), &existing) == 0) {
        // The customer's own word, whoever runs the program (the administrator may write
        // any file): a file its owner may not write stays as it is.
        if (!(existing.st_mode & S_IWUSR)) {
            *failure = ETWriteFailure{m_fileName, QStringLiteral("the file is read-only"), false, true};
            return false;
        }
        // A file another tool left readable to others is made private before the new text goes in.
        if ((existing.st_mode & 07777) != kSettingsFileMode)
            ::chmod(name.constData(), kSettingsFileMode);
    }
    return ETSafeFile::writeFile(m_fileName, text, failure, kSettingsFileMode);
}
