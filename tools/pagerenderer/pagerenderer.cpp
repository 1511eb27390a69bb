// Renders the pages of a project file:
//   pagerenderer [--spreads] [--pdf] [--width <pixels>] <project file> <output folder>
// Writes "seite-NNN.png" for every page (with --spreads "doppelseite-NNN.png" for every
// spread, its pages side by side as in the editor), each fitted into a square of the size
// asked (1600 pixels by default) with the product drawing around it; with --pdf also "seite-NNN.pdf" with the
// page's texts and calendar grids as vectors, the way the print lab takes them. Exits with
// 1 and a message when the project cannot be read.

#include "catalog/etproducttype.h"
#include "core/etmath.h"
#include "core/etplatformindependent.h"
#include "core/etuserreport.h"
#include "core/etxmlconfig.h"
#include "core/etxmlhelpers.h"
#include "document/etphotofunarearenderer.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpagerenderer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>

namespace {

// Counted in page units, not pixels: the gap is added before the scale is taken, so it shrinks
// together with the pages.
constexpr int ToolPageGap = 100;

// Hands the loaded project to the caller, or null with *error set. Each null return sets *error
// first, because main() prints the text without looking whether it is empty.
std::unique_ptr<ETPhotoFunModel> loadProject(const QFileInfo &file, QString *error)
{
    if (!file.isFile()) {
        *error = QStringLiteral("%1 is not a file").arg(file.filePath());
        return nullptr;
    }
    // A file with any other suffix keeps this category and is loaded as a photo book without a
    // look at its root element.
    int category = ETProductType::FotoBookCategory;
    const QString suffix = file.suffix().toLower();
    // The suffix only decides whether the root is read. The category then comes from the product
    // name inside, so a calendar's name in a "qpb" file gives a calendar model.
    if (suffix == QLatin1String("qpb") || suffix == QLatin1String("qpc") || suffix == QLatin1String("qpg")) {
        const QDomElement root = readXmlFile(file);
        if (root.isNull()) {
            *error = QStringLiteral("%1 is no readable project file").arg(file.filePath());
            return nullptr;
        }
        const QString name = attributeString(root, QStringLiteral("productname"), QStringLiteral("ALB9_30"));
        // The name is read a second time as a gift code only when the first reading finds no
        // category. If that fails too, the switch below creates no model.
        ETProductType type(name);
        if (type.category() == ETProductType::OtherCategory)
            type = ETProductType(name, ETProductType::GiftCode);
        category = type.category();
    }
    std::unique_ptr<ETPhotoFunModel> document;
    switch (category) {
    case ETProductType::FotoBookCategory: document = std::make_unique<ETPhotoFunModelFotoBook>(file); break;
    case ETProductType::CalendarCategory: document = std::make_unique<ETPhotoFunModelCalendar>(file); break;
    case ETProductType::GiftCategory: document = std::make_unique<ETPhotoFunModelGift>(file); break;
    default: break;
    }
    // The constructors return no result, so a failed load shows only in the page count. The null
    // test has to come first, as the default branch leaves the pointer empty.
    if (!document || document->numberOfPages() < 1) {
        *error = QStringLiteral("%1 could not be loaded").arg(file.filePath());
        return nullptr;
    }
    return document;
}

// The pages side by side (or stacked), 100 units after each right or bottom page, fitted
// into a square of the size.
QImage renderPages(const QList<ETPhotoFunPage *> &pages, bool horizontal, int width)
{
    // Works in two passes: the first lays the pages out in page units and finds the whole size,
    // the second paints them in pixels. positions and pages share their index.
    QList<QPoint> positions;
    QSize content;
    int run = 0;
    for (ETPhotoFunPage *page : pages) {
        const QSize size = page->size();
        positions.append(horizontal ? QPoint(run, 0) : QPoint(0, run));
        // A page without a model gets position 0 and therefore no gap after it.
        const int position = page->model() ? page->model()->pagePosition(page) : 0;
        if (horizontal) {
            // The gap also follows the last page. Two pages of 2100 x 2970, the second at position
            // 2, start at 0 and 2100 and make a content of 4300 x 2970; fitted into 1600 pixels
            // that is a picture of 1600 x 1105 with a white strip of 37 at the right.
            run += size.width() + (position == 2 ? ToolPageGap : 0);
            content = QSize(run, qMax(content.height(), size.height()));
        } else {
            run += size.height() + (position == 32 ? ToolPageGap : 0);
            content = QSize(qMax(content.width(), size.width()), run);
        }
    }
    // Reached for an empty list as well as for pages without an extent. Both callers take the null
    // image for a failed write.
    if (content.isEmpty())
        return QImage();
    const double scale = ETMath::fitScale(content, QSize(width, width));
    // A very long, flat content can round to 0 pixels, and nothing can be painted on an image
    // without a size: 10000 x 20 fitted into 16 gives a height of 0.03, raised to 1.
    QImage image(qMax(1, qRound(content.width() * scale)), qMax(1, qRound(content.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the ground must be filled before painting; the white
    // stays visible in the gaps.
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < pages.size(); ++i) {
        const QPoint at = positions.at(i);
        const QSize size = pages.at(i)->size();
        // Place and size are rounded separately, which can leave a seam. With pages 10.4 pixels
        // wide the second ends at 20 and the third starts at 21. The extra pixel handed to
        // paintFitted() below covers it.
        const QRect target(qRound(at.x() * scale), qRound(at.y() * scale), qRound(size.width() * scale),
                           qRound(size.height() * scale));
        // Without the save and restore the translations of the pages would add up.
        painter.save();
        painter.translate(target.topLeft());
        // Pictures are read while painting, past the cache: nothing waits in a queue.
        ETPhotoFunPageRenderer::paintFitted(ETPhotoFunRenderOptions(), &painter, pages.at(i),
                                            target.size() + QSize(1, 1), {}, ETPhotoFunAreaRenderer::Uncached);
        painter.restore();
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is made, so this has to stand
    // before it. A platform set from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ETUserReport::setBatchMode(true);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the pages of a project file as PNG and PDF."));
    parser.addHelpOption();
    const QCommandLineOption spreads(QStringLiteral("spreads"), QStringLiteral("One picture per spread."));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("Also the PDF text layer of every page."));
    const QCommandLineOption widthOption(QStringLiteral("width"), QStringLiteral("Picture width in pixels."),
                                         QStringLiteral("pixels"), QStringLiteral("1600"));
    const QCommandLineOption resources(QStringLiteral("resources"), QStringLiteral("Resource directory."),
                                       QStringLiteral("folder"));
    parser.addOptions({spreads, pdf, widthOption, resources});
    parser.addPositionalArgument(QStringLiteral("project"), QStringLiteral("The project file."));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("The output folder."));
    // Ends the program itself after --help or an unknown option.
    parser.process(application);
    const QStringList arguments = parser.positionalArguments();
    // Wrong usage ends with 2, a project or output that fails with 1.
    if (arguments.size() != 2) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return 2;
    }
    bool widthOk = false;
    const int width = parser.value(widthOption).toInt(&widthOk);
    // The upper bound limits memory: a square picture of 20000 pixels takes 20000 x 20000 x 4
    // bytes, or 1.6 GB.
    if (!widthOk || width < 16 || width > 20000) {
        std::fprintf(stderr, "pagerenderer: the width must lie between 16 and 20000 pixels\n");
        return 2;
    }
    // Without --resources the directory is the one compiled in by the build.
    ETPlatformIndependent::setResourceDirectory(
        parser.isSet(resources) ? parser.value(resources) : QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));

    QString error;
    std::unique_ptr<ETPhotoFunModel> document = loadProject(QFileInfo(arguments.at(0)), &error);
    if (!document) {
        std::fprintf(stderr, "pagerenderer: %s\n", qPrintable(error));
        return 1;
    }
    const QDir output(arguments.at(1));
    // Stands after the load, so a project that cannot be read leaves no new folder behind. A
    // folder that exists already counts as success.
    if (!QDir().mkpath(output.absolutePath())) {
        std::fprintf(stderr, "pagerenderer: cannot make %s\n", qPrintable(output.absolutePath()));
        return 1;
    }

    const QList<ETPhotoFunPage *> pages = document->pages();
    int written = 0;
    if (parser.isSet(spreads)) {
        // The pages of a spread lead to equal bundles. Keeping the first of each gives every
        // spread once, in page order.
        QList<ETPhotoFunPageBundle> bundles;
        for (ETPhotoFunPage *page : pages) {
            const ETPhotoFunPageBundle bundle = document->pageBundleFor(page);
            if (!bundles.contains(bundle))
                bundles.append(bundle);
        }
        for (int i = 0; i < bundles.size(); ++i) {
            const QImage image = renderPages(bundles.at(i).pages(), document->isHorizontal(), width);
            // The number is padded to three digits, 7 becoming "007"; from 1000 on it simply grows
            // longer.
            const QString name = output.filePath(QStringLiteral("doppelseite-%1.png").arg(i + 1, 3, 10, QLatin1Char('0')));
            if (image.isNull() || !image.save(name)) {
                std::fprintf(stderr, "pagerenderer: cannot write %s\n", qPrintable(name));
                return 1;
            }
            ++written;
        }
    } else {
        for (int i = 0; i < pages.size(); ++i) {
            // Has to be tested before rendering, as the null image of such a page would end the
            // run as a write error. The page keeps its number: with page 3 left out,
            // "seite-002.png" is followed by "seite-004.png".
            if (pages.at(i)->size().isEmpty()) {
                std::fprintf(stderr, "pagerenderer: page %d has no size and is left out\n", i + 1);
                continue;
            }
            const QImage image = renderPages({pages.at(i)}, true, width);
            const QString name = output.filePath(QStringLiteral("seite-%1.png").arg(i + 1, 3, 10, QLatin1Char('0')));
            if (image.isNull() || !image.save(name)) {
                std::fprintf(stderr, "pagerenderer: cannot write %s\n", qPrintable(name));
                return 1;
            }
            ++written;
        }
    }
    // Independent of --spreads: the PDFs are made and numbered by page in both modes.
    if (parser.isSet(pdf)) {
        for (int i = 0; i < pages.size(); ++i) {
            ETPhotoFunPage *page = pages.at(i);
            const QString name = output.filePath(QStringLiteral("seite-%1.pdf").arg(i + 1, 3, 10, QLatin1Char('0')));
            const bool ok = page->isCover() ? ETPhotoFunPageRenderer::renderCoverToPdf(name, page)
                                            : ETPhotoFunPageRenderer::renderToPdf(name, page);
            if (!ok) {
                std::fprintf(stderr, "pagerenderer: cannot write %s\n", qPrintable(name));
                return 1;
            }
            ++written;
        }
    }
    // Pictures and PDFs are counted together, so ten pages with --pdf make 20 files.
    std::printf("%d files written to %s\n", written, qPrintable(output.absolutePath()));
    return 0;
}
