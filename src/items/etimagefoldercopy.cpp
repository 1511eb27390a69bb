#include "items/etimagefoldercopy.h"

#include "core/etcallevent.h"
#include "core/etfilehandler.h"
#include "core/etlogging.h"
#include "core/etmailbox.h"
#include "core/etsafefile.h"
#include "core/etthreadcount.h"
#include "items/etwindowpicturewait.h"
#include "platform/picturebasics/etpicturefiledoor.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <memory>
#include <mutex>

#include <pthread.h>

namespace {

// Never destroyed: a copy left behind in a share at the program's end still counts itself.
ETThreadCount &folderCopyThreads()
{
    static auto *const threads = new ETThreadCount;
    return *threads;
}

// What the window's thread and the copying thread share: whether the copies are still
// wanted, and the new copies made so far, which go when they are not.
struct FolderCopyRun
{
    std::mutex mutex;
    bool unwanted = false;
    QStringList made;
};

// Removes the new copies; a copy is write-protected, which its folder's permission overrides.
void folderCopyRemove(const QStringList &made)
{
    for (const QString &path : made) {
        if (!QFile::remove(path))
            qWarning().noquote() << QStringLiteral("%1 could not be removed").arg(path);
    }
}

} // namespace

QString ETImageFolderCopy::folderKey(const QDir &folder)
{
    return QFileInfo(folder.absolutePath()).absoluteFilePath();
}

ETImageFolderCopy ETImageFolderCopy::ofFile(const QString &path, const QString &customerName, const QString &folder)
{
    ETImageFolderCopy copy;
    copy.m_folder = folderKey(QDir(folder));
    copy.m_customerName = customerName;
    copy.m_chain.append({path, QString()});
    copy.m_followsCopies = false;
    return copy;
}

bool ETImageFolderCopy::make(const QSet<QString> &taken, const std::function<bool()> &commit,
                             ETWriteFailure *failure)
{
    if (m_chain.isEmpty()) {
        m_outcome = Failed;
        return false;
    }
    if (!m_followsCopies)
        return copySource(0, taken, commit, failure);
    const auto stands = [this](qsizetype source) {
        const QString &standing = m_chain.at(source).standing;
        return !standing.isEmpty() && QFileInfo(standing).isFile();
    };
    const auto useStanding = [this](qsizetype source) {
        m_outcome = Standing;
        m_source = source;
        m_shown = m_chain.at(source).standing;
        m_shownExists = true;
        ETFileHandler().setReadOnly(QFileInfo(m_shown), true);
        return true;
    };
    if (stands(0))
        return useStanding(0);
    // A copy of ours whose file went away is made again from where it came from, so that the
    // product keeps its picture while that still exists.
    qsizetype source = 0;
    while (source + 1 < m_chain.size() && !QFileInfo(m_chain.at(source).path).isFile())
        ++source;
    if (source == 0 || !QFileInfo(m_chain.at(source).path).isFile())
        return copySource(0, taken, commit, failure);
    if (stands(source))
        return useStanding(source);
    return copySource(source, taken, commit, failure);
}

bool ETImageFolderCopy::copySource(qsizetype source, const QSet<QString> &taken, const std::function<bool()> &commit,
                                   ETWriteFailure *failure)
{
    const ETFileHandler files;
    const QFileInfo current(m_chain.at(source).path);
    m_source = source;
    m_shown = current.absoluteFilePath();
    if (m_followsCopies && QFileInfo(current.absolutePath()).absoluteFilePath() == m_folder) {
        files.setReadOnly(current, true);
        m_shownExists = current.exists();
        m_outcome = m_shownExists ? InFolder : Missing;
        return true;
    }
    // A plain copy takes files only; a save tries whatever stands under the name.
    if (m_followsCopies ? !current.exists() : !current.isFile()) {
        m_outcome = Missing;
        if (m_followsCopies)
            qWarning().noquote() << QStringLiteral("Achtung: Datei %1 ist nicht vorhanden...").arg(m_shown);
        m_shownExists = false;
        return true;
    }
    const QDir folder(m_folder);
    QFileInfo target = files.uniqueFileName(QFileInfo(folder, current.fileName()));
    // A photo still stands for a name whose file went away: its facts and cached pictures
    // are those of the old file, so the copy takes another name.
    const QString base = current.completeBaseName().left(50);
    const QString suffix = current.suffix().isEmpty() ? QString() : QLatin1Char('.') + current.suffix();
    for (int n = 1; taken.contains(target.absoluteFilePath()); ++n)
        target = files.uniqueFileName(QFileInfo(folder, QStringLiteral("%1_%2%3").arg(base, QString::number(n), suffix)));
    if (!files.copyFile(current, target, failure, commit)) {
        m_outcome = Failed;
        return false;
    }
    // Asked afresh: the name was looked at before the copy existed.
    const QFileInfo copy(target.absoluteFilePath());
    files.setReadOnly(copy, true);
    m_outcome = Made;
    m_shown = copy.absoluteFilePath();
    m_shownExists = true;
    return true;
}

bool ETImageFolderCopy::makeAll(QList<ETImageFolderCopy> &copies, const QSet<QString> &taken, ETUserProgress *box,
                                const QString &label, ETWriteFailure *failure, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    // A save's and a basket's copies are the customer's act: they take the place of a share
    // that its looks leave free.
    const auto makeHere = [&] {
        const ETPictureFileDoor::Act forTheCustomer;
        QStringList made;
        for (ETImageFolderCopy &copy : copies) {
            if (!copy.make(taken, {}, failure)) {
                folderCopyRemove(made);
                return false;
            }
            if (copy.outcome() == Made)
                made.append(copy.shownPath());
        }
        return true;
    };
    ETWindowPictureWait wait;
    if (!wait.isInEffect() || copies.isEmpty())
        return makeHere();
    // A copy left behind in a file at the program's end that comes back once the program has
    // gone stays there (ETThreadCount::stayOnceTheProgramIsGone after each copy).
    ETThreadCount::guardTheEndOnce([] {});
    wait.showIn(box, label);
    const auto run = std::make_shared<FolderCopyRun>();
    ETCallReceiver receiver;
    const auto mailbox = std::make_shared<ETMailbox>(&receiver);
    QList<ETWindowPictureWait::Picture> pictures;
    for (const ETImageFolderCopy &copy : std::as_const(copies))
        pictures.append({copy.m_customerName, copy.m_chain.isEmpty() ? QString() : copy.m_chain.first().path});
    // The thread's own: it may outlive the wait.
    QList<ETImageFolderCopy> work = copies;
    work.detach();
    bool failed = false;
    const bool ended = wait.await(pictures, 1, [&](ETWindowPictureWait::Look &look) {
        const bool started = folderCopyThreads().startDetached(
            [run, mailbox, work = std::move(work), taken, look = &look, copies = &copies, failed = &failed,
             failure]() mutable {
                // The class's name, cut to the 15 bytes a thread's name may have.
                ::pthread_setname_np(::pthread_self(), "ETImageFolderCo");
                const ETPictureFileDoor::Act forTheCustomer;
                for (qsizetype i = 0; i < work.size(); ++i) {
                    ETWriteFailure why;
                    // Held from the moment a new copy would take its name until it is noted
                    // as made: a run no longer wanted takes no name, and one wanted notes it.
                    std::unique_lock lock(run->mutex, std::defer_lock);
                    const bool made = work[i].make(taken, [&] {
                        lock.lock();
                        return !run->unwanted;
                    }, &why);
                    if (!lock.owns_lock())
                        lock.lock();
                    if (made && work.at(i).outcome() == Made)
                        run->made.append(work.at(i).shownPath());
                    const bool unwanted = run->unwanted;
                    lock.unlock();
                    ETThreadCount::stayOnceTheProgramIsGone();
                    if (unwanted)
                        return;
                    mailbox->post<ETCallEvent>([look, copies, failed, failure, i, copy = work.at(i), made, why] {
                        (*copies)[i] = copy;
                        if (made) {
                            look->answered(i);
                            return;
                        }
                        *failed = true;
                        if (failure)
                            *failure = why;
                        look->done();
                    });
                    if (!made)
                        return;
                }
                mailbox->post<ETCallEvent>([look] { look->done(); });
            });
        if (started)
            return;
        // Made here instead, they would hold the window on a share that does not answer:
        // nothing is copied, and the save says why.
        qCWarning(lumoItems, "no thread for the copies of the pictures into %s: nothing is copied",
                  qPrintable(copies.constFirst().m_folder));
        failed = true;
        if (failure) {
            *failure = ETWriteFailure();
            failure->path = copies.constFirst().m_folder;
            failure->error = EAGAIN;
            failure->reason = qt_error_string(EAGAIN);
        }
        look.done();
    });
    // An answer still on its way goes nowhere.
    mailbox->close();
    if (ended && !failed)
        return true;
    QStringList made;
    {
        const std::lock_guard lock(run->mutex);
        run->unwanted = true;
        made = std::exchange(run->made, {});
    }
    folderCopyRemove(made);
    if (cancelled)
        *cancelled = !ended;
    return false;
}

int ETImageFolderCopy::threadsUnderWay()
{
    return folderCopyThreads().running();
}
