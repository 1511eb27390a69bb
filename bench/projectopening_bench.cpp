// Opening a saved photo book as the customer does ("Projekt öffnen"): a book of camera
// pictures of 12 megapixels on a local disk (200 by default, eight frames a page of the
// shipped A4 book), saved with its side folder, opened through the application's road until
// the editor shows it, its waiting box shown. Each round opens it in a process of its own,
// which has met none of its pictures yet; the files are in the system's cache after the
// first round, as on a second look at a local folder.
//
//   projectopening_bench [pictures [rounds]] [--against OTHER] [--in FOLDER]
//
// --in keeps the pictures and the book in the folder, made there on the first run, and a
// single opening is "projectopening_bench --child FOLDER/Urlaub.qpb".
//
// With --against, the same benchmark built from another commit opens the same file in
// turns with this one, and the ratio of the medians is printed; past 1.0 a FAIL line and exit
// status 4.

#include "benchagainst.h"
#include "benchscene.h"
#include "benchsetup.h"
#include "app/etapplicationcontroller.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "core/etuserreport.h"
#include "document/etphotofunareageometry.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "platform/jpegcodec/etexifinfo.h"
#include "platform/jpegcodec/etexifwriter.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"
#include "ui/etprogrammode.h"
#include "ui/etprogrammodeid.h"
#include "ui/etrequestercontroller.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kOpeningBenchScenes = 10;
constexpr int kOpeningBenchFramesPerPage = 8;
constexpr int kOpeningBenchPages = 26;

// The pictures, each a scene with an EXIF segment of its own.
QStringList openingBenchPictures(const QString &folder, int count, const QSize &size)
{
    QList<QByteArray> scenes;
    for (int s = 0; s < kOpeningBenchScenes; ++s) {
        scenes.append(benchCameraScene(s, s % 2, size));
        if (scenes.last().isEmpty())
            return {};
    }
    QStringList files;
    const QDateTime start(QDate(2024, 8, 3), QTime(8, 0, 0));
    for (int n = 0; n < count; ++n) {
        ETExifInfo facts;
        facts.dateTime = start.addSecs(n * 60).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1();
        facts.orientation = 1;
        facts.width = size.width();
        facts.height = size.height();
        const QString path = folder + QStringLiteral("/IMG_%1.jpg").arg(n, 4, 10, QLatin1Char('0'));
        if (!benchWriteFile(path, ETExifWriter::withExifSegment(scenes.at(n % kOpeningBenchScenes),
                                                                 ETExifWriter::exifSegment(facts))))
            return {};
        files.append(path);
    }
    return files;
}

// The book of the shipped A4 type with the pictures in frames, eight a page, saved as the
// file; its side folder holds hard links to the pictures in place of copies, so that a large
// book does not fill the disk twice. False when it could not be made.
bool openingBenchSaveBook(const QString &file, const QStringList &pictures)
{
    ETThemeList::instance()->load();
    ETPhotoFunTemplateRegistry::instance()->loadPackages(true);
    const ETProductFotoBook *product = ETProductRegistry::instance()->productForType(ETProductType(6));
    if (!product || !product->photoFunTemplate()) {
        std::fprintf(stderr, "no A4 photo book in the shipped resources\n");
        return false;
    }
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    editor->setTemplate(product->photoFunTemplate(), false, nullptr);
    editor->changePageCount(kOpeningBenchPages, true);
    ETPhotoFunModel *book = editor->model();
    ETPhotoFunPageListModel *pages = book->pageListModel();
    QList<ETPhotoFunPage *> normal;
    for (ETPhotoFunPage *page : book->pages()) {
        if (page->isNormalPage())
            normal.append(page);
    }
    if (normal.size() * kOpeningBenchFramesPerPage < pictures.size()) {
        std::fprintf(stderr, "at most %lld pictures fit the book\n", qint64(normal.size() * kOpeningBenchFramesPerPage));
        return false;
    }
    for (qsizetype n = 0; n < pictures.size(); ++n) {
        const int place = int(n % kOpeningBenchFramesPerPage);
        const QRect frame(100 + (place % 2) * 1000, 100 + (place / 2) * 700, 900, 600);
        auto *area = static_cast<ETPhotoFunImage *>(pages->appendImageArea(
            ETPhotoFunAreaGeometry(normal.at(n / kOpeningBenchFramesPerPage), frame, 0)));
        if (!area)
            return false;
        area->setETImage(ETItemRegistry::imageForFile(QFileInfo(pictures.at(n))), false, false);
    }
    if (!book->save(QFileInfo(file)))
        return false;
    const QDir side(QFileInfo(file).absolutePath() + QLatin1Char('/') + ETPhotoFunModel::sideFolderName(QFileInfo(file)));
    for (const QString &picture : pictures) {
        const QByteArray copy = QFile::encodeName(side.filePath(QFileInfo(picture).fileName()));
        if (::unlink(copy.constData()) != 0 || ::link(QFile::encodeName(picture).constData(), copy.constData()) != 0)
            return false;
    }
    return true;
}

// One opening in this process: "ms <milliseconds>" until the editor shows the book.
int openingBenchChild(const QString &file)
{
    ETRequesterController::installUserReport();
    ETApplicationController *application = ETApplicationController::instance();
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    application->mode(ModeFotoBookEditor)->setController(editor);
    ETUserReport::setBatchMode(false);
    const QString wanted = QFileInfo(file).absoluteFilePath();
    const auto opened = [editor, &wanted] {
        const ETPhotoFunModel *book = editor->model();
        return book && book->fileInfo().absoluteFilePath() == wanted;
    };
    QElapsedTimer timer;
    timer.start();
    application->loadProjectFromFile(QFileInfo(file));
    while (!opened() && timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    const double milliseconds = timer.nsecsElapsed() / 1e6;
    if (!opened()) {
        std::fprintf(stderr, "%s was not opened\n", qPrintable(file));
        return 1;
    }
    int shown = 0;
    for (const ETPhotoFunArea *area : editor->model()->pageListModel()->areas(ETPhotoFunArea::ImageType)) {
        if (area->image())
            ++shown;
    }
    std::printf("ms %.1f\npictures %d\n", milliseconds, shown);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    setBenchHomeBelow(home.path());
    setBenchOffscreenUnlessSet();
    QApplication application(argc, argv);
    ETUserReport::setBatchMode(true);
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    QStringList arguments = application.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--child") && arguments.size() == 2)
        return openingBenchChild(arguments.at(1));

    const auto option = [&arguments](const QString &name) {
        const qsizetype at = arguments.indexOf(name);
        if (at < 0 || at + 1 >= arguments.size())
            return QString();
        const QString value = arguments.at(at + 1);
        arguments.remove(at, 2);
        return value;
    };
    const QString other = option(QStringLiteral("--against"));
    const QString kept = option(QStringLiteral("--in"));
    const int count = arguments.value(0, QStringLiteral("200")).toInt();
    const int rounds = arguments.value(1, QStringLiteral("9")).toInt();
    if (count <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: projectopening_bench [pictures [rounds]] [--against OTHER]\n");
        return 2;
    }
    QTemporaryDir temporary;
    const QDir work(kept.isEmpty() ? temporary.path() : kept);
    const QString pictures = work.filePath(QStringLiteral("fotos"));
    const QString book = work.filePath(QStringLiteral("Urlaub.qpb"));
    if (!QFileInfo::exists(book)) {
        QDir().mkpath(pictures);
        std::printf("generating %d JPEGs of 4000 x 3000 pixels and the book ...\n", count);
        const QStringList files = openingBenchPictures(pictures, count, QSize(4000, 3000));
        if (files.isEmpty() || !openingBenchSaveBook(book, files)) {
            std::fprintf(stderr, "could not make the book\n");
            return 1;
        }
    }
    BenchSpread ours;
    BenchSpread theirs;
    const QString what = QStringLiteral("opening a book of %1 pictures").arg(count);
    if (!benchAlternate(qPrintable(what), other, {QStringLiteral("--child"), book}, rounds, &ours, &theirs))
        return 1;
    if (!other.isEmpty() && !benchRatioWithinGoal(qPrintable(what), ours.median() / theirs.median(), 1.0))
        return benchGoalMissedExitCode;
    return 0;
}
