/*
 * Checks how pictures, folders and templates get onto the pages of a photo book: by dropping, by
 * filling or overwriting frames, and by adding pages for what is left over. A typical test builds
 * a small book, places frames at known positions, calls the page list model and compares the file
 * names in the frames. Questions are answered without a user: answers are queued before a call and
 * the boxes it raised are checked after it. The undo manager and the requester are shared, so
 * init() and cleanup() reset them around each test.
 */
#include "documentfixture.h"
#include "heldfolder.h"
#include "jpegfixtures.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "picturefixtures.h"
#include "projectfixture.h"

#include "document/etphotofunareageometry.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpagemodification.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "items/etimage.h"
#include "items/etimagelist.h"
#include "items/etitemregistry.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelist.h"
#include "ui/etrequestercontroller.h"

#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using Page = ETPhotoFunPageProperties;

// Frames are 400 by 300 with their top at 100, so callers vary only x and keep the steps above 400
// to avoid overlaps: a frame at 100 covers 100 to 499, and the next may start at 600.
ETPhotoFunImage *placementFrame(ETPhotoFunPage *page, int x)
{
    auto *frame = new ETPhotoFunImage(page, QRect(x, 100, 400, 300), 0, true);
    page->addArea(frame, true);
    return frame;
}

// An empty frame shows as "-" instead of being left out, so positions in the result match those in
// the list.
QStringList placementNames(const QList<ETPhotoFunImage *> &frames)
{
    QStringList names;
    for (const ETPhotoFunImage *frame : frames)
        names << (frame->image() ? frame->image()->fileInfo().fileName() : QStringLiteral("-"));
    return names;
}

} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void overwriteSkipsWhatFindsNoFrame();
    void overwriteAndFillFromTheMiddle();
    void oneDroppedPictureCreatesAFrame();
    void dropOnPageFillModes();
    void refusedDropsSayWhy_data();
    void refusedDropsSayWhy();
    void droppedPictureIsSizedByItsHeader_data();
    void droppedPictureIsSizedByItsHeader();
    void damagedPicturesAreNotDropped_data();
    void damagedPicturesAreNotDropped();
    void modificationsAddPagesWhenAsked();
    void placeItemsAcrossPages();
    void pagesAddedForPicturesWhenTheUserAgrees();
    void multiPageContentAsksBeforeOverwriting();
    void countImageUses();

private:
    QList<ETImage *> pictures(int count);

    QTemporaryDir m_folder;
};

// Runs before each test function and each data row: a box or an answer left by the one before
// would upset the counts of recorded boxes and the order of queued answers.
void TestPlacement::init()
{
    ETRequesterController::setBatchMode(true);
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
}

// The book is a local of the test function and is gone by now, so its undo steps must not stay in
// the shared manager for the next test.
void TestPlacement::cleanup()
{
    ETUndoManager::instance()->clear();
    ETRequesterController::clearAnswers();
    ETRequesterController::setBatchMode(false);
}

// Writes and registers p0.jpg, p1.jpg and so on. A second call yields the same names again, so a
// test that needs another picture asks for more and takes the later ones, as pictures(2).mid(1)
// does to get p1.jpg.
QList<ETImage *> TestPlacement::pictures(int count)
{
    QList<ETImage *> result;
    for (int n = 0; n < count; ++n)
        result << ETItemRegistry::imageForFile(
            QFileInfo(ProjectFixture::writePicture(m_folder.path(), QStringLiteral("p%1.jpg").arg(n))));
    return result;
}

void TestPlacement::overwriteSkipsWhatFindsNoFrame()
{
    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(2);
    ETPhotoFunPageListModel *model = book->pageListModel();
    const QList<ETPhotoFunImage *> frames{placementFrame(model->pageAt(3), 100), placementFrame(model->pageAt(3), 700)};
    // The book has no offers, so it cannot grow.
    model->overwriteImageAreas(3, nullptr, pictures(5));
    QCOMPARE(placementNames(frames), (QStringList{"p0.jpg", "p1.jpg"}));
    // Five pictures meet two frames: p0 and p1 are placed and three are left, which a single box
    // has to announce.
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first().text.contains(QStringLiteral("letzten 3 Bilder")));
    while (ETUndoManager::instance()->canUndo())
        ETUndoManager::instance()->undo();
    QCOMPARE(placementNames(frames), (QStringList{"-", "-"}));
}

void TestPlacement::overwriteAndFillFromTheMiddle()
{
    DocumentFixture fixture;
    ETPhotoFunPageListModel *model = fixture.book(2)->pageListModel();
    ETPhotoFunPage *page = model->pageAt(3);
    const QList<ETPhotoFunImage *> frames{placementFrame(page, 100), placementFrame(page, 600),
                                          placementFrame(page, 1100)};
    const QList<ETImage *> photos = pictures(2);
    // Filling starts at the given frame and goes on from there: p0 and p1 take the second and
    // third frame, while the first stays empty although it is free.
    model->fillEmptyImageAreas(3, frames.at(1), photos);
    QCOMPARE(placementNames(frames), (QStringList{"-", "p0.jpg", "p1.jpg"}));
    // Overwriting starts with the page's first frame, whatever the start area, and counts
    // its frames from there: nothing is announced as skipped.
    model->overwriteImageAreas(3, frames.at(2), {photos.at(1), photos.at(1)});
    // The first two frames are overwritten with p1.jpg; the third already holds it from the
    // filling above. Had the start area counted, the first frame would still be empty.
    QCOMPARE(placementNames(frames), (QStringList{"p1.jpg", "p1.jpg", "p1.jpg"}));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    // A start area of another page is dropped with a log line.
    const LumoTest::DebugLinesOn debugLines;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("StartArea liegt nicht")));
    model->overwriteImageAreas(4, frames.at(0), {photos.at(0)});
    QCOMPARE(placementNames(frames), (QStringList{"p1.jpg", "p1.jpg", "p1.jpg"}));
    // Position 40 lies beyond the book. An expected message that is not logged fails the test,
    // which makes the call below a check although nothing is compared after it.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("keine gültige Seitenposition")));
    model->overwriteImageAreas(40, nullptr, photos);
}

void TestPlacement::oneDroppedPictureCreatesAFrame()
{
    DocumentFixture fixture;
    ETPhotoFunPageListModel *model = fixture.book(2)->pageListModel();
    ETPhotoFunPage *left = model->pageAt(3);
    ETPhotoFunPage *right = model->pageAt(4);
    placementFrame(right, 100)->setETImage(pictures(1).first(), false, false);
    model->dropImagesOnPage(right, pictures(2).mid(1), ETPhotoFunAreaList());
    // The drop names the right page, whose only frame is taken, yet the new frame is expected on
    // the left page, which has had none so far.
    QCOMPARE(left->areasOfType(ETPhotoFunArea::ImageType).size(), 1);
    const ETPhotoFunArea *created = left->areasOfType(ETPhotoFunArea::ImageType).at(0);
    QCOMPARE(created->positionRect().topLeft(), QPoint(200, 300));
    QCOMPARE(created->positionRect().size(), ETPhotoFunPageListModel::halfPageSize(left, QSize(800, 600)));
    QCOMPARE(created->image()->fileInfo().fileName(), QStringLiteral("p1.jpg"));
    // Undo must take away the new frame itself and not just its picture, so the pointer to it is
    // not used from here on.
    while (ETUndoManager::instance()->canUndo())
        ETUndoManager::instance()->undo();
    QCOMPARE(left->areasOfType(ETPhotoFunArea::ImageType).size(), 0);
}

void TestPlacement::dropOnPageFillModes()
{
    DocumentFixture fixture;
    ETPhotoFunPageListModel *model = fixture.book(2)->pageListModel();
    ETPhotoFunPage *page = model->pageAt(3);
    const QList<ETPhotoFunImage *> frames{placementFrame(page, 100), placementFrame(page, 600),
                                          placementFrame(page, 1100)};
    const QList<ETImage *> photos = pictures(4);
    // The middle frame is taken by p3, so the three dropped pictures meet two empty frames: p0 and
    // p1 fill the first and third, p2 finds no place and p3 stays.
    frames.at(1)->setETImage(photos.at(3), false, false);
    // Three pictures, no frame among the targets: the empty frames from the first on.
    model->dropImagesOnPage(page, photos.mid(0, 3), ETPhotoFunAreaList());
    QCOMPARE(placementNames(frames), (QStringList{"p0.jpg", "p3.jpg", "p1.jpg"}));
    // Two pictures onto the middle frame: it is replaced, the rest fill empty frames only.
    ETPhotoFunAreaList targets;
    targets.append(frames.at(1));
    // Emptied so that the second picture has somewhere to go: p2 replaces p3 in the target and p0
    // moves on to the third frame. The p0 in the first frame is left from the drop before.
    frames.at(2)->clearContent();
    model->dropImagesOnPage(page, {photos.at(2), photos.at(0)}, targets);
    QCOMPARE(placementNames(frames), (QStringList{"p0.jpg", "p2.jpg", "p0.jpg"}));

    // A drop at a point with no frame under it makes one there.
    ETPhotoFunPage *right = model->pageAt(4);
    model->dropImagesAt(ETPhotoFunAreaGeometry(right, QPoint(1000, 1500), 0), {photos.at(1)}, nullptr);
    QCOMPARE(right->areasOfType(ETPhotoFunArea::ImageType).size(), 1);
}

void TestPlacement::refusedDropsSayWhy_data()
{
    // Where: 'b' the back cover, 'e' an empty page, 'n' a normal page, 'l' a normal page of a
    // locked design; the point lies on a picture frame or beside it.
    QTest::addColumn<QChar>("where");
    QTest::addColumn<bool>("onFrame");
    // What: 'p' one picture, 'q' two pictures, 'f' a folder, 'g' a folder and a picture,
    // 't' a background for normal pages, 'x' text.
    QTest::addColumn<QChar>("what");
    QTest::addColumn<QString>("why");
    const QString onlyFrames = QStringLiteral("Auf dieser Seite kann ein Bild nur in einen Bildrahmen gelegt werden.");
    QTest::newRow("back cover, beside its frame") << QChar('b') << false << QChar('p') << onlyFrames;
    QTest::newRow("back cover, onto its frame") << QChar('b') << true << QChar('p') << QString();
    QTest::newRow("normal page, anywhere") << QChar('n') << false << QChar('p') << QString();
    QTest::newRow("empty page") << QChar('e') << false << QChar('p')
                                << QStringLiteral("Auf diese Seite können keine Bilder gelegt werden.");
    QTest::newRow("locked design, two onto one frame")
        << QChar('l') << true << QChar('q')
        << QStringLiteral("Diese Seite ist fest gestaltet: Ziehen Sie jedes Bild einzeln in einen ihrer Bildrahmen.");
    // A folder is not read while dragging: it may hold pictures, as many as there is room for.
    QTest::newRow("folder onto a normal page") << QChar('n') << false << QChar('f') << QString();
    QTest::newRow("folder onto an empty page")
        << QChar('e') << false << QChar('f') << QStringLiteral("Auf diese Seite können keine Bilder gelegt werden.");
    QTest::newRow("folder onto a frame of a locked design") << QChar('l') << true << QChar('f') << QString();
    // The folder alone is accepted on this frame, but together with a picture it makes more than
    // one thing for a single frame and is refused.
    QTest::newRow("folder and picture onto one frame of a locked design")
        << QChar('l') << true << QChar('g')
        << QStringLiteral("Diese Seite ist fest gestaltet: Ziehen Sie jedes Bild einzeln in einen ihrer Bildrahmen.");
    QTest::newRow("background of another page type") << QChar('b') << false << QChar('t')
                                                     << QStringLiteral("Diese Vorlage passt nicht auf diese Seite.");
    // No reason is given for data that is not meant for pages at all, so an empty text alone does
    // not mean that the drop is taken. The test tells the two cases apart by 'x'.
    QTest::newRow("data no page takes") << QChar('b') << false << QChar('x') << QString();
}

void TestPlacement::refusedDropsSayWhy()
{
    QFETCH(QChar, where);
    QFETCH(bool, onFrame);
    QFETCH(QChar, what);
    QFETCH(QString, why);
    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(2);
    ETPhotoFunPageListModel *model = book->pageListModel();
    // The back cover is the default, so 'b' needs no branch of its own; the other letters replace
    // it below.
    ETPhotoFunPage *page = model->backCover();
    if (where == QLatin1Char('e'))
        page = book->insertPage(model->indexOf(model->firstPage()), Page::EmptyPage, book->theme());
    if (where == QLatin1Char('n') || where == QLatin1Char('l'))
        page = model->firstPage();
    if (where == QLatin1Char('l')) {
        ETPhotoFunTemplate *lock = fixture.addTemplate(QStringLiteral("Fest"));
        lock->setLocked(true);
        page->background()->addTemplate(lock);
    }
    QVERIFY(page);
    // Pages whose type takes no pictures get no frame. Rows for them must have onFrame false,
    // because the next line uses the frame when it is true.
    const ETPhotoFunImage *frame = page->areaTypeMask() & ETPhotoFunArea::ImageType ? placementFrame(page, 100) : nullptr;
    // The point beside the frame lies well outside it, as the frame ends at 499 across and 399
    // down. The check below catches a change to either that breaks this.
    const QPoint at = onFrame ? frame->positionRect().center() : QPoint(1500, 2000);
    QVERIFY(!frame || frame->positionRect().contains(at) == onFrame);

    std::unique_ptr<QMimeData> data(new QMimeData);
    // The folder does not answer: a question that read it would wait for it.
    const QString folder = m_folder.filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(folder));
    HeldFolder share(folder);
    if (what == QLatin1Char('p') || what == QLatin1Char('q')) {
        data.reset(ETImageList(pictures(what == QLatin1Char('p') ? 1 : 2)).toMimeData());
    } else if (what == QLatin1Char('f') || what == QLatin1Char('g')) {
        QList<QUrl> urls{QUrl::fromLocalFile(folder)};
        if (what == QLatin1Char('g'))
            urls.append(QUrl::fromLocalFile(pictures(1).first()->fileInfo().absoluteFilePath()));
        data->setUrls(urls);
    } else if (what == QLatin1Char('t')) {
        ETPhotoFunTemplate *sand = fixture.addTemplate(QStringLiteral("Sand"));
        sand->setCategory(QStringLiteral("Hintergrund"));
        sand->setPageType(Page::NormalPage);
        DocumentFixture::registerTemplate(sand);
        data.reset(ETPhotoFunTemplateList(sand).toMimeData());
    } else {
        data->setText(QStringLiteral("Hallo"));
    }
    const ETPhotoFunAreaGeometry geometry(page, at, 0);
    // The reason for the user, the model's yes or no and the page's own answer are asked for the
    // same data and must agree, apart from plain text, which is refused without a reason.
    QCOMPARE(model->dropRefusal(geometry, data.get()), why);
    QCOMPARE(model->canDrop(geometry, data.get()), why.isEmpty() && what != QLatin1Char('x'));
    QCOMPARE(page->canAcceptDrop(data.get(), geometry.overlappingAreas(ETPhotoFunArea::AllTypes, 7)),
             why.isEmpty() && what != QLatin1Char('x'));
    // Checked after all three questions, so that none of them may have waited for the folder or
    // read it on the window's thread.
    QVERIFY(!share.isWaiting());
    QVERIFY(!share.readOnWindow());
}

void TestPlacement::droppedPictureIsSizedByItsHeader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("PNG with 1 GB of compressed text")
        << QStringLiteral("text.png") << PictureFixture::textChunkPng() << QSize(1, 1);
    // The frame header's size, turned; no capture time, so no size from the EXIF data.
    JpegFixture::ExifOptions turned;
    // EXIF orientation 6 means a quarter turn for display, so the stored 400 by 300 is expected as
    // 300 by 400.
    turned.orientation = 6;
    turned.dateTime.clear();
    QTest::newRow("JPEG turned")
        << QStringLiteral("turned.jpg")
        << JpegFixture::insertAfterSoi(JpegFixture::encodeJpeg(JpegFixture::colourPicture(400, 300)),
                                       JpegFixture::segment(0xE1, JpegFixture::exifPayload(JpegFixture::standardTiff(turned))))
        << QSize(300, 400);
}

// A picture dropped where no frame is gets a frame of its shape, asked of its header.
void TestPlacement::droppedPictureIsSizedByItsHeader()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    DocumentFixture fixture;
    ETPhotoFunPageListModel *model = fixture.book(2)->pageListModel();
    ETPhotoFunPage *page = model->pageAt(4);
    // The row's name becomes a folder, so that the registry meets the file of each row under a new
    // path.
    const QString file = QDir(m_folder.path()).filePath(QString::fromLatin1(QTest::currentDataTag()) + QLatin1Char('/') + name);
    QVERIFY(LumoTest::writeFile(file, bytes));
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    QVERIFY(model->dropImagesAt(ETPhotoFunAreaGeometry(page, QPoint(1000, 1500), 0), {photo}, nullptr));
    const ETPhotoFunAreaList frames = page->areasOfType(ETPhotoFunArea::ImageType);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.at(0)->positionRect().size(), ETPhotoFunPageListModel::halfPageSize(page, shown));
    QCOMPARE(frames.at(0)->image(), photo);
}

void TestPlacement::damagedPicturesAreNotDropped_data()
{
    QTest::addColumn<bool>("damageKnown");
    QTest::addColumn<int>("way");
    QTest::addColumn<bool>("withGoodPicture");
    QTest::addColumn<QString>("framePicture");
    QTest::addColumn<QStringList>("named");
    // The test function compares with these values as bare numbers, where 0 falls into the last
    // else, so both places must change together.
    const int canvas = 0;
    const int page = 1;
    const int strip = 2;
    const int added = 3;
    const QStringList one{QStringLiteral("kaputt.jpg")};
    const QStringList two{QStringLiteral("kaputt.jpg"), QStringLiteral("defekt.jpg")};
    // The fourth value is what the frame holds afterwards: p0.jpg, which was there before, if only
    // damaged files are dropped, and p1.jpg if the good picture comes along.
    QTest::newRow("onto the frame, thumbnail failed before") << true << canvas << false << "p0.jpg" << one;
    QTest::newRow("onto the frame, never looked at") << false << canvas << false << "p0.jpg" << one;
    QTest::newRow("onto the frame, two damaged") << true << canvas << false << "p0.jpg" << two;
    QTest::newRow("onto the page's frame, two damaged") << true << page << false << "p0.jpg" << two;
    QTest::newRow("onto the spread, two damaged") << false << strip << false << "p0.jpg" << two;
    QTest::newRow("onto the frame with a good one") << false << canvas << true << "p1.jpg" << one;
    QTest::newRow("added, two damaged") << true << added << false << "p0.jpg" << two;
    QTest::newRow("added with a good one") << true << added << true << "p1.jpg" << one;
}

// A picture that cannot be read never empties the frame it is dropped on or added to: the
// drop or "Hinzufügen" leaves it out and names it, and it stays out of the pool; what remains
// is placed as usual. A drop of which nothing remains is not taken, so that the list it came
// from keeps its pictures.
void TestPlacement::damagedPicturesAreNotDropped()
{
    QFETCH(bool, damageKnown);
    QFETCH(int, way);
    QFETCH(bool, withGoodPicture);
    QFETCH(QString, framePicture);
    QFETCH(QStringList, named);
    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(2);
    ETPhotoFunPageListModel *model = book->pageListModel();
    ETPhotoFunPage *page = model->pageAt(3);
    ETPhotoFunImage *frame = placementFrame(page, 100);
    const QList<ETImage *> photos = pictures(2);
    frame->setETImage(photos.at(0), false, false);
    // Forgets the steps of the preparation, so that canUndo() below speaks only of the drop.
    ETUndoManager::instance()->clear();

    // A folder of its own per row: the registry keeps what it found out about a file.
    const QDir rowFolder(QDir(m_folder.path()).filePath(QString::fromLatin1(QTest::currentDataTag())));
    QList<ETImage *> dropped;
    for (const QString &name : named) {
        const QString file = rowFolder.filePath(name);
        QVERIFY(LumoTest::writeFile(file, "no picture at all"));
        ETImage *damaged = ETItemRegistry::imageForFile(QFileInfo(file));
        QVERIFY(damaged);
        // The thumbnail of the picture list finds out.
        if (damageKnown)
            damaged->fullImage();
        // Damage is known only after something has tried to read the picture. In the rows without
        // that, the drop itself has to find out.
        QCOMPARE(damaged->isBroken(), damageKnown);
        dropped << damaged;
    }
    // The good picture comes last, so it must still be reached after the ones before it are left
    // out.
    if (withGoodPicture)
        dropped << photos.at(1);

    const std::unique_ptr<QMimeData> data(ETImageList(dropped).toMimeData());
    // The drop runs inside a macro. If nothing is placed, closing the macro must not leave an
    // empty undo step, which the check of canUndo() below covers.
    ETUndoManager::instance()->beginMacro(QStringLiteral("Drag'n'Drop"));
    if (way == 1) {
        ETPhotoFunAreaList targets;
        targets.append(frame);
        QCOMPARE(model->dropImagesOnPage(page, dropped, targets), withGoodPicture);
    } else if (way == 2) {
        // Their sizes are read away from the window's thread while they are dragged.
        QVERIFY(LumoTest::factsKnown(dropped));
        // Drops on this model go by double page, so the page is first turned into the row of its
        // spread.
        ETPhotoFunDoublePageListModel spreads(model);
        const int row = spreads.doublePageIndexOfPage(page);
        QCOMPARE(spreads.dropMimeData(data.get(), Qt::CopyAction, row, 0, QModelIndex()), withGoodPicture);
    } else if (way == 3) {
        QCOMPARE(model->placeItems(ETPhotoFunControllerFotoBook::instance(), dropped, frame, false, false),
                 withGoodPicture ? 1 : 0);
        ETPhotoFunControllerFotoBook::instance()->resetSelection();
    } else {
        QCOMPARE(book->dropOnPage(ETPhotoFunAreaGeometry(page, frame->positionRect().center(), 0), data.get(), nullptr),
                 withGoodPicture);
    }
    ETUndoManager::instance()->endMacro(QStringLiteral("Drag'n'Drop"));

    const ETPhotoFunAreaList frames = page->areasOfType(ETPhotoFunArea::ImageType);
    // Still the same single frame: it was not replaced, and no new one was made for the pictures
    // left out.
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.at(0), frame);
    QCOMPARE(placementNames({frame}), QStringList{framePicture});
    QCOMPARE(ETUndoManager::instance()->canUndo(), withGoodPicture);
    // One warning names every damaged file; it is not the box of pictures already there.
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Warnung"));
    QCOMPARE(boxes.first().icon, int(ETRequesterController::Warning));
    for (const QString &name : named)
        QVERIFY2(boxes.first().text.contains(rowFolder.filePath(name)), qPrintable(boxes.first().text));
    QVERIFY2(!boxes.first().text.contains(QStringLiteral("vorhanden")), qPrintable(boxes.first().text));
    if (withGoodPicture)
        QVERIFY2(!boxes.first().text.contains(photos.at(1)->fileInfo().fileName()), qPrintable(boxes.first().text));
    for (const ETImage *damaged : std::as_const(dropped)) {
        if (damaged != photos.at(1))
            QVERIFY(!damaged->isCopied());
    }
}

void TestPlacement::modificationsAddPagesWhenAsked()
{
    ProjectFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(24);
    ETPhotoFunPageListModel *model = book->pageListModel();
    const int lastRow = model->rowCount() - 1;
    ETPhotoFunPageModification record(1, ETPhotoFunPageModification::PlaceNothing, false, false, false, Page::NormalPage);
    // The same two records are passed twice and only the last argument differs: with 0 the book
    // keeps its 24 pages, with 1 it grows to 32. That is 8 pages for two records, so pages are
    // added in steps and not one by one.
    model->doModification(lastRow, {record, record}, 0);
    QCOMPARE(model->normalPageCount(), 24);
    model->doModification(lastRow, {record, record}, 1);
    QCOMPARE(model->normalPageCount(), 32);
    // The pages added are an undo step like the rest of the modification.
    while (ETUndoManager::instance()->canUndo())
        ETUndoManager::instance()->undo();
    QCOMPARE(model->normalPageCount(), 24);
}

void TestPlacement::placeItemsAcrossPages()
{
    DocumentFixture fixture;
    ETPhotoFunPageListModel *model = fixture.book(4)->pageListModel();
    const QList<ETPhotoFunImage *> frames{placementFrame(model->pageAt(3), 100), placementFrame(model->pageAt(5), 100),
                                          placementFrame(model->pageAt(6), 100)};
    // Starts at the frame on page 5 and goes on to the one on page 6. The free frame on page 3
    // lies before the start and stays empty.
    QCOMPARE(model->placeItems(nullptr, pictures(2), frames.at(1), false, true), 2);
    QCOMPARE(placementNames(frames), (QStringList{"-", "p0.jpg", "p1.jpg"}));
    // With true only empty frames count, and those from the start on are both filled now. With
    // false and no start, the filled frames and the empty one count alike, which gives 3.
    QCOMPARE(model->countImageAreasFrom(frames.at(1), true), 0);
    QCOMPARE(model->countImageAreasFrom(nullptr, false), 3);
}

void TestPlacement::pagesAddedForPicturesWhenTheUserAgrees()
{
    ProjectFixture fixture;
    ETPhotoFunPageListModel *model = fixture.book(24)->pageListModel();
    ETImage *photo = pictures(1).first();
    // Declined: the pictures beyond the frames are skipped.
    ETPhotoFunImage *frame = placementFrame(model->lastPage(), 100);
    // At 88 pages there is still room for one more step. The book is then set back, so that the
    // questions below start from 24.
    model->setNormalPageCount(88, true);
    QVERIFY(model->canAddPages());
    model->setNormalPageCount(24, true);
    // Answers are used in the order they are queued: No to the question about more pages, Ok to
    // the box about skipped pictures. Room for 2 is asked for and the given frame is the only free
    // one, so 1 picture is left over.
    ETRequesterController::queueAnswer(ETRequesterController::No);
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    model->ensureFreeImageAreas(frame, 2, true);
    QCOMPARE(model->normalPageCount(), 24);
    QVERIFY(ETRequesterController::recordedBoxes().last().text.contains(QStringLiteral("letzten 1 Bilder")));
    // Accepted: a page step without frames helps nothing, so the pictures are skipped after
    // the book reached its size.
    ETRequesterController::clearRecordedBoxes();
    // Accepting lets the book grow to 96 pages, where canAddPages() becomes false. The new pages
    // bring no frames, so a second box follows the question and announces the skipped picture.
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    model->ensureFreeImageAreas(frame, 2, true);
    QCOMPARE(model->normalPageCount(), 96);
    QVERIFY(!model->canAddPages());
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 2);
    Q_UNUSED(photo);
}

void TestPlacement::multiPageContentAsksBeforeOverwriting()
{
    DocumentFixture fixture;
    ETPhotoFunPageListModel *model = fixture.book(4)->pageListModel();
    ETPhotoFunTemplate *content = fixture.addTemplate(QStringLiteral("inhalt"), 16);
    content->setCategory(QStringLiteral("Themeninhalt"));
    content->setPageType(Page::NormalPage);
    placementFrame(model->pageAt(3), 100)->setETImage(pictures(1).first(), false, false);
    ETRequesterController::queueAnswer(ETRequesterController::No);
    model->dropTemplates(model->pageAt(3), ETPhotoFunTemplateList(content));
    QVERIFY(!model->pageAt(3)->backgroundTemplates().contains(content));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    // The same drop asks again, as the page still holds its picture, and Yes now puts the template
    // on it.
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    model->dropTemplates(model->pageAt(3), ETPhotoFunTemplateList(content));
    QVERIFY(model->pageAt(3)->backgroundTemplates().contains(content));
    // A page without content takes it without a question.
    ETRequesterController::clearRecordedBoxes();
    model->dropTemplates(model->pageAt(5), ETPhotoFunTemplateList(content));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestPlacement::countImageUses()
{
    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(2);
    ETImage *photo = pictures(1).first();
    placementFrame(book->pages().at(3), 100)->setETImage(photo, false, false);
    placementFrame(book->pages().at(4), 100)->setETImage(photo, false, false);
    // The count is kept in the picture, so it is set back after the placing. The 2 below then
    // comes from countImageUses() alone, one for each page.
    photo->resetUsage();
    book->countImageUses();
    QCOMPARE(photo->usageCount(), 2);
}

LUMO_TEST(TestPlacement)
#include "tst_placement.moc"
