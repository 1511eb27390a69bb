#include "heldpicturefiles.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "sharekernelfiles.h"

#include "platform/picturebasics/etfilesystemreads.h"
#include "platform/picturebasics/etpicturefile.h"
#include "platform/picturebasics/etpicturefiledoor.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>
#include <future>
#include <optional>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

// The one door to a picture file: while a reader is in it, a reader on another thread waits
// until it has closed the file, and the reader in it may open it again; the window's thread
// is refused once the reader in it waits for its share; the program's end lets every waiting
// reader go. A file has one door by whatever name it is reached. A file system takes so many
// readers at once; the next waits at the door.
class TestPictureFileDoor : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void aSecondReaderWaitsForTheFirst();
    void theWindowIsRefusedWhileTheReaderWaits();
    void theEndLetsTheWaitingGo();
    void aReaderTheEndFoundWaitingStaysRefused();
    void twoNamesOfAFileAreOneDoor_data();
    void twoNamesOfAFileAreOneDoor();
    void aFileSystemTakesSoManyReadersAtOnce_data();
    void aFileSystemTakesSoManyReadersAtOnce();
    void readsOthersLeftTakeTheShare();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_first;
    QString m_second;
};

namespace {

// Opens the file on a thread of its own (for the customer's act, where asked) and tells
// whether it got it; the thread has closed it once the answer is there.
std::future<bool> pictureFileDoorOpenOnAThread(const QString &path, std::atomic<quint64> *refusals = nullptr,
                                               bool act = false)
{
    return std::async(std::launch::async, [path, refusals, act] {
        std::optional<ETPictureFileDoor::Act> forTheCustomer;
        if (act)
            forTheCustomer.emplace();
        FILE *file = openPictureFileForReading(path);
        if (refusals)
            *refusals = ETPictureFileDoor::refusals();
        closePictureFile(file);
        return file != nullptr;
    });
}

} // namespace

void TestPictureFileDoor::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_first = m_dir->filePath(QStringLiteral("first.jpg"));
    m_second = m_dir->filePath(QStringLiteral("second.jpg"));
    QVERIFY(LumoTest::writeFile(m_first, "first"));
    QVERIFY(LumoTest::writeFile(m_second, "second"));
}

void TestPictureFileDoor::aSecondReaderWaitsForTheFirst()
{
    std::promise<void> goOn;
    std::promise<void> inside;
    std::thread first([this, done = goOn.get_future(), &inside]() mutable {
        FILE *file = openPictureFileForReading(m_first);
        // The reader in the file opens it again at once, as a reader that hands its path on does.
        FILE *again = openPictureFileForReading(m_first);
        inside.set_value();
        done.wait();
        closePictureFile(again);
        closePictureFile(file);
    });
    std::future<bool> second;
    // A failing check lets the reader go before the threads are waited for.
    bool letGo = false;
    const auto end = qScopeGuard([&] {
        if (!letGo)
            goOn.set_value();
        first.join();
    });
    inside.get_future().wait();
    QVERIFY(ETPictureFileDoor::isBeingRead(m_first));
    QVERIFY(!ETPictureFileDoor::isBeingRead(m_second));
    // Told on the first reader's thread as it leaves, which may be after the second got in.
    std::atomic_bool freed{false};
    ETPictureFileDoor::whenFree(m_first, [&freed] { freed = true; });
    second = pictureFileDoorOpenOnAThread(m_first);
    QTRY_COMPARE(ETPictureFileDoor::waiting(), 1);
    // Another file of the folder is not concerned.
    FILE *other = openPictureFileForReading(m_second);
    QVERIFY(other);
    closePictureFile(other);
    QCOMPARE(second.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    QVERIFY(!freed);

    letGo = true;
    goOn.set_value();
    QVERIFY(second.get());
    QTRY_VERIFY(freed.load());
    QCOMPARE(ETPictureFileDoor::waiting(), 0);
    QVERIFY(!ETPictureFileDoor::isBeingRead(m_first));
}

void TestPictureFileDoor::theWindowIsRefusedWhileTheReaderWaits()
{
    // Goes after the held files: a failing check lets the reader go first.
    std::future<bool> reader;
    HeldPictureFiles held(m_dir->path(), {QStringLiteral("first.jpg")});
    reader = pictureFileDoorOpenOnAThread(m_first);
    QTRY_VERIFY(held.isHolding(m_first));
    const quint64 refusals = ETPictureFileDoor::refusals();
    QVERIFY(!openPictureFileForReading(m_first));
    QCOMPARE(ETPictureFileDoor::refusals(), refusals + 1);
    QVERIFY(!openPictureFileForReading(m_first));
    QCOMPARE(ETPictureFileDoor::refusals(), refusals + 2);
    QCOMPARE(held.openedOnWindow(), QStringList({m_first, m_first}));
    QCOMPARE(held.opens(m_first), 1);

    held.release();
    QVERIFY(reader.get());
    FILE *file = openPictureFileForReading(m_first);
    QVERIFY(file);
    closePictureFile(file);
    QCOMPARE(ETPictureFileDoor::refusals(), refusals + 2);
}

void TestPictureFileDoor::theEndLetsTheWaitingGo()
{
    // Go after the held files: a failing check lets the readers go first.
    std::atomic<quint64> refusals{0};
    std::future<bool> reader;
    std::future<bool> waiting;
    HeldPictureFiles held(m_dir->path(), {QStringLiteral("first.jpg")});
    const auto reopen = qScopeGuard([] { ETPictureFileDoor::reopen(); });
    reader = pictureFileDoorOpenOnAThread(m_first);
    QTRY_VERIFY(held.isHolding(m_first));
    waiting = pictureFileDoorOpenOnAThread(m_first, &refusals);
    QTRY_COMPARE(ETPictureFileDoor::waiting(), 1);

    ETPictureFileDoor::endWaits();
    QVERIFY(!waiting.get());
    QCOMPARE(refusals.load(), quint64(1));
    QCOMPARE(held.opens(m_first), 1);
    // A file nobody reads still opens.
    QVERIFY(pictureFileDoorOpenOnAThread(m_second).get());
    ETPictureFileDoor::reopen();
    held.release();
    QVERIFY(reader.get());
    QVERIFY(pictureFileDoorOpenOnAThread(m_first).get());
}

// A test's new start right after the end: the reader the end found waiting may look again
// only once the doors have reopened, and still goes; so does its next try at the file, as a
// reader that tries another way in does. A reader of the new start waits as usual.
void TestPictureFileDoor::aReaderTheEndFoundWaitingStaysRefused()
{
    // Go after the held files and the go-ahead: a failing check lets the readers go first.
    std::future<bool> reader;
    std::future<std::pair<bool, bool>> leftBehind;
    std::future<bool> fresh;
    std::promise<void> reopened;
    HeldPictureFiles held(m_dir->path(), {QStringLiteral("first.jpg")});
    const auto reopen = qScopeGuard([] { ETPictureFileDoor::reopen(); });
    reader = pictureFileDoorOpenOnAThread(m_first);
    QTRY_VERIFY(held.isHolding(m_first));
    leftBehind = std::async(std::launch::async, [this, again = reopened.get_future()] {
        FILE *file = openPictureFileForReading(m_first);
        closePictureFile(file);
        again.wait();
        FILE *later = openPictureFileForReading(m_first);
        closePictureFile(later);
        return std::pair(file != nullptr, later != nullptr);
    });
    QTRY_COMPARE(ETPictureFileDoor::waiting(), 1);

    ETPictureFileDoor::endWaits();
    ETPictureFileDoor::reopen();
    reopened.set_value();
    QCOMPARE(leftBehind.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const auto [first, later] = leftBehind.get();
    QVERIFY(!first);
    QVERIFY(!later);
    QCOMPARE(held.opens(m_first), 1);

    fresh = pictureFileDoorOpenOnAThread(m_first);
    QTRY_COMPARE(ETPictureFileDoor::waiting(), 1);
    held.release();
    QVERIFY(reader.get());
    QVERIFY(fresh.get());
    QCOMPARE(held.opens(m_first), 2);
}

void TestPictureFileDoor::twoNamesOfAFileAreOneDoor_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link") << QStringLiteral("link");
    QTest::newRow("hard link") << QStringLiteral("hard");
    QTest::newRow("linked folder") << QStringLiteral("folder");
}

// A reader that comes by another name of a file being read waits at its door: the window's
// thread is refused, the end lets the waiting go, and none of them opens it meanwhile.
void TestPictureFileDoor::twoNamesOfAFileAreOneDoor()
{
    QFETCH(QString, kind);
    QString other;
    if (kind == QLatin1String("link")) {
        other = m_dir->filePath(QStringLiteral("s06.jpg"));
        QVERIFY(QFile::link(QStringLiteral("first.jpg"), other));
    } else if (kind == QLatin1String("hard")) {
        other = m_dir->filePath(QStringLiteral("again.jpg"));
        QCOMPARE(::link(QFile::encodeName(m_first).constData(), QFile::encodeName(other).constData()), 0);
    } else {
        QVERIFY(QFile::link(m_dir->path(), m_dir->filePath(QStringLiteral("via"))));
        other = m_dir->filePath(QStringLiteral("via/first.jpg"));
    }
    // Go after the held files: a failing check lets the readers go first.
    std::future<bool> reader;
    std::future<bool> second;
    HeldPictureFiles held(m_dir->path(), {QStringLiteral("first.jpg")});
    const auto reopen = qScopeGuard([] { ETPictureFileDoor::reopen(); });
    reader = pictureFileDoorOpenOnAThread(m_first);
    QTRY_VERIFY(held.isHolding(m_first));
    second = pictureFileDoorOpenOnAThread(other);
    QTRY_COMPARE(ETPictureFileDoor::waiting(), 1);
    QVERIFY(!openPictureFileForReading(other));
    QCOMPARE(held.openedOnWindow(), QStringList{other});

    ETPictureFileDoor::endWaits();
    QVERIFY(!second.get());
    QCOMPARE(held.opens(other), 0);
    QCOMPARE(held.opens(m_first), 1);
    ETPictureFileDoor::reopen();
    held.release();
    QVERIFY(reader.get());
    QVERIFY(pictureFileDoorOpenOnAThread(other).get());
    QCOMPARE(held.opens(other), 1);
}

void TestPictureFileDoor::aFileSystemTakesSoManyReadersAtOnce_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("maxBackground");
    QTest::addColumn<int>("most");
    QTest::newRow("a FUSE share, the default limit") << QByteArray("fuse.sshfs") << QByteArray("12\n") << 8;
    QTest::newRow("a FUSE share, limit 4") << QByteArray("fuse.sshfs") << QByteArray("4\n") << 2;
    QTest::newRow("a FUSE share whose limit cannot be read") << QByteArray("fuse") << QByteArray() << 8;
    QTest::newRow("a disk") << QByteArray("ext4") << QByteArray("12\n") << ETFileSystemReads::kMostOfOthers;
}

// As many readers as the test's file system takes (the mount table and control files stand in
// for the kernel's) wait in its files, as in a share that does not answer. The looks take all
// places but the last: the next look waits at the door without its file opened, while a file
// of another file system opens at once, the window's thread is refused, and a reader for the
// customer's act comes into the last place. The next act waits, told as waiting for the
// share, never as a file that does not answer; as the act in the place answers, it comes in,
// and as a look answers, the look that waits. The end lets the next one waiting go.
void TestPictureFileDoor::aFileSystemTakesSoManyReadersAtOnce()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, maxBackground);
    QFETCH(int, most);
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(m_dir->path()).constData(), &status), 0);
    QHash<QString, QByteArray> controlFiles{{QStringLiteral("waiting"), QByteArray("0\n")}};
    if (!maxBackground.isEmpty())
        controlFiles.insert(QStringLiteral("max_background"), maxBackground);
    const ShareKernelFiles kernel(status.st_dev, type, controlFiles);
    const int looks = most - 1;
    QStringList files;
    for (int i = 0; i < most + 4; ++i) {
        files.append(m_dir->filePath(QStringLiteral("r%1.jpg").arg(i)));
        QVERIFY(LumoTest::writeFile(files.last(), "held"));
    }
    const QString &look = files.at(looks);
    const QString &act = files.at(looks + 1);
    const QString &nextAct = files.at(looks + 2);
    const QString &onWindow = files.at(looks + 3);
    const QString &last = files.at(looks + 4);
    // Go after the held files: a failing check lets the readers go first.
    std::vector<std::future<bool>> readers;
    std::future<bool> waitingLook;
    std::future<bool> inAct;
    std::future<bool> waitingAct;
    std::future<bool> lastLook;
    HeldPictureFiles held(m_dir->path());
    const auto reopen = qScopeGuard([] { ETPictureFileDoor::reopen(); });
    for (int i = 0; i < looks; ++i)
        readers.push_back(pictureFileDoorOpenOnAThread(files.at(i)));
    for (int i = 0; i < looks; ++i)
        QTRY_VERIFY(held.isHolding(files.at(i)));
    waitingLook = pictureFileDoorOpenOnAThread(look);
    QTRY_COMPARE(ETPictureFileDoor::waiting(), 1);
    QCOMPARE(held.opens(look), 0);
    // The kernel's own files are another file system.
    QVERIFY(pictureFileDoorOpenOnAThread(QStringLiteral("/proc/self/status")).get());
    inAct = pictureFileDoorOpenOnAThread(act, nullptr, true);
    QTRY_VERIFY(held.isHolding(act));
    waitingAct = pictureFileDoorOpenOnAThread(nextAct, nullptr, true);
    QTRY_COMPARE(ETPictureFileDoor::waiting(), 2);
    QCOMPARE(held.opens(nextAct), 0);
    // Each that waits is told as waiting for its share, and so is a file of the folder no one
    // came to yet; a file a reader is in is not.
    for (const QString &waits : {look, nextAct, onWindow}) {
        const ETPictureFileDoor::ShareWait share = ETPictureFileDoor::shareWaitFor(waits);
        QVERIFY2(share.waits(), qPrintable(waits));
        QCOMPARE(share.share, ShareKernelFiles::mountPoint());
        QCOMPARE(share.reads, most);
    }
    QVERIFY(!ETPictureFileDoor::shareWaitFor(act).waits());
    QVERIFY(!ETPictureFileDoor::shareWaitFor(files.first()).waits());
    // The window's thread waits while one of the readers computes: they all wait in their files.
    const quint64 refusals = ETPictureFileDoor::refusals();
    QVERIFY(!openPictureFileForReading(onWindow));
    QCOMPARE(ETPictureFileDoor::refusals(), refusals + 1);
    QCOMPARE(held.openedOnWindow(), QStringList({onWindow}));

    held.release(QFileInfo(act).fileName());
    QVERIFY(inAct.get());
    QTRY_VERIFY(held.isHolding(nextAct));
    QCOMPARE(ETPictureFileDoor::waiting(), 1);
    QCOMPARE(held.opens(look), 0);
    if (looks > 0) {
        held.release(QStringLiteral("r0.jpg"));
        QVERIFY(readers.front().get());
    }
    QTRY_VERIFY(held.isHolding(look));
    QCOMPARE(ETPictureFileDoor::waiting(), 0);
    QCOMPARE(held.opens(look), 1);

    lastLook = pictureFileDoorOpenOnAThread(last);
    QTRY_COMPARE(ETPictureFileDoor::waiting(), 1);
    ETPictureFileDoor::endWaits();
    QVERIFY(!lastLook.get());
    QCOMPARE(held.opens(last), 0);
    ETPictureFileDoor::reopen();
    held.release();
    for (std::size_t i = 1; i < readers.size(); ++i)
        QVERIFY(readers.at(i).get());
    QVERIFY(waitingLook.get());
    QVERIFY(waitingAct.get());
}

// Reads another process left waiting in a share take its places as the process's own do: with
// as many as the bound, no reader of the process opens a file there, a look nor an act, each
// is told as waiting for the share, and the window's thread is refused at once; once the
// count falls, both come in.
void TestPictureFileDoor::readsOthersLeftTakeTheShare()
{
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(m_dir->path()).constData(), &status), 0);
    const ShareKernelFiles kernel(status.st_dev, "fuse.sshfs",
                                  {{QStringLiteral("max_background"), "12\n"}, {QStringLiteral("waiting"), "8\n"}});
    // Go after the held files: a failing check lets the readers go first.
    std::future<bool> look;
    std::future<bool> act;
    HeldPictureFiles held(m_dir->path());
    const auto reopen = qScopeGuard([] { ETPictureFileDoor::reopen(); });
    look = pictureFileDoorOpenOnAThread(m_first);
    act = pictureFileDoorOpenOnAThread(m_second, nullptr, true);
    QTRY_COMPARE(ETPictureFileDoor::waiting(), 2);
    for (const QString &waits : {m_first, m_second}) {
        const ETPictureFileDoor::ShareWait share = ETPictureFileDoor::shareWaitFor(waits);
        QVERIFY(share.waits());
        QCOMPARE(share.share, ShareKernelFiles::mountPoint());
        QCOMPARE(share.reads, 8);
    }
    const QString onWindow = m_dir->filePath(QStringLiteral("third.jpg"));
    QVERIFY(LumoTest::writeFile(onWindow, "third"));
    const quint64 refusals = ETPictureFileDoor::refusals();
    QVERIFY(!openPictureFileForReading(onWindow));
    QCOMPARE(ETPictureFileDoor::refusals(), refusals + 1);
    QCOMPARE(held.opens(m_first), 0);
    QCOMPARE(held.opens(m_second), 0);

    QVERIFY(kernel.write(QStringLiteral("waiting"), "0\n"));
    QTRY_VERIFY_WITH_TIMEOUT(held.isHolding(m_first) && held.isHolding(m_second), LumoTest::busyMachineWaitMs);
    QCOMPARE(ETPictureFileDoor::waiting(), 0);
    QVERIFY(!ETPictureFileDoor::shareWaitFor(m_first).waits());
    held.release();
    QVERIFY(look.get());
    QVERIFY(act.get());
}

LUMO_TEST(TestPictureFileDoor)
#include "tst_picturefiledoor.moc"
