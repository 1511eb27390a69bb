/*
 * Paints single areas, or the areas of one page, into an image and compares pixels, and reads from
 * recording photos which size class, request mode and effects the renderer asked for. A test
 * builds a document fixture, puts areas on a page of a two-page spread and draws them through the
 * helpers below or by calling the renderer directly. Photos are files in a temporary folder that
 * is new for every test row. The document gets bare pointers to them, so each photo is declared
 * before the fixture and outlives it. The last test writes a PDF instead and reads its text back
 * with an external program.
 */
#include "documentfixture.h"
#include "lumotest.h"
#include "../items/photofixture.h"
#include "renderfixture.h"

#include "document/etphotofunarealist.h"
#include "document/etphotofunarearenderer.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofundummy.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofuntext.h"
#include "templates/etphotofuntemplate.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The crop coordinates and the scaled sizes in the tests follow from this size: fitted into 500 x
// 500 it becomes 500 x 375, and at zoom 0.5 it is 400 x 300.
const QSize gradientSize(800, 600);

// Puts a frame on the page and then fills it; a null photo leaves it empty, which the placeholder
// tests rely on. The offset moves the picture against the frame, so negative values bring parts
// further right and further down into view. The returned pointer is not to be deleted by the
// caller.
ETPhotoFunImage *addPictureFrame(ETPhotoFunPage *page, const QRect &rect, ETImage *photo,
                                 const QPoint &offset = QPoint(0, 0), double zoom = 1.0)
{
    auto *frame = new ETPhotoFunImage(page, rect, 0, true);
    page->addArea(frame, true);
    if (photo)
        frame->setContent(photo, offset.x(), offset.y(), zoom, false);
    return frame;
}

// With an empty string setText is not called at all, so the area stays as it was constructed and
// stands for a text the user never touched.
ETPhotoFunText *addTextArea(ETPhotoFunPage *page, const QRect &rect, const QString &html)
{
    auto *text = new ETPhotoFunText(page, rect, 0, false);
    page->addArea(text, true);
    if (!html.isEmpty())
        text->setText(html);
    return text;
}

// One area painted alone at the canvas's origin.
QImage renderedAlone(ETPhotoFunArea *area, double scale, int flags, ETPhotoFunRenderHints hints = {},
                     const QSize &size = QSize(), const QPoint &at = QPoint())
{
    // A default QSize is invalid, so without a size the canvas just holds the scaled area: 2130 x
    // 3030 at 0.1 gives 213 x 303. Tests that look at what is drawn outside the area pass a larger
    // canvas.
    QImage image = RenderFixture::canvas(size.isValid() ? size : area->size() * scale);
    QPainter painter(&image);
    // The renderer draws the area at the painter's origin whatever its position on the page, so
    // moving the origin is what leaves room for a border to the left and above.
    painter.translate(at);
    ETPhotoFunAreaRenderer::render(&painter, area, scale, hints, flags);
    return image;
}

// Hands out the same picture for every request, as the image cache does, until it is given
// new pixels.
class SteadyPhoto : public ETImage
{
public:
    // Reads the file at once, so it must exist by now. The picture is fitted into 500 x 500
    // keeping its proportions: 800 x 600 becomes 500 x 375.
    explicit SteadyPhoto(const QString &path)
        : ETImage(QFileInfo(path))
        , m_picture(QImage(path).scaled(500, 500, Qt::KeepAspectRatio, Qt::SmoothTransformation))
    {
    }

    // Changes the pixels while the photo object and its path stay the same, so a renderer that
    // recognises a kept drawing by the photo alone would show the old picture.
    void setPicture(const QImage &picture)
    {
        m_picture = picture.scaled(500, 500, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    // Size class, mode and effects are ignored. The returned QImage shares its data with the
    // member, so repeated requests carry the same cache key until setPicture stores another image.
    QImage image(ETImageCacheSizeDescription, int, ETImageFXs, ETImageMetaData *) override { return m_picture; }

private:
    QImage m_picture;
};

// Saves first and constructs second, because the constructor loads the pixels from that path. The
// result is null if the file can't be written.
std::unique_ptr<SteadyPhoto> steadyPhoto(const QTemporaryDir &folder, const QString &name, const QImage &picture)
{
    const QString path = folder.filePath(name);
    return picture.save(path, "PNG") ? std::make_unique<SteadyPhoto>(path) : nullptr;
}

// As large as the gradient, so exchanging one for the other changes colours only and leaves crop
// and scale as they were.
QImage solidPicture(const QColor &colour)
{
    QImage picture(gradientSize, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// One area painted alone at the origin of an opaque canvas of the colour.
QImage renderedOn(ETPhotoFunArea *area, double scale, int flags, const QColor &background)
{
    // The canvas is opaque, unlike the one in renderedAlone, so translucent drawing is already
    // blended with the colour below and can be judged for contrast. The fill must come first,
    // since a new QImage holds undefined pixels.
    QImage image(area->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    ETPhotoFunAreaRenderer::render(&painter, area, scale, {}, flags);
    return image;
}

// Tells whether letters were drawn. The alpha test is needed because a transparent pixel counts as
// black, and it also shuts out the placeholder's fill, whose alpha is exactly 200. One matching
// pixel is enough, so thin antialiased text passes as long as some spot is nearly solid.
bool hasDarkPixel(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.alpha() > 200 && colour.lightness() < 80)
                return true;
        }
    }
    return false;
}

} // namespace

// Qt Test runs the private slots as tests, feeds each one the rows of the slot with the same name
// plus _data, and calls init and cleanup around every single row.
class TestAreaRenderer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void onlyTheVisiblePartIsDrawn();
    void sizeClassAndRequestMode_data();
    void sizeClassAndRequestMode();
    void borderOutsideTheFrame_data();
    void borderOutsideTheFrame();
    void fadedUnderAnEditedBackground();
    void placeholders_data();
    void placeholders();
    void placeholderTextsReadOnTheirBackground_data();
    void placeholderTextsReadOnTheirBackground();
    void areaTypes();
    void richTextOnScreen();
    void keptDrawingFollowsChanges_data();
    void keptDrawingFollowsChanges();
    void pageAreasByMaskAndBundle();
    void printPassLoadsBackgroundsUncached();
    void pdfTextPass();

private:
    // Holds the picture files and the PDF of the running row; created in init and deleted with its
    // contents in cleanup.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestAreaRenderer::init()
{
    PhotoFixture::restart();
    // A new folder for each row lets the tests reuse names such as verlauf.png without meeting a
    // file of an earlier row.
    m_folder = std::make_unique<QTemporaryDir>();
}

void TestAreaRenderer::cleanup()
{
    // The photos are locals of the test function and are gone by now, so no photo object outlives
    // its file.
    m_folder.reset();
    PhotoFixture::restart();
}

void TestAreaRenderer::onlyTheVisiblePartIsDrawn()
{
    // A gradient of 800 x 600 at zoom 1 in a frame of 400 x 300, moved by (-100, -50): the
    // frame shows the picture from (100, 50) to (499, 349).
    const std::unique_ptr<RecordingPhoto> photo =
        RenderFixture::photo(*m_folder, QStringLiteral("verlauf.png"), RenderFixture::gradient(gradientSize));
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    ETPhotoFunImage *frame = addPictureFrame(page, QRect(200, 300, 400, 300), photo.get(), QPoint(-100, -50));

    const QImage image = renderedAlone(frame, 1.0, 0);
    // One painting leads to exactly one request: mid-res, because the frame is not below 100 in
    // both directions, mode 3 and no effects.
    QCOMPARE(photo->requests, (QList<PictureRequest>{{ETImageCacheMidRes, 3, 0}}));
    // Each pair is a pixel of the frame and the photo pixel expected there, which is the frame
    // pixel minus the offset: (399, 299) minus (-100, -50) is (499, 349). The four corners
    // together catch a wrong shift as well as a wrong scale.
    const QList<QPair<QPoint, QPoint>> corners{{{0, 0}, {100, 50}},
                                               {{399, 0}, {499, 50}},
                                               {{0, 299}, {100, 349}},
                                               {{399, 299}, {499, 349}}};
    for (const auto &[pixel, source] : corners) {
        const QColor drawn = image.pixelColor(pixel);
        const QColor expected = RenderFixture::gradientAt(gradientSize, source);
        // The distance of 12 leaves room for resampling; neighbouring pixels of the gradient
        // differ little, so the check finds a misplaced crop rather than an error of a single
        // pixel.
        QVERIFY2(RenderFixture::colourDistance(drawn, expected) <= 12,
                 qPrintable(QStringLiteral("at (%1, %2): %3 instead of %4")
                                .arg(pixel.x())
                                .arg(pixel.y())
                                .arg(drawn.name(), expected.name())));
        QCOMPARE(drawn.alpha(), 255);
    }
}

// The rows fix the limits of the choice. The thumbnail, class 1, is used only when both sides are
// below 100; one side of 100 is enough for class 2, or for class 4 if flag 32 is set. Flag 256
// turns mode 3 into mode 5.
void TestAreaRenderer::sizeClassAndRequestMode_data()
{
    QTest::addColumn<bool>("background");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("effects");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("sizeClass");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("effectsAsked");
    QTest::newRow("99 x 99: thumbnail") << false << QSize(99, 99) << 0 << 0 << 1 << 3 << 0;
    QTest::newRow("100 x 99: mid-res") << false << QSize(100, 99) << 0 << 0 << 2 << 3 << 0;
    QTest::newRow("99 x 100: mid-res") << false << QSize(99, 100) << 0 << 0 << 2 << 3 << 0;
    // 288 is 256 + 32, yet a small frame keeps class 1 and mode 3: the thumbnail rule comes before
    // both flags.
    QTest::newRow("99 x 99 in print: thumbnail") << false << QSize(99, 99) << 0 << 288 << 1 << 3 << 0;
    QTest::newRow("flag 32: full resolution") << false << QSize(100, 100) << 0 << 32 << 4 << 3 << 0;
    QTest::newRow("flag 256: uncached") << false << QSize(100, 100) << 0 << 256 << 2 << 5 << 0;
    // With both flags set and a side of 100 or more, the two effects combine: class 4 from flag 32
    // and mode 5 from flag 256.
    QTest::newRow("print: full and uncached") << false << QSize(100, 100) << 0 << 288 << 4 << 5 << 0;
    // The frame's effects are passed on in the request, so the photo hands back a finished
    // picture; the next row shows the same for thumbnails.
    QTest::newRow("grey frame asks with its effect") << false << QSize(100, 100) << 1 << 0 << 2 << 3 << 1;
    QTest::newRow("small grey frame too") << false << QSize(50, 50) << 1 << 0 << 1 << 3 << 1;
    // The background's frame is the page with its bleed (2130 x 3030): scales 0.03 and 0.1.
    QTest::newRow("small background") << true << QSize(64, 91) << 0 << 288 << 1 << 3 << 0;
    QTest::newRow("background on screen") << true << QSize(213, 303) << 0 << 0 << 2 << 3 << 0;
    // Same size as the row before, so the flags alone make the difference between class 2, mode 3
    // and class 4, mode 5.
    QTest::newRow("background in print") << true << QSize(213, 303) << 0 << 288 << 4 << 5 << 0;
}

void TestAreaRenderer::sizeClassAndRequestMode()
{
    QFETCH(bool, background);
    QFETCH(QSize, size);
    QFETCH(int, effects);
    QFETCH(int, flags);
    QFETCH(int, sizeClass);
    QFETCH(int, mode);
    QFETCH(int, effectsAsked);
    const std::unique_ptr<RecordingPhoto> photo =
        RenderFixture::photo(*m_folder, QStringLiteral("verlauf.png"), RenderFixture::gradient(gradientSize));
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    ETPhotoFunArea *area = nullptr;
    double scale = 1.0;
    if (background) {
        page->setImageBackground(photo.get(), false, false);
        area = page->areasOfType(ETPhotoFunArea::ImageBackgroundType).first();
        // A background takes its size from the page and can't be given one, so the row's size is
        // reached by scaling: 64 / 2130 is about 0.03, and 3030 times that rounds to 91.
        scale = double(size.width()) / area->size().width();
        QCOMPARE(area->size(), QSize(2130, 3030));
    } else {
        area = addPictureFrame(page, QRect(QPoint(10, 10), size), photo.get());
        area->setEffects(effects);
    }
    // Guards the rows themselves: the size class depends on the painted size, so a changed page or
    // bleed should fail here and not as a puzzling request.
    QCOMPARE(QSize(qRound(area->size().width() * scale), qRound(area->size().height() * scale)), size);
    // Placing the photo may already have asked it for pictures; from here on the list holds the
    // painting's requests alone.
    photo->requests.clear();

    renderedAlone(area, scale, flags);
    QCOMPARE(photo->requests, (QList<PictureRequest>{{sizeClass, mode, effectsAsked}}));
}

// The border appears only if the page is unlocked, the frame editable and a photo in it. Each of
// the last three rows breaks one of these conditions and leaves the others intact.
void TestAreaRenderer::borderOutsideTheFrame_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<bool>("bordered");
    QTest::newRow("filled frame") << false << true << true << true;
    QTest::newRow("on a locked page") << true << true << true << false;
    QTest::newRow("not editable") << false << false << true << false;
    QTest::newRow("empty frame") << false << true << false << false;
}

void TestAreaRenderer::borderOutsideTheFrame()
{
    QFETCH(bool, locked);
    QFETCH(bool, editable);
    QFETCH(bool, filled);
    QFETCH(bool, bordered);
    const std::unique_ptr<RecordingPhoto> photo =
        RenderFixture::photo(*m_folder, QStringLiteral("verlauf.png"), RenderFixture::gradient(gradientSize));
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    if (locked) {
        ETPhotoFunTemplate *lock = fixture.addTemplate(QStringLiteral("gesperrt"));
        lock->setLocked(true);
        // The lock reaches the frame indirectly: a locked template on the page's background is
        // enough to suppress the border, though the frame itself stays editable.
        page->background()->addTemplate(lock);
    }
    ETPhotoFunImage *frame = addPictureFrame(page, QRect(500, 500, 100, 100), filled ? photo.get() : nullptr);
    frame->setEditable(editable);
    frame->setBorderWidth(20);
    frame->setBorderColor(Qt::red);

    // The frame at (50, 50) of a 200 x 200 canvas.
    const QImage image = renderedAlone(frame, 1.0, 0, {}, QSize(200, 200), QPoint(50, 50));
    const QColor red(Qt::red);
    // The frame covers 50 to 149, so a border of 20 lies on 30 to 49 and 150 to 169. The points
    // sit near the inner edge, the middle and the outer edge of that band, on all four sides.
    for (const QPoint &outside : {QPoint(31, 100), QPoint(48, 100), QPoint(100, 35), QPoint(169, 100),
                                  QPoint(100, 168)}) {
        // Comparing the two booleans lets one loop serve all rows: red must be there with a border
        // and must be missing without one.
        QCOMPARE(image.pixelColor(outside) == red, bordered);
    }
    // The stroke stays off the frame and is no wider than the border.
    for (const QPoint &clear : {QPoint(50, 100), QPoint(149, 100), QPoint(28, 100), QPoint(172, 100)})
        QVERIFY(image.pixelColor(clear) != red);
    // The canvas starts transparent and flag 4 is not set, so an empty frame leaves its middle
    // untouched while a filled one covers it.
    QCOMPARE(image.pixelColor(100, 100).alpha(), filled ? 255 : 0);
}

void TestAreaRenderer::fadedUnderAnEditedBackground()
{
    const std::unique_ptr<RecordingPhoto> photo =
        RenderFixture::photo(*m_folder, QStringLiteral("verlauf.png"), RenderFixture::gradient(gradientSize));
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    ETPhotoFunImage *large = addPictureFrame(page, QRect(100, 100, 300, 200), photo.get());
    ETPhotoFunImage *small = addPictureFrame(page, QRect(100, 500, 90, 90), photo.get());
    page->setImageBackground(photo.get(), false, false);
    // Whether a frame fades depends on the hints and not on the frame: here the active area is the
    // background, in the second set it is another picture frame, which must leave the drawing
    // opaque.
    ETPhotoFunRenderHints editing;
    editing.activeArea = page->areasOfType(ETPhotoFunArea::ImageBackgroundType).first();
    ETPhotoFunRenderHints selected;
    selected.activeArea = small;

    QCOMPARE(renderedAlone(large, 1.0, 0, selected).pixelColor(150, 100).alpha(), 255);
    const QImage faded = renderedAlone(large, 1.0, 0, editing);
    // 90 of 255 is about a third of full strength; one step either way is allowed for rounding.
    // The corner is checked as well, so the fading covers the whole picture.
    QVERIFY(qAbs(faded.pixelColor(150, 100).alpha() - 90) <= 1);
    QVERIFY(qAbs(faded.pixelColor(0, 0).alpha() - 90) <= 1);
    // Thumbnails of small frames are not faded.
    QCOMPARE(renderedAlone(small, 1.0, 0, editing).pixelColor(45, 45).alpha(), 255);
}

// The alpha is that of the pixel at (2, 2): 200 for the grey aid, 0 where nothing is drawn, 255
// for the placeholder area, which is painted even without flag 4. The last column tells whether
// dark letters are expected.
void TestAreaRenderer::placeholders_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<bool>("lettered");
    QTest::newRow("empty frame") << int(ETPhotoFunArea::ImageType) << QSize(200, 100) << 4 << 200 << true;
    QTest::newRow("empty frame without flag 4") << int(ETPhotoFunArea::ImageType) << QSize(200, 100) << 0 << 0
                                                << false;
    // Too little room drops the letters but not the grey fill. This row is short of width, the
    // next one of height.
    QTest::newRow("frame too narrow for the text") << int(ETPhotoFunArea::ImageType) << QSize(36, 100) << 4 << 200
                                                   << false;
    QTest::newRow("frame too low for the text") << int(ETPhotoFunArea::ImageType) << QSize(200, 15) << 4 << 200
                                                << false;
    QTest::newRow("empty text") << int(ETPhotoFunArea::TextType) << QSize(200, 100) << 4 << 200 << true;
    QTest::newRow("empty text without flag 4") << int(ETPhotoFunArea::TextType) << QSize(200, 100) << 0 << 0
                                               << false;
    QTest::newRow("empty background") << int(ETPhotoFunArea::ImageBackgroundType) << QSize(213, 303) << 4 << 200
                                      << true;
    QTest::newRow("placeholder area") << int(ETPhotoFunArea::DummyType) << QSize(200, 100) << 0 << 255 << false;
}

void TestAreaRenderer::placeholders()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    QFETCH(int, flags);
    QFETCH(int, alpha);
    QFETCH(bool, lettered);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    ETPhotoFunArea *area = nullptr;
    double scale = 1.0;
    switch (kind) {
    case ETPhotoFunArea::ImageType:
        area = addPictureFrame(page, QRect(QPoint(0, 0), size), nullptr);
        break;
    case ETPhotoFunArea::TextType:
        area = addTextArea(page, QRect(QPoint(0, 0), size), QString());
        break;
    case ETPhotoFunArea::ImageBackgroundType:
        // This area ignores the row's size when it is built; at scale 0.1 the page with its bleed
        // comes out as the 213 x 303 the row names.
        area = new ETPhotoFunImageBackground(page, false, false);
        page->addArea(area, false);
        scale = 0.1;
        break;
    default:
        area = new ETPhotoFunDummy(page, QRect(QPoint(0, 0), size), 0, true);
        page->addArea(area, false);
        break;
    }
    const QImage image = renderedAlone(area, scale, flags);
    // Shows that the scale chosen for the background really yields the row's size; for the other
    // kinds the scale is 1 and the size is the area's own.
    QCOMPARE(image.size(), size);
    QCOMPARE(image.pixelColor(2, 2).alpha(), alpha);
    // The fill's colour matters only for the grey aid. Where nothing is drawn there is no colour
    // to compare, and the placeholder area is expected to be opaque, not of this grey.
    if (alpha == 200)
        QVERIFY(RenderFixture::colourDistance(image.pixelColor(2, 2), QColor(Qt::lightGray)) <= 6);
    QCOMPARE(hasDarkPixel(image), lettered);
}

// A text counts as a placeholder by its bare words: mark-up, capitals, extra spaces and
// surrounding dashes make no difference. The last row contains the same words inside a longer text
// and must be treated as written by the user.
void TestAreaRenderer::placeholderTextsReadOnTheirBackground_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("placeholder");
    const QColor cover(0x1b, 0x1b, 0x1b);
    const QColor white(Qt::white);
    // Templates bring "Ihr Text" in their own small black format.
    const QString templateText = QStringLiteral("<p style=\"font-family:Liberation Sans; font-size:9pt\">Ihr Text</p>");
    QTest::newRow("template text on a dark cover") << templateText << cover << true;
    QTest::newRow("template text on white") << templateText << white << true;
    QTest::newRow("template text in capitals, spaced") << QStringLiteral("<b> IHR  text </b>") << cover << true;
    QTest::newRow("left by a layout change") << QStringLiteral("-- Ihr Text --") << cover << true;
    QTest::newRow("empty text on a dark cover") << QString() << cover << true;
    QTest::newRow("empty text on white") << QString() << white << true;
    QTest::newRow("written text") << QStringLiteral("<p style=\"font-size:20pt\">Ihr Text für Oma</p>") << white
                                  << false;
}

// A cover's text area as the editor shows it: the placeholder in its place stands out from
// whatever lies below and fills a good part of the area; print draws nothing of it.
void TestAreaRenderer::placeholderTextsReadOnTheirBackground()
{
    QFETCH(QString, html);
    QFETCH(QColor, background);
    QFETCH(bool, placeholder);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    ETPhotoFunText *text = addTextArea(page, QRect(0, 0, 2673, 407), html);
    // About the size the editor shows a book's cover text at.
    const double scale = 0.125;
    // The untouched background serves as reference for a print that draws nothing. Its size and
    // format are those of renderedOn, since images of different size never compare equal.
    QImage bare(text->size() * scale, QImage::Format_ARGB32_Premultiplied);
    bare.fill(background);

    const QImage printed = renderedOn(text, scale, 0, background);
    const QImage screen = renderedOn(text, scale, ETPhotoFunAreaRenderer::DrawPlaceholders, background);
    // A spot three pixels from the lower right corner, clear of the letters. It shows the aid's
    // own colour under a placeholder and the plain background beside a written text.
    const QColor around = screen.pixelColor(screen.width() - 3, screen.height() - 3);
    if (!placeholder) {
        // Written text must reach the print, and on screen it gets no aid behind it, so the corner
        // keeps the background's colour.
        QVERIFY(printed != bare);
        QCOMPARE(around, background);
        return;
    }
    QVERIFY2(printed == bare, "a placeholder is never printed");
    // The letters are measured against the aid they stand on and not against the cover below,
    // because the aid is what the reader sees around them.
    const RenderFixture::Ink letters = RenderFixture::ink(screen, screen.rect(), around, 3);
    QVERIFY2(letters.strongest >= 4.5, qPrintable(QString::number(letters.strongest)));
    // The area is 334 x 51 pixels at this scale, so the letters must be at least 10 high. Text
    // kept at a template's 9 pt would be far smaller.
    QVERIFY2(letters.height() >= screen.height() / 5,
             qPrintable(QStringLiteral("%1 of %2 pixels").arg(letters.height()).arg(screen.height())));
    // The aid lies over the whole area, on a dark cover as on white.
    QVERIFY(RenderFixture::contrastRatio(around, QColor(0x1b, 0x1b, 0x1b)) >= 4.5);
}

void TestAreaRenderer::areaTypes()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    TestFrame *frame = fixture.addFrame(page, QRect(0, 0, 100, 100));
    // This type is known to the renderer but draws nothing, not even with flag 4, and does so
    // without a warning.
    frame->setType(ETPhotoFunArea::BackgroundType);
    // Turns every warning into a failure, so the first painting must be silent. A message
    // announced with ignoreMessage takes precedence, which lets the expected one through further
    // down.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const QImage background = renderedAlone(frame, 1.0, 4);
    QVERIFY(background == RenderFixture::canvas(QSize(100, 100)));

    // No area type of the renderer has this value. The warning announced next has to appear, since
    // ignoreMessage fails the test if it doesn't, and the canvas must stay empty.
    frame->setType(64);
    QTest::ignoreMessage(QtWarningMsg, "ETPhotoFunAreaRenderer::render Dont know how to render this type of area");
    QVERIFY(renderedAlone(frame, 1.0, 4) == RenderFixture::canvas(QSize(100, 100)));
}

void TestAreaRenderer::richTextOnScreen()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    ETPhotoFunText *text = addTextArea(page, QRect(0, 0, 1000, 300),
                                       QStringLiteral("<p style=\"font-size:30pt\">Urlaub 2024</p>"));
    // 1000 x 300 units become 200 x 60 pixels here and 50 x 15 in the painting below, where a
    // solid dark pixel must still be found.
    const QImage image = renderedAlone(text, 0.2, 0);
    QVERIFY(hasDarkPixel(image));
    // Laid out at 200 dpi and scaled: a tenth of the scale gives the same text, smaller.
    QVERIFY(hasDarkPixel(renderedAlone(text, 0.05, 0)));

    // A stored text with a picture reads no file: the renderer lays it out like any text.
    const QString elsewhere = m_folder->filePath(QStringLiteral("fremd.png"));
    QVERIFY(RenderFixture::gradient(QSize(64, 64)).save(elsewhere));
    // The file exists and is a readable picture, so an empty canvas means that it was not loaded,
    // not that it was missing. The text holds nothing else that could leave pixels.
    text->setText(QStringLiteral("<img src=\"%1\" width=\"300\" height=\"300\">").arg(elsewhere));
    const QImage withPicture = renderedAlone(text, 0.2, 0);
    QVERIFY(withPicture == RenderFixture::canvas(withPicture.size()));
}

// The numbers are the cases of the switch in the test. From 6 on the area is a text, below that a
// picture frame, so a new row has to respect this split.
void TestAreaRenderer::keptDrawingFollowsChanges_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("another photo in the frame") << 0;
    QTest::newRow("new pixels of the same photo") << 1;
    QTest::newRow("the crop moves") << 2;
    QTest::newRow("the picture is zoomed") << 3;
    QTest::newRow("the frame shrinks") << 4;
    QTest::newRow("faded while the background is edited") << 5;
    QTest::newRow("another text") << 6;
    QTest::newRow("the text box grows") << 7;
}

void TestAreaRenderer::keptDrawingFollowsChanges()
{
    // On screen an area's drawing is kept and put down again: after a change the next paint
    // shows what a new area in the same state shows.
    QFETCH(int, change);
    const std::unique_ptr<SteadyPhoto> gradient =
        steadyPhoto(*m_folder, QStringLiteral("verlauf.png"), RenderFixture::gradient(gradientSize));
    const std::unique_ptr<SteadyPhoto> blue = steadyPhoto(*m_folder, QStringLiteral("blau.png"), solidPicture(Qt::blue));
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    // Needed for the row that edits the background, which looks up this area as the active one; in
    // the other rows it is never painted.
    page->setImageBackground(blue.get(), false, false);
    // Everything the drawing is meant to depend on. Each change is recorded here as well as
    // applied to the old area, so that a new area can be built from the same values. The photo is
    // only pointed to.
    struct State {
        SteadyPhoto *photo;
        QPoint offset;
        double zoom;
        QRect rect;
        QString text;
        bool editingBackground;
    };
    State state{gradient.get(), QPoint(0, 0), 1.0, QRect(200, 300, 400, 300), QString(), false};
    if (change >= 6)
        state.text = QStringLiteral("<p style=\"font-size:30pt\">Sommer</p>");
    // A text in the state decides the kind of area. Each call adds another area to the page, which
    // does no harm because areas are painted alone.
    const auto make = [page](const State &wanted) -> ETPhotoFunArea * {
        if (!wanted.text.isEmpty())
            return addTextArea(page, wanted.rect, wanted.text);
        return addPictureFrame(page, wanted.rect, wanted.photo, wanted.offset, wanted.zoom);
    };
    // The canvas has a fixed size with room to spare: the largest area, 500 x 400 at (20, 30),
    // ends at (520, 430). Old pixels left beside a shrunken frame would therefore show.
    const auto paint = [page](ETPhotoFunArea *area, const State &shown) {
        ETPhotoFunRenderHints hints;
        if (shown.editingBackground)
            hints.activeArea = page->areasOfType(ETPhotoFunArea::ImageBackgroundType).first();
        return renderedAlone(area, 1.0, 0, hints, QSize(700, 500), QPoint(20, 30));
    };

    ETPhotoFunArea *area = make(state);
    const QImage before = paint(area, state);
    // The second painting may come from the kept drawing and must equal the first in every pixel.
    QCOMPARE(paint(area, state), before);
    // Null for a text area, which keeps the photo update after the switch away from the text rows.
    auto *frame = qobject_cast<ETPhotoFunImage *>(area);
    switch (change) {
    case 0:
        state.photo = blue.get();
        break;
    case 1:
        // The state stays as it is, for neither the pointer nor the crop changes; only new pixels
        // tell the renderer that its drawing is out of date.
        gradient->setPicture(solidPicture(Qt::green));
        break;
    case 2:
        state.offset = QPoint(-100, -50);
        break;
    case 3:
        state.zoom = 1.5;
        break;
    case 4:
    case 7:
        // Shrinks the frame from 400 x 300 to 300 x 200, or grows the text box to 500 x 400. The
        // corner stays, so the size is the only difference.
        state.rect = change == 4 ? QRect(200, 300, 300, 200) : QRect(200, 300, 500, 400);
        area->setPosition(state.rect);
        break;
    case 5:
        // Nothing in the area changes here. The difference lies in the hints of the next painting,
        // so a drawing kept without regard to them would stay unfaded.
        state.editingBackground = true;
        break;
    default:
        state.text = QStringLiteral("<p style=\"font-size:30pt\">Winter</p>");
        static_cast<ETPhotoFunText *>(area)->setText(state.text);
        break;
    }
    // Brings the photo, offset and zoom of the state into the old frame. A resized frame is left
    // out, so its new size alone has to bring about the new drawing.
    if (frame && change != 4)
        frame->setContent(state.photo, state.offset.x(), state.offset.y(), state.zoom, false);

    const QImage after = paint(area, state);
    // Without this check a change that has no visible effect would pass the comparison below and
    // prove nothing.
    QVERIFY(after != before);
    // The new area has not been painted before, so its picture is drawn afresh and shows what the
    // reused area should look like.
    QCOMPARE(after, paint(make(state), state));
}

void TestAreaRenderer::pageAreasByMaskAndBundle()
{
    const std::unique_ptr<RecordingPhoto> photo =
        RenderFixture::photo(*m_folder, QStringLiteral("verlauf.png"), RenderFixture::gradient(gradientSize));
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    ETPhotoFunPage *left = book->pages().at(3);
    ETPhotoFunPage *right = book->pages().at(4);
    // Both pages must belong to one spread, for only then can a frame of the left page show up
    // when the right one is painted.
    QCOMPARE(left->pageBundle().pages(), (QList<ETPhotoFunPage *>{left, right}));
    // A frame on the left page reaching 200 units into the right one, and a text there.
    addPictureFrame(left, QRect(1900, 100, 400, 300), photo.get(), QPoint(0, 0), 0.5);
    addTextArea(right, QRect(500, 1000, 1000, 300), QStringLiteral("<p style=\"font-size:40pt\">Text</p>"));

    // Paints the right page only, at a tenth of its size, with the mask choosing the area types.
    // An area of the left page has to come in through the spread.
    const auto paint = [&](int mask) {
        QImage image = RenderFixture::canvas(QSize(210, 297));
        QPainter painter(&image);
        ETPhotoFunAreaRenderer::renderPageAreas(&painter, right, 0.1, {}, 0, mask);
        return image;
    };
    // The left frame runs from 1900 to 2300 and a page is 2100 wide, so on the right page it
    // covers 0 to 20 pixels across and 10 to 40 down: (10, 25) is inside, (25, 25) beyond its
    // edge.
    const QImage pictures = paint(ETPhotoFunArea::ImageType | ETPhotoFunArea::DummyType);
    QCOMPARE(pictures.pixelColor(10, 25).alpha(), 255);
    QCOMPARE(pictures.pixelColor(25, 25).alpha(), 0);
    QVERIFY(!hasDarkPixel(pictures.copy(40, 90, 120, 50)));

    // The other mask turns the result around: the frame is gone, and the text, at 50 to 149 across
    // and 100 to 129 down, lies within the part copied here.
    const QImage texts = paint(ETPhotoFunArea::TextType | ETPhotoFunArea::CalendariumType);
    QCOMPARE(texts.pixelColor(10, 25).alpha(), 0);
    QVERIFY(hasDarkPixel(texts.copy(40, 90, 120, 50)));
}

void TestAreaRenderer::printPassLoadsBackgroundsUncached()
{
    const std::unique_ptr<RecordingPhoto> photo =
        RenderFixture::photo(*m_folder, QStringLiteral("verlauf.png"), RenderFixture::gradient(gradientSize));
    const std::unique_ptr<RecordingPhoto> other =
        RenderFixture::photo(*m_folder, QStringLiteral("anders.png"), RenderFixture::gradient(QSize(300, 400)));
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    ETPhotoFunPage *left = book->pages().at(3);
    ETPhotoFunPage *right = book->pages().at(4);
    right->setImageBackground(photo.get(), false, false);
    addPictureFrame(right, QRect(100, 100, 1000, 1000), other.get());
    // Setting the photos may have caused requests of its own, and these must not count as part of
    // the print pass.
    photo->requests.clear();
    other->requests.clear();

    // The order pass paints each page at print size, backgrounds first.
    QImage image = RenderFixture::canvas(QSize(420, 594));
    QPainter painter(&image);
    // 368 contains 32 and 256, the flags for full resolution and for the uncached mode. At 0.2 the
    // background and the frame, 200 x 200 pixels, are both well above thumbnail size.
    ETPhotoFunAreaRenderer::renderPageAreas(&painter, right, 0.2, {}, 368, ETPhotoFunArea::ImageBackgroundType);
    ETPhotoFunAreaRenderer::renderPageAreas(&painter, right, 0.2, {}, 368,
                                            ETPhotoFunArea::ImageType | ETPhotoFunArea::DummyType);
    // One request each after two passes: the mask of the second pass leaves the background out, so
    // it is not loaded twice.
    QCOMPARE(photo->requests, (QList<PictureRequest>{{ETImageCacheFullRes, 5, 0}}));
    QCOMPARE(other->requests, (QList<PictureRequest>{{ETImageCacheFullRes, 5, 0}}));

    // The background of the right page does not reach onto the left one.
    photo->requests.clear();
    // A frame that crosses the fold is painted on both pages, but a page's background belongs to
    // that page alone; loading it here would cost a full picture for nothing.
    ETPhotoFunAreaRenderer::renderPageAreas(&painter, left, 0.2, {}, 368, ETPhotoFunArea::ImageBackgroundType);
    QVERIFY(photo->requests.isEmpty());
}

void TestAreaRenderer::pdfTextPass()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Without the program the test fails instead of being skipped, so a machine lacking it can't
    // pass unnoticed.
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) reads the PDF back");
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    addTextArea(page, QRect(200, 200, 1500, 300), QStringLiteral("<p style=\"font-size:20pt\">Hallo Welt</p>"));
    // Together with the two areas that follow, this covers the texts that must not be printed: the
    // words with dashes, the words in a template's small format, and an area left empty.
    addTextArea(page, QRect(200, 700, 1500, 300), QStringLiteral("-- Ihr Text --"));
    addTextArea(page, QRect(200, 2850, 1500, 100), QStringLiteral("<p style=\"font-size:9pt\">Ihr Text</p>"));
    addTextArea(page, QRect(200, 1200, 1500, 300), QString());
    auto *rotated = addTextArea(page, QRect(200, 1700, 1500, 300), QStringLiteral("<p>Gedreht</p>"));
    // A rotated text must still arrive as text that can be read back, not as a picture of letters.
    rotated->rotateBy(90);
    // The calendar and the empty picture frame are there because the text pass gets all areas of
    // the page and has to cope with types other than text.
    auto *grid = new ETPhotoFunCalendarium(page, QRect(200, 2200, 1500, 600), 0, ETCalendariumParameters());
    page->addArea(grid, true);
    addPictureFrame(page, QRect(200, 100, 100, 100), nullptr);

    const QString file = m_folder->filePath(QStringLiteral("seite.pdf"));
    {
        // The enclosing block matters: at its end the painter goes first and the writer after it,
        // which completes the file before pdftotext opens it.
        QPdfWriter pdf(file);
        pdf.setResolution(200);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // Without margins the writer's width is that of the whole sheet, so the scale below maps
        // the page's full width onto the paper.
        pdf.setPageMargins(QMarginsF());
        QPainter painter(&pdf);
        // A4 is 210 mm wide, about 1650 dots at 200 dpi; for a page of 2100 units that makes a
        // scale of roughly 0.79.
        const double scale = double(pdf.width()) / page->size().width();
        ETPhotoFunAreaRenderer::renderTextAreas(&painter, page, page->areas(), scale);
    }

    QProcess reader;
    // The dash as output name makes pdftotext write to standard output, so no second file is
    // needed.
    reader.start(pdftotext, {file, QStringLiteral("-")});
    // Also false if the program can't be started, so the exit code is only looked at after a run
    // that ended within 30 seconds.
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("Hallo Welt")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Gedreht")), qPrintable(text));
    // One search is enough for both wordings, since the dashes surround the same two words.
    QVERIFY2(!text.contains(QStringLiteral("Ihr Text")), qPrintable(text));
}

LUMO_TEST(TestAreaRenderer)
#include "tst_arearenderer.moc"
