#pragma once

#include "core/etplatformindependent.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>

// The platform services on Linux: /proc for the machine's figures, QProcess for programs
// and the desktop's opener (xdg-open) for documents and web pages.
class ETPlatformLinux : public ETPlatformIndependent
{
public:
    void sleep(int seconds) override;
    void msleep(int milliseconds) override;
    // There is no dial-up to start here: the caller's error stands.
    bool connectToInternet() override;
    // Starts only the updater program beside the executable (a relative name lies in the
    // working folder, else in the program's folder) and opens only what openBrowser opens;
    // anything else is refused with a log line.
    void execute(const QString &file, const QString &parameters, const QString &directory) override;
    bool checkDirectoryAccess(const QString &folder, bool warn) override;
    // Opens http and https pages and the help pages of the resource directory; anything
    // else is refused with a log line.
    void openBrowser(const QString &url) override;
    QString documentsDirectory() const override;
    QStringList findFiles(const QString &folder, const QStringList &nameFilters) const override;
    int totalPhysicalMemory() const override;
    int availablePhysicalMemory() const override;
    int memoryLoad() const override;
    int totalPageFile() const override;
    int availablePageFile() const override;
    int totalVirtualMemory() const override;
    int availableVirtualMemory() const override;
    QString osName() const override;
    QString processorName() const override;
    int processorSpeed() const override;

    // Reads the first processor's "model name" and "cpu MHz" from /proc/cpuinfo text;
    // "unknown" and 0 when missing.
    static void parseCpuInfo(const QByteArray &cpuInfo, QString *name, int *speedMHz);

private:
    // The target that openBrowser opens for a text, or an invalid URL when it is refused.
    QUrl browserTarget(const QString &text) const;
    static void showWaitBox();

    // Folders already checked, with their result; every folder is probed and warned
    // about once per run.
    QMutex m_checkedMutex;
    QHash<QString, bool> m_checkedFolders;
};
