/*
 * Looks for a newer program version, asks the user and installs what the server's answer links to.
 * exec runs the check, shows the description and calls install, which handles two kinds of update:
 * installers that are downloaded to a folder the user picks and handed to a separate updater
 * program, and zip archives that are unpacked into the per-user data directory. The first link
 * decides the kind for the whole run. Members hold the server's answer and the run's counters, so
 * the check has to succeed before install may use them. Failures are logged and come back as
 * false.
 */
#include "ui/etprogramupdatecontroller.h"

#include "core/cunzipper.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "core/etrundirectory.h"
#include "core/etshutdown.h"
#include "core/etuserreport.h"
#include "core/etversionconfig.h"
#include "templates/etphotofuntemplateregistry.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingcurl.h"
#include "transfer/etnetworkingfactory.h"
#include "transfer/etproductdownloadjob.h"
#include "ui/etprogramupdatedescriptiondialog.h"
#include "ui/etprogramupdatedialog.h"
#include "ui/etprogressdialogcontroller.h"
#include "ui/etrequestercontroller.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// A function-local static handed out by reference: setUpdaterDirectoryForTests assigns through it
// and updaterDirectory reads it. While it is empty, the program's own directory is used.
QString &updaterDirectoryOverride()
{
    static QString directory;
    return directory;
}

QString updaterDirectory()
{
    const QString directory = updaterDirectoryOverride();
    return directory.isEmpty() ? QCoreApplication::applicationDirPath() : directory;
}

// An update brings the updater under the first name; startUpdater renames it to the second before
// running it, so either may be the one found on disk.
const QLatin1String updaterName("Updater");
const QLatin1String updaterRunName("Updater_run");

// The file name of a link's path; empty for a link without one.
QString linkFileName(const QString &link)
{
    // Only the path counts, so a query after it does not end up in the name: the path
    // "/files/setup.exe" gives "setup.exe", a path ending in a slash gives an empty name.
    return QFileInfo(QUrl(link).path()).fileName();
}

// Why the link may not be fetched; empty when it may.
QString refusedLinkReason(const QString &link, const QString &fileName)
{
    // Strict parsing makes a malformed link invalid instead of repairing it. The file name is
    // checked as well because install joins it to the download folder.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QStringLiteral("update files are fetched over https only");
    if (!ETProductDownloadJob::isSafeFileName(fileName))
        return QStringLiteral("the file name \"%1\" is not allowed").arg(fileName);
    return QString();
}

// A path in the folder for the name that is neither taken by this run nor an existing file:
// "setup.exe", else "setup_2.exe", "setup_3.exe" ...
QString distinctTarget(const QDir &folder, const QString &name, const QSet<QString> &taken)
{
    // The number goes before the first dot, since baseName ends there and completeSuffix starts
    // there: "setup-1.2.exe" becomes "setup-1_2.2.exe". The final extension stays as it was.
    const QFileInfo info(name);
    const QString suffix = info.completeSuffix().isEmpty() ? QString() : QLatin1Char('.') + info.completeSuffix();
    QString candidate = folder.absoluteFilePath(name);
    // isSymLink is asked separately because exists follows a link and is false when the link's
    // target is missing; such a name counts as occupied too.
    for (int number = 2; taken.contains(candidate) || QFileInfo(candidate).exists() || QFileInfo(candidate).isSymLink();
         ++number)
        candidate = folder.absoluteFilePath(
            QStringLiteral("%1_%2%3").arg(info.baseName(), QString::number(number), suffix));
    return candidate;
}

// Programs and libraries by their name: a resource update carries none.
bool isProgramName(const QString &entryName)
{
    // The second alternative covers versioned libraries such as "libx.so.1.2", whose name does not
    // end in "so". Both are anchored at the end, so "notes.sh.txt" does not match, while
    // "SETUP.EXE" does because case is ignored.
    static const QRegularExpression programNames(
        QStringLiteral("\\.(exe|dll|so|dylib|com|bat|cmd|msi|sh|bash|csh|zsh|ps1|vbs|scr|jar|py|pl|rb|run|bin|"
                       "appimage|desktop|service)$|\\.so(\\.\\d+)+$"),
        QRegularExpression::CaseInsensitiveOption);
    return programNames.match(entryName).hasMatch();
}

// Whether the entry asks to be executable: a Unix mode with any execute bit.
bool hasExecutableMode(const CUnzipper::FileInfo &info)
{
    // The high byte of versionMadeBy names the system that wrote the entry, and only for Unix are
    // the upper 16 bits of the attributes read as a file mode. Mode 0755 masked with 0111 leaves
    // 0111 and counts as executable; 0644 leaves 0. Folders are left out because their execute bit
    // means they may be entered.
    constexpr quint32 unixHost = 3;
    if ((info.versionMadeBy >> 8) != unixHost || info.isFolder)
        return false;
    return ((info.externalAttributes >> 16) & 0111) != 0;
}

// Programs by their first bytes: ELF, Windows executables and scripts.
bool startsLikeProgram(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    // The ELF literal is split because "E" is a hex digit and would otherwise be read as part of
    // the \x7f escape. A file shorter than a mark does not match it.
    return head.startsWith("\x7f" "ELF") || head.startsWith("MZ") || head.startsWith("#!");
}

// Files of the per-user data directory that decide whom the program trusts and what it
// keeps of its orders: the trust bundle, the order server list, the order and network logs.
// Updates bring resources and never replace these.
bool isSecurityFile(const QString &entryName)
{
    // Only the first part of the cleaned path is compared, as these names lie at the top of the
    // data directory: "./OrderLog/a.txt" is cleaned to "OrderLog/a.txt" and matches "orderlog",
    // while "docs/network.log" does not match.
    const QString first = QDir::cleanPath(entryName).section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
    for (const char *name : {"ca-bundle.crt", "zaro_servers.xml", "network.log", "orderlog"}) {
        if (first.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The first entry of the archive that is no resource file, with why; empty when there is none.
QString refusedEntry(CUnzipper &archive)
{
    // Walking the entries moves the archive's current position, so a caller that unpacks
    // afterwards has to start again at the first entry.
    for (bool more = archive.gotoFirstFileWithExt(); more; more = archive.gotoNextFileWithExt()) {
        CUnzipper::FileInfo info;
        if (!archive.getFileInfo(info))
            return QStringLiteral("an entry cannot be read");
        if (isSecurityFile(info.name))
            return QStringLiteral("it would replace %1").arg(info.name);
        if (!info.isFolder && (isProgramName(info.name) || hasExecutableMode(info)))
            return QStringLiteral("it holds the program or library %1").arg(info.name);
    }
    return QString();
}

} // namespace

ETProgramUpdateController *ETProgramUpdateController::instance()
{
    static ETProgramUpdateController *s_instance = new ETProgramUpdateController;
    return s_instance;
}

void ETProgramUpdateController::checkAtStart()
{
    checkAtStart(QDate::currentDate());
}

void ETProgramUpdateController::checkAtStart(const QDate &today)
{
    // Nothing happens unless the reminder is due and widgets can be shown. The result of exec is
    // not needed here, since exec tells the user the outcome itself.
    if (!ETConfigGeneral::instance()->updateReminderDue(today) || !ETUserReport::canShowWidgets())
        return;
    ETProgramUpdateDialog dialog(nullptr);
    if (dialog.exec() == QDialog::Accepted)
        exec();
}

// Looks at the first link alone, so the other links of a run are treated the same way. install has
// to fill m_downloadLinks first; with an empty list the answer is false and a warning is logged.
bool ETProgramUpdateController::isMajorUpdate() const
{
    if (m_downloadLinks.isEmpty()) {
        qWarning("isMajorUpdate(): myDownloadLinks is empty");
        return false;
    }
    return m_downloadLinks.first().endsWith(QLatin1String(".exe"));
}

// The server's texts are escaped because the result is rich text. Both versions go into one arg
// call, which replaces in a single pass, so a "%2" inside the first value is not taken for a place
// marker.
QString ETProgramUpdateController::updateDescription() const
{
    QStringList items;
    for (const ETUpdateEntry &entry : m_updateEntries)
        items << QStringLiteral("<li>%1</li>").arg(entry.description.toHtmlEscaped());
    const QString versions = tr("Sie können Ihre aktuelle Version %1 auf die Version %2 aktualisieren.")
                                 .arg(ETVersionConfig::instance()->version().toHtmlEscaped(),
                                      m_latestVersion.toHtmlEscaped());
    return QStringLiteral("<qt>%1<p><ul>%2</ul></qt>").arg(versions, items.join(QLatin1Char('\n')));
}

QStringList ETProgramUpdateController::updaterArguments(const QStringList &installers, const QString &programPath)
{
    QStringList arguments{tr("Programm aktualisieren") + QStringLiteral("@sleep@3")};
    const int count = int(installers.size());
    for (int i = 0; i < count; ++i) {
        arguments << tr("Update %1 von %2").arg(i + 1).arg(count) + QLatin1Char('@') + installers.at(i);
        arguments << QStringLiteral("@del@") + installers.at(i);
    }
    arguments << QLatin1Char('@') + programPath;
    return arguments;
}

// From now on exec returns this result at once, without network or dialogs, until resetForTests
// clears it.
void ETProgramUpdateController::setOutcomeForTests(bool result, bool installPending)
{
    m_testResult = result;
    m_testInstallPending = installPending;
}

// The controller is one instance for the whole process, so a test would otherwise see the state of
// the one before. The updater directory set for tests is kept and has to be reset through its own
// setter.
void ETProgramUpdateController::resetForTests()
{
    m_testResult.reset();
    m_testInstallPending = false;
    m_installerStarted = false;
    m_upToDate = true;
    m_downloadLinks.clear();
    m_updateEntries.clear();
    m_latestVersion.clear();
    m_downloadCount = 0;
    m_installed = false;
    m_progressLabels.clear();
}

void ETProgramUpdateController::setUpdaterDirectoryForTests(const QString &directory)
{
    updaterDirectoryOverride() = directory;
}

// True means the program is up to date, the user declined the update, or install succeeded. False
// means the check or install did not succeed, or there was no screen to ask on.
bool ETProgramUpdateController::exec()
{
    if (m_testResult) {
        m_installerStarted = m_testInstallPending;
        return *m_testResult;
    }
    m_downloadCount = 0;
    m_installed = false;
    m_progressLabels.clear();
    if (!ETUserReport::canShowWidgets()) {
        qWarning("Program update: there is no screen to ask the user on");
        return false;
    }
    // The action runner has told the user why the check failed.
    if (!checkLatestVersion())
        return false;
    ETRequesterController *requester = ETRequesterController::instance();
    if (m_upToDate) {
        requester->notifyNoProgramUpdate();
        return true;
    }
    bool result = true;
    ETProgramUpdateDescriptionDialog description(nullptr, updateDescription());
    if (description.exec() == QDialog::Accepted)
        result = install();
    if (!result)
        requester->notifyUpdateCancelled();
    else if (m_downloadCount > 0 && m_installed)
        requester->notifyUpdatesInstalled();
    return result;
}

bool ETProgramUpdateController::checkLatestVersion()
{
    // The pointer is kept beside the runner's list because the answer is read from the action
    // after the run, while the runner still exists. After a failed run the members keep their
    // former values, and exec returns before using them.
    auto *version = new ETNetworkingActionCheckLatestVersion(ETApplicationConfig::instance()->masterKeyAccount());
    ETNetworkingController runner({ETNetworkingFactory::createServerChoiceAction(0), version});
    // The update reports a failed check itself.
    runner.setAskRetry(false);
    if (!runner.runWithProgress())
        return false;
    m_upToDate = !version->isUpdateAvailable();
    m_updateEntries = version->updateEntries();
    m_latestVersion = version->latestVersion();
    return true;
}

void ETProgramUpdateController::setLabel(ETProgressDialogController *dialog, const QString &text)
{
    // The texts are also collected in m_progressLabels, which exec empties at the start of each
    // run.
    m_progressLabels << text;
    dialog->setLabelText(text);
}

bool ETProgramUpdateController::install()
{
    // Each run fetches the files of the answer it was asked for, once each.
    m_downloadLinks.clear();
    for (const ETUpdateEntry &entry : std::as_const(m_updateEntries))
        m_downloadLinks << entry.link;
    ETRequesterController *requester = ETRequesterController::instance();
    // isMajorUpdate reads m_downloadLinks, so the list has to be filled by now. With no entries
    // the update counts as minor, the loop below does not run and install returns true with
    // nothing installed.
    const bool major = isMajorUpdate();
    QString savePath;
    if (major) {
        savePath = requester->getSaveFileName(tr("Ausführbare Dateien (*.exe)"),
                                              tr("Wo soll der neue Installer gespeichert werden?"),
                                              linkFileName(m_downloadLinks.first()), false);
        if (savePath.isEmpty())
            return false;
    }
    // Installers stay in the folder the user chose, because they may have to be started by hand
    // later. Archives go to the run's own folder and are removed once they are handled.
    const QString downloadFolder = major ? QFileInfo(savePath).absolutePath() : ETRunDirectory::subDirectory(QStringLiteral("update"));
    if (downloadFolder.isEmpty()) {
        qWarning("Program update: there is no folder for the downloads");
        return false;
    }

    ETProgressDialogController dialog;
    dialog.open(tr("Aktualisierung des Programms..."), 1, 0);
    dialog.setCancelButtonText(tr("Ok"));
    bool ok = true;
    QStringList installers;
    QSet<QString> taken;
    const int count = int(m_downloadLinks.size());
    for (int i = 1; i <= count && ok; ++i) {
        ++m_downloadCount;
        const QString link = m_downloadLinks.at(i - 1);
        const QString name = linkFileName(link);
        // The check comes before the name is joined to a folder and before any connection is made.
        // One refused link ends the whole run.
        const QString refusal = refusedLinkReason(link, name);
        if (!refusal.isEmpty()) {
            qWarning().noquote()
                << QStringLiteral("Program update: refused the link %1: %2").arg(logAddress(link), refusal);
            ok = false;
            break;
        }
        QString target;
        // The first installer gets exactly the path the user chose. Further ones go beside it
        // under a free name, so they do not overwrite files already in that folder.
        if (major && i == 1)
            target = QFileInfo(savePath).absoluteFilePath();
        else if (major)
            target = distinctTarget(QDir(downloadFolder), name, taken);
        else
            target = QDir(downloadFolder).absoluteFilePath(name);
        taken.insert(target);
        setLabel(&dialog, tr("Download Aktualisierung %1 von %2").arg(i).arg(count));
        dialog.setProgress(0);
        if (!download(link, target, &dialog)) {
            ok = false;
            break;
        }
        // Installers are only collected, so none is handed on unless every download succeeded.
        // Archives are installed one by one, and those already unpacked stay in place when a later
        // one fails.
        if (major)
            installers << target;
        else
            ok = installZip(target, &dialog, i, count);
    }
    dialog.close(0);

    if (ok && major) {
        const QFileInfo updater(QDir(updaterDirectory()).filePath(updaterName));
        const QFileInfo running(QDir(updaterDirectory()).filePath(updaterRunName));
        // Either name will do: after an earlier start the updater may exist only under its run
        // name.
        const bool haveUpdater = (updater.isFile() && updater.isExecutable()) || (running.isFile() && running.isExecutable());
        // The order matters: the user is asked to quit only when there is an updater, and it is
        // started only after consent. If any of the three fails, the message below tells where the
        // installers lie.
        if (haveUpdater && requester->askQuitForUpdate() && startUpdater(installers)) {
            m_installerStarted = true;
            m_installed = true;
            ETShutdown::requestExit(0);
            return true;
        }
        QStringList places;
        for (const QString &installer : std::as_const(installers))
            places << QDir::toNativeSeparators(installer).toHtmlEscaped();
        requester->showMessageBox(
            tr("Aktualisierung"),
            QStringLiteral("<qt>%1</qt>")
                .arg(tr("Die neue Version %1 liegt jetzt hier:<br>%2<p>Dieses Programm startet heruntergeladene "
                        "Installationsprogramme nicht selbst. Bitte installieren Sie die neue Version von dort "
                        "oder über die Softwareverwaltung Ihres Systems.")
                         .arg(m_latestVersion.toHtmlEscaped(), places.join(QStringLiteral("<br>")))),
            ETRequesterController::Information, ETRequesterController::Ok);
        // The downloads succeeded, so this counts as success, but m_installed stays false and exec
        // does not announce an installation.
        return true;
    }
    // Tested apart from ok: if the first of three archives was installed and the second failed,
    // its files are already in the data directory, so templates and version data are reloaded
    // although the result is false.
    if (m_installed) {
        requester->showMessageBox(requester->titleAttention(), tr("Programm initalisiert sich neu"),
                                  ETRequesterController::Warning, ETRequesterController::Ok);
        ETPhotoFunTemplateRegistry::instance()->loadPackages(true);
        ETVersionConfig::instance()->load();
    }
    return ok;
}

bool ETProgramUpdateController::download(const QString &link, const QString &target, ETProgressDialogController *dialog)
{
    ETNetworkingCurl connection(link);
    // The dialog's maximum and the step count of the connection have to agree, as the reported
    // step is passed on unchanged.
    dialog->setMaximum(100);
    connection.enableProgress(100);
    // Each report of the transfer also looks at the dialog's button, which ends the download.
    connect(&connection, &ETNetworkingCurl::progress, dialog, [dialog, &connection](int step) {
        dialog->setProgress(step);
        if (dialog->wasCanceled())
            connection.cancel();
    });
    const int code = connection.downloadToFile(target);
    if (code != 0) {
        qWarning().noquote() << QStringLiteral("Program update: the download of %1 failed with code %2 (%3)")
                                    .arg(logAddress(link), QString::number(code), connection.errorBuffer());
        // Only a local write failure gets its own box here, naming what could not be written;
        // other failures are logged and lead to the general message in exec.
        if (connection.writeFailure().failed()) {
            // The waiting dialog stays on top of everything: it steps aside while a box is shown.
            dialog->close(0);
            ETRequesterController::instance()->warnWriteFailed(connection.writeFailure());
            dialog->reopen();
        }
        return false;
    }
    return true;
}

// An archive passes three stages: its entry list is checked, it is unpacked into an inspection
// folder where the files' first bytes are read, and only then is it unpacked into the data
// directory. A file not named .zip is skipped with a warning and returns true, so the remaining
// downloads go on.
bool ETProgramUpdateController::installZip(const QString &archive, ETProgressDialogController *dialog, int index,
                                           int count)
{
    ETRequesterController *requester = ETRequesterController::instance();
    const QString name = QFileInfo(archive).fileName();
    // The waiting dialog stays on top of everything: it steps aside while a box is shown.
    const auto warn = [&](const QString &title, const QString &text) {
        dialog->close(0);
        requester->showMessageBox(title, text, ETRequesterController::Warning, ETRequesterController::Ok);
        dialog->reopen();
    };
    if (!name.endsWith(QLatin1String(".zip"))) {
        warn(requester->titleAttention(), tr("%1 ist keine Zipdatei, kein Update!").arg(name));
        return true;
    }
    // Logs the reason, deletes the archive and tells the user. It returns false so that each
    // failing step can end with "return refuse(...)", which also stops the loop in install.
    const auto refuse = [&](const QString &reason) {
        qWarning().noquote() << QStringLiteral("Program update: %1 is not installed: %2").arg(name, reason);
        QFile::remove(archive);
        warn(requester->titleWriteError(),
             tr("Die Aktualisierung %1 konnte nicht installiert werden.").arg(name.toHtmlEscaped()));
        return false;
    };
    const QString destination = ETPlatformIndependent::userDataDirectory();
    if (destination.isEmpty())
        return refuse(QStringLiteral("there is no per-user data directory"));

    CUnzipper unzipper;
    if (!unzipper.openZip(archive))
        return refuse(QStringLiteral("the archive cannot be read"));
    const QString refused = refusedEntry(unzipper);
    if (!refused.isEmpty())
        return refuse(refused);

    // A first unpacking into a private folder shows what the files are before any of them
    // reaches the data directory.
    const QString updateFolder = ETRunDirectory::subDirectory(QStringLiteral("update"));
    if (updateFolder.isEmpty())
        return refuse(QStringLiteral("there is no folder to inspect it"));
    // The folder deletes itself with its contents when the function returns, on every path. The
    // XXXXXX part is replaced by a unique ending.
    const QTemporaryDir inspection(updateFolder + QStringLiteral("/inspect-XXXXXX"));
    if (!inspection.isValid() || !unzipper.setOutputFolder(inspection.path()))
        return refuse(QStringLiteral("there is no folder to inspect it"));
    bool unpacked = true;
    for (bool more = unzipper.gotoFirstFileWithExt(); more && unpacked; more = unzipper.gotoNextFileWithExt())
        unpacked = unzipper.unzipCurrentFile();
    if (!unpacked || !unzipper.commit())
        return refuse(QStringLiteral("an entry is refused or damaged"));
    // Hidden files are asked for explicitly, since the iterator would otherwise pass over names
    // starting with a dot and their first bytes would go unread.
    QDirIterator files(inspection.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (startsLikeProgram(file))
            return refuse(QStringLiteral("it holds the program %1").arg(QDir(inspection.path()).relativeFilePath(file)));
    }

    // The archive is opened anew with the data directory as its output folder. unpacked is still
    // true at this point, because a failure in the first pass has already returned, and the loop
    // below relies on that.
    if (!unzipper.openZip(archive) || !unzipper.setOutputFolder(destination))
        return refuse(QStringLiteral("the archive cannot be read again"));
    // One step per entry, matching the increase by one in the loop.
    dialog->setMaximum(unzipper.fileCount());
    setLabel(dialog, tr("Installiere Aktualisierung %1 von %2").arg(index).arg(count));
    dialog->setProgress(0);
    for (bool more = unzipper.gotoFirstFileWithExt(); more && unpacked; more = unzipper.gotoNextFileWithExt()) {
        unpacked = unzipper.unzipCurrentFile();
        dialog->increaseProgress(1);
    }
    if (!unpacked || !unzipper.commit())
        return refuse(QStringLiteral("it could not be unpacked into %1").arg(destination));
    unzipper.closeZip();
    QFile::remove(archive);
    // Set only after commit succeeded; install reads it to decide on the reload and exec to
    // announce the installation.
    m_installed = true;
    return true;
}

bool ETProgramUpdateController::startUpdater(const QStringList &installers)
{
    const QDir folder(updaterDirectory());
    const QString running = folder.filePath(updaterRunName);
    // The updater may replace itself: it runs under another name than the file an update
    // brings.
    if (QFileInfo(folder.filePath(updaterName)).isFile()) {
        // The old copy has to go first because QFile::rename does not overwrite an existing file.
        // When no new updater is there, the copy under the run name is used again.
        QFile::remove(running);
        QFile::rename(folder.filePath(updaterName), running);
    }
    const QStringList arguments = updaterArguments(installers, QCoreApplication::applicationFilePath());
    // Started detached so that the updater goes on running after this program ends; install
    // requests the exit right after a successful start.
    if (!QProcess::startDetached(running, arguments, QString())) {
        qWarning().noquote() << QStringLiteral("Program update: the updater %1 did not start").arg(running);
        return false;
    }
    return true;
}
