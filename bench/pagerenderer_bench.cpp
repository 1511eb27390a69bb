// Painting every spread of a photo book of 100 inner pages (plus its cover) at 1600 x 1100
// pixels through the page renderer: a background template picture per page (3000 x 2000,
// cut to the page), two picture frames a page (cached 500 x 500 pictures), the book
// drawing and the binding. Against it, the bare work: QPainter::drawImage of the same
// pictures into the same rectangles (the background picture whole into each page). Prints
// the time per spread of each and the ratio. With a folder it also writes the cover
// spread, an inner spread and a calendar month there as PNG.
//
//   cmake --build build --target pagerenderer_bench && build/bench/pagerenderer_bench [rounds [folder]]

#include "benchbook.h"
#include "benchsetup.h"
#include "core/etmath.h"
#include "core/etplatformindependent.h"
#include "core/etuserreport.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagerenderer.h"
#include "document/etphotofuntext.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etitemregistry.h"
#include "templates/etphotofunfiles.h"
#include "templates/etphotofuntemplate.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int BenchInnerPages = 100;
constexpr int BenchPictures = 20;
// Both ways of painting derive their scale from this size, so a change here moves both results.
const QSize BenchCanvas(1600, 1100);

// A background template whose picture lies in the per-user templates folder.
ETPhotoFunTemplate *benchTemplate(const QString &name, int contentType, const QImage &picture)
{
    // The picture goes into the user's template folder under the very name the template gets as
    // its file name; the two must agree for the template to find it.
    const QString folder = ETPhotoFunFiles::userDirectory(QStringLiteral("templates"));
    QDir().mkpath(folder);
    picture.save(folder + QLatin1Char('/') + name, "JPG", 90);
    // The caller becomes the owner of the returned template; main puts it into a vector of unique
    // pointers.
    auto *photoFunTemplate = new ETPhotoFunTemplate;
    photoFunTemplate->setName(name);
    photoFunTemplate->setFileName(name);
    photoFunTemplate->setBackgroundType(contentType);
    photoFunTemplate->setImageSize(0);
    return photoFunTemplate;
}

// The pages of the bundle side by side (or stacked), as large as fits the canvas.
void paintBundle(QPainter *painter, const ETPhotoFunPageBundle &bundle, int flags)
{
    // The bundle counts one pixel wider and higher than it is. The bare drawing in main uses the
    // same sum, so both arrive at the same scale.
    const QSize size = bundle.size() + QSize(1, 1);
    const double scale = ETMath::fitScale(size, BenchCanvas);
    // The scaled bundle is centred on the canvas. The bare drawing leaves this shift out, which
    // moves its rectangles but keeps their sizes.
    const QPoint origin = ETMath::centerInRect(QRect(QPoint(0, 0), BenchCanvas),
                                               QSize(qRound(size.width() * scale), qRound(size.height() * scale)));
    // The canvas is used for one spread after the other, so what the last one left has to go
    // first.
    painter->eraseRect(QRect(QPoint(0, 0), BenchCanvas));
    for (ETPhotoFunPage *page : bundle.pages()) {
        const QPoint at = bundle.position(page);
        // Without saving and restoring, the shift and the clip of one page would carry over to the
        // next.
        painter->save();
        painter->translate(origin + QPoint(qRound(at.x() * scale), qRound(at.y() * scale)));
        // The clip is set after the shift and therefore starts at 0, 0 of the page. It keeps a
        // page from painting over its neighbour.
        painter->setClipRect(QRect(0, 0, qRound(page->size().width() * scale), qRound(page->size().height() * scale)));
        // The painter is only shifted, not scaled: the renderer gets the scale as an argument and
        // the painter still counts in canvas pixels.
        ETPhotoFunPageRenderer::paintPage(ETPhotoFunRenderOptions(), painter, page, scale, {}, flags);
        painter->restore();
    }
}

} // namespace

int main(int argc, char **argv)
{
    BenchWidgetApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QString output = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    // Declared before the book, so the templates are destroyed after it and the pages do not
    // outlive a template they use.
    std::vector<std::unique_ptr<ETPhotoFunTemplate>> templates;
    // One picture serves as the file of the template and as the background of the bare drawing, so
    // both paint the same content.
    const QImage backgroundPicture = benchGradientPicture(7, QSize(3000, 2000));
    templates.emplace_back(benchTemplate(QStringLiteral("bench-hintergrund.jpg"), 1, backgroundPicture));
    ETPhotoFunTemplate *background = templates.back().get();

    auto book = benchFotoBook(BenchInnerPages);
    book->setPageNumbersVisible(true);

    QTemporaryDir pictures;
    std::vector<ETImage *> photos;
    for (int i = 0; i < BenchPictures; ++i) {
        const QString path = pictures.filePath(QStringLiteral("bild%1.jpg").arg(i));
        benchGradientPicture(i, QSize(3000, 2000)).save(path, "JPG", 90);
        ETImage *photo = ETItemRegistry::instance()->imageForFile(QFileInfo(path));
        // The cache is asked for each picture before the clock runs, so that the rounds measure
        // painting and not the decoding of 3000 x 2000 files.
        ETImageCache::instance()->getImage(photo, ETImageCacheMidRes, 4);
        photos.push_back(photo);
    }
    for (ETPhotoFunPage *page : book->pages())
        page->background()->addTemplate(background);
    addBenchPictureFrames(book.get(), photos);
    QList<ETPhotoFunPageBundle> bundles;
    // Equal bundles are kept once. A repeated one would be painted again and would also raise the
    // number of spreads the times are divided by.
    for (const ETPhotoFunPageBundle &bundle : book->pageBundles()) {
        if (!bundles.contains(bundle))
            bundles.append(bundle);
    }

    QImage canvas(BenchCanvas, QImage::Format_ARGB32_Premultiplied);
    const int flags = ETPhotoFunPageRenderer::ScreenPainting;
    // One painter serves all spreads of a round and ends with the lambda, so the canvas is free
    // for the next painter.
    const auto renderAll = [&] {
        QPainter painter(&canvas);
        for (const ETPhotoFunPageBundle &bundle : bundles)
            paintBundle(&painter, bundle, flags);
    };

    // The bare work: the same pictures into the same rectangles.
    struct BareDrawing
    {
        // In canvas pixels, already scaled, so that the timed loop has nothing left to compute.
        QRect target;
        // Copies of a QImage share their pixels, so the background listed for every page takes its
        // memory once.
        QImage picture;
    };
    // One list for each bundle, in the order of painting.
    std::vector<std::vector<BareDrawing>> bare;
    for (const ETPhotoFunPageBundle &bundle : bundles) {
        std::vector<BareDrawing> drawings;
        const QSize size = bundle.size() + QSize(1, 1);
        const double scale = ETMath::fitScale(size, BenchCanvas);
        for (ETPhotoFunPage *page : bundle.pages()) {
            const QPoint at = bundle.position(page);
            // Position and size are scaled and rounded separately: at scale 0.5 a page at x 1000
            // that is 1000 wide starts at 500 and is 500 wide.
            const QRect pageRect(qRound(at.x() * scale), qRound(at.y() * scale), qRound(page->size().width() * scale),
                                 qRound(page->size().height() * scale));
            // The background comes first because the list is painted in order and the frames lie
            // on top of it.
            drawings.push_back({pageRect, backgroundPicture});
            // Asking for image areas only is what allows the cast to ETPhotoFunImage below. The
            // pictures are fetched here, so looking them up is not part of the bare time.
            for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType)) {
                // The frame's rectangle counts from the corner of its page, so the page's place on
                // the canvas is added after scaling. With the page at 500 and scale 0.5, a frame
                // at 201 lands at 500 + 101 = 601.
                const QRect rect = area->positionRect();
                drawings.push_back({QRect(pageRect.left() + qRound(rect.left() * scale),
                                          pageRect.top() + qRound(rect.top() * scale), qRound(rect.width() * scale),
                                          qRound(rect.height() * scale)),
                                    ETImageCache::instance()->getImage(static_cast<ETPhotoFunImage *>(area)->image(),
                                                                       ETImageCacheMidRes, 3)});
            }
        }
        bare.push_back(std::move(drawings));
    }
    const auto drawAllBare = [&] {
        QPainter painter(&canvas);
        // Without this hint the pictures would be scaled by the faster, coarser method, and the
        // comparison would change.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        for (const std::vector<BareDrawing> &drawings : bare) {
            // Erasing once for each spread matches what paintBundle does.
            painter.eraseRect(QRect(QPoint(0, 0), BenchCanvas));
            for (const BareDrawing &drawing : drawings)
                painter.drawImage(drawing.target, drawing.picture);
        }
    };

    // The sample pictures are written before the measurements start and do not count in them.
    if (!output.isEmpty()) {
        QDir().mkpath(output);
        const auto write = [&](const ETPhotoFunPageBundle &bundle, const QString &name) {
            QImage image(BenchCanvas, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            paintBundle(&painter, bundle, flags);
            // The painter has to let go of the image before it is saved.
            painter.end();
            image.save(output + QLatin1Char('/') + name);
        };
        write(bundles.first(), QStringLiteral("umschlag.png"));
        // The fourth bundle, or the last one in a shorter book: with two bundles the index is 1.
        write(bundles.at(std::min<qsizetype>(3, bundles.size() - 1)), QStringLiteral("innen.png"));

        auto calendar = std::make_unique<ETPhotoFunModelCalendar>();
        calendar->setProductType(ETProductType(QStringLiteral("CAL8")));
        calendar->insertPage(-1, ETPhotoFunPageProperties::CalendarFront, calendar->theme());
        // Both month pages go in at the index of the last page, not behind it.
        for (int i = 0; i < 2; ++i)
            calendar->insertPage(calendar->numberOfPages() - 1, ETPhotoFunPageProperties::DuplexMonthCalendar,
                                 calendar->theme());
        for (ETPhotoFunPage *page : calendar->pages()) {
            page->background()->addTemplate(background);
            // The margins come out equal on opposite sides: on a page of 1000 x 800 the frame
            // starts at 200, 150 and measures 600 x 500, which leaves 200 on the right and 150
            // below.
            auto *frame = new ETPhotoFunImage(page, QRect(QPoint(200, 150), page->size() - QSize(400, 300)), 0, true);
            page->addArea(frame, true);
            frame->setETImage(photos.at(3), false, false);
        }
        // Stays empty if no bundle has more than one page, and then no calendar picture is
        // written. If several do, the last one wins.
        ETPhotoFunPageBundle month;
        for (const ETPhotoFunPageBundle &bundle : calendar->pageBundles()) {
            if (bundle.pages().size() > 1)
                month = bundle;
        }
        if (month.pages().size() > 1)
            write(month, QStringLiteral("kalender.png"));
    }

    // One round without the clock, so that work done only at the first painting stays out of the
    // result.
    renderAll();
    const double rendererMs = benchBestMilliseconds(rounds, renderAll);
    const double bareMs = benchBestMilliseconds(rounds, drawAllBare);
    const auto spreads = double(bundles.size());
    std::printf("%lld spreads of a book with %d inner pages at %d x %d pixels (best of %d rounds)\n",
                static_cast<long long>(bundles.size()), BenchInnerPages, BenchCanvas.width(), BenchCanvas.height(),
                rounds);
    std::printf("page renderer:        %8.2f ms per spread\n", rendererMs / spreads);
    std::printf("bare drawImage:       %8.2f ms per spread\n", bareMs / spreads);
    std::printf("ratio renderer/bare:  %8.2f\n", rendererMs / bareMs);
    // The pages give up the template while both still exist.
    for (ETPhotoFunPage *page : book->pages())
        page->background()->removeTemplate(background);
    return 0;
}
