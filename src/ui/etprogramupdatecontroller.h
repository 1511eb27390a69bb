#pragma once

#include "transfer/etnetworkingaction.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class ETProgressDialogController;

// Keeps the program current through the order server: asks for the latest version, shows
// what an update brings and, when the user wants it, downloads and installs it.
//
// A minor update is a set of zip archives of resource files. Each is fetched over verified
// https, checked (no program, no library, no name leading out of its folder, no link) and
// unpacked into the per-user data directory; the templates are then read anew. A major
// update is an installer program. It is saved where the user chooses and never run by this
// program: when the updater program lies beside the executable ("Updater", started as
// "Updater_run" so that it can be replaced), the updater is handed the list of what to do
// and the program ends; otherwise the user is told where the new version lies.
class ETProgramUpdateController : public QObject
{
    Q_OBJECT

public:
    // Days after the last check from which the check at start is due again.
    static constexpr int checkIntervalDays = 28;

    static ETProgramUpdateController *instance();

    // When the settings say a check is due (the reminder is on and the last check lies more
    // than checkIntervalDays back), asks whether to look for updates now and does so when
    // the user agrees.
    void checkAtStart();
    void checkAtStart(const QDate &today);

    // True once the updater was started with a downloaded installer.
    bool installPending() const { return m_installerStarted; }
    // Whether the files of the last answer are installers: the first link ends with ".exe".
    bool isMajorUpdate() const;
    bool isUpToDate() const { return m_upToDate; }
    QString latestVersion() const { return m_latestVersion; }
    QList<ETUpdateEntry> updateEntries() const { return m_updateEntries; }
    // The links of the current install run.
    QStringList downloadLinks() const { return m_downloadLinks; }
    // Downloads attempted in the last exec().
    int downloadCount() const { return m_downloadCount; }
    // The rich text of the description dialog for the last answer.
    QString updateDescription() const;

    // What the updater is told to do: wait for this program to end, then per installer run
    // it and delete it, then start the program again. One argument per command, each
    // "label@what": "<label>@sleep@3", "<Update i von n>@<installer>", "@del@<installer>",
    // "@<program>".
    static QStringList updaterArguments(const QStringList &installers, const QString &programPath);

    // Test-only: until resetForTests(), exec() answers `result` and leaves installPending()
    // at `installPending`, as a check against an order server would.
    void setOutcomeForTests(bool result, bool installPending);
    // Test-only: back to the state at construction.
    void resetForTests();
    // Test-only: the folder of the updater program instead of the executable's folder; an
    // empty text restores it.
    static void setUpdaterDirectoryForTests(const QString &directory);
    // Test-only: the labels the progress dialog showed in the last exec(), in order.
    QStringList progressLabelsForTests() const { return m_progressLabels; }

public slots:
    // Checks for an update, describes it and installs it when the user agrees. False when
    // the check could not be made, a download or an installation failed or the installer's
    // save dialog was cancelled; true otherwise, also when the user declined.
    bool exec();

private:
    ETProgramUpdateController() = default;

    bool checkLatestVersion();
    bool install();
    // Downloads the link into the file; false, with the reason in the log, on any failure.
    bool download(const QString &link, const QString &target, ETProgressDialogController *dialog);
    // Unpacks the archive into the per-user data directory, all or nothing.
    bool installZip(const QString &archive, ETProgressDialogController *dialog, int index, int count);
    // Hands the installers to the updater; false when there is none or it did not start.
    bool startUpdater(const QStringList &installers);
    void setLabel(ETProgressDialogController *dialog, const QString &text);

    QStringList m_downloadLinks;
    QList<ETUpdateEntry> m_updateEntries;
    QString m_latestVersion;
    bool m_installerStarted = false;
    bool m_upToDate = true;
    int m_downloadCount = 0;
    // Something was really installed in the current exec(): an archive unpacked or the
    // updater started.
    bool m_installed = false;
    QStringList m_progressLabels;

    std::optional<bool> m_testResult;
    bool m_testInstallPending = false;
};
