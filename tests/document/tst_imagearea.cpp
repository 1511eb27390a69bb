/*
 * Checks how picture frames and page backgrounds take, scale, shift, turn and give up their
 * pictures, from a single frame up to templates, undo and program end. A test writes small JPEGs
 * into its own folder, fetches them through the item registry, puts them into frames on a page of
 * a book, calendar or card, and then compares zoom, offset, rectangle or pixels. Turns are
 * recognised by colour: the quarters of a picture are numbered clockwise, so the order of its
 * corners tells how far it was turned. Registry, configuration, undo manager and controller are
 * shared by the whole process, so state left in them would reach the next test.
 */
#include "documentfixture.h"
#include "heldpicturefiles.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etconfigeditor.h"
#include "core/etjobthread.h"
#include "core/etrundirectory.h"
#include "core/etshutdown.h"
#include "document/etcommandpage.h"
#include "document/etmementoarea.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelist.h"
#include "document/etphotofuntext.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etitemregistry.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateareadefinition.h"
#include "templates/etphotofuntemplatelist.h"

#include <QMimeData>
#include <QUrl>

#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

// The four quarters of the test pictures, clockwise from the top left.
const QList<QColor> quarterColours{Qt::red, Qt::green, Qt::blue, Qt::yellow};

// A JPEG of that size whose quarters are red, green, blue and yellow clockwise from the
// top left.
QString writeQuarters(const QTemporaryDir &folder, const QString &name, const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    picture.fill(Qt::black);
    // Right and bottom quarters take what the halving leaves over, so an odd size has no black
    // strip: at a width of 5 the left quarters are 2 wide and the right ones 3.
    const QList<QRect> quarters{QRect(0, 0, w, h), QRect(w, 0, size.width() - w, h),
                                QRect(w, h, size.width() - w, size.height() - h),
                                QRect(0, h, w, size.height() - h)};
    for (int i = 0; i < 4; ++i) {
        for (int y = quarters.at(i).top(); y <= quarters.at(i).bottom(); ++y) {
            for (int x = quarters.at(i).left(); x <= quarters.at(i).right(); ++x)
                picture.setPixelColor(x, y, quarterColours.at(i));
        }
    }
    const QString path = folder.filePath(name);
    // JPEG is lossy, so even at this quality the colours read back can differ a little from those
    // painted. Tests therefore look for the nearest quarter colour, not an exact one.
    picture.save(path, "JPG", 95);
    return path;
}

// The quarter colour nearest to the pixel a few pixels inside a corner (0 top left,
// clockwise), as its index.
int cornerQuarter(const QImage &picture, int corner)
{
    // Stays off the outermost pixels, where scaling or compression may blur, yet well inside a
    // quarter: in a 60 x 40 picture the four points are (3, 3), (56, 3), (56, 36) and (3, 36).
    const int inset = 3;
    const QPoint points[] = {QPoint(inset, inset), QPoint(picture.width() - 1 - inset, inset),
                             QPoint(picture.width() - 1 - inset, picture.height() - 1 - inset),
                             QPoint(inset, picture.height() - 1 - inset)};
    const QColor colour = picture.pixelColor(points[corner]);
    // Stands for "nothing compared yet", so the first colour is taken whatever its distance. Later
    // ones must be strictly nearer; a tie keeps the lower index.
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < quarterColours.size(); ++i) {
        const QColor &q = quarterColours.at(i);
        // The sum of the channel differences is enough here, as the four colours lie at least 255
        // apart: a red read as (250, 4, 3) is 12 from red and 259 from yellow.
        const int distance = std::abs(q.red() - colour.red()) + std::abs(q.green() - colour.green())
            + std::abs(q.blue() - colour.blue());
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The corners clockwise from the top left, as quarter indexes. An unturned picture gives {0, 1, 2,
// 3}; one turned clockwise by a quarter gives {3, 0, 1, 2}, and by a half {2, 3, 0, 1}.
QList<int> cornersOf(const QImage &picture)
{
    return {cornerQuarter(picture, 0), cornerQuarter(picture, 1), cornerQuarter(picture, 2),
            cornerQuarter(picture, 3)};
}

// Tests do not delete what they get here: the picture stays with the registry, which cleanup()
// resets.
ETImage *photo(const QString &path)
{
    return ETItemRegistry::instance()->imageForFile(QFileInfo(path));
}

// Creates a frame and adds it to the page, which has to happen before a picture is set. The
// pointer returned is for use during the test and is not deleted by it.
ETPhotoFunImage *addFrame(ETPhotoFunPage *page, const QRect &rect, int rotation = 0)
{
    auto *frame = new ETPhotoFunImage(page, rect, rotation, true);
    page->addArea(frame, true);
    return frame;
}

// One slot of a layout template. The rotation is in degrees like that of a frame, so tests can set
// the two against each other.
ETPhotoFunTemplateAreaDefinition slotOf(int type, const QRect &rect, int rotation)
{
    ETPhotoFunTemplateAreaDefinition slot;
    slot.setType(type);
    slot.setRect(rect);
    slot.setRotation(rotation);
    slot.setAlign(ETPhotoFunTemplateAreaDefinition::AlignAnywhere);
    return slot;
}

} // namespace

class TestImageArea : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test calls a slot ending in _data first to fill a table, then runs the slot of the same
    // name once for each row, with init() and cleanup() around every run.
    void fitZoomByProduct_data();
    void fitZoomByProduct();
    void frameAdaptsToThePicture_data();
    void frameAdaptsToThePicture();
    void zoomLimits();
    void shiftsNeverUncoverTheFrame();
    void turnMakesAPooledPicture();
    void usageFollowsThePicture();
    void listensOnlyWhileHoldingThePicture();
    void brokenPicturesAreRefused();
    void shrinkForQuality();
    void scaleZoomsWithTheFrame();
    void batchRotationByQuarterTurns_data();
    void batchRotationByQuarterTurns();
    void dropsOfPicturesAndTemplates();
    void mementoRestoresThePicture();
    void spreadBackground();
    void backgroundFromAFrame_data();
    void backgroundFromAFrame();
    void layoutKeepsPicturesInFrameOrder();
    void layoutTurnsPicturesByRotationDifference_data();
    void layoutTurnsPicturesByRotationDifference();
    void insertImagesFillsFrames();
    void aPictureWhoseCopyDoesNotAnswerHoldsUpNoEnd();

private:
    // Pictures of each test in a folder of their own: the photo facts are kept per path.
    QString pictureFile(const QString &name, const QSize &size) { return writeQuarters(*m_folder, name, size); }

    // Replaced by init(), not emptied by cleanup(), so the files of a test are still there while
    // the registry is being reset.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestImageArea::init()
{
    // The new folder is made before the assignment deletes the old one. The two therefore differ
    // in path, and a name such as "p.jpg" used again in the next row is a new path with facts of
    // its own.
    m_folder = std::make_unique<QTemporaryDir>();
    // Done before the test as well as after it, so the first test also starts from the reset
    // configuration.
    ETConfigEditor::resetForTests();
}

void TestImageArea::cleanup()
{
    ETItemRegistry::resetForTests();
    ETConfigEditor::resetForTests();
}

void TestImageArea::fitZoomByProduct_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("fit");
    // "fit" is the zoom a frame picks by itself when it gets the picture; "whole" is the zoom at
    // which nothing of the picture is cut off.
    QTest::addColumn<double>("whole");
    // 3000 x 2000 pixels in a 600 x 600 frame: 0.2 fits the picture in, 0.3 covers the frame.
    QTest::newRow("photo book") << "book" << 0.3 << 0.2;
    QTest::newRow("calendar") << "calendar" << 0.3 << 0.2;
    // A card differs from the other two products: it takes the smaller zoom and shows the whole
    // picture, leaving part of the frame free.
    QTest::newRow("card") << "card" << 0.2 << 0.2;
}

void TestImageArea::fitZoomByProduct()
{
    QFETCH(QString, kind);
    QFETCH(double, fit);
    QFETCH(double, whole);
    DocumentFixture fixture;
    ETPhotoFunModelCard card;
    // Any kind other than "book" and "calendar" ends up at the card, so a new row with another
    // name would test the card unless a branch is added here.
    ETPhotoFunPage *page = kind == QLatin1String("book") ? fixture.book(2)->pages().at(3)
        : kind == QLatin1String("calendar")
        ? fixture.calendar(2)->pages().at(1)
        : card.insertPage(-1, ETPhotoFunPageProperties::NormalPage, card.theme());
    ETPhotoFunImage *frame = addFrame(page, QRect(0, 0, 600, 600));
    frame->setETImage(photo(pictureFile("big.jpg", QSize(3000, 2000))), false, true);
    // QCOMPARE compares doubles with a relative tolerance, so products such as 2000 * 0.3 need not
    // be exact to the last bit.
    QCOMPARE(frame->zoom(), fit);
    QCOMPARE(frame->fitZoom(false), whole);
    // At 0.3 the picture is 900 x 600 and its offset (-150, 0): it hangs over on the left and
    // right. At 0.2 it is 600 x 400 at (0, 100), with free bands above and below.
    QCOMPARE(frame->scaledPictureSize(), QSize(qRound(3000 * fit), qRound(2000 * fit)));
    // Centred in the frame.
    QCOMPARE(frame->offset(), QPoint((600 - qRound(3000 * fit)) / 2, (600 - qRound(2000 * fit)) / 2));
    frame->clearContent();
    QVERIFY(frame->isEmpty());
    // Without a picture there is no size to divide by; the frame answers the neutral zoom.
    QCOMPARE(frame->fitZoom(true), 1.0);
}

void TestImageArea::frameAdaptsToThePicture_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<bool>("setting");
    QTest::addColumn<bool>("mayAdjust");
    QTest::addColumn<QRect>("frame");
    // The frame keeps its longer side and its centre and takes the picture's proportions. 300 x
    // 200 is 1.5 : 1, so 600 x 600 becomes 600 x 400 and the top moves from 100 to 200.
    QTest::newRow("landscape") << QSize(300, 200) << true << true << QRect(100, 200, 600, 400);
    // The same upright: 1 : 2 leaves the height of 600, makes the width 300 and moves the left
    // edge from 100 to 250.
    QTest::newRow("portrait") << QSize(200, 400) << true << true << QRect(250, 100, 300, 600);
    QTest::newRow("square") << QSize(200, 200) << true << true << QRect(100, 100, 600, 600);
    // The customer's setting and the caller's argument must both agree; this row and the next
    // switch off one of them each.
    QTest::newRow("setting off") << QSize(300, 200) << false << true << QRect(100, 100, 600, 600);
    QTest::newRow("not asked") << QSize(300, 200) << true << false << QRect(100, 100, 600, 600);
}

void TestImageArea::frameAdaptsToThePicture()
{
    QFETCH(QSize, pixels);
    QFETCH(bool, setting);
    QFETCH(bool, mayAdjust);
    QFETCH(QRect, frame);
    DocumentFixture fixture;
    // Set before the picture is, since the frame adapts while taking it. The setting belongs to
    // the shared configuration, which cleanup() puts back.
    ETConfigEditor::instance()->adjustBoxesToFotos = setting;
    ETPhotoFunImage *area = addFrame(fixture.book(2)->pages().at(3), QRect(100, 100, 600, 600));
    area->setETImage(photo(pictureFile("p.jpg", pixels)), mayAdjust, true);
    QCOMPARE(area->positionRect(), frame);
}

void TestImageArea::zoomLimits()
{
    DocumentFixture fixture;
    ETPhotoFunImage *frame = addFrame(fixture.book(2)->pages().at(3), QRect(0, 0, 600, 600));
    frame->setETImage(photo(pictureFile("z.jpg", QSize(300, 200))), false, true);
    // 600 / 200 = 3, the smallest zoom at which 300 x 200 pixels cover the square. It is also the
    // lower limit: zooming out from here changes nothing.
    const double cover = frame->zoom();
    QVERIFY(!frame->canZoomOut());
    frame->zoomOut();
    QCOMPARE(frame->zoom(), cover);

    // Zooming in keeps the picture's centre where it is.
    const QPoint centre = QRect(frame->offset(), frame->scaledPictureSize()).center();
    frame->zoomIn();
    QCOMPARE(frame->zoom(), cover * 1.1);
    // From 900 x 600 to 990 x 660 the offset moves by about half the growth. Offset and size are
    // whole numbers, hence the small tolerance.
    QVERIFY((QRect(frame->offset(), frame->scaledPictureSize()).center() - centre).manhattanLength() <= 2);

    // The bound ends the loop should canZoomIn() stay true; the check behind the loop then reports
    // it.
    int steps = 0;
    while (frame->canZoomIn() && steps < 1000) {
        frame->zoomIn();
        ++steps;
    }
    QVERIFY(steps < 1000);
    // The upper limit depends on the resolution left to the picture, not on a fixed zoom, so that
    // is what is checked where zooming in ends.
    QVERIFY(frame->effectiveResolution() <= 0.05);
    QVERIFY(frame->canZoomOut());
    // Five steps more than were taken inwards: the way back has to stop exactly at the covering
    // zoom and not slip below it.
    for (int i = 0; i < steps + 5; ++i)
        frame->zoomOut();
    QCOMPARE(frame->zoom(), cover);
}

void TestImageArea::shiftsNeverUncoverTheFrame()
{
    DocumentFixture fixture;
    ETPhotoFunImage *frame = addFrame(fixture.book(2)->pages().at(3), QRect(0, 0, 600, 600));
    // 1.5 : 1 covering a square: wider than the frame, exactly as high.
    frame->setETImage(photo(pictureFile("s.jpg", QSize(300, 200))), false, true);
    // The picture is 900 x 600 here, so this is (-150, 0) and the horizontal offset may lie
    // anywhere from -300 to 0.
    const QPoint start = frame->offset();
    QCOMPARE(start.y(), 0);

    // Diagonally into the corner: only the horizontal part can be done.
    frame->moveContent(QPoint(50, 50));
    // From -150 to -100. The two directions are judged separately, so the impossible vertical part
    // does not block the other.
    QCOMPARE(frame->offset(), start + QPoint(50, 0));
    // Far to the right would uncover the left edge: refused.
    frame->moveContent(QPoint(1000, 0));
    // A shift that goes too far is dropped whole, not shortened to the limit: the offset stays at
    // -100 and does not become 0.
    QCOMPARE(frame->offset(), start + QPoint(50, 0));
    // Exactly the 100 pixels that remain. The limit itself is allowed: the picture's left edge
    // then lies on the frame's.
    frame->moveContent(QPoint(-start.x() - 50, 0));
    QCOMPARE(frame->offset(), QPoint(0, 0));

    // After a resize the picture is pulled back over the frame.
    frame->setPosition(QRect(0, 0, 700, 600));
    frame->assureContentFills();
    // Offsets count from the frame's own top-left corner, so the frame is the rectangle at (0, 0)
    // with its new size.
    QVERIFY(QRect(frame->offset(), frame->scaledPictureSize()).contains(QRect(0, 0, 700, 600)));
}

void TestImageArea::turnMakesAPooledPicture()
{
    DocumentFixture fixture;
    ETPhotoFunImage *frame = addFrame(fixture.book(2)->pages().at(3), QRect(0, 0, 600, 400));
    ETImage *original = photo(pictureFile("t.jpg", QSize(60, 40)));
    frame->setETImage(original, false, true);
    frame->rotateContentClockwise();
    ETImage *turned = frame->image();
    // Turning does not change the picture in place, as other frames may show the same one; this
    // frame gets another ETImage.
    QVERIFY(turned && turned != original);
    QCOMPARE(turned->imageSize(), QSize(40, 60));
    // The turned picture keeps the way back to the customer's photo.
    QCOMPARE(turned->originalImage(), original);
    // A file of this run, not beside the original.
    QVERIFY(turned->fileInfo().absolutePath() != QFileInfo(m_folder->path()).absoluteFilePath());
    // Clockwise: the top-left corner now shows what lay at the bottom left.
    QCOMPARE(cornersOf(turned->fullImage()), (QList<int>{3, 0, 1, 2}));

    frame->rotateContentCounterClockwise();
    // Turned from the picture just made, not from the original. Only the pixels are compared:
    // nothing here promises that the frame holds the original object again.
    QCOMPARE(cornersOf(frame->image()->fullImage()), (QList<int>{0, 1, 2, 3}));
}

void TestImageArea::usageFollowsThePicture()
{
    DocumentFixture fixture;
    ETPhotoFunImage *frame = addFrame(fixture.book(2)->pages().at(3), QRect(0, 0, 600, 400));
    ETImage *first = photo(pictureFile("u1.jpg", QSize(60, 40)));
    ETImage *second = photo(pictureFile("u2.jpg", QSize(60, 40)));
    // The first picture is measured against its count before the test touches it; the frame adds
    // exactly one use.
    const int firstUses = first->usageCount();
    frame->setETImage(first, false, true);
    QCOMPARE(first->usageCount(), firstUses + 1);
    frame->setETImage(second, false, true);
    // Taking another picture gives up the use of the former one in the same call.
    QCOMPARE(first->usageCount(), firstUses);
    QCOMPARE(second->usageCount(), 1);
    // The memento lives on while the frame is cleared, yet the count drops to 0: a kept state is
    // no use of the picture. Applying it makes the frame count again.
    const ETMementoPtr memento = frame->createMemento();
    frame->clearContent();
    QCOMPARE(second->usageCount(), 0);
    frame->applyMemento(memento.get());
    QCOMPARE(second->usageCount(), 1);
}

void TestImageArea::listensOnlyWhileHoldingThePicture()
{
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    ETPhotoFunImage *frame = addFrame(book->pages().at(3), QRect(0, 0, 600, 400));
    ETImage *first = photo(pictureFile("l1.jpg", QSize(60, 40)));
    ETImage *second = photo(pictureFile("l2.jpg", QSize(60, 40)));
    frame->setETImage(first, false, true);
    // The spy sits on the book, not on the frame, so it covers the whole way: the picture reports
    // new data, the frame hears it and the book passes it on.
    QSignalSpy changes(book, &ETPhotoFunModel::dataChanged);
    first->emitImageDataChanged(ETImageCacheMidRes);
    QVERIFY(changes.size() > 0);
    frame->setETImage(second, false, true);
    // Setting the second picture may itself report a change. Emptied here, the spy counts only
    // what the first picture, now given up, sets off.
    changes.clear();
    first->emitImageDataChanged(ETImageCacheMidRes);
    QCOMPARE(changes.size(), 0);
    second->emitImageDataChanged(ETImageCacheFullRes);
    QVERIFY(changes.size() > 0);
}

void TestImageArea::brokenPicturesAreRefused()
{
    DocumentFixture fixture;
    ETPhotoFunImage *frame = addFrame(fixture.book(2)->pages().at(3), QRect(0, 0, 600, 400));
    ETImage *broken = photo(pictureFile("b.jpg", QSize(60, 40)));
    // Marked before the frame sees it: the refusal is tested on the mark alone, as the file itself
    // can be read.
    broken->setBroken(true);
    frame->setETImage(broken, false, true);
    QVERIFY(frame->isEmpty());
    // Nor by the page, which still answers the frame: no copy of the damaged file goes into
    // the pool to stand for the photo once the file is made whole.
    QCOMPARE(frame->parentPage()->insertImage(broken, frame), frame);
    QVERIFY(frame->isEmpty());
    QVERIFY(!broken->isCopied());
    // No resolution can be negative, so -1 tells "no picture" from a very poor one.
    QCOMPARE(frame->effectiveResolution(), -1.0);
    // Has to be announced before the call. Qt Test also fails a test whose announced message never
    // comes, so this proves that editContent() on an empty frame warns and returns.
    QTest::ignoreMessage(QtWarningMsg, "Kein Bild, das verändert werden könnte");
    frame->editContent();
}

void TestImageArea::shrinkForQuality()
{
    // Lives through the whole test, because the debug line announced below must really be printed
    // for the test to pass.
    const LumoTest::DebugLinesOn debugLines;
    DocumentFixture fixture;
    ETPhotoFunImage *frame = addFrame(fixture.book(2)->pages().at(3), QRect(0, 0, 2000, 1500));
    // 400 x 300 pixels on 2000 x 1500 need a zoom of 5, too much for good quality.
    frame->setETImage(photo(pictureFile("q.jpg", QSize(400, 300))), false, true);
    QVERIFY(!frame->isQualityOk());
    QTest::ignoreMessage(QtDebugMsg, "Rahmen verkleinern");
    frame->shrinkFrameForQuality(false);
    // The frame shrinks until the zoom is 3: 400 * 3 = 1200 and 300 * 3 = 900. It shrinks about
    // its centre, so it does not wander over the page.
    QCOMPARE(frame->positionRect().size(), QSize(1200, 900));
    QCOMPARE(frame->positionRect().center(), QRect(0, 0, 2000, 1500).center());
    QVERIFY(frame->isQualityOk());
    QCOMPARE(frame->zoom(), 3.0);
}

void TestImageArea::scaleZoomsWithTheFrame()
{
    DocumentFixture fixture;
    ETPhotoFunImage *frame = addFrame(fixture.book(2)->pages().at(3), QRect(100, 100, 600, 400));
    frame->setETImage(photo(pictureFile("sc.jpg", QSize(600, 400))), false, true);
    QCOMPARE(frame->zoom(), 1.0);
    frame->scaleBy(QPointF(1.5, 2.0));
    // The factors apply to the position as well as to the size: (100, 100) becomes (150, 200) and
    // 600 x 400 becomes 900 x 800.
    QCOMPARE(frame->positionRect(), QRect(150, 200, 900, 800));
    // The larger factor wins. With 2.0 the picture is 1200 x 800 and covers the frame; with 1.5 it
    // would be only 600 high in a frame of 800.
    QCOMPARE(frame->zoom(), 2.0);
    // The frame less one pixel on each side, which leaves room for rounding of the offset.
    QVERIFY(QRect(frame->offset(), frame->scaledPictureSize()).contains(QRect(1, 1, 898, 798)));
}

void TestImageArea::batchRotationByQuarterTurns_data()
{
    QTest::addColumn<int>("degrees");
    QTest::addColumn<bool>("done");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QRect>("rect");
    // A 600 x 400 frame at (100, 100) turns about its centre (399, 299), which each quarter
    // turn takes as its new centre, rounded down.
    QTest::newRow("none") << 0 << true << 0 << QRect(100, 100, 600, 400);
    // The sides swap and the corner is the centre less half the new size: 399 - 200 = 199 and 299
    // - 300 = -1.
    QTest::newRow("quarter") << 90 << true << 90 << QRect(199, -1, 400, 600);
    // Two quarter turns in a row. The first leaves a centre of (398, 298), so the second puts the
    // corner at 398 - 300 = 98 and 298 - 200 = 98, not back at 100.
    QTest::newRow("half") << 180 << true << 180 << QRect(98, 98, 600, 400);
    // Covers the same rectangle as 90, but the rotation is kept as -90 and not brought to 270.
    QTest::newRow("back a quarter") << -90 << true << -90 << QRect(199, -1, 400, 600);
    // Refused as a whole: neither the rotation nor the rectangle changes.
    QTest::newRow("not a quarter") << 45 << false << 0 << QRect(100, 100, 600, 400);
}

void TestImageArea::batchRotationByQuarterTurns()
{
    const LumoTest::DebugLinesOn debugLines;
    QFETCH(int, degrees);
    QFETCH(bool, done);
    QFETCH(int, rotation);
    QFETCH(QRect, rect);
    DocumentFixture fixture;
    ETPhotoFunImage *frame = addFrame(fixture.book(2)->pages().at(3), QRect(100, 100, 600, 400));
    // Announced in the refused row only, as the other rows print no such line and would fail
    // waiting for it. The text contains the angle, so another refused angle needs its own.
    if (!done)
        QTest::ignoreMessage(QtDebugMsg, "Fehler ETPhotoFunImage::setSpecialBatchRotation( 45 ): Winkel ist ungültig");
    QCOMPARE(frame->setSpecialBatchRotation(degrees), done);
    QCOMPARE(frame->rotation(), rotation);
    QCOMPARE(frame->positionRect(), rect);
}

void TestImageArea::dropsOfPicturesAndTemplates()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    QMimeData pictures;
    pictures.setUrls({QUrl::fromLocalFile(pictureFile("d.jpg", QSize(60, 40)))});
    // The dropped data is judged by page: the same file is taken by a page of the book and refused
    // by an empty page.
    QVERIFY(page->canAcceptDrop(&pictures, {}));
    QVERIFY(!ETPhotoFunPage(nullptr, ETPhotoFunPageProperties::EmptyPage).canAcceptDrop(&pictures, {}));

    ETPhotoFunTemplate *background = fixture.addTemplate(QStringLiteral("Sand"));
    background->setCategory(QStringLiteral("Hintergrund"));
    background->setPageType(16);
    DocumentFixture::registerTemplate(background);
    // toMimeData() hands the object over to the caller, so the test has to delete it.
    std::unique_ptr<QMimeData> templates(ETPhotoFunTemplateList(background).toMimeData());
    QVERIFY(page->canAcceptDrop(templates.get(), {}));
    // The same template is accepted at index 3 and refused at index 2: the page decides along with
    // the template.
    QVERIFY(!fixture.book(2)->pages().at(2)->canAcceptDrop(templates.get(), {}));

    QMimeData text;
    text.setText(QStringLiteral("Hallo"));
    QVERIFY(!page->canAcceptDrop(&text, {}));
}

void TestImageArea::mementoRestoresThePicture()
{
    DocumentFixture fixture;
    ETPhotoFunImage *frame = addFrame(fixture.book(2)->pages().at(3), QRect(0, 0, 600, 400));
    frame->setETImage(photo(pictureFile("m.jpg", QSize(300, 200))), false, true);
    // At the covering zoom of 2 the picture would fit 600 x 400 exactly and no shift would be
    // possible. At 2.2 it is 660 x 440, which leaves room for the one that follows.
    frame->zoomIn();
    frame->moveContent(QPoint(-10, -5));
    const ETMementoPtr before = frame->createMemento();
    const QPoint offset = frame->offset();
    const double zoom = frame->zoom();
    frame->optiFillContent();
    frame->setAutoCorrection(!frame->autoCorrection());
    // Without this check the last comparison would prove little: equals() must also be able to say
    // no.
    QVERIFY(!before->equals(frame->createMemento().get()));
    frame->applyMemento(before.get());
    QCOMPARE(frame->offset(), offset);
    QCOMPARE(frame->zoom(), zoom);
    // Covers more than offset and zoom, such as the auto correction switched above.
    QVERIFY(before->equals(frame->createMemento().get()));
}

void TestImageArea::spreadBackground()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages();
    ETPhotoFunPage *left = pages.at(3);
    ETPhotoFunPage *right = pages.at(4);
    ETImage *shown = photo(pictureFile("bg.jpg", QSize(860, 600)));
    // The first flag asks for the whole spread. Although the right page is asked, the background
    // is placed on the left one, and both pages then report it.
    right->setImageBackground(shown, true, false);
    const ETPhotoFunAreaList backgrounds = right->areasOfType(ETPhotoFunArea::ImageBackgroundType);
    QCOMPARE(backgrounds.size(), 1);
    auto *background = qobject_cast<ETPhotoFunImageBackground *>(backgrounds.first());
    // From minus the left page's bleed across both pages and their outer bleeds.
    QCOMPARE(background->position().page(), left);
    QCOMPARE(background->positionRect(), QRect(-30, -30, 4259, 3030));
    QVERIFY(background->intersects(left));
    QVERIFY(background->intersects(right));
    QVERIFY(left->hasImageBackground());
    QCOMPARE(background->zPosition(), 0.0);
    // Covering the spread: 4259 / 860 and 3030 / 600, the larger.
    QCOMPARE(background->zoom(), 5.05);

    // One page only: the other page no longer shows it.
    left->setImageBackground(shown, false, false);
    QCOMPARE(right->areasOfType(ETPhotoFunArea::ImageBackgroundType).size(), 0);
    auto *single = qobject_cast<ETPhotoFunImageBackground *>(left->areasOfType(ETPhotoFunArea::ImageBackgroundType).first());
    // Starts at the same -30 but is only 2130 wide, so it ends at x = 2100 and no longer meets the
    // right page.
    QCOMPARE(single->positionRect(), QRect(-30, -30, 2130, 3030));
    QVERIFY(single->intersects(left));
    QVERIFY(!single->intersects(right));
    QVERIFY(!right->hasImageBackground());

    // A background template with a picture takes image backgrounds off the page.
    left->setTemplate(fixture.addTemplate(QStringLiteral("Sand")), 0);
    QVERIFY(!left->hasImageBackground());
}

void TestImageArea::backgroundFromAFrame_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QList<int>>("corners");
    // No rounding to the nearest quarter: 60 is closer to 90 than to 0, yet the picture stays as
    // it is. The same holds for 300.
    QTest::newRow("60") << 60 << QList<int>{0, 1, 2, 3};
    // Frame rotations count clockwise, so the background's pixels are turned the same way to look
    // as they did in the frame.
    QTest::newRow("90") << 90 << QList<int>{3, 0, 1, 2};
    QTest::newRow("180") << 180 << QList<int>{2, 3, 0, 1};
    QTest::newRow("270") << 270 << QList<int>{1, 2, 3, 0};
    QTest::newRow("300") << 300 << QList<int>{0, 1, 2, 3};
}

void TestImageArea::backgroundFromAFrame()
{
    QFETCH(int, rotation);
    QFETCH(QList<int>, corners);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    ETPhotoFunImage *frame = addFrame(page, QRect(0, 0, 600, 400), rotation);
    frame->setETImage(photo(pictureFile("f.jpg", QSize(60, 40))), false, true);
    page->setImageBackgroundFromArea(frame, false);
    const ETPhotoFunArea *background = page->areasOfType(ETPhotoFunArea::ImageBackgroundType).first();
    QCOMPARE(cornersOf(background->image()->fullImage()), corners);
    // Where nothing has to be turned the background shares the frame's picture; a quarter turn
    // makes a new one.
    QCOMPARE(background->image() == frame->image(), rotation == 60 || rotation == 300);
}

void TestImageArea::layoutKeepsPicturesInFrameOrder()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    QList<ETImage *> pictures;
    for (int i = 0; i < 4; ++i) {
        // All four pictures are made, though the one at index 1 never gets into a frame; keeping
        // it lets the indexes of pictures and frames agree.
        pictures.append(photo(pictureFile(QStringLiteral("o%1.jpg").arg(i), QSize(60, 40))));
        ETPhotoFunImage *frame = addFrame(page, QRect(i * 500, 0, 400, 300));
        // The second frame stays empty: the third picture is the third filled frame's.
        if (i != 1)
            frame->setETImage(pictures.at(i), false, true);
    }
    ETPhotoFunTemplate *layout = fixture.addEmptyTemplate(QStringLiteral("Drei"));
    layout->setCategory(QStringLiteral("Layouts"));
    layout->setPageType(16);
    layout->setTotalSize(QSize(2100, 2970));
    for (int i = 0; i < 3; ++i)
        layout->addAreaDefinition(slotOf(ETPhotoFunTemplateAreaDefinition::ImageType, QRect(0, i * 900, 800, 800), 0));
    // The fourth slot for three pictures: one new frame has to stay empty.
    layout->addAreaDefinition(slotOf(ETPhotoFunTemplateAreaDefinition::ImageType, QRect(900, 0, 800, 800), 0));

    // This state of the old page stays alive to the end, so the counts of 1 below also show that a
    // kept state adds no use.
    const ETMementoPtr before = page->createMemento();
    page->setTemplate(layout, 0);
    const ETPhotoFunAreaList frames = page->areasOfType(ETPhotoFunArea::ImageType);
    QCOMPARE(frames.size(), 4);
    // Filled frames close up: the old frames 0, 2 and 3 hand their pictures to the new frames 0, 1
    // and 2, and the gap at 1 is not carried over.
    QCOMPARE(frames.at(0)->image(), pictures.at(0));
    QCOMPARE(frames.at(1)->image(), pictures.at(2));
    QCOMPARE(frames.at(2)->image(), pictures.at(3));
    QVERIFY(frames.at(3)->isEmpty());
    // Each picture is used once: by its new frame.
    for (int i : {0, 2, 3})
        QCOMPARE(pictures.at(i)->usageCount(), 1);
}

void TestImageArea::layoutTurnsPicturesByRotationDifference_data()
{
    QTest::addColumn<int>("oldRotation");
    QTest::addColumn<int>("newRotation");
    QTest::addColumn<QList<int>>("corners");
    // The picture is turned clockwise by the old rotation less the new one, so it looks on the
    // page as before. 60 - 0 is no quarter turn, so nothing is turned.
    QTest::newRow("60") << 60 << 0 << QList<int>{0, 1, 2, 3};
    QTest::newRow("90") << 90 << 0 << QList<int>{3, 0, 1, 2};
    QTest::newRow("180") << 180 << 0 << QList<int>{2, 3, 0, 1};
    // 0 - 90 = -90, which is 270 clockwise. The last row likewise comes to -60, or 300, and leaves
    // the picture alone.
    QTest::newRow("270") << 0 << 90 << QList<int>{1, 2, 3, 0};
    QTest::newRow("300") << 0 << 60 << QList<int>{0, 1, 2, 3};
}

void TestImageArea::layoutTurnsPicturesByRotationDifference()
{
    QFETCH(int, oldRotation);
    QFETCH(int, newRotation);
    QFETCH(QList<int>, corners);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    ETPhotoFunImage *old = addFrame(page, QRect(0, 0, 600, 400), oldRotation);
    ETImage *shown = photo(pictureFile("r.jpg", QSize(60, 40)));
    old->setETImage(shown, false, true);
    auto *text = new ETPhotoFunText(page, QRect(0, 500, 600, 100), 0, false);
    text->setText(QStringLiteral("Urlaub"));
    page->addArea(text, true);
    // The order is settled before the state is recorded, so that only the template lies between
    // this state and the one compared after undo.
    page->normalizeBundleZOrder();
    // The pointers themselves are kept: undo must bring back the very same areas, not equal new
    // ones. That is also why "old" may be used again at the end.
    const QList<ETPhotoFunArea *> oldAreas = page->areas().toList();
    const ETMementoList oldState = page->areas().createMementos();

    ETPhotoFunTemplate *layout = fixture.addEmptyTemplate(QStringLiteral("Gedreht"));
    layout->setCategory(QStringLiteral("Layouts"));
    layout->setPageType(16);
    layout->setTotalSize(QSize(2100, 2970));
    layout->addAreaDefinition(slotOf(ETPhotoFunTemplateAreaDefinition::ImageType, QRect(0, 0, 600, 600), newRotation));
    ETPhotoFunTemplateAreaDefinition caption = slotOf(ETPhotoFunTemplateAreaDefinition::TextType,
                                                      QRect(0, 700, 600, 100), 0);
    // The slot brings a text of its own, which must give way to the one the customer wrote.
    caption.setDefaultText(QStringLiteral("Ihr Text"));
    layout->addAreaDefinition(caption);

    ETUndoManager *undo = ETUndoManager::instance();
    // Has to be taken before the template is set; the command needs the page's state from both
    // sides of the change.
    const ETMementoPtr before = page->createMemento();
    page->setTemplate(layout, 0);
    // The change is already made when the command is pushed, as its second memento shows the
    // finished page.
    undo->push(new ETCommandModifyPage(QStringLiteral("Template ändern"), before, page->createMemento()));
    const ETPhotoFunArea *frame = page->areasOfType(ETPhotoFunArea::ImageType).first();
    QCOMPARE(cornersOf(frame->image()->fullImage()), corners);
    // The same object exactly where the corners are unchanged; otherwise the layout has made a
    // turned picture.
    QCOMPARE(frame->image() == shown, corners == (QList<int>{0, 1, 2, 3}));
    QCOMPARE(qobject_cast<const ETPhotoFunText *>(page->areasOfType(ETPhotoFunArea::TextType).first())->text(),
             QStringLiteral("Urlaub"));

    QVERIFY(undo->undo());
    QCOMPARE(page->areas().toList(), oldAreas);
    QVERIFY(page->areas().createMementos().equals(oldState));
    QCOMPARE(old->image(), shown);
}

void TestImageArea::insertImagesFillsFrames()
{
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    ETPhotoFunPage *page = book->pages().at(3);
    QList<ETImage *> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.append(photo(pictureFile(QStringLiteral("i%1.jpg").arg(i), QSize(60, 40))));
    // The first one corrected by the program: its caption still names the customer's file.
    QImage corrected(40, 60, QImage::Format_RGB32);
    corrected.fill(Qt::darkRed);
    pictures[0] = ETImage::createFromFile(ETImage::writeTemporaryPicture(corrected), pictures.at(0));
    QVERIFY(pictures.at(0));
    // This picture did not come from the registry, so it gets it as its parent and is deleted with
    // it, as QObject children are.
    pictures.at(0)->setParent(ETItemRegistry::instance());
    ETPhotoFunImage *a = addFrame(page, QRect(0, 0, 400, 300));
    ETPhotoFunImage *b = addFrame(page, QRect(500, 0, 400, 300));
    ETPhotoFunImage *c = addFrame(page, QRect(1000, 0, 400, 300));
    auto *caption = new ETPhotoFunText(page, QRect(0, 400, 400, 100), 0, false);
    page->addArea(caption, true);
    // Fills the middle frame beforehand, with the picture that comes last in the list.
    b->setETImage(pictures.at(2), false, true);

    ETPhotoFunControllerFotoBook *controller = ETPhotoFunControllerFotoBook::instance();
    ETUndoManager *undo = ETUndoManager::instance();
    // Filled frames are skipped, but the walk goes on past them.
    QCOMPARE(page->insertImages(controller, pictures, nullptr, true, 0, true), 2);
    // Picture 0 goes to a, b is passed over, picture 1 goes to c. Picture 2 finds no frame left,
    // hence 2 inserted out of 3.
    QCOMPARE(a->image(), pictures.at(0));
    QCOMPARE(b->image(), pictures.at(2));
    QCOMPARE(c->image(), pictures.at(1));
    // The name of the original file, although the picture shown lies in a temporary one.
    QCOMPARE(caption->plainText(), QStringLiteral("i0.jpg"));
    QCOMPARE(controller->activeArea(), c);
    QVERIFY(undo->canUndo());

    // Nothing left to fill: no undo step.
    undo->clear();
    QCOMPARE(page->insertImages(controller, pictures, nullptr, false, 0, true), 0);
    QVERIFY(!undo->canUndo());

    // Over a page list: the second page takes the pictures after those of the first.
    ETPhotoFunPage *next = book->pages().at(4);
    ETPhotoFunImage *d = addFrame(next, QRect(0, 0, 400, 300));
    // Leaves one free frame on each of the two pages: picture 0 fills a and picture 1 goes on to
    // d, instead of the second page starting again with picture 0.
    a->clearContent();
    ETPhotoFunPageList list(QList<ETPhotoFunPage *>{page, next});
    QCOMPARE(list.insertImages(nullptr, pictures, nullptr, false, true), 2);
    QCOMPARE(a->image(), pictures.at(0));
    QCOMPARE(d->image(), pictures.at(1));
    // The controller outlives this test, while the areas it has selected go with the fixture.
    controller->resetSelection();
}

// The picture a page takes is copied into the pool on the job thread, the first to read its
// file here: a share that does not answer holds that copy. The program's end does not wait for
// it; the copy that comes back once the file answers touches nothing the end removed.
void TestImageArea::aPictureWhoseCopyDoesNotAnswerHoldsUpNoEnd()
{
    DocumentFixture fixture;
    ETPhotoFunImage *frame = addFrame(fixture.book(2)->pages().at(3), QRect(0, 0, 600, 400));
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("share")));
    const QString path = pictureFile(QStringLiteral("share/h01.jpg"), QSize(60, 40));
    ETImage *picture = photo(path);
    // Known before the file stops answering: the frame asks nothing of it.
    QCOMPARE(picture->imageSize(), QSize(60, 40));
    // Read while the directory still exists, since the end removes it and the test has to look for
    // it afterwards.
    const QString runDirectory = ETRunDirectory::path();
    HeldPictureFiles held(QFileInfo(path).path(), {QStringLiteral("h01.jpg")});
    // An upper limit, so that a program end that does wait makes the test fail instead of hanging
    // for good.
    held.holdAtMost(std::chrono::seconds(30));

    // Returns at once with the frame, while the copy is still to be made.
    QCOMPARE(frame->parentPage()->insertImage(picture, frame), frame);
    // Waits until the job thread has really opened the file. Ending earlier would test a copy that
    // never started.
    QTRY_VERIFY(held.isHolding(path));
    ETShutdown::runSteps();
    // Shows that the end came through by itself and not because the 30 seconds ran out and let the
    // file go.
    QVERIFY(!held.gaveUp());
    QVERIFY(held.isHolding(path));
    QVERIFY(!QFileInfo::exists(runDirectory));

    held.release();
    // Only now can the copy finish. The test has to see it through, or it would run on into the
    // folder's removal.
    QVERIFY(ETJobThread::waitForJobsLeftBehind(std::chrono::seconds(30)));
    // Delivers what the late copy may have posted to this thread, so that any effect shows in the
    // checks that follow.
    QCoreApplication::processEvents();
    QCOMPARE(held.opens(path), 1);
    QVERIFY(!QFileInfo::exists(runDirectory));
    // The late copy is not taken over: the picture still names the customer's file, and the run
    // directory has not come back.
    QCOMPARE(picture->pictureFile(), path);
    // The shutdown steps ran in the middle of the process, so shutdown and cache are put back
    // before cleanup() and whatever runs next.
    ETShutdown::resetForTests();
    ETImageCache::resetForTests();
}

// The moc file has to be included at the end, because the class with Q_OBJECT is declared in this
// source file and not in a header.
LUMO_TEST(TestImageArea)
#include "tst_imagearea.moc"
