/*
 * Lists the pictures of folders or dropped paths on a detached thread for each request and posts
 * one answer through a mailbox. The thread shares ownership of the mailbox, not of the reader, so
 * the reader can be destroyed while a read is running; its destructor closes the mailbox. Back on
 * the reader's side, event() unpacks the answer and emits picturesRead() with the number that
 * read() returned.
 */
#include "items/etfolderpicturesreader.h"

#include "core/etevent.h"
#include "core/etlogging.h"
#include "core/etmailbox.h"
#include "core/etnamefilter.h"
#include "items/etimagelist.h"
#include "items/etimageloader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include <sys/stat.h>

namespace {

ETFolderEntries::Pictures folderPicturesFailed(const QString &path, int error)
{
    ETFolderEntries::Pictures failed;
    failed.folder = path;
    failed.error = error;
    return failed;
}

// On the reading thread.
ETFolderEntries::Pictures folderPicturesOfFolder(const QString &folder, const ETNameFilter &filter)
{
    ETFolderEntries::Request request;
    request.maxEntries = ETFolderPicturesReader::kMaxEntries;
    request.maxFolders = ETFolderPicturesReader::kMaxFolders;
    request.maxFiles = int(ETImageList::MostPictures);
    request.files = &filter;
    return ETFolderEntries::read(folder, request).pictures(filter);
}

ETFolderEntries::Pictures folderPicturesOf(const QString &path, ETFolderPicturesReader::Paths kind,
                                           const ETNameFilter &filter)
{
    if (kind == ETFolderPicturesReader::Folders)
        return folderPicturesOfFolder(path, filter);
    // stat follows symbolic links, so a dropped link counts as the folder or file it leads to.
    struct stat status {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &status) != 0)
        return folderPicturesFailed(path, errno);
    if (S_ISDIR(status.st_mode))
        return folderPicturesOfFolder(path, filter);
    // From here the path exists but is no folder. Whatever is not a matching regular file keeps an
    // empty list and no error.
    ETFolderEntries::Pictures picture;
    picture.folder = QFileInfo(path).path();
    // A file named in the drop is opened by that name; only a picture file counts.
    if (S_ISREG(status.st_mode) && filter.matches(native.mid(native.lastIndexOf('/') + 1)))
        picture.files.append(path);
    return picture;
}

} // namespace

class ETFolderPicturesReader::AnswerEvent : public ETEvent
{
public:
    static int eventType()
    {
        // Registered once, on first use; the static's initialisation is thread-safe, as the
        // reading thread and event() may both ask first.
        static const int type = QEvent::registerEventType();
        return type;
    }
    AnswerEvent(quint64 request, QList<ETFolderEntries::Pictures> pictures)
        : ETEvent(eventType())
        , m_request(request)
        , m_pictures(std::move(pictures))
    {
    }
    quint64 request() const { return m_request; }
    const QList<ETFolderEntries::Pictures> &pictures() const { return m_pictures; }

private:
    quint64 m_request;
    QList<ETFolderEntries::Pictures> m_pictures;
};

ETFolderPicturesReader::ETFolderPicturesReader(QObject *parent)
    : QObject(parent)
    , m_mailbox(std::make_shared<ETMailbox>(this))
{
}

ETFolderPicturesReader::~ETFolderPicturesReader()
{
    // Reads still under way answer nobody.
    m_mailbox->close();
}

quint64 ETFolderPicturesReader::read(const QStringList &paths, Paths kind)
{
    const quint64 request = ++m_requests;
    // Taken here: the loaders are the window thread's.
    const QStringList wildcards = ETImageLoader::nameFilters();
    // Works on copies and the mailbox alone, without touching the reader. With started false it
    // skips the disk and gives each path EAGAIN.
    const auto readAll = [paths, kind, wildcards](ETMailbox &mailbox, quint64 number, bool started) {
        const ETNameFilter filter(wildcards);
        QList<ETFolderEntries::Pictures> answer;
        qsizetype taken = 0;
        for (const QString &path : paths) {
            ETFolderEntries::Pictures pictures =
                started ? folderPicturesOf(path, kind, filter) : folderPicturesFailed(path, EAGAIN);
            // With 10 places left, a folder of 25 keeps its first 10 and later paths get empty
            // lists. They still have their entries, so the answer lines up with the paths.
            if (kind == Dropped) {
                // The rest of a drop past the bound is left out, as ETImageList leaves it.
                pictures.files = pictures.files.mid(0, std::max<qsizetype>(0, ETImageList::MostPictures - taken));
                taken += pictures.files.size();
            }
            answer.append(std::move(pictures));
        }
        mailbox.post<AnswerEvent>(number, std::move(answer));
    };
    try {
        // Detached, so that destroying the reader does not wait for a slow share; the captured
        // pointer keeps the mailbox alive until the answer is posted.
        std::thread([mailbox = m_mailbox, readAll, request] { readAll(*mailbox, request, true); }).detach();
    } catch (const std::system_error &error) {
        qCWarning(lumoItems, "the pictures of %s are not read: %s", qPrintable(paths.join(QStringLiteral(", "))),
                  error.what());
        readAll(*m_mailbox, request, false);
    }
    return request;
}

bool ETFolderPicturesReader::event(QEvent *event)
{
    if (event->type() != AnswerEvent::eventType())
        return QObject::event(event);
    const AnswerEvent *answer = ETEvent::received<AnswerEvent>(event);
    emit picturesRead(answer->request(), answer->pictures());
    return true;
}
