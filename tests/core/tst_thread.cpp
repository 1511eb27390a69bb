#include "lumotest.h"

#include "core/etthread.h"
#include "items/etabstractitem.h"
#include "items/etscalingthread.h"

#include <QSemaphore>

#include <functional>

namespace {

// A worker whose work the test gives as a function.
class FunctionThread : public ETThread
{
public:
    explicit FunctionThread(std::function<void(FunctionThread *)> work) : m_work(std::move(work)) {}

protected:
    void run() override { m_work(this); }

private:
    std::function<void(FunctionThread *)> m_work;
};

// An item whose scaling can be held at a gate, so the test decides when a picture is done.
class GatedItem : public ETAbstractItem
{
public:
    GatedItem() : ETAbstractItem(QStringLiteral("gated"), false) {}

    QSemaphore started;
    QSemaphore gate;

    bool containsId(int id) const override { return id == this->id(); }
    bool copyToPool(bool) override { return true; }
    QImage fullImage() override { return QImage(); }
    QImage scaledImage(const QSize &size) override
    {
        started.release();
        gate.acquire();
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }

protected:
    void createIcon() override {}
};

// Collects the sizes of the scaled pictures it receives.
class Receiver : public QObject
{
public:
    QList<QSize> sizes;

    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::Type(ETScaledImageEvent::Type))
            return QObject::event(e);
        sizes.append(static_cast<ETScaledImageEvent *>(e)->takeImage().size());
        return true;
    }
};

} // namespace

class TestThread : public QObject
{
    Q_OBJECT
private slots:
    void cancelSetsFlagAndSignals();
    void waitKeepsEventsFlowing();
    void waitOnEndedThread();
    void newestRequestWins();
    void cancelWhileWaitingEndsThread();
    void cancelWhileScalingEndsAtNextTurn();
    void deletedReceiverDropsResult();
};

void TestThread::cancelSetsFlagAndSignals()
{
    FunctionThread thread([](FunctionThread *) {});
    QVERIFY(!thread.isCancelled());
    QList<bool> seenInSlot;
    // A directly connected slot may ask the flag: the signal comes after the lock is released.
    connect(&thread, &ETThread::threadCancelled, &thread,
            [&](bool cancelled) { seenInSlot << cancelled << thread.isCancelled(); }, Qt::DirectConnection);
    QSignalSpy spy(&thread, &ETThread::threadCancelled);
    QTest::ignoreMessage(QtWarningMsg, "#### ETThread::cancel() ####");
    QTest::ignoreMessage(QtWarningMsg, "#### ETThread::cancel() ####");
    thread.cancel();
    thread.cancel();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(seenInSlot, QList<bool>({true, true, true, true}));
    QVERIFY(thread.isCancelled());
}

void TestThread::waitKeepsEventsFlowing()
{
    // The worker cannot end before the waiting thread has handled its queued call, so the
    // wait must keep processing events.
    QObject guiObject;
    QSemaphore handled;
    FunctionThread thread([&](FunctionThread *self) {
        QMetaObject::invokeMethod(&guiObject, [&] { handled.release(); }, Qt::QueuedConnection);
        handled.acquire();
        self->setResult(true);
    });
    QVERIFY(!thread.result());
    thread.start();
    QVERIFY(thread.waitProcessingEvents());
    QVERIFY(thread.isFinished());
    QVERIFY(thread.result());
}

void TestThread::waitOnEndedThread()
{
    FunctionThread thread([](FunctionThread *self) { self->setResult(true); });
    thread.start();
    QVERIFY(thread.wait());
    QVERIFY(thread.waitProcessingEvents());
    QVERIFY(thread.result());
    FunctionThread neverStarted([](FunctionThread *) {});
    QVERIFY(neverStarted.waitProcessingEvents());
}

void TestThread::newestRequestWins()
{
    Receiver receiver;
    GatedItem item;
    ETScalingThread thread(&receiver);
    thread.start();

    thread.requestScaling(&item, QSize(10, 10));
    item.started.acquire(); // the first picture is being scaled now
    thread.requestScaling(&item, QSize(20, 20));
    thread.requestScaling(&item, QSize(30, 30));
    thread.requestScaling(&item, QSize(40, 40));
    item.gate.release(2);
    QTRY_COMPARE(receiver.sizes, QList<QSize>({QSize(10, 10), QSize(40, 40)}));

    // A later request is answered next: nothing else was queued in between.
    item.gate.release();
    thread.requestScaling(&item, QSize(50, 50));
    QTRY_COMPARE(receiver.sizes.size(), 3);
    QCOMPARE(receiver.sizes.last(), QSize(50, 50));

    QTest::ignoreMessage(QtWarningMsg, "#### ETThread::cancel() ####");
    thread.cancel();
    QVERIFY(thread.waitProcessingEvents());
}

void TestThread::cancelWhileWaitingEndsThread()
{
    Receiver receiver;
    ETScalingThread thread(&receiver);
    thread.start();
    thread.requestScaling(nullptr, QSize(10, 10)); // a null item is no request
    QTest::ignoreMessage(QtWarningMsg, "#### ETThread::cancel() ####");
    thread.cancel();
    QVERIFY(thread.waitProcessingEvents());
    QVERIFY(thread.isCancelled());
    QCoreApplication::sendPostedEvents(&receiver);
    QCOMPARE(receiver.sizes, QList<QSize>());
}

void TestThread::cancelWhileScalingEndsAtNextTurn()
{
    Receiver receiver;
    GatedItem item;
    ETScalingThread thread(&receiver);
    thread.start();
    thread.requestScaling(&item, QSize(10, 10));
    item.started.acquire();
    thread.requestScaling(&item, QSize(20, 20));
    QTest::ignoreMessage(QtWarningMsg, "#### ETThread::cancel() ####");
    thread.cancel(); // nobody waits on the condition now
    item.gate.release(2);
    QVERIFY(thread.waitProcessingEvents());
    QCoreApplication::sendPostedEvents(&receiver);
    QCOMPARE(receiver.sizes, QList<QSize>({QSize(10, 10)}));
}

void TestThread::deletedReceiverDropsResult()
{
    auto *receiver = new Receiver;
    GatedItem item;
    ETScalingThread thread(receiver);
    thread.start();
    thread.requestScaling(&item, QSize(10, 10));
    item.started.acquire();
    delete receiver;
    // Both results find no receiver.
    QTest::ignoreMessage(QtWarningMsg, "no receiver for event 1000");
    QTest::ignoreMessage(QtWarningMsg, "no receiver for event 1000");
    QTest::ignoreMessage(QtWarningMsg, "#### ETThread::cancel() ####");
    item.gate.release();
    thread.requestScaling(&item, QSize(20, 20));
    item.started.acquire();
    thread.cancel();
    item.gate.release();
    QVERIFY(thread.waitProcessingEvents());
}

LUMO_TEST(TestThread)
#include "tst_thread.moc"
