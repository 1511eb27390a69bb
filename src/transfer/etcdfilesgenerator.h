#pragma once

#include "transfer/etcdordercontent.h"

#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>

class ETCDBurnHelper;
class ETCDBurner;
struct ETWriteFailure;

// Assembles the content of an order CD in a fresh folder of its own: the prepared files and
// order texts of the basket's orders (one variant per CD road) and three information files.
// Only that folder is removed afterwards; the pool it was made in keeps everything else.
class ETCDFilesGenerator : public QObject
{
    Q_OBJECT

public:
    // The content folder is made inside `baseFolder` (the run directory's pool). The order
    // content is not owned.
    ETCDFilesGenerator(const QDir &baseFolder, ETCDOrderContent *content);
    ~ETCDFilesGenerator() override;

    // The whole content; false at the first step that fails.
    bool generate(ETCDBurnHelper *burnHelper);
    // After a burn or a cancelled burn: the jobs' prepared flags are cleared and the content
    // folder removed with everything in it.
    void cleanUp();
    // The content folder (invalid path when it could not be made).
    QDir directory() const { return m_directory; }
    bool isValid() const { return m_valid; }
    // Whether the failed content was explained to the customer in a message of its own (the
    // file that could not be written, the folder, the preparation, the registration), or he
    // said himself not to send an order again.
    bool failureTold() const { return m_failureTold; }

    // Puts the files and folders on the CD, into the content folder or one of its folders:
    // hard links where the file system allows them, copies otherwise. False, told to the
    // customer, when one could not be put there: a copy that could not be written as such,
    // with its reason, anything else as a preparation that failed.
    bool putOnCd(const QStringList &paths, const QString &folder);
    // One file or folder tree put at the target in the same way; links and devices are
    // refused. Why a copy could not be written goes to `failure` when given.
    static bool putEntry(const QString &source, const QString &target, ETWriteFailure *failure = nullptr);

    // Names of the information files.
    static QString debugFileName() { return QStringLiteral("_debug.txt"); }
    static QString offlineFileName() { return QStringLiteral("Offline2.clt"); }
    static QString padFileName() { return QStringLiteral("zzz.pad"); }
    static constexpr qint64 PadSize = 1024 * 1024;

signals:
    void taskChanged(const QString &text);
    void actionStarted(uint action);
    void actionFinished(uint action);
    void progressStepsChanged(int steps);
    void resetProgress();
    void advanceProgress(int steps = 1);
    void setProgress(int value);

protected:
    virtual bool writeOrderFiles() = 0;
    // Runs after the information files are written; false fails the content.
    virtual bool finishOrderFiles() { return true; }

    void taskStart(const QString &text, int steps);
    // The names the order text's file lines (FILE, IFILE, ALPDF) give that are not plain
    // files at the root of the folder, each once: a text naming them is no order. Names of
    // the service's content ("$CONTENT/…") are not looked for.
    static QStringList missingOrderTextFiles(const QString &orderText, const QString &folder);
    // Whether every line of the key account's order that an order text names was prepared;
    // the others are logged.
    bool isPrepared(int keyAccountId);
    // A non-empty name passes; an empty one warns that the content folder is not writable.
    bool checkName(const QString &name);
    // The disk-write warning of a failed preparation, unless the preparation was cancelled
    // or its job named what it could not write.
    void warnPreparationFailed();
    // The content folder cannot be written to.
    void warnDirectoryNotWritable();
    // A message about the failure was shown.
    void setFailureTold() { m_failureTold = true; }
    // Writes the text (CR LF line ends, UTF-8) into the content folder; the name, or an empty
    // name after a warning.
    QString writeOrderText(const QString &name, const QString &text);

    ETCDOrderContent *content() const { return m_content; }

private:
    QString writeDebugFile(ETCDBurner *burner);
    QString writeOfflineFile();
    QString writePadFile();

    QDir m_directory;
    bool m_valid = false;
    bool m_failureTold = false;
    ETCDOrderContent *m_content;
};

// The CD a customer mails in: one folder per order, registered with the server, which
// answers the folder's name and the order text.
class ETCDFilesGeneratorManyOrderTxt : public ETCDFilesGenerator
{
    Q_OBJECT

public:
    using ETCDFilesGenerator::ETCDFilesGenerator;

    // Whether a name the server gave may become a folder name.
    static bool isAcceptableFolderName(const QString &name);

protected:
    bool writeOrderFiles() override;

private:
    // Prepares the order into a folder named after the key account and builds its
    // declaration; false after a warning.
    bool prepareOrder(int keyAccountId, const QString &typeName, QString *declaration);
    // Registers the prepared order, or puts in what an earlier registration of it kept, and
    // gives the folder the server's name.
    bool finishOrder(int keyAccountId, const QString &declaration, const ETCDOrderContent::Plan &plan);
};

// The CD handed in at a store: all prepared files in the content folder, the order text
// twice, the summary and, last of all, the folder's checksum file, so that it covers every
// file the store receives.
class ETCDFilesGeneratorOneOrderTxt : public ETCDFilesGenerator
{
    Q_OBJECT

public:
    using ETCDFilesGenerator::ETCDFilesGenerator;

    static QString summaryFileName() { return QStringLiteral("order.html"); }

protected:
    bool writeOrderFiles() override;
    bool finishOrderFiles() override;
};
