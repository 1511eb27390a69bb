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

ETThumbnailReader::ETThumbnailReader(const QSize &size, QObject *parent)
    : QObject(parent), m_size(size), m_read(thumbnailReaderForTests())
{
    if (!m_read)
        m_read = thumbnailReaderLoad;
}

ETThumbnailReader::~ETThumbnailReader()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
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
        std::lock_guard lock(m_mutex);
        m_wanted = path;
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread(&ETThumbnailReader::run, this);
            } catch (const std::system_error &) {
                // Without a thread of its own the picture is read here, late rather than never.
                m_wanted.clear();
            }
        }
        if (m_thread.joinable()) {
            m_wake.notify_one();
            return;
        }
    }
    emit thumbnailRead(path, m_read(path, m_size));
}

void ETThumbnailReader::discard()
{
    std::lock_guard lock(m_mutex);
    m_wanted.clear();
    m_hasRead = false;
    m_readPicture = QImage();
    ++m_generation;
}

void ETThumbnailReader::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_wanted.isEmpty(); });
        if (m_stopping)
            return;
        const QString path = std::exchange(m_wanted, QString());
        const quint64 generation = m_generation;
        lock.unlock();
        QImage picture = m_read(path, m_size);
        lock.lock();
        if (m_stopping)
            return;
        if (generation != m_generation)
            continue;
        // Only the newest picture matters; one announcement takes whatever is there by then.
        m_readPath = path;
        m_readPicture = std::move(picture);
        m_hasRead = true;
        if (!m_announcing) {
            m_announcing = true;
            // The reader outlives this thread (its destructor joins it), so it is there to
            // take the call; a call still queued when it goes is dropped with it.
            ETCallEvent::post(this, [this] { announce(); });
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
        std::lock_guard lock(m_mutex);
        m_announcing = false;
        if (!m_hasRead)
            return;
        m_hasRead = false;
        path = std::exchange(m_readPath, QString());
        picture = std::exchange(m_readPicture, QImage());
    }
    emit thumbnailRead(path, picture);
}
