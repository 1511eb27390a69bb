#include "browse/etfiltersearch.h"

#include "core/etevent.h"
#include "core/ettesthook.h"
#include "items/etautosimilaritytester.h"
#include "items/etclusternode.h"
#include "items/etimage.h"

#include <memory>
#include <utility>

namespace {

ETTestHook<ETFilterSearch::Step, int> &filterSearchPictureHook()
{
    static ETTestHook<ETFilterSearch::Step, int> hook;
    return hook;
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

ETFilterSearch::ETFilterSearch(ETImage *reference, const ETImageList &pictures, const Criteria &criteria,
                               QObject *parent)
    : QObject(parent)
    , m_reference(reference)
    , m_pictures(pictures)
    , m_criteria(criteria)
{
}

ETFilterSearch::~ETFilterSearch()
{
    m_abandoned = true;
    if (m_thread.joinable())
        m_thread.join();
}

void ETFilterSearch::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread(&ETFilterSearch::run, this);
}

void ETFilterSearch::stopStep()
{
    ++m_stops;
}

void ETFilterSearch::setPictureHookForTests(std::function<void(Step step, int index)> hook)
{
    filterSearchPictureHook().set(std::move(hook));
}

bool ETFilterSearch::stepStopped(int stopsAtStart) const
{
    return m_abandoned || m_stops > stopsAtStart;
}

void ETFilterSearch::run()
{
    const auto done = [this](int count) { ETEvent::post<ProgressEvent>(this, count); };
    const int count = int(m_pictures.size());
    ETImageList alike;
    if (m_criteria.lookAlike && !m_abandoned) {
        const int stops = m_stops;
        ETEvent::post<StepEvent>(this, LookAlikes, count);
        alike = lookAlikes(m_reference, m_pictures, m_criteria, [this, stops] { return stepStopped(stops); }, done);
    }
    ETImageList group;
    if (m_criteria.sameOccasion && !m_abandoned) {
        const int stops = m_stops;
        ETEvent::post<StepEvent>(this, SameOccasion, count);
        group = sameOccasion(m_reference, m_pictures, [this, stops] { return stepStopped(stops); }, done);
    }
    ETEvent::post<FinishedEvent>(this, std::move(alike), std::move(group));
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
    // pictures; the tree then takes them as they were read.
    for (int i = 0; i < pictures.size(); ++i) {
        filterSearchPictureHook()(SameOccasion, i);
        if (stopped())
            return {};
        pictures.at(i)->dateTime();
        done(i + 1);
    }
    const std::unique_ptr<ETClusterNode> root(ETClusterNode::fromItems(pictures, nullptr));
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
