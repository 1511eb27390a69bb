/*
 * Answers questions without a user. Callers go through instance(), which gives the installed
 * object or a static one of this base class; the methods here log the question as a warning and
 * return a fixed answer without blocking. Ordinary questions take their first button through
 * logAndTakeFirst(), while the two risky ones log by themselves and answer with the safe choice.
 */
#include "core/etuserquestions.h"

#include "core/etsafefile.h"

#include <QAtomicPointer>
#include <QDebug>

namespace {

// Not owned: replacing the pointer deletes nothing, so the object must live until another or null
// is installed. The release store pairs with the acquire load in instance(), so a thread that sees
// the pointer also sees the object fully built.
QAtomicPointer<ETUserQuestions> s_installedQuestions;

} // namespace

ETUserQuestions *ETUserQuestions::instance()
{
    static ETUserQuestions s_loggingQuestions;
    ETUserQuestions *installed = s_installedQuestions.loadAcquire();
    return installed ? installed : &s_loggingQuestions;
}

void ETUserQuestions::setInstance(ETUserQuestions *questions)
{
    s_installedQuestions.storeRelease(questions);
}

int ETUserQuestions::logAndTakeFirst(const QString &question, int button0)
{
    qWarning().noquote() << QStringLiteral("unanswered question: ") + question;
    // A button may carry the default flag: Yes | Default is 0x103, and clearing the flag gives 3,
    // which compares equal to Yes.
    return button0 & ~Default;
}

QString ETUserQuestions::titleAttention() const
{
    return QStringLiteral("Achtung");
}

QString ETUserQuestions::titleWriteError() const
{
    return QStringLiteral("Schreibfehler");
}

int ETUserQuestions::showMessageBox(const QString &title, const QString &text, int, int button0, int, int,
                                    QWidget *)
{
    return logAndTakeFirst(title + QStringLiteral(": ") + text, button0);
}

int ETUserQuestions::askYesNoCancel(const QString &title, const QString &text, int, const QString &,
                                    const QString &, const QString &, QWidget *)
{
    return logAndTakeFirst(title + QStringLiteral(": ") + text, Yes);
}

bool ETUserQuestions::confirmRisky(const QString &title, const QString &text, const QString &, const QString &)
{
    // Not logAndTakeFirst(): an unattended run must not agree to what cannot be undone.
    qWarning().noquote() << QStringLiteral("unanswered question, not done: ") + title + QStringLiteral(": ") + text;
    return false;
}

int ETUserQuestions::confirmRiskyOrSettle(const QString &title, const QString &text, const QString &,
                                          const QString &, const QString &)
{
    qWarning().noquote() << QStringLiteral("unanswered question, not done: ") + title + QStringLiteral(": ") + text;
    // Yes and Ok both stand for irrevocable steps, which leaves No.
    return No;
}

void ETUserQuestions::warnImagesNotInserted(int count)
{
    logAndTakeFirst(QStringLiteral("%1 pictures not inserted").arg(count), Ok);
}

void ETUserQuestions::askLoadFotoBookFile(const QString &text)
{
    logAndTakeFirst(text, Ok);
}

bool ETUserQuestions::askDeletePagesWithContent()
{
    return logAndTakeFirst(QStringLiteral("delete pages with content"), Yes) == Yes;
}

bool ETUserQuestions::askRetrySave(const QString &reason)
{
    const QString question = QStringLiteral("retry the save");
    // The result is turned round: Yes to another try gives false, not declined.
    return logAndTakeFirst(reason.isEmpty() ? question : reason + QStringLiteral(": ") + question, Yes) != Yes;
}

bool ETUserQuestions::askAddPagesForImages()
{
    return logAndTakeFirst(QStringLiteral("add pages for the pictures"), Yes) == Yes;
}

void ETUserQuestions::warnImagesSkipped(int count)
{
    logAndTakeFirst(QStringLiteral("%1 pictures skipped").arg(count), Ok);
}

bool ETUserQuestions::askOverwriteFollowingPages(int pages)
{
    return logAndTakeFirst(QStringLiteral("overwrite the following %1 pages").arg(pages), Yes) == Yes;
}

void ETUserQuestions::warnImageUnreadable(const QString &file)
{
    logAndTakeFirst(QStringLiteral("picture unreadable: ") + file, Ok);
}

void ETUserQuestions::warnImagesUnreadable(const QStringList &files)
{
    // A single file goes through the virtual warnImageUnreadable(), so an override of it is used
    // here too; an empty list logs nothing.
    if (files.size() == 1)
        warnImageUnreadable(files.first());
    else if (files.size() > 1)
        logAndTakeFirst(QStringLiteral("pictures unreadable: ") + files.join(QStringLiteral(", ")), Ok);
}

bool ETUserQuestions::askPageCountChange(bool, bool)
{
    return logAndTakeFirst(QStringLiteral("change the binding"), Yes) == Yes;
}

void ETUserQuestions::warnThemeBookExpired(const QString &themeName)
{
    logAndTakeFirst(QStringLiteral("theme book expired: ") + themeName, Ok);
}

void ETUserQuestions::warnDirectoryNotWritable(const QString &path)
{
    logAndTakeFirst(QStringLiteral("folder not writable: ") + path, Ok);
}

void ETUserQuestions::warnDiskWriteFailed()
{
    logAndTakeFirst(QStringLiteral("writing to the disk failed"), Ok);
}

void ETUserQuestions::warnWriteFailed(const ETWriteFailure &failure)
{
    logAndTakeFirst(writeFailureText(failure), Ok);
}

QString ETUserQuestions::writeFailureText(const ETWriteFailure &failure) const
{
    // One arg() call fills both places at once, so a "%2" inside the path stays as it is.
    return QStringLiteral("cannot write %1: %2").arg(failure.path, failure.describe());
}

void ETUserQuestions::showNetworkSettings(QWidget *)
{
    logAndTakeFirst(QStringLiteral("network settings"), Ok);
}

QString ETUserQuestions::getSaveFileName(const QString &, const QString &caption, const QString &, bool,
                                         const SaveNameRefusal &)
{
    logAndTakeFirst(QStringLiteral("file dialog: ") + caption, Cancel);
    // The empty name is what tells the caller of the cancel; the refusal is never asked.
    return {};
}
