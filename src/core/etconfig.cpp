#include "core/etconfig.h"

#include "core/etrundirectory.h"
#include "core/etsafefile.h"
#include "core/etsettingsfile.h"
#include "core/etuserquestions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStandardPaths>

namespace {

const QString s_organisation = QStringLiteral("Lumo Color");
const QString s_application = QStringLiteral("Tovalin");

// Where QSettings' native format keeps the store of the organisation and application.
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

    ETSettingsFile *operator->() const { return m_config->m_file.get(); }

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
    if (m_file)
        return;
    const QString fileName = nativeStoreFileName();
    m_file = ETSettingsFile::of(fileName);
    const ETRegularFile::Status status = m_file->load();
    if (status == ETRegularFile::Opened || status == ETRegularFile::Missing)
        return;
    // Only a regular file of settings' size is the store: a FIFO or device would block the
    // start in open() or never end, and a folder can keep nothing. The session then starts
    // from the defaults and keeps its changes in the run directory.
    const QString finding = ETRegularFile::describe(status, ETSettingsFile::maxBytes);
    if (firstReportOf(fileName, finding))
        qWarning().noquote() << QStringLiteral("The settings file %1 is left alone (%2); this session starts from the "
                                               "defaults and does not keep its settings")
                                    .arg(fileName, finding);
    const QString runDirectory = ETRunDirectory::path();
    m_file = ETSettingsFile::of(runDirectory.isEmpty() ? QString() : runDirectory + QStringLiteral("/settings.conf"));
    m_file->load();
}

void ETConfig::closeSettings()
{
    if (!m_file)
        return;
    const std::shared_ptr<ETSettingsFile> file = std::move(m_file);
    ETWriteFailure failure;
    if (file->write(&failure))
        return;
    // What could not be written is tried again at every close; the log names each change
    // once, not every retry.
    if (firstReportOf(file->fileName(), QStringLiteral("change %1 not written").arg(file->changeCount())))
        qWarning().noquote()
            << QStringLiteral("Cannot write the settings file %1: %2").arg(file->fileName(), failure.describe());
    if (firstReportOf(file->fileName(), QStringLiteral("not written")))
        ETUserQuestions::instance()->warnWriteFailed(failure);
}

QString ETConfig::stringValue(const QString &key, const QString &defaultValue)
{
    return value(key, defaultValue).toString();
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
    return value(key, defaultValue).toBool();
}

bool ETConfig::contains(const QString &key)
{
    Access store(this);
    return store->contains(key);
}

QVariant ETConfig::value(const QString &key, const QVariant &defaultValue)
{
    Access store(this);
    return store->value(key, defaultValue);
}

void ETConfig::setValue(const QString &key, const QVariant &value)
{
    Access store(this);
    store->setValue(key, value);
}

void ETConfig::setStringValue(const QString &key, const QString &text)
{
    setValue(key, text);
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
    return nativeStoreFileName();
}

void ETConfig::resetStoreForTests()
{
    ETSettingsFile::forgetAllForTests();
}
