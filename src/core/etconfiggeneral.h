#pragma once

#include "core/etconfig.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

class QWidget;

// The general per-user settings: directories, the date of the last product update, the
// picture filter, icon sizes and window geometry. The fields are the working values that
// the rest of the program reads and changes directly; save() writes them back.
class ETConfigGeneral : public ETConfig
{
    Q_OBJECT

public:
    // The one object, loaded on first use.
    static ETConfigGeneral *instance();
    // Test-only: drops the object, so that the next instance() loads the store anew.
    static void resetForTests();

    void load();
    // Writes the general keys (not the icon sizes) and closes the store.
    void save();

    void setDirectorySave(const QString &path) { directorySave = path; }
    QString picturesHome() const { return picturesHomeDirectory; }

    // True when the update warning is on and the last update is 29 days or more ago.
    bool updateReminderDue() const;
    // Same, counted from the given day.
    bool updateReminderDue(const QDate &today) const;

    // Stores the id of the payment type chosen last.
    void setLastPayment(int number);
    // The id of the payment type chosen last; -1 when none was ever chosen.
    int lastPayment();
    // The folder the picture panel showed last, written at once; a start shows it again.
    void setLastPictureFolder(const QString &path);
    // Where the picture panel may start, in the order to try: the folder shown last, the
    // pictures folder, the home folder. The panel takes the first that answers as a folder;
    // they are not looked at here, so that a share that no longer answers holds up nothing.
    QStringList pictureStartFolders() const;

    // Window geometry under "<group>/size", "<group>/pos" and "<group>/maximized"; a
    // maximised window keeps the size and position of its last normal state. Restoring
    // never makes the window smaller than it needs; without a stored size it takes nine
    // tenths of the screen, centred, and a stored position off the screen is not kept.
    void saveWindowGeometry(QWidget *widget, const QString &group);
    bool restoreWindowGeometry(QWidget *widget, const QString &group);

    // Working data below "photofun" in the per-user data folder, created when missing.
    static QDir photofunDirectory(const QString &sub = QString());
    static QDir categoriesDirectory();
    static QDir templatesDirectory();
    static QDir funProductsDirectory();
    static QDir thumbnailsDirectory();
    static QDir iconsDirectory();
    static QFileInfo categoryFile(const QString &name);
    static QFileInfo templateFile(const QString &name);
    static QFileInfo funProductFile(const QString &name);
    static QFileInfo thumbnailFile(const QString &name);
    static QFileInfo iconFile(const QString &name);

    // A folder of that name in this run's private temporary folder, created when missing;
    // empty when there is no temporary folder.
    static QString tempDirectory(const QString &name);
    // The temporary folder "image", removed at shut-down.
    static QString imageTempDirectory();

    // Fields, with their keys.
    QString directorySave;           // "DirectorySave"
    QString picturesHomeDirectory;   // "picturesHome"
    bool showWarningLastUpdate = true; // "showWarningLastUpdate"
    QDate dateOfLastUpdate;          // "dateOfLastUpdate"
    QString saveFormat;              // "saveFormat"
    bool useExifOrientation = true;  // "useExifOrientation"
    QString filterController;        // "filtercontroller"
    QString softwareSource;          // "softwaresource"
    QString distributionChannel;     // "distributionchannel"
    QString lastDataDirectory;       // "lastDataDirectory"
    QString lastIsoDirectory;        // "lastIsoDirectory"
    QString lastPictureFolder;       // "lastPictureFolder"
    int iconSizeLeft = 70;           // "IconSizeLeft"
    int iconSizeRight = 200;         // "IconSizeRight"
    int iconSizeWizard = 70;         // "IconSizeWizard"
    // Set by the options -B and -M for this run; never stored.
    bool startDirectoryMode = false;
    bool layoutMode = false;

public slots:
    void setDefaultIconSizeLeft(int size);
    void setDefaultIconSizeRight(int size);
    void setDefaultIconSizeWizard(int size);

private:
    friend class ETConfig;
    ETConfigGeneral() = default;
};
