#include "core/etplatformlinux.h"

#include "core/etappearancefactory.h"
#include "core/etuserreport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <climits>

namespace {

int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, INT_MAX));
}

// "Key: value kB" lines of /proc/meminfo or /proc/self/status; the values in KB.
QHash<QByteArray, qint64> readKilobyteTable(const QString &procFile)
{
    QHash<QByteArray, qint64> table;
    QFile file(procFile);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QList<QByteArray> words = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const qint64 value = words.value(0).toLongLong(&ok);
        if (ok)
            table.insert(line.left(colon).trimmed(), value);
    }
    return table;
}

QHash<QByteArray, qint64> memInfo()
{
    return readKilobyteTable(QStringLiteral("/proc/meminfo"));
}

qint64 availableKB(const QHash<QByteArray, qint64> &info)
{
    // Kernels before 3.14 have no MemAvailable.
    return info.value("MemAvailable", info.value("MemFree"));
}

// The address space a process of this machine may use, in KB.
qint64 addressSpaceKB()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return qint64(limit.rlim_cur / 1024);
    return qint64(1) << 37; // 128 TiB of user space on 64-bit Linux
}

QByteArray readCpuInfo()
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The one program the program starts itself: the updater beside the executable, which
// waits for this program to end before it installs an update.
const QLatin1String kUpdaterProgram("Updater_run");

// A relative name of execute() lies in the working folder given, else in the program's
// folder.
QString absoluteExecutePath(const QString &file, const QString &directory)
{
    const QString base = directory.isEmpty() ? ETPlatformIndependent::programFolder() : directory;
    return QDir(base).absoluteFilePath(file);
}

// The canonical path of the updater when `path` names it, else an empty text.
QString updaterProgram(const QString &path)
{
    if (!QCoreApplication::instance())
        return QString();
    const QFileInfo updater(ETPlatformIndependent::programFolder() + QLatin1Char('/') + kUpdaterProgram);
    const QString canonical = updater.canonicalFilePath();
    if (canonical.isEmpty() || canonical != QFileInfo(path).canonicalFilePath())
        return QString();
    const QFileInfo target(canonical);
    return target.isFile() && target.isExecutable() ? canonical : QString();
}

bool isHelpFile(const QString &canonicalPath, const QString &helpFolder)
{
    const QString root = QFileInfo(helpFolder).canonicalFilePath();
    if (root.isEmpty() || !canonicalPath.startsWith(root + QLatin1Char('/')))
        return false;
    static const QStringList suffixes = {QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("pdf"),
                                         QStringLiteral("txt")};
    return suffixes.contains(QFileInfo(canonicalPath).suffix().toLower());
}

} // namespace

void ETPlatformLinux::sleep(int seconds)
{
    QThread::sleep(ulong(std::max(seconds, 0)));
}

void ETPlatformLinux::msleep(int milliseconds)
{
    QThread::msleep(ulong(std::max(milliseconds, 0)));
}

bool ETPlatformLinux::connectToInternet()
{
    return false;
}

void ETPlatformLinux::execute(const QString &file, const QString &parameters, const QString &directory)
{
    const QString text = file.trimmed();
    if (text.isEmpty())
        return;
    const bool isUrl = !QUrl(text).scheme().isEmpty();
    const QString path = isUrl ? QString() : absoluteExecutePath(text, directory);
    const QString program = isUrl ? QString() : updaterProgram(path);
    if (!program.isEmpty()) {
        // The parameters are split into an argument list; no shell ever sees them.
        if (!startWithSystem(program, QProcess::splitCommand(parameters), directory))
            qWarning() << "Could not start" << program;
        return;
    }
    // Anything else must be a web page or a help page.
    const QUrl target = browserTarget(isUrl ? text : path);
    if (!target.isValid()) {
        qWarning() << "Refused to start or open" << file;
        return;
    }
    if (!openWithSystem(target))
        qWarning() << "Could not open" << target.toString();
}

bool ETPlatformLinux::checkDirectoryAccess(const QString &folder, bool warn)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    {
        QMutexLocker lock(&m_checkedMutex);
        const auto known = m_checkedFolders.constFind(path);
        if (known != m_checkedFolders.constEnd())
            return known.value();
    }
    // A missing folder is not remembered: the caller may create it and check again.
    if (!QFileInfo(path).isDir())
        return false;

    bool writable = false;
    QString probe = QStringLiteral("1");
    for (;;) {
        const QString probePath = path + QLatin1Char('/') + probe;
        const QFileInfo entry(probePath);
        if (entry.exists() || entry.isSymLink()) {
            probe += QLatin1Char('1');
            continue;
        }
        // NewOnly never follows a symbolic link planted under the probe name.
        QFile file(probePath);
        writable = file.open(QIODevice::ReadWrite | QIODevice::NewOnly);
        if (writable) {
            file.close();
            file.remove();
        } else if (QFileInfo(probePath).exists()) {
            continue; // someone created the name meanwhile
        }
        break;
    }

    if (!writable && warn) {
        const QString text =
            tr("Keine Zugriffsrechte auf das Verzeichnis: '%1' zum Lesen / Schreiben von Dateien !").arg(path);
        qWarning().noquote() << text;
        ETUserReport::warning(tr("Achtung"), text);
    }
    QMutexLocker lock(&m_checkedMutex);
    m_checkedFolders.insert(path, writable);
    return writable;
}

QUrl ETPlatformLinux::browserTarget(const QString &text) const
{
    const QUrl url(text.trimmed());
    if (!url.isValid())
        return QUrl();
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? QUrl() : url;

    QString local;
    if (scheme == QLatin1String("file"))
        local = url.toLocalFile();
    else if (scheme.isEmpty())
        local = text.trimmed();
    else
        return QUrl();

    // Local files only as pages of the shipped or the per-user help folder.
    const QString canonical = QFileInfo(local).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return QUrl();
    const QString help = QStringLiteral("help");
    if (isHelpFile(canonical, resolvePath(help)) || isHelpFile(canonical, resolvePath(help, true)))
        return QUrl::fromLocalFile(canonical);
    return QUrl();
}

void ETPlatformLinux::showWaitBox()
{
    if (!ETUserReport::canShowWidgets())
        return;
    static QPointer<QDialog> box;
    if (!box) {
        box = new QDialog(nullptr, dialogWindowFlags());
        box->setObjectName(QStringLiteral("ETBrowserWaitBox"));
        box->setWindowTitle(tr("Bitte warten"));
        box->setModal(true);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(20, 20, 20, 20);
        auto *label = new QLabel(tr("<h1>Ihr Browser wird geöffnet...</h1>"), box);
        label->setTextFormat(Qt::RichText);
        layout->addWidget(label);
        // The browser takes a moment to appear; the box covers that without blocking
        // the event loop.
        auto *timer = new QTimer(box);
        timer->setSingleShot(true);
        timer->setInterval(3000);
        QObject::connect(timer, &QTimer::timeout, box, &QWidget::hide);
    }
    box->adjustSize();
    centerOverMainWindow(box);
    box->show();
    box->findChild<QTimer *>()->start();
}

void ETPlatformLinux::openBrowser(const QString &url)
{
    const QUrl target = browserTarget(url);
    if (!target.isValid()) {
        qWarning() << "Refused to open" << url;
        return;
    }
    if (openWithSystem(target)) {
        showWaitBox();
        return;
    }
    qWarning() << "Could not open" << target.toString();
    // Where no browser opens, the customer learns where the page lies and can open it himself.
    const QString where = target.isLocalFile() ? QDir::toNativeSeparators(target.toLocalFile()) : target.toString();
    ETUserReport::warning(tr("Achtung"),
                          tr("Die Seite konnte in keinem Browser geöffnet werden. Sie finden sie hier:\n\n%1")
                              .arg(where));
}

QString ETPlatformLinux::documentsDirectory() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QStringList ETPlatformLinux::findFiles(const QString &folder, const QStringList &nameFilters) const
{
    // QDir would take an empty filter list as "everything"; no filter matches nothing.
    if (nameFilters.isEmpty())
        return QStringList();
    const QDir dir(folder);
    if (!dir.exists())
        return QStringList();
    // Name filters of QDir are case-insensitive wildcards matched on the whole name.
    QStringList names = dir.entryList(nameFilters, QDir::Files | QDir::Hidden, QDir::Unsorted);
    std::sort(names.begin(), names.end());
    return names;
}

int ETPlatformLinux::totalPhysicalMemory() const
{
    return clampToInt(memInfo().value("MemTotal"));
}

int ETPlatformLinux::availablePhysicalMemory() const
{
    return clampToInt(availableKB(memInfo()));
}

int ETPlatformLinux::memoryLoad() const
{
    const QHash<QByteArray, qint64> info = memInfo();
    const qint64 total = info.value("MemTotal");
    if (total <= 0)
        return 0;
    return clampToInt((total - availableKB(info)) * 100 / total);
}

int ETPlatformLinux::totalPageFile() const
{
    return clampToInt(memInfo().value("SwapTotal"));
}

int ETPlatformLinux::availablePageFile() const
{
    return clampToInt(memInfo().value("SwapFree"));
}

int ETPlatformLinux::totalVirtualMemory() const
{
    return clampToInt(addressSpaceKB());
}

int ETPlatformLinux::availableVirtualMemory() const
{
    const qint64 used = readKilobyteTable(QStringLiteral("/proc/self/status")).value("VmSize");
    return clampToInt(addressSpaceKB() - used);
}

QString ETPlatformLinux::osName() const
{
    return QSysInfo::prettyProductName();
}

void ETPlatformLinux::parseCpuInfo(const QByteArray &cpuInfo, QString *name, int *speedMHz)
{
    QString foundName;
    int foundSpeed = -1;
    const QList<QByteArray> lines = cpuInfo.split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (key == "model name" && foundName.isNull())
            foundName = QString::fromUtf8(value).simplified();
        else if (key == "cpu MHz" && foundSpeed < 0)
            foundSpeed = int(value.toDouble());
    }
    if (name)
        *name = foundName.isEmpty() ? QStringLiteral("unknown") : foundName;
    if (speedMHz)
        *speedMHz = std::max(foundSpeed, 0);
}

QString ETPlatformLinux::processorName() const
{
    QString name;
    parseCpuInfo(readCpuInfo(), &name, nullptr);
    return name;
}

int ETPlatformLinux::processorSpeed() const
{
    int speed = 0;
    parseCpuInfo(readCpuInfo(), nullptr, &speed);
    return speed;
}
