/*
 * Draws the frames, handles, labels and warning signs that ETPhotoFunAreaRenderer lays over a
 * page, and checks them pixel by pixel in off-screen images. A typical test builds a
 * DocumentFixture, gives a page a decoration colour, adds an area and passes it with render hints
 * to decorated(), whose image it then samples. The hints carry the state under test: which area is
 * active and which is highlighted. Photos go to a temporary folder that is renewed for every test.
 * The last test combines the area kinds on one spread and saves the picture for a person to look
 * at.
 */
#include "documentfixture.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "renderfixture.h"

#include "../items/photofixture.h"

#include "document/etphotofunarearenderer.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofundummy.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofuntext.h"
#include "templates/etphotofuntemplate.h"

#include <QDir>
#include <QPainter>
#include <QPixmapCache>

namespace {

// Opaque and unlike the black, white and transparent pixels the tests also look for, so an exact
// comparison tells the parts apart.
const QColor decorationGreen(0, 160, 0);

// A background template that gives the page its decoration colour.
void colourPage(DocumentFixture &fixture, ETPhotoFunPage *page, bool locked = false)
{
    ETPhotoFunTemplate *background = fixture.addTemplate(QStringLiteral("hintergrund"));
    background->setFrameColorHighlight(decorationGreen);
    // The lock sits on the background template, not on the area, so an editable frame can still be
    // on a page that forbids changes.
    background->setLocked(locked);
    page->background()->addTemplate(background);
}

// The decorations of one area, its frame at `at` on a transparent canvas.
QImage decorated(ETPhotoFunArea *area, double scale, ETPhotoFunRenderHints hints, const QSize &size,
                 const QPoint &at)
{
    // The canvas starts transparent, so alpha 0 later means that nothing was painted at a pixel.
    QImage image = RenderFixture::canvas(size);
    QPainter painter(&image);
    // Decorations are drawn in the area's own coordinates. The translation alone decides where the
    // frame lands, so an area at (300, 300) on its page still starts at `at`.
    painter.translate(at);
    ETPhotoFunAreaRenderer::renderDecorations(&painter, area, scale, hints);
    return image;
}

// Looks for one exact match, without tolerance; a blended edge pixel does not count.
bool hasColour(const QImage &image, const QRect &region, const QColor &colour)
{
    // Clipping keeps pixelColor() inside the image. A region wholly outside becomes empty, the
    // loops do not run and the answer is false.
    const QRect inside = region & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

// Pixels of the colour on a row, from x0 to x1.
int runOf(const QImage &image, int y, int x0, int x1, const QColor &colour)
{
    // Both ends count, so 40 to 60 looks at 21 pixels. Nothing is clipped here: the caller must
    // stay inside the image. The pixels need not adjoin, so keep other things of that colour off
    // the stretch.
    int count = 0;
    for (int x = x0; x <= x1; ++x)
        count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

// The smallest rectangle round all pixels that are not fully transparent; a faint pixel counts as
// much as a solid one.
QRect paintedBounds(const QImage &image)
{
    // A null rectangle united with the first pixel gives just that pixel, so no special case is
    // needed, and an unpainted image returns an empty rectangle.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > 0)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

} // namespace

// The slots ending in _data fill the table for the test of the same name, which then runs once per
// row, with init() and cleanup() around each run.
class TestDecorations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void selectionByPermission_data();
    void selectionByPermission();
    void handlesWhereTheHitTestFindsThem_data();
    void handlesWhereTheHitTestFindsThem();
    void frameWidths_data();
    void frameWidths();
    void qualityWarning_data();
    void qualityWarning();
    void warningIconCache();
    void labelWidth_data();
    void labelWidth();
    void onlyWarningsWhileABackgroundIsEdited();
    void imageBackgroundFrame();
    void spreadPicture();

private:
    // Holds the picture files a test writes. It is null between tests.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Restarting PhotoFixture here as well as in cleanup() means a test does not depend on what ran
// before it.
void TestDecorations::init()
{
    PhotoFixture::restart();
    m_folder = std::make_unique<QTemporaryDir>();
}

// The photos are locals of the tests and are gone by now, so their folder can be removed before
// PhotoFixture restarts.
void TestDecorations::cleanup()
{
    m_folder.reset();
    PhotoFixture::restart();
}

// Handles need both an editable area and an unlocked page; either one missing takes them away.
void TestDecorations::selectionByPermission_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("handles");
    QTest::newRow("editable") << true << false << true;
    QTest::newRow("not editable") << false << false << false;
    QTest::newRow("on a locked page") << true << true << false;
}

// The frame covers pixels 50 to 149 both ways, so x 50 and x 149 are its left and right edges. The
// points at 42 lie 8 pixels outside, where only the additional parts for changing the area can
// paint.
void TestDecorations::selectionByPermission()
{
    QFETCH(bool, editable);
    QFETCH(bool, locked);
    QFETCH(bool, handles);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    colourPage(fixture, page, locked);
    TestFrame *frame = fixture.addFrame(page, QRect(300, 300, 100, 100));
    frame->setEditable(editable);
    ETPhotoFunRenderHints hints;
    hints.activeArea = frame;

    const QImage image = decorated(frame, 1.0, hints, QSize(200, 200), QPoint(50, 50));
    // The selection frame always; strips, stem and handles only when the area may change.
    QCOMPARE(image.pixelColor(50, 100), decorationGreen);
    QCOMPARE(image.pixelColor(149, 100), decorationGreen);
    // Comparing with `handles` instead of asserting makes one line serve both outcomes: the colour
    // must be there when the area may change and must be missing when it may not.
    QCOMPARE(hasColour(image, QRect(42, 60, 7, 80), Qt::black), handles);
    QCOMPARE(image.pixelColor(99, 60) == QColor(Qt::black), handles);
    QCOMPARE(image.pixelColor(42, 42) == decorationGreen, handles);
    QCOMPARE(image.pixelColor(99, 74) == decorationGreen, handles);
}

void TestDecorations::handlesWhereTheHitTestFindsThem_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("1") << 1.0;
    QTest::newRow("0.5") << 0.5;
    QTest::newRow("2") << 2.0;
}

// Checks drawing and hit test against each other: the centre of a handle as frame->handles()
// reports it must be painted green, and handleAtLocal() must find the same kind there.
void TestDecorations::handlesWhereTheHitTestFindsThem()
{
    QFETCH(double, scale);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    colourPage(fixture, page);
    // Dividing by the scale keeps the frame at 200 by 160 pixels on the image: 400 by 320 units at
    // 0.5, 100 by 80 at 2. Handles of a fixed pixel size therefore fit equally well at each scale.
    TestFrame *frame = fixture.addFrame(page, QRect(300, 300, int(200 / scale), int(160 / scale)));
    ETPhotoFunRenderHints hints;
    hints.activeArea = frame;
    const QPoint origin(40, 40);
    // With the origin at 40 the canvas leaves 40 pixels before the frame and 60 after it, room for
    // handles that stick out.
    const QImage image = decorated(frame, scale, hints, QSize(300, 260), origin);

    int checked = 0;
    for (const ETPhotoFunAreaHandle &handle : frame->handles(scale)) {
        // Move strips are left out of the colour check and of the count below.
        if (handle.kind() == ETPhotoFunAreaHandle::MoveStrip)
            continue;
        // Handle rectangles are in unscaled units relative to the area, so the centre is scaled
        // before it is turned into a pixel.
        const QPointF centre = QRectF(handle.rect()).center() * scale;
        // Handles outside the frame have negative coordinates. floor() takes -7.5 to -8, whereas a
        // plain int() would give -7 and sample the neighbouring pixel.
        const QPoint pixel = origin + QPoint(int(std::floor(centre.x())), int(std::floor(centre.y())));
        QVERIFY2(image.pixelColor(pixel) == decorationGreen,
                 qPrintable(QStringLiteral("handle %1 at (%2, %3)").arg(handle.kind()).arg(pixel.x()).arg(pixel.y())));
        // The hit test takes the unscaled point together with the scale, not the pixel used above.
        QCOMPARE(frame->handleAtLocal(scale, handle.rect().center()).kind(), handle.kind());
        ++checked;
    }
    // Without the count an empty handle list would pass, as the loop would check nothing.
    QCOMPARE(checked, 9);
}

// A highlight is 1 pixel wide, and selection and spine text each add one: a selected spine text
// has 1 + 1 + 1 = 3.
void TestDecorations::frameWidths_data()
{
    QTest::addColumn<bool>("spine");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("width");
    QTest::newRow("highlighted text") << false << false << 1;
    QTest::newRow("highlighted spine text") << true << false << 2;
    QTest::newRow("selected text") << false << true << 2;
    QTest::newRow("selected spine text") << true << true << 3;
}

// Row 80 crosses the frame halfway down, as the text is 60 high and starts at 50. The two
// stretches of 21 pixels surround the left edge at 50 and the right edge at 149, so the width is
// found whether the line grows inwards or outwards.
void TestDecorations::frameWidths()
{
    QFETCH(bool, spine);
    QFETCH(bool, selected);
    QFETCH(int, width);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    colourPage(fixture, page);
    auto *text = new ETPhotoFunText(page, QRect(300, 300, 100, 60), 0, spine);
    page->addArea(text, true);
    // Not editable: no strips next to the frame.
    text->setEditable(false);
    ETPhotoFunRenderHints hints;
    (selected ? hints.activeArea : hints.highlightedArea) = text;

    const QImage image = decorated(text, 1.0, hints, QSize(200, 160), QPoint(50, 50));
    // A selected frame takes the page's decoration colour, a merely highlighted one is black
    // whatever the page says.
    const QColor colour = selected ? decorationGreen : QColor(Qt::black);
    QCOMPARE(runOf(image, 80, 40, 60, colour), width);
    QCOMPARE(runOf(image, 80, 140, 160, colour), width);
}

void TestDecorations::qualityWarning_data()
{
    // Sizes against the size the grid's layout wants.
    QTest::addColumn<int>("widthDelta");
    QTest::addColumn<int>("heightDelta");
    // A value above 0 replaces the height altogether and heightDelta is then ignored; 0 means the
    // wanted height plus heightDelta.
    QTest::addColumn<int>("fixedHeight");
    QTest::addColumn<bool>("warned");
    QTest::newRow("one unit too narrow, 30 high") << -1 << 0 << 30 << true;
    QTest::newRow("one unit too narrow, 200 high") << -1 << 0 << 200 << true;
    QTest::newRow("the wanted size") << 0 << 0 << 0 << false;
    QTest::newRow("one unit too low") << 0 << -1 << 0 << true;
}

// Compares the whole image with one composed by hand, so a sign in the wrong place fails as surely
// as a missing one, and a grid of the wanted size must leave the image blank.
void TestDecorations::qualityWarning()
{
    QFETCH(int, widthDelta);
    QFETCH(int, heightDelta);
    QFETCH(int, fixedHeight);
    QFETCH(bool, warned);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.calendar(1)->pages().at(1);
    // A grid that draws nothing of its own, so that only the sign shows.
    ETCalendariumParameters invisible;
    const QColor none(Qt::transparent);
    invisible.colors().setCellColors(15, {none, none, none});
    // This temporary grid exists only to be asked for its default size. It gets the same
    // parameters as the grid under test, so both refer to the same layout.
    const QSize wanted = ETPhotoFunCalendarium(page, QRect(0, 0, 10, 10), 0, invisible).defaultSize();
    const QSize size(wanted.width() + widthDelta, fixedHeight > 0 ? fixedHeight : wanted.height() + heightDelta);
    auto *grid = new ETPhotoFunCalendarium(page, QRect(QPoint(100, 100), size), 0, invisible);
    page->addArea(grid, true);

    const QImage image = decorated(grid, 1.0, {}, size, QPoint(0, 0));
    // The sign of that height, centred.
    const int iconHeight = warned ? qMin(50, size.height()) : 0;
    QImage expected = RenderFixture::canvas(size);
    if (iconHeight > 0) {
        const QPixmap icon = ETPhotoFunAreaRenderer::qualityWarningPixmap(iconHeight);
        // Had the icon not loaded, both images could be blank and the comparison would prove
        // nothing.
        QCOMPARE(icon.height(), iconHeight);
        QPainter painter(&expected);
        // Centring uses whole-number rounding, which the renderer has to match exactly. For a
        // height of 200 and an icon of 50, center() gives 99 and the icon starts at 99 - 25 = 74.
        painter.drawPixmap(QRect(QPoint(0, 0), size).center() - QPoint(icon.width() / 2, icon.height() / 2), icon);
    }
    QVERIFY(image == expected);
}

void TestDecorations::warningIconCache()
{
    const QPixmap file(LumoTest::shippedResource(QStringLiteral("icons/status/warning.png")));
    // The file must be larger than the sizes asked for in drawing; otherwise the icon would keep
    // its own size and no scaling would be tested.
    QVERIFY(file.height() > 50);
    DocumentFixture fixture;
    // Empties the application-wide cache, so the entry found below must come from the call that
    // follows.
    QPixmapCache::clear();
    const QPixmap thirty = ETPhotoFunAreaRenderer::qualityWarningPixmap(30);
    QCOMPARE(thirty.size(), QSize(30, 30));
    QPixmap cached;
    QVERIFY(QPixmapCache::find(QStringLiteral("ETQualityPixmap_30"), &cached));
    // Equal cache keys mean the very same pixmap, not merely one that looks alike.
    QCOMPARE(cached.cacheKey(), thirty.cacheKey());
    QCOMPARE(ETPhotoFunAreaRenderer::qualityWarningPixmap(30).cacheKey(), thirty.cacheKey());
    // Asked larger than the file, the icon keeps its own size.
    QCOMPARE(ETPhotoFunAreaRenderer::qualityWarningPixmap(file.height() + 36).size(), file.size());
    QVERIFY(ETPhotoFunAreaRenderer::qualityWarningPixmap(0).isNull());
}

// The two rows sit on either side of the limit: 37 pixels on screen is the smallest width that
// gets a label.
void TestDecorations::labelWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("36 pixels") << 36 << false;
    QTest::newRow("37 pixels") << 37 << true;
}

// At scale 0.5 a frame of width * 2 units is `width` pixels wide, so 74 units make the 37 pixels
// of the second row. The limit is thus tested on drawn pixels, not on page units.
void TestDecorations::labelWidth()
{
    QFETCH(int, width);
    QFETCH(bool, drawn);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    TestFrame *frame = fixture.addFrame(page, QRect(300, 300, width * 2, 60), 90);
    frame->setLabel(QStringLiteral("Bild 1"));
    // A label text alone draws nothing; it also has to be switched on.
    const QImage hidden = decorated(frame, 0.5, {}, QSize(100, 100), QPoint(30, 30));
    QVERIFY(!hasColour(hidden, hidden.rect(), Qt::white));

    frame->setShowLabel(true);
    const QImage image = decorated(frame, 0.5, {}, QSize(100, 100), QPoint(30, 30));
    // White and black are expected together or not at all, so a label that is half drawn fails in
    // either row.
    QCOMPARE(hasColour(image, image.rect(), Qt::white), drawn);
    QCOMPARE(hasColour(image, image.rect(), Qt::black), drawn);
}

void TestDecorations::onlyWarningsWhileABackgroundIsEdited()
{
    // Declared before the fixture and so destroyed after it: the document holds a bare pointer to
    // the photo.
    const std::unique_ptr<RecordingPhoto> photo =
        RenderFixture::photo(*m_folder, QStringLiteral("klein.png"), RenderFixture::gradient(QSize(40, 30)));
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    colourPage(fixture, page);
    page->setImageBackground(photo.get(), false, false);
    TestFrame *poor = fixture.addFrame(page, QRect(300, 300, 100, 100));
    poor->setResolution(0.01);
    // The test rests on this area deserving a warning, so that is checked first.
    QVERIFY(!poor->isQualityOk());

    ETPhotoFunRenderHints hints;
    hints.activeArea = poor;
    hints.highlightedArea = poor;
    // With the area both active and highlighted the green selection shows. This is the counterpart
    // to the next image, in which the same area loses its frame.
    const QImage selected = decorated(poor, 1.0, hints, QSize(200, 200), QPoint(50, 50));
    QCOMPARE(selected.pixelColor(50, 100), decorationGreen);

    // Only activeArea changes; `poor` stays highlighted. An active image background must suppress
    // even that highlight.
    hints.activeArea = page->areasOfType(ETPhotoFunArea::ImageBackgroundType).first();
    const QImage editing = decorated(poor, 1.0, hints, QSize(200, 200), QPoint(50, 50));
    QVERIFY(!hasColour(editing, editing.rect(), decorationGreen));
    QCOMPARE(editing.pixelColor(50, 100).alpha(), 0);
    // Drawing without hints leaves just the warning sign, so equal bounds mean that nothing else
    // was added. The line after it rules out two empty images being equal.
    QCOMPARE(paintedBounds(editing), paintedBounds(decorated(poor, 1.0, {}, QSize(200, 200), QPoint(50, 50))));
    QVERIFY(!paintedBounds(editing).isEmpty());
}

void TestDecorations::imageBackgroundFrame()
{
    const std::unique_ptr<RecordingPhoto> photo =
        RenderFixture::photo(*m_folder, QStringLiteral("verlauf.png"), RenderFixture::gradient(QSize(800, 600)));
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    ETPhotoFunPage *left = book->pages().at(3);
    ETPhotoFunPage *right = book->pages().at(4);
    colourPage(fixture, left);
    colourPage(fixture, right);
    const QSize spread = left->pageBundle().size() * 0.1;

    // Like decorated(), but for a whole page: `at` is where the page's top left corner goes, at a
    // fixed scale of 0.1.
    const auto pageDecorations = [&](ETPhotoFunPage *page, const ETPhotoFunRenderHints &hints, const QPoint &at) {
        QImage image = RenderFixture::canvas(QSize(420, 300));
        QPainter painter(&image);
        painter.translate(at);
        ETPhotoFunAreaRenderer::renderPageDecorations(&painter, page, 0.1, hints);
        return image;
    };

    // The first flag makes the background span the spread; further down the right page gets one
    // with false, which stays on its page.
    left->setImageBackground(photo.get(), true, false);
    ETPhotoFunRenderHints hints;
    hints.activeArea = left->areasOfType(ETPhotoFunArea::ImageBackgroundType).first();
    // Drawn for the left page: one frame round the whole spread.
    const QImage onLeft = pageDecorations(left, hints, QPoint(0, 0));
    QCOMPARE(onLeft.pixelColor(1, 100), decorationGreen);
    QCOMPARE(onLeft.pixelColor(spread.width() - 2, 100), decorationGreen);
    QCOMPARE(onLeft.pixelColor(300, 1), decorationGreen);
    QCOMPARE(onLeft.pixelColor(300, spread.height() - 2), decorationGreen);
    // Inside the edge nothing is painted, so it is a frame and not a filled area.
    QCOMPARE(onLeft.pixelColor(100, 100).alpha(), 0);
    // Drawn for the right page, placed beside it: the same frame.
    QCOMPARE(pageDecorations(right, hints, QPoint(210, 0)), onLeft);

    // A background of the left page alone is framed on the left page only.
    right->setImageBackground(photo.get(), false, false);
    // The active background now belongs to the right page. Drawing the left page must show no
    // green at all, while the right page, placed at 0, gets a frame of its own width.
    hints.activeArea = right->areasOfType(ETPhotoFunArea::ImageBackgroundType).first();
    QVERIFY(!hasColour(pageDecorations(left, hints, QPoint(0, 0)), QRect(0, 0, 420, 300), decorationGreen));
    const QImage onRight = pageDecorations(right, hints, QPoint(0, 0));
    QCOMPARE(onRight.pixelColor(1, 100), decorationGreen);
    QCOMPARE(onRight.pixelColor(right->size().width() / 10 - 2, 100), decorationGreen);
    // This pixel lies beyond the page's right edge, where a frame round the spread would still
    // have room.
    QCOMPARE(onRight.pixelColor(250, 100).alpha(), 0);
}

// Most of the test lays out areas of different kinds and states; the checks at the end only make
// sure that the picture is plausible.
void TestDecorations::spreadPicture()
{
    const std::unique_ptr<RecordingPhoto> sky =
        RenderFixture::photo(*m_folder, QStringLiteral("verlauf.png"), RenderFixture::gradient(QSize(800, 600)));
    const std::unique_ptr<RecordingPhoto> marked = RenderFixture::photo(
        *m_folder, QStringLiteral("markiert.png"), PhotoFixture::markedPicture(QSize(600, 800), QColor(80, 150, 220)));
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    ETPhotoFunPage *left = book->pages().at(3);
    ETPhotoFunPage *right = book->pages().at(4);
    colourPage(fixture, left);
    colourPage(fixture, right);

    right->setImageBackground(sky.get(), false, false);
    auto *filled = new ETPhotoFunImage(left, QRect(200, 200, 1200, 900), 0, true);
    left->addArea(filled, true);
    filled->setContent(sky.get(), -100, -50, 2.0, false);
    filled->setBorderWidth(30);
    filled->setBorderColor(QColor(200, 60, 40));
    auto *turned = new ETPhotoFunImage(left, QRect(400, 1400, 900, 700), 15, true);
    left->addArea(turned, true);
    turned->setContent(marked.get(), 0, -150, 1.5, false);
    auto *empty = new ETPhotoFunImage(left, QRect(1500, 2300, 800, 500), 0, true);
    left->addArea(empty, true);
    empty->setLabel(QStringLiteral("Rahmen 3"));
    empty->setShowLabel(true);
    auto *text = new ETPhotoFunText(left, QRect(200, 2300, 1200, 400), 0, false);
    left->addArea(text, true);
    text->setText(QStringLiteral("<p style=\"font-size:24pt\"><b>Sommer</b> am See</p>"));
    auto *placeholderText = new ETPhotoFunText(right, QRect(300, 200, 1500, 300), 0, false);
    right->addArea(placeholderText, true);
    auto *grid = new ETPhotoFunCalendarium(right, QRect(300, 700, 399, 250), 0, ETCalendariumParameters());
    right->addArea(grid, true);
    auto *dummy = new ETPhotoFunDummy(right, QRect(300, 1200, 1500, 800), 0, true);
    right->addArea(dummy, true);
    auto *poor = new ETPhotoFunImage(right, QRect(300, 2200, 1500, 600), 0, true);
    right->addArea(poor, true);
    poor->setContent(marked.get(), 0, 0, 2.5, false);

    ETPhotoFunRenderHints hints;
    hints.activePage = left;
    hints.activeArea = filled;
    hints.highlightedArea = text;
    // Page units times 0.2 give pixels: the empty frame at (1500, 2300) starts at pixel (300,
    // 460).
    const double scale = 0.2;
    const QSize pageSize = left->size() * scale;
    QImage spread(pageSize.width() * 2, pageSize.height(), QImage::Format_ARGB32_Premultiplied);
    spread.fill(Qt::white);
    QPainter painter(&spread);
    for (ETPhotoFunPage *page : {left, right}) {
        painter.save();
        painter.translate(page == left ? 0 : pageSize.width(), 0);
        // Set after the translation, so the rectangle is in the page's coordinates. It keeps
        // whatever reaches over the edge off the neighbouring page.
        painter.setClipRect(QRect(QPoint(0, 0), pageSize));
        // Later passes paint over earlier ones, so the order of the masks decides what ends up on
        // top. The decorations follow last and stay visible above the areas.
        for (int mask : {32, 18, 12}) {
            ETPhotoFunAreaRenderer::renderPageAreas(&painter, page, scale, hints,
                                                    ETPhotoFunAreaRenderer::DrawPlaceholders, mask);
        }
        ETPhotoFunAreaRenderer::renderPageDecorations(&painter, page, scale, hints);
        painter.restore();
    }
    // The painter has to let go of the image before it is saved and read.
    painter.end();

    // Look at it: LUMO_TEST_PICTURES names a folder that keeps the picture.
    const QString folder = qEnvironmentVariableIsSet("LUMO_TEST_PICTURES")
        ? qEnvironmentVariable("LUMO_TEST_PICTURES")
        : m_folder->path();
    // The folder named by the variable may not exist yet; for one that does, mkpath() changes
    // nothing.
    QDir().mkpath(folder);
    QVERIFY(spread.save(QDir(folder).filePath(QStringLiteral("decorated-spread.png"))));
    // The selected frame has its handles; the empty frame shows its placeholder on white.
    QVERIFY(hasColour(spread, QRect(QPoint(0, 0), pageSize), decorationGreen));
    // The pixel is 10 to the right of and 10 below the empty frame's corner at (300, 460). A
    // tolerance of 6 allows for blending, where the checks for decorations demand exact colours.
    QVERIFY(RenderFixture::colourDistance(spread.pixelColor(310, 470), QColor(206, 206, 206)) <= 6);
}

LUMO_TEST(TestDecorations)
#include "tst_decorations.moc"
