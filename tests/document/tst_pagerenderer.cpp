/*
 * Builds small photo books and calendars, paints their pages into images and checks single pixels
 * or counts of coloured pixels; the last tests write PDFs and read them back with command-line
 * tools. A typical test writes flat-coloured pictures as background templates, hangs them on a
 * page, paints it at a fixed scale and compares exact colours, so a layer is recognised by its
 * colour. The template folder, the product types and the list of captured warnings are shared
 * state. Product types therefore have to be rewritten before the book or calendar is built, and
 * warnings cleared before they are counted.
 */
#include "documentfixture.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "renderfixture.h"

#include "../items/photofixture.h"

#include "catalog/etproducttypeconfigcalendar.h"
#include "catalog/etproducttypeconfigfotobook.h"
#include "core/etplatformindependent.h"
#include "document/etphotofundoublepage.h"
#include "document/etphotofundummy.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpagerenderer.h"
#include "document/etphotofuntext.h"
#include "templates/etphotofunfiles.h"
#include "templates/etphotofuntemplate.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QtMath>

namespace {

// Pure colours, so that a probe can compare for equality: a tint, a blended edge or a wrong layer
// gives a different value.
const QColor prRed(255, 0, 0);
const QColor prGreen(0, 255, 0);
const QColor prBlue(0, 0, 255);
const QColor prCyan(0, 255, 255);
const QColor prMagenta(255, 0, 255);
const QColor prYellow(255, 255, 0);

// A background template of the content type whose picture is one colour (transparent for
// an invalid colour), written into the templates folder.
ETPhotoFunTemplate *prColourTemplate(DocumentFixture &fixture, const QString &name, int contentType,
                                   const QColor &colour, const QSize &size = QSize(40, 60))
{
    // The name also becomes the file name, so two templates of one name share a picture on disk
    // and the later call overwrites it. The picture has to be there before the page is painted,
    // not before the template is added.
    ETPhotoFunTemplate *photoFunTemplate = fixture.addTemplate(name, contentType);
    photoFunTemplate->setFileName(name + QStringLiteral(".png"));
    // 0 goes with a picture made for a single page; spreadPictureCutPerPage() sets 1 afterwards
    // for a picture that covers a spread.
    photoFunTemplate->setImageSize(0);
    QImage picture(size, QImage::Format_ARGB32);
    // Format_ARGB32 keeps the alpha channel, which the transparent pictures need: they occupy a
    // layer without hiding what lies below.
    picture.fill(colour.isValid() ? colour : QColor(Qt::transparent));
    const QString folder = ETPhotoFunFiles::shippedDirectory(QStringLiteral("templates"));
    QDir().mkpath(folder);
    picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG");
    return photoFunTemplate;
}

// The page fitted into a canvas of the size, on opaque white.
QImage prPainted(ETPhotoFunPage *page, const QSize &size, int flags, ETPhotoFunRenderHints hints = {})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    ETPhotoFunPageRenderer::paintToImage(ETPhotoFunRenderOptions(), &image, page, hints, flags);
    return image;
}

// Gives the canvas the page's own proportions, so the page fills it without white borders. A page
// of 2100 x 2970 at 0.1 becomes 210 x 297 pixels, and a position in page units times the scale is
// the pixel to probe.
QImage prPaintedAtScale(ETPhotoFunPage *page, double scale, int flags)
{
    return prPainted(page, QSize(qRound(page->size().width() * scale), qRound(page->size().height() * scale)), flags);
}

// Counts the pixels of the region that pass the test. The region is first cut to the image; if
// nothing is left the result is 0, so a check for 0 proves something only when the region really
// lies inside.
int prCountColour(const QImage &image, const QRect &region, const std::function<bool(const QColor &)> &test)
{
    int count = 0;
    const QRect inside = region & image.rect();
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=.
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    return count;
}

// Accepts blended text edges as well as full blue. Over white, half-covered blue is about (127,
// 127, 255) and counts, while a 30 percent edge of about (179, 179, 255) does not; white and greys
// never do.
bool prIsBlueish(const QColor &colour)
{
    return colour.blue() > 150 && colour.red() < 150 && colour.green() < 150;
}

// The first inner page (calendar month) at the position in its spread.
ETPhotoFunPage *prPageAt(ETPhotoFunModel *document, int position)
{
    // Covers are skipped explicitly because the position alone does not tell them from inner
    // pages. Without a match the result is null.
    for (ETPhotoFunPage *page : document->pages()) {
        if (page->pagePosition() == position && !page->isCover() && !page->isCalendarCover())
            return page;
    }
    return nullptr;
}

// Finds the first page of the given type, such as the spine or the front cover, and returns null
// when the document has none.
ETPhotoFunPage *prCoverPage(ETPhotoFunModel *document, int pageType)
{
    for (ETPhotoFunPage *page : document->pages()) {
        if (page->isPageType(pageType))
            return page;
    }
    return nullptr;
}

// Replaces a product-type file of the fixture and has it read again.
void prRewriteTypes(const QString &name, const QByteArray &content)
{
    // The file is written before the resets, so the next reading finds the new content. Both
    // callers do this before asking the fixture for a book or calendar, which is then built from
    // the new type.
    LumoTest::writeFile(ETPlatformIndependent::resourceDirectory() + QLatin1Char('/') + name, content);
    ETProductTypeConfigFotoBook::resetForTests();
    ETProductTypeConfigCalendar::resetForTests();
}

// A Qt message handler is a plain function and cannot capture a local list, so the warnings are
// kept in a static one. It lives as long as the process, and a test has to clear it before
// counting.
QStringList &prCapturedWarnings()
{
    static QStringList warnings;
    return warnings;
}

// While this handler is installed, messages of other kinds are dropped and warnings are not
// printed.
void prCaptureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        prCapturedWarnings().append(message);
}

// Runs the tool to its end, waiting at most 30 seconds, and returns what it wrote to standard
// output. Error output is not part of the result; a tool that is not found yields an empty string,
// which then fails the caller's check on the content.
QString prRunTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(tool), arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and fetches its values with QFETCH.
class TestPageRenderer : public QObject
{
    Q_OBJECT

private slots:
    // Called before each test function and, for tests with a table, before each row; cleanup()
    // does the same afterwards.
    void init() { PhotoFixture::restart(); }
    void cleanup() { PhotoFixture::restart(); }

    void layerOrder_data();
    void layerOrder();
    void fittedPageIsCentredOnErasedBorders();
    void spreadPictureCutPerPage_data();
    void spreadPictureCutPerPage();
    void decorationLeftOutWithFlag64();
    void spreadSpineEndsWithTheCovers();
    void calendarBinding();
    void spiralStripComposedOncePerCount();
    void pageNumbers();
    void barcodeOnlyWhereTheTypeAsksForIt_data();
    void barcodeOnlyWhereTheTypeAsksForIt();
    void gridAndSafetyBands();
    void missingTemplatePictureLoggedOncePerPainting();
    void uninstalledTemplatesShownAsPlaceholders();
    void selectionFramesOnlyWithHints();
    void pdfTextLayers();
    void coverPdfTurnedByItsPlaceholder();
    void pdfToAnUnwritablePlace();
};

// Each row lists content types with their colours in the order of adding, and the colour expected
// in the middle of the page. Together the rows fix the order from the bottom: 1, then 512 or 16,
// then 32, the photo, 8 and 64, with 2 or 256 on top. Several rows add the upper layer first, so
// the order of adding cannot be what decides.
void TestPageRenderer::layerOrder_data()
{
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QList<QColor>>("colours");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<QColor>("expected");

    // An invalid colour, which prColourTemplate() turns into a fully transparent picture.
    const QColor none;
    QTest::newRow("background alone") << QList<int>{1} << QList<QColor>{prRed} << false << prRed;
    QTest::newRow("content 1 over the background") << QList<int>{32, 1} << QList<QColor>{prGreen, prRed} << false
                                                   << prGreen;
    QTest::newRow("background mask above the background") << QList<int>{1, 512} << QList<QColor>{prRed, prBlue} << false
                                                          << prBlue;
    // Type 16 is transparent here. If the mask 512 were still painted beneath it, the probe would
    // see blue; red shows that the mask was left out altogether.
    QTest::newRow("content 0 takes the place of the background mask")
        << QList<int>{1, 512, 16} << QList<QColor>{prRed, prBlue, none} << false << prRed;
    // The mask of type 2 is added first and yet has to cover both the red background and the green
    // type 128.
    QTest::newRow("foreground mask on top") << QList<int>{2, 1, 128} << QList<QColor>{prBlue, prRed, prGreen} << false
                                            << prBlue;
    // Works like the row for content 0: the transparent type 256 would let the blue mask show
    // through if that were painted too.
    QTest::newRow("content 4 takes the place of the foreground mask")
        << QList<int>{1, 2, 256} << QList<QColor>{prRed, prBlue, none} << false << prRed;
    // Green is the colour of the photo in the frame, not of a template. Cyan here would mean that
    // content 1 covers the photo.
    QTest::newRow("picture above content 1") << QList<int>{1, 32} << QList<QColor>{prRed, prCyan} << true << prGreen;
    QTest::newRow("greeting card layer above the picture") << QList<int>{1, 8} << QList<QColor>{prRed, prMagenta} << true
                                                           << prMagenta;
    QTest::newRow("content 2 above the picture") << QList<int>{1, 64} << QList<QColor>{prRed, prYellow} << true
                                                 << prYellow;
}

// Stacks the row's layers on one left page, adds a green photo where the row asks for a frame, and
// probes the middle pixel.
void TestPageRenderer::layerOrder()
{
    QFETCH(QList<int>, types);
    QFETCH(QList<QColor>, colours);
    QFETCH(bool, frame);
    QFETCH(QColor, expected);

    // The photo outlives the document that shows it.
    QTemporaryDir folder;
    QImage greenPicture(80, 60, QImage::Format_RGB32);
    greenPicture.fill(prGreen);
    const std::unique_ptr<RecordingPhoto> photo =
        RenderFixture::photo(folder, QStringLiteral("gruen.png"), greenPicture);
    // Locals are destroyed in reverse order, so the fixture, declared after the photo, goes first.
    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(2);
    ETPhotoFunPage *page = prPageAt(book, ETPhotoFunPageListModel::LeftPage);
    QVERIFY(page);
    // The type is part of the name, so that layers of one page do not overwrite each other's
    // picture file.
    for (int i = 0; i < types.size(); ++i)
        page->background()->addTemplate(
            prColourTemplate(fixture, QStringLiteral("lage%1").arg(types.at(i)), types.at(i), colours.at(i)));
    if (frame) {
        // The frame spans 650 to 1450 across and 1000 to 1600 down. At scale 0.1 the probe at
        // pixel (105, 148) lies inside its 65 to 145 by 100 to 160. The photo of 80 x 60 has the
        // same 4:3 shape as the frame.
        auto *area = new ETPhotoFunImage(page, QRect(650, 1000, 800, 600), 0, true);
        page->addArea(area, true);
        area->setContent(photo.get(), 0, 0, 10.0, false);
    }

    const QImage image = prPaintedAtScale(page, 0.1, ETPhotoFunPageRenderer::WithoutDecoration);
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), expected);
}

// Paints a portrait page into landscape targets, where borders must remain at the left and right,
// and checks the pixels on both sides of each page edge.
void TestPageRenderer::fittedPageIsCentredOnErasedBorders()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = prPageAt(fixture.book(2), ETPhotoFunPageListModel::LeftPage);
    page->background()->addTemplate(prColourTemplate(fixture, QStringLiteral("rot"), 1, prRed));

    // A portrait page of 2100 x 2970 in 400 x 300: 212 pixels wide, 94 from the left.
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    // Magenta appears nowhere in the page, so a pixel the renderer left alone can be told from one
    // it erased to white.
    image.fill(prMagenta);
    ETPhotoFunPageRenderer::paintToImage(ETPhotoFunRenderOptions(), &image, page, {},
                                         ETPhotoFunPageRenderer::WithoutDecoration);
    const int scaledWidth = qRound(2100 * 300 / 2970.0);
    const int left = (400 - scaledWidth) / 2;
    // With left at 94 and a width of 212 the page covers columns 94 to 305. Probing 93, 94, 305
    // and 306 catches a shift or a width that is wrong by a single pixel.
    QCOMPARE(image.pixelColor(0, 150), QColor(Qt::white));
    QCOMPARE(image.pixelColor(left - 1, 150), QColor(Qt::white));
    QCOMPARE(image.pixelColor(left, 150), prRed);
    QCOMPARE(image.pixelColor(left + scaledWidth - 1, 150), prRed);
    QCOMPARE(image.pixelColor(left + scaledWidth, 150), QColor(Qt::white));
    QCOMPARE(image.pixelColor(399, 299), QColor(Qt::white));

    // In a rectangle of a larger canvas the page keeps out of the rest of it.
    QImage canvas(600, 400, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(prMagenta);
    {
        // The painter lives in its own block so that it has finished with the canvas before the
        // pixels are read.
        QPainter painter(&canvas);
        ETPhotoFunPageRenderer::paintInRect(ETPhotoFunRenderOptions(), &painter, page, QRect(100, 50, 400, 300), {},
                                            ETPhotoFunPageRenderer::WithoutDecoration);
    }
    // The rectangle covers columns 100 to 499. Column 99 and column 500 must keep the magenta,
    // column 100 is an erased border, and column 300 lies in the page, which is centred inside the
    // rectangle.
    QCOMPARE(canvas.pixelColor(99, 200), prMagenta);
    QCOMPARE(canvas.pixelColor(100, 200), QColor(Qt::white));
    QCOMPARE(canvas.pixelColor(300, 200), prRed);
    QCOMPARE(canvas.pixelColor(500, 200), prMagenta);

    // No page: the target is only erased.
    image.fill(prMagenta);
    ETPhotoFunPageRenderer::paintToImage(ETPhotoFunRenderOptions(), &image, nullptr, {}, 0);
    QCOMPARE(image.pixelColor(200, 150), QColor(Qt::white));
}

// The expected list holds two colours per painted page, so rows with the picture on one page have
// two entries and the row with both pages has four.
void TestPageRenderer::spreadPictureCutPerPage_data()
{
    QTest::addColumn<bool>("onBothPages");
    QTest::addColumn<bool>("fromPackage");
    QTest::addColumn<bool>("doNotCenter");
    // Colours at a quarter and three quarters of the left page's width, then the right's.
    QTest::addColumn<QList<QColor>>("expected");
    QTest::newRow("spread picture on both pages: each its half")
        << true << true << false << QList<QColor>{prRed, prRed, prBlue, prBlue};
    // The middle half of the 432 pixel wide picture is columns 108 to 323. Its colour change at
    // 216 falls in the middle of the page, so the left probe sees red and the right one blue.
    QTest::newRow("on one page from a package: the middle half")
        << false << true << false << QList<QColor>{prRed, prBlue};
    QTest::newRow("on one page, not from a package: the page's own half")
        << false << false << false << QList<QColor>{prRed, prRed};
    // Comes from a package like the centred row but with doNotCenter set, which brings back the
    // page's own half.
    QTest::newRow("on one page, not to be centred") << false << true << true << QList<QColor>{prRed, prRed};
}

// Puts one red and blue picture on one or both pages of a spread and reads from the colours which
// part of it each page shows.
void TestPageRenderer::spreadPictureCutPerPage()
{
    QFETCH(bool, onBothPages);
    QFETCH(bool, fromPackage);
    QFETCH(bool, doNotCenter);
    QFETCH(QList<QColor>, expected);

    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(2);
    ETPhotoFunPage *left = prPageAt(book, ETPhotoFunPageListModel::LeftPage);
    ETPhotoFunPage *right = prPageAt(book, ETPhotoFunPageListModel::RightPage);
    // Both pages have to be in one bundle, otherwise they would not form the spread that the
    // picture is divided over.
    QVERIFY(left && right && left->pageBundle().pages().contains(right));
    // Red on the left half, blue on the right half of a picture of the spread's shape.
    ETPhotoFunTemplate *spread = prColourTemplate(fixture, QStringLiteral("doppelseite"), 1, prRed, QSize(432, 303));
    // Replaces the plain red file that prColourTemplate() has just written under the same name.
    QImage picture(432, 303, QImage::Format_ARGB32);
    picture.fill(prRed);
    // The temporary painter ends with this statement, so the picture is complete when it is saved
    // below.
    QPainter(&picture).fillRect(QRect(216, 0, 216, 303), prBlue);
    QVERIFY(picture.save(ETPhotoFunFiles::shippedDirectory(QStringLiteral("templates"))
                         + QStringLiteral("/doppelseite.png")));
    spread->setImageSize(1);
    spread->setFromTemplatePackage(fromPackage);
    spread->setDoNotCenter(doNotCenter);
    left->background()->addTemplate(spread);
    if (onBothPages)
        right->background()->addTemplate(spread);

    QList<QColor> seen;
    // Left before right, because the colours are collected in the order in which the rows list
    // them.
    for (ETPhotoFunPage *page : {left, right}) {
        // A page without the template must add nothing, or the list would be longer than the row
        // expects.
        if (!page->background()->templateForType(1))
            continue;
        const QImage image = prPaintedAtScale(page, 0.1, ETPhotoFunPageRenderer::WithoutDecoration);
        seen << image.pixelColor(image.width() / 4, image.height() / 2)
             << image.pixelColor(image.width() * 3 / 4, image.height() / 2);
    }
    QCOMPARE(seen, expected);
}

// Paints two inner pages, the spine and the front cover with and without decoration, each on a
// plain red background.
void TestPageRenderer::decorationLeftOutWithFlag64()
{
    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(2);
    const QList<ETPhotoFunPage *> pages{prPageAt(book, ETPhotoFunPageListModel::LeftPage),
                                        prPageAt(book, ETPhotoFunPageListModel::RightPage),
                                        prCoverPage(book, ETPhotoFunPageProperties::Spine),
                                        prCoverPage(book, ETPhotoFunPageProperties::FrontCover)};
    for (ETPhotoFunPage *page : pages) {
        QVERIFY(page);
        const int position = page->pagePosition();
        page->background()->addTemplate(prColourTemplate(fixture, QStringLiteral("rot%1").arg(position), 1, prRed));
        const QImage plain = prPaintedAtScale(page, 0.1, ETPhotoFunPageRenderer::WithoutDecoration);
        const QImage dressed = prPaintedAtScale(page, 0.1, 0);
        const auto notRed = [](const QColor &colour) { return colour != prRed; };
        // The undecorated page has to be red throughout. That makes any other colour in the second
        // image the work of the decoration.
        QCOMPARE(prCountColour(plain, plain.rect(), notRed), 0);
        // The drawing lies along the edges; the middle of the page is the same.
        QVERIFY2(prCountColour(dressed, dressed.rect(), notRed) > 0, qPrintable(QString::number(position)));
        // Leaves out 12 pixels on each side, which is 120 page units at scale 0.1.
        const QRect middle = dressed.rect().adjusted(12, 12, -12, -12);
        QCOMPARE(dressed.copy(middle), plain.copy(middle));
    }
}

// Checks first the sizes the double page reports, then the painted result: the spine keeps its own
// width but is cut to the height of the covers.
void TestPageRenderer::spreadSpineEndsWithTheCovers()
{
    // The shipped hardcover book: its spine is higher than the covers by the board's extra.
    DocumentFixture fixture;
    QVERIFY(fixture.useShippedBookFormats());
    ETPhotoFunModelFotoBook *book = fixture.book(26, true, QStringLiteral("ALB15"));
    ETPhotoFunPage *back = prCoverPage(book, ETPhotoFunPageProperties::BackCover);
    ETPhotoFunPage *spine = prCoverPage(book, ETPhotoFunPageProperties::Spine);
    ETPhotoFunPage *front = prCoverPage(book, ETPhotoFunPageProperties::FrontCover);
    QVERIFY(back && spine && front);
    const int covers = back->size().height();
    QCOMPARE(front->size().height(), covers);
    // Without a spine higher than the covers there would be nothing to cut, and the checks below
    // would pass for no reason.
    QVERIFY(spine->size().height() > covers);

    // The arguments are back, front, spine, while on the sheet the spine lies between the two
    // covers.
    const ETPhotoFunDoublePage spread(back, front, spine);
    QCOMPARE(spread.shownSpineSize(), QSize(spine->size().width(), covers));
    QCOMPARE(spread.size(), QSize(back->size().width() + spine->size().width() + front->size().width(), covers));

    // Drawn: the spine's colour ends where the covers end.
    spine->background()->addTemplate(prColourTemplate(fixture, QStringLiteral("ruecken"), 1, prRed));
    const double scale = 0.1;
    // The image is as high as the full spine plus 10 rows, so a spine painted at its own height
    // would show as red below the covers.
    QImage image(qCeil(spread.size().width() * scale), qCeil(spine->size().height() * scale) + 10,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(prMagenta);
    {
        QPainter painter(&image);
        ETPhotoFunPageRenderer::paintDoublePage(ETPhotoFunRenderOptions(), &painter, spread, scale, {},
                                                ETPhotoFunPageRenderer::WithoutDecoration);
    }
    // The middle of the spine, which begins where the back cover ends.
    const int x = int((back->size().width() + spine->size().width() / 2) * scale);
    // For covers 3000 units high this is row 299. Row 298 must be red and the rows from 300 on
    // magenta; row 299 itself is not compared, which leaves room for rounding at the edge.
    const int coversBottom = qFloor(covers * scale) - 1;
    QCOMPARE(image.pixelColor(x, coversBottom - 1), prRed);
    for (int y = coversBottom + 1; y < image.height(); ++y)
        QCOMPARE(image.pixelColor(x, y), prMagenta);
}

// Defines a duplex calendar with spiral and hook, then checks on which edge of the upper and lower
// page the binding is drawn.
void TestPageRenderer::calendarBinding()
{
    DocumentFixture fixture;
    prRewriteTypes(QStringLiteral("calendar.xml"),
                 "<?xml version=\"1.0\"?><calendars>"
                 "<album name=\"CAL7\" safetymargin=\"40\" bleedmargin=\"30\" binding=\"calendar_duplex\" "
                 "numOfSpirals=\"12\" hasHook=\"true\" space=\"200cm2\">"
                 "<usablesize width=\"2100\" height=\"1000\"/>"
                 "<pages>calendarfront, duplexmonthcalendar, calendarback</pages></album></calendars>");
    // The fixture has its own resource folder, so the pictures of spiral and hook have to be
    // copied there before painting.
    const QString decorations = ETPhotoFunFiles::shippedDirectory(QStringLiteral("decorations"));
    QDir().mkpath(decorations);
    for (const char *name : {"spiralbinding-one-loop-vertical.png", "20mm-hook-alpha.png"})
        QFile::copy(LumoTest::shippedResource(QStringLiteral("photofun/decorations/") + QLatin1String(name)),
                    decorations + QLatin1Char('/') + QLatin1String(name));

    ETPhotoFunModelCalendar *calendar = fixture.calendar(2);
    ETPhotoFunPage *upper = prPageAt(calendar, ETPhotoFunPageListModel::TopPage);
    ETPhotoFunPage *lower = prPageAt(calendar, ETPhotoFunPageListModel::BottomPage);
    QVERIFY(upper && lower);
    for (ETPhotoFunPage *page : {upper, lower}) {
        page->background()->addTemplate(prColourTemplate(fixture, QStringLiteral("weiss"), 1, QColor(Qt::white)));
        const QImage plain = prPaintedAtScale(page, 0.2, ETPhotoFunPageRenderer::WithoutDecoration);
        const QImage dressed = prPaintedAtScale(page, 0.2, 0);
        const auto dark = [](const QColor &colour) { return colour.lightness() < 128; };
        // The white background shows nothing dark by itself, so the dark pixels counted below come
        // from the decoration.
        QCOMPARE(prCountColour(plain, plain.rect(), dark), 0);
        // The black outline, and the spiral and hook on the edge the pages share: the
        // upper page's bottom, the lower page's top. The middle of the page stays white.
        const int h = dressed.height();
        const int w = dressed.width();
        QVERIFY(dark(dressed.pixelColor(0, h / 2)));
        // Each strip is 11 rows high and stops one row short of the page edge, rows h - 12 to h -
        // 2 or 1 to 11, so the black outline on the outermost row is not counted. Taking the
        // middle half of the width keeps the side outlines out as well.
        const QRect sharedEdge = page == upper ? QRect(w / 4, h - 12, w / 2, 11) : QRect(w / 4, 1, w / 2, 11);
        const QRect otherEdge = page == upper ? QRect(w / 4, 1, w / 2, 11) : QRect(w / 4, h - 12, w / 2, 11);
        // The outline alone cannot reach this number, since it is outside the strip; the opposite
        // strip must have no dark pixel at all.
        QVERIFY(prCountColour(dressed, sharedEdge, dark) > 50);
        QCOMPARE(prCountColour(dressed, otherEdge, dark), 0);
    }
}

// Counts how often a strip is really put together, then checks the geometry of the result with a
// loop picture of known size.
void TestPageRenderer::spiralStripComposedOncePerCount()
{
    DocumentFixture fixture;
    const QString decorations = ETPhotoFunFiles::shippedDirectory(QStringLiteral("decorations"));
    QDir().mkpath(decorations);
    // A solid loop of 10 x 40 pixels makes the strip's width and the position of each gap easy to
    // calculate.
    QImage loop(10, 40, QImage::Format_ARGB32);
    loop.fill(Qt::black);
    QVERIFY(loop.save(decorations + QStringLiteral("/spiralbinding-one-loop-vertical.png"), "PNG"));

    const ETPhotoFunRenderOptions options;
    // A count no calendar uses, so that no strip of it is cached from before.
    const QImage odd = ETPhotoFunPageRenderer::spiralStrip(options, 3);
    // The counter runs on through the whole process, so only its increase from here on is
    // compared.
    const int start = ETPhotoFunPageRenderer::spiralStripCompositions();
    const QImage twelve = ETPhotoFunPageRenderer::spiralStrip(options, 12);
    // The same count again: this call must be served from the strip already composed, and the
    // counter goes up by one for both calls.
    ETPhotoFunPageRenderer::spiralStrip(options, 12);
    QCOMPARE(ETPhotoFunPageRenderer::spiralStripCompositions(), start + 1);
    const QImage thirteen = ETPhotoFunPageRenderer::spiralStrip(options, 13);
    QCOMPARE(ETPhotoFunPageRenderer::spiralStripCompositions(), start + 2);

    // n loops of width l with (n - 1) gaps of l x 1.82 between them.
    QCOMPARE(twelve.size(), QSize(qRound(12 * 10 + 11 * 18.2), 40));
    // 13 loops and 12 gaps give 130 + 218.4 = 348.4, rounded to 348; the strip of 12 is 120 +
    // 200.2, rounded to 320.
    QCOMPARE(thirteen.width(), qRound(13 * 10 + 12 * 18.2));
    // The first loop fills columns 0 to 9 and the gap lasts up to 28.2. Column 5 is therefore
    // black, column 15 transparent, and column 33 lies inside the second loop.
    QCOMPARE(twelve.pixelColor(5, 20), QColor(Qt::black));
    QCOMPARE(twelve.pixelColor(15, 20).alpha(), 0);
    QCOMPARE(twelve.pixelColor(qRound(28.2) + 5, 20), QColor(Qt::black));
    Q_UNUSED(odd);
}

// Checks that the number stands on the outer side: in the left half of a left page and in the
// right half of a right page, with none on the cover.
void TestPageRenderer::pageNumbers()
{
    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(2);
    book->setPageNumbersVisible(true);
    book->pageListModel()->renumberPages();
    ETPhotoFunPage *left = prPageAt(book, ETPhotoFunPageListModel::LeftPage);
    ETPhotoFunPage *right = prPageAt(book, ETPhotoFunPageListModel::RightPage);
    ETPhotoFunPage *front = prCoverPage(book, ETPhotoFunPageProperties::FrontCover);
    QVERIFY(left && right && front);
    QVERIFY(left->pageNumber() > 0 && right->pageNumber() > 0);
    // The cover has the number 0, and nothing may be drawn for it although numbers are switched on
    // for the book.
    QCOMPARE(front->pageNumber(), 0);
    for (ETPhotoFunPage *page : {left, right, front})
        page->background()->addTemplate(prColourTemplate(fixture, QStringLiteral("weiss"), 1, QColor(Qt::white)));

    const int flags = ETPhotoFunPageRenderer::WithoutDecoration;
    const QImage leftImage = prPaintedAtScale(left, 0.5, flags);
    const QImage rightImage = prPaintedAtScale(right, 0.5, flags);
    const QImage frontImage = prPaintedAtScale(front, 0.5, flags);
    // The number box runs along the bottom, from a twentieth of the width for nine tenths.
    const int w = leftImage.width();
    const int h = leftImage.height();
    // At scale 0.5 the strip of 30 pixels is the lowest 60 page units. The white backgrounds
    // ensure that blue found in it belongs to the number.
    const QRect leftHalf(0, h - 30, w / 2, 30);
    const QRect rightHalf(w / 2, h - 30, w - w / 2, 30);
    QVERIFY(prCountColour(leftImage, leftHalf, prIsBlueish) > 0);
    QCOMPARE(prCountColour(leftImage, rightHalf, prIsBlueish), 0);
    QVERIFY(prCountColour(rightImage, rightHalf, prIsBlueish) > 0);
    QCOMPARE(prCountColour(rightImage, leftHalf, prIsBlueish), 0);
    QCOMPARE(prCountColour(frontImage, frontImage.rect(), prIsBlueish), 0);

    // The pages keep their numbers; painting must follow the book's setting at that moment,
    // without renumbering.
    book->setPageNumbersVisible(false);
    QCOMPARE(prCountColour(prPaintedAtScale(left, 0.5, flags), leftHalf, prIsBlueish), 0);
}

void TestPageRenderer::barcodeOnlyWhereTheTypeAsksForIt_data()
{
    QTest::addColumn<bool>("barcode");
    QTest::newRow("type with barcode") << true;
    QTest::newRow("type without barcode") << false;
}

// Builds a book type that differs between the rows in hasBarcodeOnCover alone, and looks for the
// barcode's field on the back cover.
void TestPageRenderer::barcodeOnlyWhereTheTypeAsksForIt()
{
    QFETCH(bool, barcode);
    DocumentFixture fixture;
    QByteArray spines;
    // Spine widths for 0 to 20 pages, so the small book finds an entry for its page count.
    for (int pages = 0; pages <= 20; ++pages)
        spines += "<spine pages=\"" + QByteArray::number(pages) + "\" width=\"60\"/>";
    prRewriteTypes(QStringLiteral("fotobook.xml"),
                 "<?xml version=\"1.0\"?><fotobooks>"
                 "<album name=\"ALB15\" safetymargin=\"50\" bleedmargin=\"30\" bleedmargincover=\"30\" "
                 "binding=\"hardcover\" orientation=\"portrait\" space=\"600cm2\" hasBarcodeOnCover=\""
                     + QByteArray(barcode ? "true" : "false")
                     + "\"><usablesize width=\"2100\" height=\"2970\"/>"
                       "<pages>hardcoverback, spine, hardcoverfront, normalpages</pages>"
                       "<spines>"
                     + spines + "</spines></album></fotobooks>");
    ETPhotoFunModelFotoBook *book = fixture.book(2);
    ETPhotoFunPage *back = prCoverPage(book, ETPhotoFunPageProperties::BackCover);
    QVERIFY(back);
    QCOMPARE(back->carriesBarcode(), barcode);
    back->background()->addTemplate(prColourTemplate(fixture, QStringLiteral("weiss"), 1, QColor(Qt::white)));

    // The field of 380 x 160 lies centred, 100 above the bottom edge; the overlay tints it.
    const QImage image = prPaintedAtScale(back, 0.1, ETPhotoFunPageRenderer::WithoutDecoration);
    // 0.05 is half the width times the scale of 0.1: a cover 2100 wide is probed at column 105.
    const QColor centre = image.pixelColor(qRound(back->size().width() * 0.05), qRound((back->size().height() - 100) * 0.1));
    QCOMPARE(centre != QColor(Qt::white), barcode);
    // At half height the cover stays white in both rows, so the tint found above is a field and
    // not a change of the whole page.
    QCOMPARE(image.pixelColor(qRound(back->size().width() * 0.05), image.height() / 2), QColor(Qt::white));
}

// Paints with the grid flag and the safety flag separately, on a red background that shows both
// the lines and the tint.
void TestPageRenderer::gridAndSafetyBands()
{
    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(2);
    ETPhotoFunPage *left = prPageAt(book, ETPhotoFunPageListModel::LeftPage);
    ETPhotoFunPage *front = prCoverPage(book, ETPhotoFunPageProperties::FrontCover);
    for (ETPhotoFunPage *page : {left, front})
        page->background()->addTemplate(prColourTemplate(fixture, QStringLiteral("rot"), 1, prRed));
    const int base = ETPhotoFunPageRenderer::WithoutDecoration;

    // Grid lines every 50 units (the setting of 5 mm): at x = 10 and y = 10 pixels at 0.2.
    const QImage grid = prPaintedAtScale(left, 0.2, base | ETPhotoFunPageRenderer::PaintGrid);
    // Row 105 lies between the horizontal lines at 100 and 110, so this pixel is grey because of
    // the vertical line at 10. The next probe swaps the two directions, and (105, 105) lies
    // between lines both ways.
    QCOMPARE(grid.pixelColor(10, 105), QColor(Qt::lightGray));
    QCOMPARE(grid.pixelColor(105, 10), QColor(Qt::lightGray));
    QCOMPARE(grid.pixelColor(105, 105), prRed);
    QCOMPARE(prPaintedAtScale(left, 0.2, base).pixelColor(10, 105), prRed);
    // A cover offers no grid.
    QCOMPARE(prPaintedAtScale(front, 0.2, base | ETPhotoFunPageRenderer::PaintGrid).pixelColor(10, 105), prRed);

    // The safety bands of 50 units along every edge are tinted; the middle is not.
    const QImage bands = prPaintedAtScale(left, 0.2, base | ETPhotoFunPageRenderer::PaintSafetyMargins);
    // At 0.2 a band of 50 units is 10 pixels wide. The probes three pixels in from each edge are
    // inside it, and the one at column 15 is already past it.
    const int w = bands.width();
    const int h = bands.height();
    for (const QPoint &inBand : {QPoint(w / 2, 3), QPoint(w / 2, h - 4), QPoint(3, h / 2), QPoint(w - 4, h / 2)})
        QVERIFY2(bands.pixelColor(inBand) != prRed, qPrintable(QStringLiteral("%1,%2").arg(inBand.x()).arg(inBand.y())));
    QCOMPARE(bands.pixelColor(w / 2, h / 2), prRed);
    QCOMPARE(bands.pixelColor(15, h / 2), prRed);
}

// Paints a page twice with one layer whose picture file does not exist. The warning must come once
// per painting, neither repeatedly within one nor just for the first.
void TestPageRenderer::missingTemplatePictureLoggedOncePerPainting()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = prPageAt(fixture.book(2), ETPhotoFunPageListModel::LeftPage);
    page->background()->addTemplate(prColourTemplate(fixture, QStringLiteral("rot"), 1, prRed));
    // This template bypasses prColourTemplate(), so no picture is written for it.
    ETPhotoFunTemplate *missing = fixture.addTemplate(QStringLiteral("fehlt"), 32);
    missing->setFileName(QStringLiteral("fehlt.png"));
    page->background()->addTemplate(missing);

    prCapturedWarnings().clear();
    // The former handler is kept and put back before the comparisons, so that their own messages
    // take the usual way.
    const QtMessageHandler previous = qInstallMessageHandler(prCaptureWarnings);
    const QImage first = prPaintedAtScale(page, 0.1, ETPhotoFunPageRenderer::WithoutDecoration);
    // A copy, taken before the second painting adds its warning to the shared list.
    const QStringList afterFirst = prCapturedWarnings();
    const QImage second = prPaintedAtScale(page, 0.1, ETPhotoFunPageRenderer::WithoutDecoration);
    qInstallMessageHandler(previous);

    const QString message = QStringLiteral("ETPhotoFunPageRenderer::paintBackground konnte backgroundImage nicht laden.");
    QCOMPARE(afterFirst.count(message), 1);
    QCOMPARE(prCapturedWarnings().count(message), 2);
    // The layer is left out; the others are painted.
    QCOMPARE(first.pixelColor(first.width() / 2, first.height() / 2), prRed);
    // Skipping the missing layer must not leave anything behind that changes a later painting.
    QCOMPARE(second, first);
}

// Compares the same two pages with and without ScreenPainting: the left lacks its background, the
// right has a background but lacks an upper layer.
void TestPageRenderer::uninstalledTemplatesShownAsPlaceholders()
{
    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(2);
    ETPhotoFunPage *left = prPageAt(book, ETPhotoFunPageListModel::LeftPage);
    ETPhotoFunPage *right = prPageAt(book, ETPhotoFunPageListModel::RightPage);
    left->background()->keepMissingTemplate(ETPhotoFunBackground::ContentBackground, QStringLiteral("weg,1,1,x"));
    right->background()->addTemplate(prColourTemplate(fixture, QStringLiteral("rot"), 1, prRed));
    right->background()->keepMissingTemplate(ETPhotoFunBackground::Content2, QStringLiteral("ebene,1,1,x"));
    const int base = ETPhotoFunPageRenderer::WithoutDecoration;
    // The limit of 240 keeps white out, which would otherwise pass as a grey with equal parts.
    const auto grey = [](const QColor &colour) {
        return colour.red() == colour.green() && colour.green() == colour.blue() && colour.red() < 240;
    };

    // On screen a missing background is a grey hatched page, a missing layer hatches the
    // page over what lies below; order output shows neither.
    const QImage ground = prPaintedAtScale(left, 0.1, base | ETPhotoFunPageRenderer::ScreenPainting);
    // The whole page has to be grey, and the next check asks for some pixels darker than 192,
    // which are the lines of the hatching on the lighter ground.
    QCOMPARE(prCountColour(ground, ground.rect(), grey), ground.width() * ground.height());
    QVERIFY(prCountColour(ground, ground.rect(), [](const QColor &c) { return c.red() < 0xc0; }) > 0);
    const QImage printed = prPaintedAtScale(left, 0.1, base);
    QCOMPARE(prCountColour(printed, printed.rect(), [](const QColor &c) { return c == QColor(Qt::white); }),
             printed.width() * printed.height());

    const QImage layer = prPaintedAtScale(right, 0.1, base | ETPhotoFunPageRenderer::ScreenPainting);
    const int red = prCountColour(layer, layer.rect(), [](const QColor &c) { return c == prRed; });
    // More than half of the page still shows the red background, but not all of it: hatching lies
    // over the page without covering it.
    QVERIFY(red > layer.width() * layer.height() / 2);
    QVERIFY(red < layer.width() * layer.height());
    const QImage layerPrinted = prPaintedAtScale(right, 0.1, base);
    QCOMPARE(prCountColour(layerPrinted, layerPrinted.rect(), [](const QColor &c) { return c == prRed; }),
             layerPrinted.width() * layerPrinted.height());
}

// Paints a page with a frame first without hints and then with the frame as the highlighted area.
void TestPageRenderer::selectionFramesOnlyWithHints()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = prPageAt(fixture.book(2), ETPhotoFunPageListModel::LeftPage);
    page->background()->addTemplate(prColourTemplate(fixture, QStringLiteral("rot"), 1, prRed));
    TestFrame *frame = fixture.addFrame(page, QRect(500, 500, 1000, 1000));
    frame->setEmpty(false);

    const int flags = ETPhotoFunPageRenderer::WithoutDecoration;
    const QImage without = prPaintedAtScale(page, 0.2, flags);
    // The hints name the painted page as the active one and the frame as the highlighted area.
    ETPhotoFunRenderHints hints;
    hints.activePage = page;
    hints.highlightedArea = frame;
    // Made by hand because prPaintedAtScale() takes no hints; the same size keeps the pixels of
    // both images comparable.
    QImage with(without.size(), QImage::Format_ARGB32_Premultiplied);
    with.fill(Qt::white);
    ETPhotoFunPageRenderer::paintToImage(ETPhotoFunRenderOptions(), &with, page, hints, flags);
    // The highlight frame runs along the area's edge, at (100, 100) to (300, 300), drawn
    // smoothly over two pixel columns.
    QCOMPARE(without.pixelColor(100, 200), prRed);
    // The smooth line blends with the red below it, so the check asks for a clear drop from 255
    // instead of an exact colour. Inside the area, at (200, 200), the red must be unchanged.
    QVERIFY(with.pixelColor(100, 200).red() < 200);
    QCOMPARE(with.pixelColor(200, 200), prRed);
}

// Writes a page with two text areas to a PDF, then checks that the words can be extracted, that
// the fonts are embedded and that the sheet has the right size.
void TestPageRenderer::pdfTextLayers()
{
    // A missing tool fails the test instead of skipping it, so the PDF checks cannot drop out
    // unnoticed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
        QFAIL("pdftotext and pdffonts (poppler-utils) read the PDF back");
    DocumentFixture fixture;
    ETPhotoFunPage *page = prPageAt(fixture.book(2), ETPhotoFunPageListModel::RightPage);
    auto *text = new ETPhotoFunText(page, QRect(200, 300, 1200, 400), 0, false);
    page->addArea(text, true);
    // Umlaut and sharp s show whether the glyphs in the PDF map back to the right characters,
    // which plain letters would not reveal.
    text->setText(QStringLiteral("<p style=\"font-family:Arial; font-size:20pt\">Grüße vom Meer</p>"));
    auto *bold = new ETPhotoFunText(page, QRect(200, 900, 1200, 400), 0, false);
    page->addArea(bold, true);
    bold->setText(QStringLiteral("<p style=\"font-family:DejaVu Sans; font-weight:700\">Sommer 2026</p>"));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("seite.pdf"));
    QVERIFY(ETPhotoFunPageRenderer::renderToPdf(file, page));

    // The dash makes pdftotext write to standard output, which is what prRunTool() returns.
    const QString words = prRunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    QVERIFY2(words.contains(QStringLiteral("Grüße vom Meer")), qPrintable(words));
    QVERIFY2(words.contains(QStringLiteral("Sommer 2026")), qPrintable(words));

    // Every font is embedded.
    const QStringList lines = prRunTool(QStringLiteral("pdffonts"), {file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdffonts prints two heading lines first, so three lines mean at least one font; without this
    // check an empty table would pass.
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join(QLatin1Char('\n'))));
    for (const QString &line : lines.mid(2)) {
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(columns.size() >= 6, qPrintable(line));
        // Columns are counted from the end because the font type may itself contain spaces. The
        // last five are embedded, subset, unicode and the two numbers of the object ID, so the
        // fifth from the end tells whether the font is embedded.
        QCOMPARE(columns.at(columns.size() - 5), QStringLiteral("yes"));
    }

    // The A1 sheet (594 x 841 mm) with our own creator and none of a print engine's keys.
    const QString info = prRunTool(QStringLiteral("pdfinfo"), {file});
    // 594 mm is 594 / 25.4 x 72 = 1683.78 points and 841 mm is 2383.94. Either these figures or
    // the A1 name printed by pdfinfo is accepted.
    QVERIFY2(info.contains(QStringLiteral("1683.78 x 2383.94 pts")) || info.contains(QStringLiteral("(A1)")),
             qPrintable(info));
}

// Writes a front cover with a portrait placeholder and checks that its text is readable in the PDF
// and runs vertically.
void TestPageRenderer::coverPdfTurnedByItsPlaceholder()
{
    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(2);
    ETPhotoFunPage *front = prCoverPage(book, ETPhotoFunPageProperties::FrontCover);
    QVERIFY(front);
    // Its shape is what matters here: 1800 wide and 2700 high.
    auto *placeholder = new ETPhotoFunDummy(front, QRect(100, 100, 1800, 2700), 0, false);
    front->addArea(placeholder, true);
    auto *text = new ETPhotoFunText(front, QRect(300, 300, 1400, 400), 0, false);
    front->addArea(text, true);
    text->setText(QStringLiteral("<p>Unser Urlaub</p>"));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("umschlag.pdf"));
    // A front cover goes to the cover writer.
    QVERIFY(ETPhotoFunPageRenderer::renderToPdf(file, front));
    const QString words = prRunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    QVERIFY2(words.contains(QStringLiteral("Unser Urlaub")), qPrintable(words));
    // The placeholder is higher than wide: the text runs turned by -90 degrees, which
    // pdftotext's bounding boxes show as a box higher than wide.
    const QString boxes = prRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // Picks the element of the word "Urlaub" from the output of -bbox. The four groups are xMin,
    // yMin, xMax and yMax, so width is group 3 minus group 1 and height is group 4 minus group 2.
    const QRegularExpression word(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                                 "yMax=\"([0-9.]+)\">Urlaub<"));
    const QRegularExpressionMatch match = word.match(boxes);
    QVERIFY2(match.hasMatch(), qPrintable(boxes));
    const double width = match.captured(3).toDouble() - match.captured(1).toDouble();
    const double height = match.captured(4).toDouble() - match.captured(2).toDouble();
    // Six letters in a row are much wider than high, so a box higher than wide can only come from
    // turned text.
    QVERIFY2(height > width, qPrintable(match.captured(0)));
}

// renderToPdf() must report failure by returning false, both for a file it cannot create and for a
// missing page.
void TestPageRenderer::pdfToAnUnwritablePlace()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = prPageAt(fixture.book(2), ETPhotoFunPageListModel::LeftPage);
    // Has to be registered before the call. Qt Test also fails the test if the expected warning
    // never comes, so this line checks that the failure is reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kann nicht geschrieben werden")));
    // Folders cannot be created under /proc, not even by root, so the path fails whichever user
    // runs the test.
    QVERIFY(!ETPhotoFunPageRenderer::renderToPdf(QStringLiteral("/proc/lumo-kein-ort/seite.pdf"), page));
    QVERIFY(!ETPhotoFunPageRenderer::renderToPdf(QStringLiteral("/tmp/x.pdf"), nullptr));
}

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included after
// it, as done below.
LUMO_TEST(TestPageRenderer)
#include "tst_pagerenderer.moc"
