#include "browse/etfiltersearch.h"

#include "core/etevent.h"
#include "core/etlogging.h"
#include "core/etmailbox.h"
#include "core/ettesthook.h"
#include "core/etthreadcount.h"
#include "items/etautosimilaritytester.h"
#include "items/etclusternode.h"
#include "items/etimage.h"
#include "items/etimagecache.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

#include <pthread.h>

namespace {

ETTestHook<ETFilterSearch::Step, int> &filterSearchPictureHook()
{
    static ETTestHook<ETFilterSearch::Step, int> hook;
    return hook;
}

// The search threads still running, those left behind by a search that went included.
ETThreadCount &filterSearchThreads()
{
    // Never destroyed: a thread left behind at the program's end may still end.
    static auto *threads = new ETThreadCount;
    return *threads;
}

} // namespace

class ETFilterSearch::StepEvent : public ETEvent
{
public:
    static int eventType()
    {
        static const int type = QEvent::registerEventType();
        return type;
    }
    StepEvent(Step step, int pictures) : ETEvent(eventType()), step(step), pictures(pictures) {}
    const Step step;
    const int pictures;
};

class ETFilterSearch::ProgressEvent : public ETEvent
{
public:
    static int eventType()
    {
        static const int type = QEvent::registerEventType();
        return type;
    }
    explicit ProgressEvent(int done) : ETEvent(eventType()), done(done) {}
    const int done;
};

class ETFilterSearch::FinishedEvent : public ETEvent
{
public:
    static int eventType()
    {
        static const int type = QEvent::registerEventType();
        return type;
    }
    FinishedEvent(ETImageList lookAlikes, ETImageList sameOccasion)
        : ETEvent(eventType()), lookAlikes(std::move(lookAlikes)), sameOccasion(std::move(sameOccasion))
    {
    }
    const ETImageList lookAlikes;
    const ETImageList sameOccasion;
};

struct ETFilterSearch::Shared
{
    explicit Shared(QObject *receiver) : mailbox(receiver) {}

    // Whether the step begun when `stopsAtStart` stop requests had been made is to stop.
    bool stepStopped(int stopsAtStart) const { return abandoned || stops > stopsAtStart; }

    std::atomic_int stops{0};
    // Set when the search goes: the thread touches no photo after the one under way.
    std::atomic_bool abandoned{false};
    ETMailbox mailbox;
};

ETFilterSearch::ETFilterSearch(ETImage *reference, const ETImageList &pictures, const Criteria &criteria,
                               QObject *parent)
    : QObject(parent)
    , m_reference(reference)
    , m_pictures(pictures)
    , m_criteria(criteria)
    , m_shared(std::make_shared<Shared>(this))
{
}

ETFilterSearch::~ETFilterSearch()
{
    m_shared->abandoned = true;
    m_shared->mailbox.close();
}

void ETFilterSearch::start()
{
    if (m_started)
        return;
    m_started = true;
    const bool started = filterSearchThreads().startDetached(
        [shared = m_shared, reference = m_reference, pictures = m_pictures, criteria = m_criteria] {
            run(shared, reference, pictures, criteria);
        });
    if (!started) {
        qCWarning(lumoBrowse, "the look-alikes are not searched: no thread could be started");
        ETEvent::post<FinishedEvent>(this, ETImageList(), ETImageList());
    }
}

void ETFilterSearch::stopStep()
{
    ++m_shared->stops;
}

void ETFilterSearch::setPictureHookForTests(std::function<void(Step step, int index)> hook)
{
    filterSearchPictureHook().set(std::move(hook));
}

bool ETFilterSearch::waitForThreadsLeftBehind(std::chrono::milliseconds most)
{
    return filterSearchThreads().waitUntilNone(most);
}

void ETFilterSearch::run(const std::shared_ptr<Shared> &shared, ETImage *reference, const ETImageList &pictures,
                         const Criteria &criteria)
{
    // Named as a thread of the process list names it, so that one left behind is told apart.
    ::pthread_setname_np(::pthread_self(), "ETFilterSearch");
    ETMailbox &mailbox = shared->mailbox;
    const auto done = [&mailbox](int count) { mailbox.post<ProgressEvent>(count); };
    const int count = int(pictures.size());
    ETImageList alike;
    if (criteria.lookAlike && !shared->abandoned) {
        const int stops = shared->stops;
        mailbox.post<StepEvent>(LookAlikes, count);
        alike = lookAlikes(reference, pictures, criteria, [&shared, stops] { return shared->stepStopped(stops); },
                           done);
    }
    ETImageList group;
    if (criteria.sameOccasion && !shared->abandoned) {
        const int stops = shared->stops;
        mailbox.post<StepEvent>(SameOccasion, count);
        group = sameOccasion(reference, pictures, [&shared, stops] { return shared->stepStopped(stops); }, done);
    }
    mailbox.post<FinishedEvent>(std::move(alike), std::move(group));
}

ETImageList ETFilterSearch::lookAlikes(ETImage *reference, const ETImageList &pictures, const Criteria &criteria,
                                       const Stopped &stopped, const Done &done)
{
    ETImageList taken;
    ETAutoSimilarityTester tester(criteria.cells);
    tester.setThreshold(criteria.threshold);
    for (int i = 0; i < pictures.size(); ++i) {
        filterSearchPictureHook()(LookAlikes, i);
        if (stopped())
            break;
        ETImage *picture = pictures.at(i);
        // A picture that cannot be compared is 2 away, never below the threshold.
        if (picture == reference || tester.isSimilar(picture, reference))
            taken.append(picture);
        done(i + 1);
    }
    return taken;
}

ETImageList ETFilterSearch::sameOccasion(ETImage *reference, const ETImageList &pictures, const Stopped &stopped,
                                         const Done &done)
{
    if (pictures.isEmpty())
        return {};
    // The capture times are read here one after the other, so that a stop comes between two
    // pictures; the tree then takes them as they were read. A picture whose file does not
    // answer (found so by its look-alike comparison) has no time to go by and is left out.
    ETImageList answering;
    for (int i = 0; i < pictures.size(); ++i) {
        filterSearchPictureHook()(SameOccasion, i);
        if (stopped())
            return {};
        ETImage *picture = pictures.at(i);
        if (!ETImageCache::instance()->doesNotAnswer(picture)) {
            picture->dateTime();
            answering.append(picture);
        }
        done(i + 1);
    }
    const std::unique_ptr<ETClusterNode> root(ETClusterNode::fromItems(answering, nullptr));
    const ETClusterNode *group = root->nodeOf(reference);
    return group ? group->images() : ETImageList();
}

bool ETFilterSearch::event(QEvent *event)
{
    if (event->type() == StepEvent::eventType()) {
        const StepEvent *step = ETEvent::received<StepEvent>(event);
        emit stepStarted(step->step, step->pictures);
        return true;
    }
    if (event->type() == ProgressEvent::eventType()) {
        emit progressed(ETEvent::received<ProgressEvent>(event)->done);
        return true;
    }
    if (event->type() == FinishedEvent::eventType()) {
        const FinishedEvent *finished = ETEvent::received<FinishedEvent>(event);
        emit this->finished(finished->lookAlikes, finished->sameOccasion);
        return true;
    }
    return QObject::event(event);
}
