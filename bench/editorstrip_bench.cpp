// Opening a photo book of 100 inner pages in the photo-book editor until the spread strip
// has painted its first 15 thumbnails: the document handed to the editor controller, the
// screen (built once beforehand, 2100 pixels wide so that 15 thumbnails fit) repainted
// until the strip's first 15 spreads have their pictures. Each page holds two picture
// frames with cached pictures. Against it, the bare work: the same 15 spreads painted by
// the page renderer into 120 x 60 pictures. Prints both times and the ratio.
//
//   cmake --build build --target editorstrip_bench && build/bench/editorstrip_bench [rounds]

#include "benchbook.h"
#include "benchsetup.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagerenderer.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "editor/etphotofunfactory.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etitemregistry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int StripInnerPages = 100;
constexpr int StripPictures = 20;
constexpr int StripThumbnails = 15;

// A book of the benchmark with two filled picture frames on every page but the spine.
std::unique_ptr<ETPhotoFunModelFotoBook> stripBook(const std::vector<ETImage *> &photos)
{
    auto book = benchFotoBook(StripInnerPages);
    addBenchPictureFrames(book.get(), photos);
    return book;
}

} // namespace

int main(int argc, char **argv)
{
    BenchWidgetApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    QTemporaryDir pictures;
    std::vector<ETImage *> photos;
    for (int i = 0; i < StripPictures; ++i) {
        const QString path = pictures.filePath(QStringLiteral("bild%1.jpg").arg(i));
        benchGradientPicture(i, QSize(3000, 2000)).save(path, "JPG", 90);
        ETImage *photo = ETItemRegistry::instance()->imageForFile(QFileInfo(path));
        ETImageCache::instance()->getImage(photo, ETImageCacheMidRes, 4);
        photos.push_back(photo);
    }

    // The photo-book screen, built once as the main window's modes are.
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    QWidget window;
    window.resize(2100, 800);
    ETPhotoFunFactoryFotoBook::instance()->createModeWidget(&window)->resize(window.size());
    QAbstractItemView *strip = nullptr;
    for (QAbstractItemView *view : window.findChildren<QAbstractItemView *>()) {
        if (qobject_cast<ETPhotoFunDoublePageListModel *>(view->model()))
            strip = view;
    }
    if (!strip) {
        std::fprintf(stderr, "the photo-book screen has no spread strip\n");
        return 1;
    }
    window.show();
    QApplication::processEvents();

    const auto painted = [strip] {
        auto *spreads = qobject_cast<ETPhotoFunDoublePageListModel *>(strip->model());
        if (!spreads || spreads->rowCount() < StripThumbnails)
            return false;
        for (int i = 0; i < StripThumbnails; ++i) {
            if (spreads->isCacheDirty(i))
                return false;
        }
        return true;
    };

    double openMs = 1e100;
    for (int round = 0; round < rounds; ++round) {
        // The controller frees a document it replaces.
        ETPhotoFunModelFotoBook *book = stripBook(photos).release();
        QElapsedTimer timer;
        timer.start();
        editor->setModel(book);
        editor->gotoDoublePage(0);
        while (!painted() && timer.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!painted()) {
            std::fprintf(stderr, "the strip did not paint %d thumbnails within a minute\n", StripThumbnails);
            return 1;
        }
        openMs = std::min(openMs, timer.nsecsElapsed() / 1e6);
    }

    // The bare work: the first 15 spreads of the same book straight from the page renderer.
    auto book = stripBook(photos);
    ETPhotoFunDoublePageListModel spreads(book->pageListModel());
    std::vector<ETPhotoFunDoublePage> first;
    for (int i = 0; i < StripThumbnails; ++i)
        first.push_back(spreads.doublePageAt(i));
    QImage thumbnail(120, 60, QImage::Format_ARGB32_Premultiplied);
    const double renderMs = benchBestMilliseconds(rounds, [&] {
        for (const ETPhotoFunDoublePage &spread : first) {
            thumbnail.fill(Qt::white);
            ETPhotoFunPageRenderer::paintDoublePageToImage(ETPhotoFunRenderOptions(), &thumbnail, spread, {},
                                                           ETPhotoFunPageRenderer::ScreenPainting);
        }
    });

    std::printf("photo book of %d inner pages, %d strip thumbnails (best of %d rounds)\n", StripInnerPages,
                StripThumbnails, rounds);
    std::printf("open in editor until painted: %8.2f ms\n", openMs);
    std::printf("page renderer, same spreads:  %8.2f ms\n", renderMs);
    std::printf("ratio editor/renderer:        %8.2f\n", openMs / renderMs);
    return 0;
}
