#include "lumotest.h"

#include "thumbnailreadergate.h"

#include "items/etthumbnailreader.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

// The reader of thumbnails behind a screen: what it reads, on which thread, what it hands
// back and what it drops.
class TestThumbnailReader : public QObject
{
    Q_OBJECT

private slots:
    void readsOnItsOwnThread();
    void keepsOnlyTheNewestWaitingRequest();
    void discardDropsWhatWasAskedSoFar();
    void destroyedWhileReading();
};

namespace {

QStringList thumbnailReaderAnnounced(const QSignalSpy &spy)
{
    QStringList paths;
    for (const QList<QVariant> &arguments : spy)
        paths.append(arguments.at(0).toString());
    return paths;
}

} // namespace

void TestThumbnailReader::readsOnItsOwnThread()
{
    // The image loaders behind it: a picture fitted to the size, and a null one for a file
    // that is not there.
    ThumbnailReaderGate gate(true);
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("print.jpg"));
    QImage wide(QSize(800, 400), QImage::Format_RGB32);
    wide.fill(Qt::red);
    QVERIFY(wide.save(picture, "JPEG"));
    ETThumbnailReader reader(QSize(200, 150));
    QSignalSpy read(&reader, &ETThumbnailReader::thumbnailRead);
    reader.request(QString());
    reader.request(picture);
    QVERIFY(read.isEmpty());
    QTRY_COMPARE(read.size(), 1);
    QCOMPARE(read.at(0).at(0).toString(), picture);
    const QImage thumbnail = read.at(0).at(1).value<QImage>();
    QCOMPARE(thumbnail.size(), QSize(200, 100));
    QVERIFY(qAbs(thumbnail.pixelColor(100, 50).red() - 255) < 8);
    QCOMPARE(gate.requested(), QSize(200, 150));

    reader.request(folder.filePath(QStringLiteral("missing.jpg")));
    QTRY_COMPARE(read.size(), 2);
    QVERIFY(read.at(1).at(1).value<QImage>().isNull());
    QCOMPARE(gate.paths(), QStringList({picture, folder.filePath(QStringLiteral("missing.jpg"))}));
    QVERIFY(gate.readElsewhere());
}

void TestThumbnailReader::keepsOnlyTheNewestWaitingRequest()
{
    ThumbnailReaderGate gate(false, Qt::blue);
    ETThumbnailReader reader(QSize(20, 15));
    const auto openAtEnd = qScopeGuard([&gate] { gate.open(); });
    QSignalSpy read(&reader, &ETThumbnailReader::thumbnailRead);
    reader.request(QStringLiteral("/a.jpg"));
    QTRY_COMPARE(gate.paths().size(), 1);
    // Told of three more files while the first is being read: only the last one waits.
    reader.request(QStringLiteral("/b.jpg"));
    reader.request(QStringLiteral("/c.jpg"));
    reader.request(QStringLiteral("/d.jpg"));
    gate.open();
    QTRY_VERIFY(!read.isEmpty() && read.last().at(0).toString() == QLatin1String("/d.jpg"));
    QCOMPARE(gate.paths(), QStringList({QStringLiteral("/a.jpg"), QStringLiteral("/d.jpg")}));
    // The first picture may be overtaken by the last before it is announced, never follow it.
    const QStringList announced = thumbnailReaderAnnounced(read);
    QVERIFY(announced == QStringList({QStringLiteral("/d.jpg")})
            || announced == QStringList({QStringLiteral("/a.jpg"), QStringLiteral("/d.jpg")}));
    QCOMPARE(read.last().at(1).value<QImage>().pixelColor(0, 0), QColor(Qt::blue));
}

void TestThumbnailReader::discardDropsWhatWasAskedSoFar()
{
    ThumbnailReaderGate gate(false, Qt::green);
    ETThumbnailReader reader(QSize(20, 15));
    const auto openAtEnd = qScopeGuard([&gate] { gate.open(); });
    QSignalSpy read(&reader, &ETThumbnailReader::thumbnailRead);
    reader.request(QStringLiteral("/being-read.jpg"));
    QTRY_COMPARE(gate.paths().size(), 1);
    reader.request(QStringLiteral("/waiting.jpg"));
    reader.discard();
    reader.request(QStringLiteral("/after.jpg"));
    gate.open();
    QTRY_COMPARE(read.size(), 1);
    QCOMPARE(thumbnailReaderAnnounced(read), QStringList({QStringLiteral("/after.jpg")}));
    QCOMPARE(gate.paths(), QStringList({QStringLiteral("/being-read.jpg"), QStringLiteral("/after.jpg")}));

    // A picture read but not yet announced goes as well.
    reader.request(QStringLiteral("/late.jpg"));
    gate.waitForReads(3);
    reader.discard();
    reader.request(QStringLiteral("/last.jpg"));
    QTRY_COMPARE(read.size(), 2);
    QCOMPARE(read.last().at(0).toString(), QStringLiteral("/last.jpg"));
}

// A share that does not answer: the reader goes without waiting for the read, which hands
// nothing over when it ends, and the next file is not read.
void TestThumbnailReader::destroyedWhileReading()
{
    ThumbnailReaderGate gate(false, Qt::red);
    int announced = 0;
    auto reader = std::make_unique<ETThumbnailReader>(QSize(20, 15));
    connect(reader.get(), &ETThumbnailReader::thumbnailRead, this, [&announced] { ++announced; });
    reader->request(QStringLiteral("/slow.jpg"));
    QTRY_COMPARE(gate.paths().size(), 1);
    reader->request(QStringLiteral("/next.jpg"));
    reader.reset();
    gate.open();
    gate.waitForReads(1);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(announced, 0);
    QCOMPARE(gate.paths(), QStringList({QStringLiteral("/slow.jpg")}));
}

LUMO_TEST(TestThumbnailReader)
#include "tst_thumbnailreader.moc"
