#include "browse/etsortimgloader.h"

#include "browse/etimagelistmodel.h"
#include "core/etevent.h"
#include "core/etlogging.h"
#include "core/etmailbox.h"
#include "core/etthreadcount.h"
#include "items/etimage.h"
#include "items/etimagecache.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

namespace {

// Below the window's thread, as the image cache's decoders.
constexpr int kSortLoaderNice = 10;

// The loader threads still running, those left behind by a loader that went included.
ETThreadCount &sortLoaderThreads()
{
    // Never destroyed: a thread left behind at the program's end may still end.
    static auto *threads = new ETThreadCount;
    return *threads;
}

} // namespace

class ETSortImgLoader::LoadedEvent : public ETEvent
{
public:
    static int eventType()
    {
        static const int type = QEvent::registerEventType();
        return type;
    }
    LoadedEvent() : ETEvent(eventType()) {}
};

class ETSortImgLoader::EndedEvent : public ETEvent
{
public:
    static int eventType()
    {
        static const int type = QEvent::registerEventType();
        return type;
    }
    EndedEvent() : ETEvent(eventType()) {}
};

struct ETSortImgLoader::Shared
{
    explicit Shared(QObject *receiver) : mailbox(receiver) {}

    std::atomic_bool stop{false};
    ETMailbox mailbox;
};

ETSortImgLoader::ETSortImgLoader(ETImageListModel *model, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>(this))
{
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(); ++row)
        m_pictures.append(model->data(model->index(row, 0), ETImageListModel::ImageRole).value<ETImage *>());
}

ETSortImgLoader::~ETSortImgLoader()
{
    requestStop();
    m_shared->mailbox.close();
}

void ETSortImgLoader::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!sortLoaderThreads().startDetached([shared = m_shared, pictures = m_pictures] { run(shared, pictures); })) {
        qCWarning(lumoBrowse, "the thumbnails of the colour sorter are not loaded: no thread could be started");
        ETEvent::post<EndedEvent>(this);
    }
}

void ETSortImgLoader::requestStop()
{
    m_shared->stop = true;
}

bool ETSortImgLoader::stopRequested() const
{
    return m_shared->stop;
}

bool ETSortImgLoader::waitForThreadsLeftBehind(std::chrono::milliseconds most)
{
    return sortLoaderThreads().waitUntilNone(most);
}

void ETSortImgLoader::run(const std::shared_ptr<Shared> &shared, const QList<QPointer<ETImage>> &pictures)
{
    // Named as a thread of the process list names it, so that one left behind is told apart.
    ::pthread_setname_np(::pthread_self(), "ETSortImgLoader");
    ::setpriority(PRIO_PROCESS, ::gettid(), kSortLoaderNice);
    for (const QPointer<ETImage> &photo : pictures) {
        if (shared->stop)
            break;
        // A picture whose file does not answer is passed over; it comes to the cache later.
        if (ETImage *picture = photo.data())
            picture->thumbnail(ETImageCache::kAwaitedRequest);
        shared->mailbox.post<LoadedEvent>();
    }
    shared->mailbox.post<EndedEvent>();
}

bool ETSortImgLoader::event(QEvent *event)
{
    if (event->type() == LoadedEvent::eventType()) {
        ETEvent::received<LoadedEvent>(event);
        emit imageIsLoaded();
        return true;
    }
    if (event->type() == EndedEvent::eventType()) {
        ETEvent::received<EndedEvent>(event);
        emit ended();
        return true;
    }
    return QObject::event(event);
}
