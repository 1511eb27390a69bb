// Painting a spread in the editor: two pages with 8 pictures (4 a page, from the image
// cache) and 6 texts (3 a page), their decorations with a selected frame and a highlighted
// text, at screen scale (a quarter pixel per tenth of a millimetre, 743 x 525 pixels a page
// of the shipped 30 x 21 cm book). Against it, the bare work of the same content:
// QPainter::drawImage of the same cached pictures into the same rectangles and
// QTextDocument::drawContents of the same texts (documents made beforehand). Prints the best
// time per paint of each and the ratio; with a file name it also writes the spread there.
//
//   cmake --build build --target arearenderer_bench && build/bench/arearenderer_bench [paints [png]]

#include "benchbook.h"
#include "benchsetup.h"
#include "core/etplatformindependent.h"
#include "core/etuserreport.h"
#include "document/etphotofunarearenderer.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofuntext.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etitemregistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double BenchScale = 0.25;
constexpr int BenchRounds = 5;

QString benchText(int number)
{
    return QStringLiteral("<p style=\"font-size:18pt\"><b>Sommer %1</b> am See</p>"
                          "<p style=\"font-size:11pt\">Ein langer Tag mit Wind und Wellen, "
                          "und am Abend ein Feuer am Strand.</p>")
        .arg(2020 + number);
}

double bestOf(int paints, const std::function<void()> &paint)
{
    const auto paintAll = [&] {
        for (int i = 0; i < paints; ++i)
            paint();
    };
    return benchBestMilliseconds(BenchRounds, paintAll) / paints;
}

} // namespace

int main(int argc, char **argv)
{
    BenchWidgetApplication application(argc, argv);
    const int paints = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    ETPlatformIndependent::setResourceDirectoryCopy(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));

    QTemporaryDir pictures;
    auto book = std::make_unique<ETPhotoFunModelFotoBook>();
    book->setProductType(ETProductType(QStringLiteral("ALB15")));
    ETPhotoFunPage *left = book->insertPage(-1, 16, book->theme());
    ETPhotoFunPage *right = book->insertPage(0, 16, book->theme());
    if (left->pageBundle().pages() != QList<ETPhotoFunPage *>{left, right}) {
        std::fprintf(stderr, "the two pages do not form a spread\n");
        return 1;
    }

    // Four frames and three texts a page; the pictures are read into the cache first.
    std::vector<ETPhotoFunImage *> frames;
    std::vector<ETPhotoFunText *> texts;
    // Laid out in fractions of the page, whatever format the book has.
    const QSize inner = left->size();
    const auto place = [&inner](double x, double y, double w, double h) {
        return QRect(int(x * inner.width()), int(y * inner.height()), int(w * inner.width()), int(h * inner.height()));
    };
    const QList<QRect> frameRects{place(0.05, 0.05, 0.42, 0.38), place(0.53, 0.05, 0.42, 0.38),
                                  place(0.05, 0.47, 0.42, 0.22), place(0.53, 0.47, 0.42, 0.22)};
    const QList<QRect> textRects{place(0.05, 0.72, 0.90, 0.08), place(0.05, 0.82, 0.42, 0.14),
                                 place(0.53, 0.82, 0.42, 0.14)};
    int number = 0;
    for (ETPhotoFunPage *page : {left, right}) {
        for (const QRect &rect : frameRects) {
            const QString path = pictures.filePath(QStringLiteral("bild%1.jpg").arg(number));
            if (!benchGradientPicture(number, QSize(3000, 2000)).save(path, "JPG", 90)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            ETImage *photo = ETItemRegistry::instance()->imageForFile(QFileInfo(path));
            auto *frame = new ETPhotoFunImage(page, rect, 0, true);
            page->addArea(frame, true);
            frame->setETImage(photo, false, false);
            ETImageCache::instance()->getImage(photo, ETImageCacheMidRes, 4);
            frames.push_back(frame);
            ++number;
        }
        for (const QRect &rect : textRects) {
            auto *text = new ETPhotoFunText(page, rect, 0, false);
            page->addArea(text, true);
            text->setText(benchText(int(texts.size())));
            texts.push_back(text);
        }
    }
    ETPhotoFunRenderHints hints;
    hints.activePage = left;
    hints.activeArea = frames.front();
    hints.highlightedArea = texts.back();

    const QSize pageSize(qRound(left->size().width() * BenchScale), qRound(left->size().height() * BenchScale));
    QImage canvas(pageSize.width() * 2, pageSize.height(), QImage::Format_ARGB32_Premultiplied);

    const auto paintSpread = [&] {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        for (ETPhotoFunPage *page : {left, right}) {
            painter.save();
            painter.translate(page == left ? 0 : pageSize.width(), 0);
            painter.setClipRect(QRect(QPoint(0, 0), pageSize));
            for (int mask : {32, 18, 12})
                ETPhotoFunAreaRenderer::renderPageAreas(&painter, page, BenchScale, hints,
                                                        ETPhotoFunAreaRenderer::DrawPlaceholders, mask);
            ETPhotoFunAreaRenderer::renderPageDecorations(&painter, page, BenchScale, hints);
            painter.restore();
        }
    };

    // The bare work: the same cached pictures drawn whole into the frames, the same texts
    // drawn from documents laid out beforehand.
    std::vector<QImage> cached;
    std::vector<QRect> targets;
    for (ETPhotoFunImage *frame : frames) {
        cached.push_back(ETImageCache::instance()->getImage(frame->image(), ETImageCacheMidRes, 3));
        const int shift = frame->parentPage() == left ? 0 : pageSize.width();
        const QRect rect = frame->positionRect();
        targets.push_back(QRect(qRound(rect.left() * BenchScale) + shift, qRound(rect.top() * BenchScale),
                                qRound(rect.width() * BenchScale), qRound(rect.height() * BenchScale)));
    }
    std::vector<std::unique_ptr<QTextDocument>> documents;
    std::vector<QPoint> textOrigins;
    for (ETPhotoFunText *text : texts) {
        auto document = std::make_unique<QTextDocument>();
        document->setHtml(text->text());
        const QRect rect = text->positionRect();
        document->setTextWidth(rect.width() * BenchScale);
        documents.push_back(std::move(document));
        const int shift = text->parentPage() == left ? 0 : pageSize.width();
        textOrigins.push_back(QPoint(qRound(rect.left() * BenchScale) + shift, qRound(rect.top() * BenchScale)));
    }
    const auto paintBare = [&] {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        for (size_t i = 0; i < cached.size(); ++i)
            painter.drawImage(targets.at(i), cached.at(i));
        for (size_t i = 0; i < documents.size(); ++i) {
            painter.save();
            painter.translate(textOrigins.at(i));
            documents.at(i)->drawContents(&painter);
            painter.restore();
        }
    };

    paintSpread();
    if (argc > 2 && !canvas.save(QString::fromLocal8Bit(argv[2])))
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
    const double rendererMs = bestOf(paints, paintSpread);
    const double bareMs = bestOf(paints, paintBare);
    std::printf("spread of %d x %d pixels: %zu cached pictures, %zu texts, decorations (best of %d x %d paints)\n",
                canvas.width(), canvas.height(), frames.size(), texts.size(), BenchRounds, paints);
    std::printf("area renderer:               %8.2f ms per paint\n", rendererMs);
    std::printf("drawImage + drawContents:    %8.2f ms per paint\n", bareMs);
    std::printf("ratio renderer/bare:         %8.2f\n", rendererMs / bareMs);
    return 0;
}
