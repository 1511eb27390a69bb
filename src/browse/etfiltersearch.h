#pragma once

#include "items/etimagelist.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class ETImage;

// The comparing and grouping of "Ähnliche finden..." on a thread of its own, so that the
// window stays free while every picture of the reference's folder is read: first the pictures
// that look like the reference (ETAutoSimilarityTester), then those of its capture-time group
// (ETClusterNode). The photos were made on the window's thread; here they are only asked, as
// the colour sorter's thread asks them.
//
// A step can be stopped between two pictures: stopped, the look-alikes keep what they found
// and the search goes on with the group. Nothing is terminated; the search's destructor
// stops every step and does not wait for the picture under way (on a share that does not
// answer it may take minutes): the thread ends after it by itself and tells nobody. The
// program's end gives it a moment, after its window has gone.
class ETFilterSearch : public QObject
{
    Q_OBJECT

public:
    enum Step { LookAlikes, SameOccasion };
    struct Criteria
    {
        bool lookAlike = true;
        bool sameOccasion = true;
        int cells = 9;
        double threshold = 0.13;
    };

    // The reference is compared with every picture; it is among them when it is taken.
    ETFilterSearch(ETImage *reference, const ETImageList &pictures, const Criteria &criteria,
                   QObject *parent = nullptr);
    ~ETFilterSearch() override;

    // Starts the thread; once only.
    void start();
    // Stops the step under way after the picture it is at.
    void stopStep();

    // The steps themselves, as the thread runs them. `stopped` is asked before every picture,
    // `done` told after it.
    using Stopped = std::function<bool()>;
    using Done = std::function<void(int done)>;
    // The reference and the pictures nearer to it than the threshold, in the given order;
    // as far as it got when stopped.
    static ETImageList lookAlikes(ETImage *reference, const ETImageList &pictures, const Criteria &criteria,
                                  const Stopped &stopped, const Done &done);
    // The pictures of the reference's lowest capture-time group; nothing when stopped.
    static ETImageList sameOccasion(ETImage *reference, const ETImageList &pictures, const Stopped &stopped,
                                    const Done &done);

    // Test hook: called on the search's thread before each picture of a step, with the step
    // and the picture's place in the list. Empty: nothing is called.
    static void setPictureHookForTests(std::function<void(Step step, int index)> hook);
    // Waits at most that long until no search thread is left, those of searches that went
    // included, so that the photos they read outlive them (a test's next case, the program's
    // end once its window is gone and everything is saved); whether none is left.
    static bool waitForThreadsLeftBehind(std::chrono::milliseconds most);

signals:
    // A step begins, over that many pictures.
    void stepStarted(ETFilterSearch::Step step, int pictures);
    // That many pictures of the step are done.
    void progressed(int done);
    // Both steps are over: what each found (empty for a step not chosen).
    void finished(const ETImageList &lookAlikes, const ETImageList &sameOccasion);

protected:
    bool event(QEvent *event) override;

private:
    class StepEvent;
    class ProgressEvent;
    class FinishedEvent;

    // What the search shares with its thread, which may outlive it.
    struct Shared;
    static void run(const std::shared_ptr<Shared> &shared, ETImage *reference, const ETImageList &pictures,
                    const Criteria &criteria);

    ETImage *m_reference;
    ETImageList m_pictures;
    Criteria m_criteria;
    std::shared_ptr<Shared> m_shared;
    bool m_started = false;
};
