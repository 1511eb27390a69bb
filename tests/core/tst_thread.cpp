#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etevent.h"
#include "core/etthread.h"
#include "items/etabstractitem.h"
#include "items/etimage.h"
#include "items/etscalingthread.h"

#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <utility>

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

// Takes the program's events of one type that another thread posts to it.
class EventSink : public QObject
{
public:
    static constexpr int Type = QEvent::User + 100;
    QSemaphore handled;

    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::Type(Type))
            return QObject::event(e);
        ETEvent::received<ETEvent>(e);
        handled.release();
        return true;
    }
};

// An event with something of the posting thread's in it, which counts its own end.
class ThreadNote : public ETEvent
{
public:
    ThreadNote(QString text, std::atomic_int *ended)
        : ETEvent(EventSink::Type)
        , m_text(std::move(text))
        , m_ended(ended)
    {
    }
    ~ThreadNote() override { ++*m_ended; }

private:
    QString m_text;
    std::atomic_int *m_ended;
};

// A picture reader held at a gate, so the test decides when a picture is done. The picture
// has the asked size; the file is only recorded, never opened.
class GatedReader
{
public:
    QSemaphore started;
    QSemaphore gate;

    ETScalingThread::Reader reader()
    {
        return [this](const QString &file, const QSize &size) {
            {
                QMutexLocker lock(&m_mutex);
                m_files.append(file);
            }
            started.release();
            gate.acquire();
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            return image;
        };
    }

    QStringList files() const
    {
        QMutexLocker lock(&m_mutex);
        return m_files;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_files;
};

// An item that names a picture file and counts every call that would read its pixels.
class FileItem : public ETAbstractItem
{
public:
    explicit FileItem(const QString &file) : ETAbstractItem(QStringLiteral("file"), false), m_file(file) {}

    std::atomic_int pixelReads{0};

    bool containsId(int id) const override { return id == this->id(); }
    bool copyToPool(bool) override { return true; }
    QImage fullImage() override
    {
        ++pixelReads;
        return QImage();
    }
    QImage scaledImage(const QSize &) override
    {
        ++pixelReads;
        return QImage();
    }
    QString pictureFile() const override { return m_file; }

protected:
    void createIcon() override {}

private:
    QString m_file;
};

// Collects the scaled pictures it receives.
class Receiver : public QObject
{
public:
    QList<QImage> images;
    QList<QSize> sizes;

    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::Type(ETScaledImageEvent::Type))
            return QObject::event(e);
        images.append(ETEvent::received<ETScaledImageEvent>(e)->takeImage());
        sizes.append(images.last().size());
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
    void undeliveredEventIsTakenOver();
    void newestRequestWins();
    void nullItemClearsPendingRequest();
    void cancelWhileWaitingEndsThread();
    void cancelWhileScalingEndsAtNextTurn();
    void deletedReceiverDropsResult();
    void destroyedWhileScaling();
    void itemDeletedAfterRequest();
    void unreadablePictureGivesNullImage_data();
    void unreadablePictureGivesNullImage();
};

void TestThread::cancelSetsFlagAndSignals()
{
    const LumoTest::DebugLinesOn debugLines;
    FunctionThread thread([](FunctionThread *) {});
    QVERIFY(!thread.isCancelled());
    QList<bool> seenInSlot;
    // A directly connected slot may ask the flag: the signal comes after the lock is released.
    connect(&thread, &ETThread::threadCancelled, &thread,
            [&](bool cancelled) { seenInSlot << cancelled << thread.isCancelled(); }, Qt::DirectConnection);
    QSignalSpy spy(&thread, &ETThread::threadCancelled);
    QTest::ignoreMessage(QtDebugMsg, "#### ETThread::cancel() ####");
    QTest::ignoreMessage(QtDebugMsg, "#### ETThread::cancel() ####");
    thread.cancel();
    thread.cancel();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(seenInSlot, QList<bool>({true, true, true, true}));
    QVERIFY(thread.isCancelled());
}

void TestThread::waitKeepsEventsFlowing()
{
    // The worker cannot end before the waiting thread has handled its posted event, so the
    // wait must keep processing events.
    EventSink sink;
    FunctionThread thread([&](FunctionThread *self) {
        ETEvent::post<ETEvent>(&sink, EventSink::Type);
        sink.handled.acquire();
        self->setResult(true);
    });
    QVERIFY(!thread.result());
    thread.start();
    QVERIFY(thread.waitProcessingEvents());
    QVERIFY(thread.isFinished());
    QVERIFY(thread.result());
}

// An event whose receiver goes before it is delivered is deleted on the receiver's thread
// while the posting thread still runs. The hand-over from the posting thread is told then as
// well: the thread sanitizer preset would take the event's destruction for a race.
void TestThread::undeliveredEventIsTakenOver()
{
    std::atomic_int ended{0};
    auto *sink = new EventSink;
    QSemaphore posted;
    QSemaphore done;
    FunctionThread thread([&](FunctionThread *) {
        ETEvent::post<ThreadNote>(sink, QStringLiteral("vom Arbeiter"), &ended);
        posted.release();
        done.acquire();
    });
    thread.start();
    posted.acquire();
    delete sink;
    QCOMPARE(ended.load(), 1);
    done.release();
    QVERIFY(thread.wait());
}

void TestThread::waitOnEndedThread()
{
    // The worker has ended before the wait begins; what it posted is delivered all the same.
    EventSink sink;
    FunctionThread thread([&](FunctionThread *self) {
        ETEvent::post<ETEvent>(&sink, EventSink::Type);
        self->setResult(true);
    });
    thread.start();
    QVERIFY(thread.wait());
    QCOMPARE(sink.handled.available(), 0);
    QVERIFY(thread.waitProcessingEvents());
    QCOMPARE(sink.handled.available(), 1);
    QVERIFY(thread.result());
    FunctionThread neverStarted([](FunctionThread *) {});
    QVERIFY(neverStarted.waitProcessingEvents());
}

void TestThread::newestRequestWins()
{
    const LumoTest::DebugLinesOn debugLines;
    Receiver receiver;
    GatedReader gated;
    FileItem first(QStringLiteral("/pictures/1.jpg"));
    FileItem second(QStringLiteral("/pictures/2.jpg"));
    ETScalingThread thread(&receiver, gated.reader());
    thread.start();

    thread.requestScaling(&first, QSize(10, 10));
    gated.started.acquire(); // the first picture is being scaled now
    thread.requestScaling(&first, QSize(20, 20));
    thread.requestScaling(&first, QSize(30, 30));
    thread.requestScaling(&second, QSize(40, 40));
    gated.gate.release(2);
    QTRY_COMPARE(receiver.sizes, QList<QSize>({QSize(10, 10), QSize(40, 40)}));
    QCOMPARE(gated.files(), QStringList({"/pictures/1.jpg", "/pictures/2.jpg"}));

    // A later request is answered next: nothing else was queued in between.
    gated.gate.release();
    thread.requestScaling(&first, QSize(50, 50));
    QTRY_COMPARE(receiver.sizes.size(), 3);
    QCOMPARE(receiver.sizes.last(), QSize(50, 50));
    // The item itself was never asked for pixels.
    QCOMPARE(first.pixelReads + second.pixelReads, 0);

    QTest::ignoreMessage(QtDebugMsg, "#### ETThread::cancel() ####");
    thread.cancel();
    QVERIFY(thread.waitProcessingEvents());
}

void TestThread::nullItemClearsPendingRequest()
{
    const LumoTest::DebugLinesOn debugLines;
    Receiver receiver;
    GatedReader gated;
    FileItem item(QStringLiteral("/pictures/1.jpg"));
    ETScalingThread thread(&receiver, gated.reader());
    thread.start();
    thread.requestScaling(&item, QSize(10, 10));
    gated.started.acquire();
    thread.requestScaling(&item, QSize(20, 20));
    thread.requestScaling(nullptr, QSize(20, 20));
    gated.gate.release(2);
    QTRY_COMPARE(receiver.sizes, QList<QSize>({QSize(10, 10)}));
    thread.requestScaling(&item, QSize(30, 30));
    QTRY_COMPARE(receiver.sizes, QList<QSize>({QSize(10, 10), QSize(30, 30)}));
    QTest::ignoreMessage(QtDebugMsg, "#### ETThread::cancel() ####");
}

void TestThread::cancelWhileWaitingEndsThread()
{
    const LumoTest::DebugLinesOn debugLines;
    Receiver receiver;
    ETScalingThread thread(&receiver);
    thread.start();
    thread.requestScaling(nullptr, QSize(10, 10)); // a null item is no request
    QTest::ignoreMessage(QtDebugMsg, "#### ETThread::cancel() ####");
    thread.cancel();
    QVERIFY(thread.waitProcessingEvents());
    QVERIFY(thread.isCancelled());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(receiver.sizes, QList<QSize>());
}

void TestThread::cancelWhileScalingEndsAtNextTurn()
{
    const LumoTest::DebugLinesOn debugLines;
    Receiver receiver;
    GatedReader gated;
    FileItem item(QStringLiteral("/pictures/1.jpg"));
    ETScalingThread thread(&receiver, gated.reader());
    thread.start();
    thread.requestScaling(&item, QSize(10, 10));
    gated.started.acquire();
    thread.requestScaling(&item, QSize(20, 20));
    QTest::ignoreMessage(QtDebugMsg, "#### ETThread::cancel() ####");
    thread.cancel(); // nobody waits on the condition now
    gated.gate.release(2);
    QVERIFY(thread.waitProcessingEvents());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(receiver.sizes, QList<QSize>({QSize(10, 10)}));
}

void TestThread::deletedReceiverDropsResult()
{
    const LumoTest::DebugLinesOn debugLines;
    auto *receiver = new Receiver;
    GatedReader gated;
    FileItem item(QStringLiteral("/pictures/1.jpg"));
    ETScalingThread thread(receiver, gated.reader());
    thread.start();
    thread.requestScaling(&item, QSize(10, 10));
    gated.started.acquire();
    delete receiver;
    // Both results find no receiver.
    QTest::ignoreMessage(QtDebugMsg, "no receiver for event 1000");
    QTest::ignoreMessage(QtDebugMsg, "no receiver for event 1000");
    QTest::ignoreMessage(QtDebugMsg, "#### ETThread::cancel() ####");
    gated.gate.release();
    thread.requestScaling(&item, QSize(20, 20));
    gated.started.acquire();
    thread.cancel();
    gated.gate.release();
    QVERIFY(thread.waitProcessingEvents());
    QCoreApplication::sendPostedEvents(&thread);
}

void TestThread::destroyedWhileScaling()
{
    const LumoTest::DebugLinesOn debugLines;
    Receiver receiver;
    GatedReader gated;
    FileItem item(QStringLiteral("/pictures/1.jpg"));
    auto *thread = new ETScalingThread(&receiver, gated.reader());
    thread->start();
    thread->requestScaling(&item, QSize(10, 10));
    gated.started.acquire();
    thread->requestScaling(&item, QSize(20, 20)); // pending when the thread goes
    // Enough for the picture in work and for the pending one, should the thread take it.
    gated.gate.release(2);
    QTest::ignoreMessage(QtDebugMsg, "#### ETThread::cancel() ####");
    delete thread;
    // Results not handed on yet went with the thread.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(receiver.sizes, QList<QSize>());
}

void TestThread::itemDeletedAfterRequest()
{
    const LumoTest::DebugLinesOn debugLines;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("wide.png"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(file));
    Receiver receiver;
    ETScalingThread thread(&receiver);
    thread.start();
    auto *image = new ETImage(QFileInfo(file));
    thread.requestScaling(image, QSize(10, 10));
    delete image;
    QTRY_COMPARE(receiver.sizes, QList<QSize>({QSize(10, 5)}));
    QCOMPARE(receiver.images.first().pixelColor(5, 2), QColor(Qt::blue));
    QTest::ignoreMessage(QtDebugMsg, "#### ETThread::cancel() ####");
}

void TestThread::unreadablePictureGivesNullImage_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("missing file") << QStringLiteral("/nonexistent/missing.jpg");
    QTest::newRow("not a picture") << QStringLiteral(LUMO_SOURCE_DIR "/CMakeLists.txt");
    QTest::newRow("no picture file") << QString();
}

void TestThread::unreadablePictureGivesNullImage()
{
    const LumoTest::DebugLinesOn debugLines;
    QFETCH(QString, file);
    Receiver receiver;
    FileItem item(file);
    ETScalingThread thread(&receiver);
    thread.start();
    thread.requestScaling(&item, QSize(10, 10));
    QTRY_COMPARE(receiver.images.size(), 1);
    QVERIFY(receiver.images.first().isNull());
    QTest::ignoreMessage(QtDebugMsg, "#### ETThread::cancel() ####");
}

LUMO_TEST(TestThread)
#include "tst_thread.moc"
