// The preparation of a photo book of large pictures for an order, as the window runs it
// ("Weiter" on the CD burner's page, or the online order's sending): a book of 3 inner pages
// with two frames a page (10 frames with the covers), filled in turn with 4 camera pictures of
// 48 megapixels (8000 x 6000), the upper frame showing its picture whole, the lower one a
// part of it at twice the zoom. Each round runs in a process of its own on the same
// pictures: the longest pause of the window's thread (the longest time between two turns of
// its events, a timer asking every 5 ms), the whole preparation's time, and a digest of the
// pool files and the order text it made.
//
//   bookpreparation_bench [--pictures N] [--megapixels M] [--rounds R] [--against OTHER]
//
// With --against, the same benchmark built from another commit runs in turns with this one on
// the same pictures; the medians are compared, and the digests must be the same (else a FAIL
// line and exit status 4): the preparation's output is the other build's, byte for byte.

#include "benchbook.h"
#include "benchsetup.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "items/etimage.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etitemfotobook.h"
#include "items/etitemregistry.h"
#include "items/etwindowpicturewait.h"
#include "order/etoptimizejob.h"
#include "ui/etrequestercontroller.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kTurnIntervalMs = 5;

struct BookPreparationRound
{
    double totalMs = -1;
    double pauseMs = -1;
    QByteArray digest;
};

// One round: the book made on the pictures of the folder and prepared into a fresh pool.
int bookPreparationChild(int argc, char **argv, const QString &folder)
{
    BenchWidgetApplication application(argc, argv);
    addBenchFotoBookOffer(24);
    std::vector<ETImage *> photos;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        photos.push_back(ETItemRegistry::imageForFile(QFileInfo(QDir(folder).filePath(name))));
    if (photos.empty()) {
        std::fprintf(stderr, "no pictures in %s\n", qPrintable(folder));
        return 1;
    }
    QTemporaryDir pool;
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(pool.path()));

    auto *book = benchFotoBook(3).release();
    addBenchPictureFrames(book, photos);
    // The lower frame of each page shows the middle of its picture at twice the zoom.
    for (ETPhotoFunPage *page : book->pages()) {
        const ETPhotoFunAreaList areas = page->areas();
        if (areas.size() < 2)
            continue;
        auto *frame = dynamic_cast<ETPhotoFunImage *>(areas.at(1));
        if (!frame || !frame->image())
            continue;
        const double zoom = frame->zoom() * 2;
        const QSize size = frame->image()->imageSize();
        const QPoint offset(qRound(frame->positionRect().width() / 2.0 - size.width() * zoom / 2),
                            qRound(frame->positionRect().height() / 2.0 - size.height() * zoom / 2));
        frame->setContent(frame->image(), offset.x(), offset.y(), zoom, false);
    }
    ETItemFotoBook item(book);
    ETOptimizeJob *job = item.optimizeJob();

    // As the window runs it: its waits in effect, the events served between the jobs.
    ETRequesterController::setBatchMode(false);
    QObject::connect(job, &ETOptimizeJob::didSomeHeavyStuff, [] { QCoreApplication::processEvents(); });
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    qint64 longest = 0;
    QTimer turns;
    turns.setInterval(kTurnIntervalMs);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTurn);
        lastTurn = now;
    });
    turns.start();
    clock.start();
    bool prepared = false;
    {
        ETWindowPictureWait decodes;
        prepared = job->run(false);
    }
    const qint64 total = clock.nsecsElapsed();
    longest = std::max(longest, total - lastTurn);
    turns.stop();
    ETRequesterController::setBatchMode(true);
    if (!prepared) {
        std::fprintf(stderr, "the preparation failed\n");
        return 1;
    }

    int files = 1;
    int texts = 1;
    int pdfs = 1;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(job->toOrderTxt(&files, &texts, &pdfs).toUtf8());
    const QDir made(pool.path());
    for (const QString &name : made.entryList(QDir::Files, QDir::Name)) {
        QFile file(made.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        digest.addData(name.toUtf8());
        digest.addData(file.readAll());
    }
    std::printf("total %.1f\npause %.1f\ndigest %s\n", total / 1e6, longest / 1e6, digest.result().toHex().constData());
    return 0;
}

BookPreparationRound bookPreparationRound(const QString &program, const QString &folder)
{
    BookPreparationRound round;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--child"), folder});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return round;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("total "))
            round.totalMs = line.mid(6).toDouble();
        else if (line.startsWith("pause "))
            round.pauseMs = line.mid(6).toDouble();
        else if (line.startsWith("digest "))
            round.digest = line.mid(7).trimmed();
    }
    return round;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return bookPreparationChild(argc, argv, QString::fromLocal8Bit(argv[2]));

    int pictures = 4;
    double megapixels = 48;
    int rounds = 5;
    QString other;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray option = argv[i];
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (option == "--pictures")
            pictures = std::max(1, value.toInt());
        else if (option == "--megapixels")
            megapixels = std::max(1.0, value.toDouble());
        else if (option == "--rounds")
            rounds = std::max(1, value.toInt());
        else if (option == "--against")
            other = value;
        else {
            std::fprintf(stderr, "usage: bookpreparation_bench [--pictures N] [--megapixels M] [--rounds R] "
                                 "[--against OTHER]\n");
            return 2;
        }
    }
    BenchWidgetApplication application(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();

    QTemporaryDir folder;
    const int width = qRound(std::sqrt(megapixels * 1e6 * 4 / 3));
    const QSize size(width, width * 3 / 4);
    std::printf("writing %d pictures of %d x %d ...\n", pictures, size.width(), size.height());
    for (int n = 0; n < pictures; ++n) {
        if (!benchGradientPicture(n, size).save(folder.filePath(QStringLiteral("%1.jpg").arg(n, 3, 10, QLatin1Char('0'))),
                                                "JPEG", 90)) {
            std::fprintf(stderr, "could not write the pictures\n");
            return 1;
        }
    }

    BenchSpread ourTotal, ourPause, theirTotal, theirPause;
    QByteArray ourDigest, theirDigest;
    bool sameDigests = true;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool mine = (round + turn) % 2 == 0;
            if (!mine && other.isEmpty())
                continue;
            const BookPreparationRound result = bookPreparationRound(mine ? self : other, folder.path());
            if (result.totalMs < 0)
                return 1;
            (mine ? ourTotal : theirTotal).add(result.totalMs);
            (mine ? ourPause : theirPause).add(result.pauseMs);
            QByteArray &digest = mine ? ourDigest : theirDigest;
            if (!digest.isEmpty() && digest != result.digest)
                sameDigests = false;
            digest = result.digest;
        }
        if (other.isEmpty())
            std::printf("round %d: total %8.1f ms, longest pause %7.1f ms\n", round + 1, ourTotal.values.back(),
                        ourPause.values.back());
        else
            std::printf("round %d: total %8.1f ms, longest pause %7.1f ms; other build %8.1f ms, %7.1f ms\n",
                        round + 1, ourTotal.values.back(), ourPause.values.back(), theirTotal.values.back(),
                        theirPause.values.back());
    }
    std::printf("this build:  total median %.1f ms (%.1f to %.1f), longest pause median %.1f ms (%.1f to %.1f)\n",
                ourTotal.median(), ourTotal.min(), ourTotal.max(), ourPause.median(), ourPause.min(), ourPause.max());
    std::printf("digest of the pool files and the order text: %s\n", ourDigest.constData());
    if (other.isEmpty())
        return sameDigests ? 0 : benchGoalMissedExitCode;
    std::printf("other build: total median %.1f ms (%.1f to %.1f), longest pause median %.1f ms (%.1f to %.1f)\n",
                theirTotal.median(), theirTotal.min(), theirTotal.max(), theirPause.median(), theirPause.min(),
                theirPause.max());
    std::printf("ratio of the medians: total %.2f, longest pause %.2f\n", ourTotal.median() / theirTotal.median(),
                ourPause.median() / theirPause.median());
    if (!sameDigests || ourDigest != theirDigest) {
        std::printf("FAIL: the two builds' preparations made different files or order texts\n");
        return benchGoalMissedExitCode;
    }
    std::printf("the two builds made the same files and order text\n");
    return 0;
}
