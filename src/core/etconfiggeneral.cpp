/*
 * Loads and stores the program's general settings, saves and restores window geometry, and hands
 * out the folders for product data and temporary files. load() fills the fields from the shared
 * store; on a first start it also takes the software's origin from the version configuration and
 * writes the result back. The icon sizes and the last picture folder are stored by their setters
 * at once, while changes to other fields wait for save(). Data folders are created when asked for,
 * so a caller gets a path and not a promise that it can be written.
 */
#include "core/etconfiggeneral.h"

#include "core/etconfigwindows.h"
#include "core/etplatformindependent.h"
#include "core/etrundirectory.h"
#include "core/etversionconfig.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QPoint>
#include <QSize>
#include <QStandardPaths>
#include <QWidget>

#include <memory>

namespace {

std::unique_ptr<ETConfigGeneral> s_configGeneral;

const QString s_keyDirectorySave = QStringLiteral("DirectorySave");
const QString s_keyPicturesHome = QStringLiteral("picturesHome");
const QString s_keyShowWarning = QStringLiteral("showWarningLastUpdate");
const QString s_keyDateOfLastUpdate = QStringLiteral("dateOfLastUpdate");
const QString s_keySaveFormat = QStringLiteral("saveFormat");
const QString s_keyExifOrientation = QStringLiteral("useExifOrientation");
const QString s_keyFilterController = QStringLiteral("filtercontroller");
const QString s_keySoftwareSource = QStringLiteral("softwaresource");
const QString s_keyDistributionChannel = QStringLiteral("distributionchannel");
const QString s_keyLastDataDirectory = QStringLiteral("lastDataDirectory");
const QString s_keyLastIsoDirectory = QStringLiteral("lastIsoDirectory");
const QString s_keyLastPictureFolder = QStringLiteral("lastPictureFolder");
const QString s_keyIconSizeLeft = QStringLiteral("IconSizeLeft");
const QString s_keyIconSizeRight = QStringLiteral("IconSizeRight");
const QString s_keyIconSizeWizard = QStringLiteral("IconSizeWizard");

// Days after the last product update from which the reminder is due.
constexpr int s_updateReminderDays = 28;

// Creates the folder when missing and checks that files can be made in it, warning the
// user once when they cannot.
QString ensureDirectory(const QString &path)
{
    // mkpath() also succeeds for a folder that already exists, so this reports real failures only.
    if (!QDir().mkpath(path))
        qWarning() << "Cannot create the directory" << path;
    ETPlatformIndependent::instance()->checkDirectoryAccess(path, true);
    // Returned even when the folder could not be made; the caller notices when it opens a file
    // there.
    return path;
}

// The per-user data folder; when it cannot be created, where it would be, so that writes
// into it fail instead of landing in the working directory.
QString userDataBase()
{
    const QString base = ETPlatformIndependent::userDataDirectory();
    if (!base.isEmpty())
        return base;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/lumo");
}

// The user's documents folder, else the home directory.
QString documentsDirectory()
{
    const QString documents = ETPlatformIndependent::instance()->documentsDirectory();
    return documents.isEmpty() ? QDir::homePath() : documents;
}

} // namespace

ETConfigGeneral *ETConfigGeneral::instance()
{
    return loadedInstance(s_configGeneral);
}

void ETConfigGeneral::resetForTests()
{
    resetInstance(s_configGeneral);
}

void ETConfigGeneral::load()
{
    openSettings();
    directorySave = stringValue(s_keyDirectorySave, QDir::homePath());
    picturesHomeDirectory = stringValue(s_keyPicturesHome, readWindowsPicturesFolder());
    saveFormat = stringValue(s_keySaveFormat, QStringLiteral("jpg"));
    showWarningLastUpdate = boolValue(s_keyShowWarning, true);

    const QString lastUpdate = stringValue(s_keyDateOfLastUpdate);
    if (lastUpdate.isEmpty()) {
        // Without a stored date the reminder counts from the day the program was built. The date
        // goes into the store at once, so that a later build does not move it.
        dateOfLastUpdate = ETVersionConfig::instance()->buildDate().date();
        setStringValue(s_keyDateOfLastUpdate, dateOfLastUpdate.toString(Qt::ISODate));
    } else {
        // Text that is no ISO date gives an invalid date, which keeps the reminder silent. save()
        // then writes it as empty text, and the next load() starts again from the build date.
        dateOfLastUpdate = QDate::fromString(lastUpdate, Qt::ISODate);
    }

    useExifOrientation = boolValue(s_keyExifOrientation, true);
    filterController = stringValue(s_keyFilterController, QStringLiteral("1,1,8"));
    softwareSource = stringValue(s_keySoftwareSource);
    distributionChannel = stringValue(s_keyDistributionChannel);
    // Read before the first-start save below, which writes them too: read afterwards they
    // would come back empty instead of with their defaults.
    lastDataDirectory = stringValue(s_keyLastDataDirectory, documentsDirectory());
    lastIsoDirectory = stringValue(s_keyLastIsoDirectory, documentsDirectory());
    lastPictureFolder = stringValue(s_keyLastPictureFolder);
    // An empty channel is the mark of a first start. If the version configuration has none either,
    // this branch runs again at every load.
    if (distributionChannel.isEmpty()) {
        // First start: the installed software's origin comes from "version.xml".
        distributionChannel = ETVersionConfig::instance()->distributionChannel();
        softwareSource = ETVersionConfig::instance()->softwareSource();
        save();
        // save() has closed the store, although it was opened here. Without reopening it, each
        // read below would open and close the file by itself.
        openSettings();
    }
    iconSizeLeft = intValue(s_keyIconSizeLeft, 70);
    iconSizeRight = intValue(s_keyIconSizeRight, 200);
    iconSizeWizard = intValue(s_keyIconSizeWizard, 70);
    closeSettings();
}

// The icon sizes are left out because their setters store them directly. Every field written here
// must have been loaded before, or its initial value replaces the stored one.
void ETConfigGeneral::save()
{
    openSettings();
    setStringValue(s_keyDirectorySave, directorySave);
    setStringValue(s_keyPicturesHome, picturesHomeDirectory);
    setBoolValue(s_keyShowWarning, showWarningLastUpdate);
    setStringValue(s_keyDateOfLastUpdate, dateOfLastUpdate.toString(Qt::ISODate));
    setStringValue(s_keySaveFormat, saveFormat);
    setBoolValue(s_keyExifOrientation, useExifOrientation);
    setStringValue(s_keyFilterController, filterController);
    setStringValue(s_keySoftwareSource, softwareSource);
    setStringValue(s_keyDistributionChannel, distributionChannel);
    setStringValue(s_keyLastDataDirectory, lastDataDirectory);
    setStringValue(s_keyLastIsoDirectory, lastIsoDirectory);
    setStringValue(s_keyLastPictureFolder, lastPictureFolder);
    closeSettings();
}

bool ETConfigGeneral::updateReminderDue() const
{
    return updateReminderDue(QDate::currentDate());
}

// Due only after more than 28 full days: with a last update on 1 March, 29 March (28 days) is not
// yet due, 30 March (29 days) is. A last update in the future gives a negative number of days and
// so no reminder.
bool ETConfigGeneral::updateReminderDue(const QDate &today) const
{
    return showWarningLastUpdate && dateOfLastUpdate.isValid()
           && dateOfLastUpdate.daysTo(today) > s_updateReminderDays;
}

void ETConfigGeneral::setLastPayment(int number)
{
    storeIntValue(QStringLiteral("lastPayment"), number);
}

int ETConfigGeneral::lastPayment()
{
    // Not kept in a field but read from the store each time; -1 means that no payment was stored
    // yet.
    return intValue(QStringLiteral("lastPayment"), -1);
}

void ETConfigGeneral::setLastPictureFolder(const QString &path)
{
    // An empty path keeps the last known folder, and an unchanged one saves writing the file.
    // Paths are compared as text, so two spellings of one folder count as different.
    if (path.isEmpty() || path == lastPictureFolder)
        return;
    lastPictureFolder = path;
    openSettings();
    setStringValue(s_keyLastPictureFolder, path);
    closeSettings();
}

// Lists the folders in order of preference: the last one used, then the pictures folder, then the
// home directory. The last is added unconditionally, so the list is never empty. Whether a folder
// still exists is not checked here, and the same one can appear twice.
QStringList ETConfigGeneral::pictureStartFolders() const
{
    QStringList folders;
    for (const QString &folder : {lastPictureFolder, picturesHomeDirectory}) {
        if (!folder.isEmpty())
            folders.append(QDir(folder).absolutePath());
    }
    folders.append(QDir::homePath());
    return folders;
}

void ETConfigGeneral::setDefaultIconSizeLeft(int size)
{
    iconSizeLeft = size;
    storeIntValue(s_keyIconSizeLeft, size);
}

void ETConfigGeneral::setDefaultIconSizeRight(int size)
{
    iconSizeRight = size;
    storeIntValue(s_keyIconSizeRight, size);
}

void ETConfigGeneral::setDefaultIconSizeWizard(int size)
{
    iconSizeWizard = size;
    storeIntValue(s_keyIconSizeWizard, size);
}

// The geometry is written at once: the main window saves it when the program ends, and
// nothing would write the store after that.
void ETConfigGeneral::saveWindowGeometry(QWidget *widget, const QString &group)
{
    openSettings();
    const bool maximized = widget->isMaximized();
    // A maximised window's size is that of the screen. Leaving the stored size and position alone
    // keeps the last normal geometry for the time when the window is no longer maximised.
    if (!maximized) {
        setValue(group + QStringLiteral("/size"), widget->size());
        setValue(group + QStringLiteral("/pos"), widget->pos());
    }
    setValue(group + QStringLiteral("/maximized"), maximized);
    closeSettings();
}

bool ETConfigGeneral::restoreWindowGeometry(QWidget *widget, const QString &group)
{
    openSettings();
    // A window without stored geometry starts maximised.
    const bool maximized = value(group + QStringLiteral("/maximized"), true).toBool();
    const QSize storedSize = value(group + QStringLiteral("/size")).toSize();
    const QVariant storedPos = value(group + QStringLiteral("/pos"));
    closeSettings();
    // Without a stored size (or a maximised window brought back to normal) the window takes
    // most of the screen, never less than it needs; it stays on the screen.
    const QScreen *screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const QSize least = widget->minimumSizeHint().expandedTo(widget->minimumSize());
    // Multiplied before it is divided, since 9 / 10 alone would be 0 in integers: a free area of
    // 1920 x 1080 gives 1728 x 972.
    QSize size = storedSize.isValid() ? storedSize : available.size() * 9 / 10;
    // The minimum size wins over the screen: with a least width of 1400 on a screen 1280 wide, a
    // stored 1000 grows to 1400 and the bound, also raised to 1400, leaves it there.
    size = size.expandedTo(least).boundedTo(available.size().expandedTo(least));
    widget->resize(size);
    QPoint pos = storedPos.isValid() ? storedPos.toPoint()
                                     : available.center() - QPoint(size.width() / 2, size.height() / 2);
    // Catches a position on a monitor that is no longer connected. A window that overlaps the free
    // area even partly stays where it was.
    if (!available.intersects(QRect(pos, size)))
        pos = available.topLeft();
    widget->move(pos);
    // Size and position are set before this, so that a maximised window has a normal geometry to
    // return to.
    if (maximized)
        widget->showMaximized();
    else
        widget->showNormal();
    return true;
}

// An empty sub gives the "photofun" folder itself. The folder is created and checked on each call,
// so one deleted while the program runs comes back at the next request.
QDir ETConfigGeneral::photofunDirectory(const QString &sub)
{
    QString path = userDataBase() + QStringLiteral("/photofun");
    if (!sub.isEmpty())
        path += QLatin1Char('/') + sub;
    return QDir(ensureDirectory(path));
}

QDir ETConfigGeneral::categoriesDirectory()
{
    return photofunDirectory(QStringLiteral("categories"));
}

QDir ETConfigGeneral::templatesDirectory()
{
    return photofunDirectory(QStringLiteral("templates"));
}

QDir ETConfigGeneral::funProductsDirectory()
{
    return photofunDirectory(QStringLiteral("funproducts"));
}

QDir ETConfigGeneral::thumbnailsDirectory()
{
    return photofunDirectory(QStringLiteral("thumbnails"));
}

QDir ETConfigGeneral::iconsDirectory()
{
    return photofunDirectory(QStringLiteral("icons"));
}

// Asking for a file creates its folder but not the file; the caller has to check exists(). The
// same holds for the four functions below.
QFileInfo ETConfigGeneral::categoryFile(const QString &name)
{
    return QFileInfo(categoriesDirectory(), name);
}

QFileInfo ETConfigGeneral::templateFile(const QString &name)
{
    return QFileInfo(templatesDirectory(), name);
}

QFileInfo ETConfigGeneral::funProductFile(const QString &name)
{
    return QFileInfo(funProductsDirectory(), name);
}

QFileInfo ETConfigGeneral::thumbnailFile(const QString &name)
{
    return QFileInfo(thumbnailsDirectory(), name);
}

QFileInfo ETConfigGeneral::iconFile(const QString &name)
{
    return QFileInfo(iconsDirectory(), name);
}

QString ETConfigGeneral::tempDirectory(const QString &name)
{
    // Never fall back to the shared system folder: without a private run directory there
    // is no temporary folder at all. The run directory makes the folder for the owner only.
    const QString folder = ETRunDirectory::subDirectory(name);
    // An empty name means there is no run directory and must not reach the check. Callers have to
    // test for it too, because an empty path in QDir means the working directory.
    if (!folder.isEmpty())
        ETPlatformIndependent::instance()->checkDirectoryAccess(folder, true);
    return folder;
}

QString ETConfigGeneral::imageTempDirectory()
{
    // Empty under the same condition as tempDirectory().
    return tempDirectory(QStringLiteral("image"));
}
