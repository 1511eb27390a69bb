/*
 * Decodes the newest requested thumbnail on a detached thread and hands it back as a signal on the
 * reader's thread. request() fills a one-place queue and starts the thread if needed; run() takes
 * the path, decodes it and stores the picture; announce(), posted through ETCallEvent, takes the
 * picture and emits it. The Shared block is held by both sides, so it lasts until the later of
 * them has gone.
 */
#include "items/etthumbnailreader.h"

#include "core/etcallevent.h"
#include "items/etimageloader.h"

#include <QFileInfo>

#include <system_error>
#include <utility>

namespace {

ETThumbnailReader::Reader &thumbnailReaderForTests()
{
    static ETThumbnailReader::Reader reader;
    return reader;
}

QImage thumbnailReaderLoad(const QString &path, const QSize &size)
{
    return ETImageLoader::loadThumbnail(QFileInfo(path), size);
}

} // namespace

// m_read is a copy, so a later setReaderForTests() leaves this reader as it is.
ETThumbnailReader::ETThumbnailReader(const QSize &size, QObject *parent)
    : QObject(parent), m_size(size), m_read(thumbnailReaderForTests()), m_shared(std::make_shared<Shared>())
{
    if (!m_read)
        m_read = thumbnailReaderLoad;
    m_shared->owner = this;
}

ETThumbnailReader::~ETThumbnailReader()
{
    {
        // Under the lock, run() sees either a living owner, to whom it may post, or null, on which
        // it ends.
        std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
    }
    m_shared->wake.notify_all();
}

void ETThumbnailReader::setReaderForTests(Reader reader)
{
    thumbnailReaderForTests() = std::move(reader);
}

void ETThumbnailReader::request(const QString &path)
{
    if (path.isEmpty())
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->wanted = path;
        if (!m_shared->started) {
            try {
                std::thread(&ETThumbnailReader::run, m_shared, m_read, m_size).detach();
                m_shared->started = true;
            } catch (const std::system_error &) {
                // Without a thread of its own the picture is read here, late rather than never.
                m_shared->wanted.clear();
            }
        }
        if (m_shared->started) {
            m_shared->wake.notify_one();
            return;
        }
    }
    // Emitted outside the lock: a slot may call request() or discard(), which take the same
    // non-recursive mutex.
    emit thumbnailRead(path, m_read(path, m_size));
}

void ETThumbnailReader::discard()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->wanted.clear();
    m_shared->hasRead = false;
    m_shared->readPicture = QImage();
    ++m_shared->generation;
}

void ETThumbnailReader::run(const std::shared_ptr<Shared> &shared, const Reader &read, const QSize &size)
{
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&shared] { return !shared->owner || !shared->wanted.isEmpty(); });
        if (!shared->owner)
            return;
        const QString path = std::exchange(shared->wanted, QString());
        const quint64 generation = shared->generation;
        // Unlocked while decoding, so that request(), discard() and the destructor need not wait
        // for a slow file.
        lock.unlock();
        QImage picture = read(path, size);
        lock.lock();
        if (!shared->owner)
            return;
        // A decode begun at generation 0 that ends after one discard() finds 1: its picture is
        // dropped and the loop waits for the next path.
        if (generation != shared->generation)
            continue;
        // Only the newest picture matters; one announcement takes whatever is there by then.
        shared->readPath = path;
        shared->readPicture = std::move(picture);
        shared->hasRead = true;
        if (!shared->announcing) {
            shared->announcing = true;
            // Posted while the reader lives (its destructor takes the lock first); a call still
            // queued when it goes is dropped with it.
            ETThumbnailReader *owner = shared->owner;
            ETCallEvent::post(owner, [owner] { owner->announce(); });
        }
    }
}

bool ETThumbnailReader::event(QEvent *event)
{
    return ETCallEvent::take(event) || QObject::event(event);
}

void ETThumbnailReader::announce()
{
    QString path;
    QImage picture;
    {
        std::lock_guard lock(m_shared->mutex);
        // Cleared under the same lock that takes the picture, so one finished later posts a call
        // of its own.
        m_shared->announcing = false;
        // discard() may have dropped the picture after the call was posted.
        if (!m_shared->hasRead)
            return;
        m_shared->hasRead = false;
        path = std::exchange(m_shared->readPath, QString());
        picture = std::exchange(m_shared->readPicture, QImage());
    }
    emit thumbnailRead(path, picture);
}
