#include "core/etconfig.h"

#include "core/etregularfile.h"
#include "core/etrundirectory.h"
#include "core/etsafefile.h"
#include "core/etuserquestions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {

const QString s_organisation = QStringLiteral("Lumo Color");
const QString s_application = QStringLiteral("Tovalin");

constexpr QFileDevice::Permissions s_ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Where the native format keeps the store, worked out without opening it.
QString nativeStoreFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + s_organisation
           + QLatin1Char('/') + s_application + QStringLiteral(".conf");
}

// Every value operation opens and closes the store, so a broken store would be reported on
// each of them; each finding is reported once, until the file changes.
bool firstReportOf(const QString &fileName, const QString &finding)
{
    static QMutex mutex;
    static QSet<QString> reported;
    const QFileInfo info(fileName);
    const QString key = finding + QLatin1Char('|') + fileName + QLatin1Char('|')
                        + QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|')
                        + QString::number(info.size());
    QMutexLocker lock(&mutex);
    if (reported.contains(key))
        return false;
    reported.insert(key);
    return true;
}

// Only a regular file (or none yet) is the store: a FIFO or device would block the start in
// open() or never end, and a folder can keep nothing. The session then starts from the
// defaults and keeps its changes in the run directory.
QSettings *newStore()
{
    const QString fileName = nativeStoreFileName();
    if (!QFileInfo::exists(fileName) || ETRegularFile::isRegular(fileName))
        return new QSettings(QSettings::NativeFormat, QSettings::UserScope, s_organisation, s_application);
    if (firstReportOf(fileName, QStringLiteral("not regular")))
        qWarning().noquote() << QStringLiteral("The settings file %1 is not a regular file; this session starts from "
                                               "the defaults and does not keep its settings")
                                    .arg(fileName);
    return new QSettings(ETRunDirectory::path() + QStringLiteral("/settings.conf"), QSettings::IniFormat);
}

// The store may hold customer data; it must never be readable by others, not even for
// the moment between its creation and the first save.
void createOwnerOnly(const QString &fileName)
{
    if (QFileInfo::exists(fileName))
        return;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly, s_ownerOnly))
        qWarning() << "Cannot create the settings file" << fileName << file.errorString();
}

// Whether the file holds what the store holds: an empty or cut file does not. Every line of
// the file ends with a line end, so a file cut inside a line ends without one, and a file
// cut between lines holds fewer keys.
bool configWrittenAsHeld(const QSettings &store)
{
    const QSettings written(store.fileName(), QSettings::IniFormat);
    if (written.status() != QSettings::NoError || written.allKeys().size() != store.allKeys().size())
        return false;
    if (store.allKeys().isEmpty())
        return true;
    QFile file(store.fileName());
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0 || !file.seek(file.size() - 1))
        return false;
    char last = 0;
    return file.getChar(&last) && last == '\n';
}

} // namespace

class ETConfig::Access
{
public:
    explicit Access(ETConfig *config)
        : m_config(config)
        , m_opened(!config->isOpen())
    {
        config->openSettings();
    }
    ~Access()
    {
        if (m_opened)
            m_config->closeSettings();
    }
    Access(const Access &) = delete;
    Access &operator=(const Access &) = delete;

    QSettings *operator->() const { return m_config->m_settings; }

private:
    ETConfig *m_config;
    bool m_opened;
};

ETConfig::ETConfig()
{
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.isEmpty() || QFileInfo(arguments.first()).baseName().isEmpty())
        qFatal("programname unknown, cannot access registry");
}

ETConfig::~ETConfig()
{
    closeSettings();
}

void ETConfig::openSettings()
{
    if (!m_settings)
        m_settings = newStore();
}

void ETConfig::closeSettings()
{
    if (!m_settings)
        return;
    const QString fileName = m_settings->fileName();
    createOwnerOnly(fileName);
    // QSettings writes through QSaveFile, which can put an empty or cut file in place on a
    // full disk and answer success. A second name keeps the stored settings until what was
    // written has been read back.
    const QString kept = fileName + QStringLiteral(".lumo-kept");
    QFile::remove(kept);
    const bool keeping = ETRegularFile::isRegular(fileName)
        && ::link(QFile::encodeName(fileName).constData(), QFile::encodeName(kept).constData()) == 0;
    m_settings->sync();
    // A malformed store is rewritten without what could not be read: nothing to compare.
    const bool written = m_settings->status() == QSettings::FormatError
        || (m_settings->status() == QSettings::NoError && configWrittenAsHeld(*m_settings));
    if (!written && keeping)
        std::rename(QFile::encodeName(kept).constData(), QFile::encodeName(fileName).constData());
    // Also when the store was never replaced: a rename between two names of one file does
    // nothing.
    if (keeping)
        QFile::remove(kept);
    if (!written) {
        qWarning() << "Cannot write the settings file" << fileName;
        // Not even the room the settings took before is left: the disk is full.
        const ETWriteFailure failure{
            fileName, QStringLiteral("write error"),
            ETSafeFile::noRoomFor(QFileInfo(fileName).absolutePath(), std::max<qint64>(QFileInfo(fileName).size(), 4096))};
        if (firstReportOf(fileName, QStringLiteral("not written")))
            ETUserQuestions::instance()->warnWriteFailed(failure);
    } else if (m_settings->status() == QSettings::FormatError && firstReportOf(fileName, QStringLiteral("malformed")))
        qWarning() << "The settings file" << fileName
                   << "is malformed; what cannot be read is ignored and dropped when settings are saved";
    // A rewrite may have replaced the file; keep it private to its owner. Only a regular file:
    // whatever else stands in its place keeps its own permissions.
    if (ETRegularFile::isRegular(fileName))
        QFile::setPermissions(fileName, s_ownerOnly);
    delete m_settings;
    m_settings = nullptr;
}

QString ETConfig::stringValue(const QString &key, const QString &defaultValue)
{
    Access store(this);
    return store->value(key, defaultValue).toString();
}

int ETConfig::intValue(const QString &key, int defaultValue)
{
    Access store(this);
    if (!store->contains(key))
        return defaultValue;
    return store->value(key).toString().toInt();
}

bool ETConfig::boolValue(const QString &key, bool defaultValue)
{
    Access store(this);
    return store->value(key, defaultValue).toBool();
}

bool ETConfig::contains(const QString &key)
{
    Access store(this);
    return store->contains(key);
}

void ETConfig::setStringValue(const QString &key, const QString &text)
{
    Access store(this);
    store->setValue(key, text);
}

void ETConfig::setIntValue(const QString &key, int number)
{
    setStringValue(key, QString::number(number));
}

void ETConfig::setBoolValue(const QString &key, bool flag)
{
    setStringValue(key, flag ? QStringLiteral("1") : QStringLiteral("0"));
}

void ETConfig::removeValue(const QString &key)
{
    Access store(this);
    store->remove(key);
}

void ETConfig::storeIntValue(const QString &key, int number)
{
    openSettings();
    setIntValue(key, number);
    closeSettings();
}

void ETConfig::clear()
{
}

QString ETConfig::storeFileName()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, s_organisation, s_application);
    return store.fileName();
}
