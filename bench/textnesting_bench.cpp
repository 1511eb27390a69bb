// A text area whose file holds tables nested 25 levels deep: taking the text in (as a project
// file or a template does) and painting the area once. Qt's layout of such a text doubles its
// time with every level and took minutes; the program keeps the words and drops the table
// structure. Against it, the bare work: QTextDocument laying out and drawing the same words
// as plain paragraphs. Prints the best time of each and the ratio.
//
//   cmake --build build --target textnesting_bench && build/bench/textnesting_bench [levels]

#include "benchsetup.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunarearenderer.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofuntext.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    setBenchOffscreenUnlessSet();
    QApplication application(argc, argv);
    const int levels = argc > 1 ? std::max(1, atoi(argv[1])) : 25;
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETPlatformIndependent::setResourceDirectoryCopy(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));

    QString nested;
    QString plain;
    for (int level = 0; level < levels; ++level) {
        nested += QStringLiteral("<table border=1><tr><td>Zelle %1</td><td>").arg(level);
        plain += QStringLiteral("<p>Zelle %1</p>").arg(level);
    }
    nested += QStringLiteral("innen");
    plain += QStringLiteral("<p>innen</p>");
    for (int level = 0; level < levels; ++level)
        nested += QStringLiteral("</td></tr></table>");

    auto book = std::make_unique<ETPhotoFunModelFotoBook>();
    book->setProductType(ETProductType(QStringLiteral("ALB15")));
    ETPhotoFunPage *page = book->insertPage(-1, 16, book->theme());
    const QRect rect(100, 100, 2000, 2000);
    constexpr double scale = 0.25;
    QImage canvas(page->size() * scale, QImage::Format_ARGB32_Premultiplied);

    const double areaMs = benchBestMilliseconds(5, [&] {
        auto *text = new ETPhotoFunText(page, rect, 0, false);
        page->addArea(text, true);
        text->setText(nested);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        ETPhotoFunAreaRenderer::renderTextAreas(&painter, page, page->areasOfType(ETPhotoFunArea::TextType), scale);
        painter.end();
        page->deleteArea(text, true);
    });
    const double bareMs = benchBestMilliseconds(5, [&] {
        QTextDocument document;
        document.setHtml(plain);
        document.setTextWidth(rect.width() * scale);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        document.drawContents(&painter);
    });
    std::printf("text of %d nested tables, taken in and painted once (best of 5)\n", levels);
    std::printf("text area:                   %8.2f ms\n", areaMs);
    std::printf("QTextDocument, plain words:  %8.2f ms\n", bareMs);
    std::printf("ratio area/bare:             %8.2f\n", areaMs / bareMs);
    return 0;
}
