#include "folderlists.h"
#include "leftsidestart.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "shippedmainwindow.h"

#include "app/etapplicationcontroller.h"
#include "app/etroot.h"
#include "app/etrootapplication.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductgroupbuilder.h"
#include "catalog/etproductregistry.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontroller.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "editor/etphotofunfactory.h"
#include "editor/etphotofunpagesview.h"
#include "items/etimagelist.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etitemregistry.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etprogrammode.h"
#include "ui/etpushbutton.h"
#include "ui/etrequestercontroller.h"
#include "ui/etstartscreenproductchooser.h"

#include <QBuffer>
#include <QDropEvent>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// The visible pages' first empty picture frame and its centre on the canvas.
ETPhotoFunArea *smokeEmptyFrame(ETPhotoFunPagesView *view, QPoint *centre)
{
    for (int row = 0; row < view->pageCount(); ++row) {
        ETPhotoFunPage *page = view->pageAt(row);
        if (page == nullptr)
            continue;
        for (ETPhotoFunArea *area : page->areasOfType(2)) {
            if (!area->isEmpty())
                continue;
            const QRect onPage = area->position().rect();
            const QRect pageRect = view->widgetRect(row);
            const double scale = view->scale();
            *centre = pageRect.topLeft() + QPoint(qRound(onPage.center().x() * scale), qRound(onPage.center().y() * scale));
            return area;
        }
    }
    return nullptr;
}

// The picture frames of the document that show the picture of the file name.
int smokePictureUses(const ETPhotoFunModel *document, const QString &fileName)
{
    int uses = 0;
    for (ETPhotoFunPage *page : document->pageListModel()->pages()) {
        for (ETPhotoFunArea *area : page->areasOfType(2)) {
            if (area->image() && area->image()->fileInfo().fileName() == fileName)
                ++uses;
        }
    }
    return uses;
}

// A drag of the data, dropped at the point.
bool smokeDrop(QWidget *view, const QMimeData &data, QPoint point)
{
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    return drop.isAccepted();
}

// A drag from a file manager: the picture as a file address, dropped at the point.
bool smokeDropFile(QWidget *view, const QString &file, QPoint point)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    return smokeDrop(view, data, point);
}

QPushButton *smokeButton(const QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

// Every product of the basket, order by order.
QList<ETOrderableItem *> smokeBasketItems()
{
    QList<ETOrderableItem *> items;
    for (ETOrder *order : ETOrderGroup::instance()->orders())
        items += order->orderableItems();
    return items;
}

ETPhotoFunFactoryEditor *smokeFactory(int mode)
{
    switch (mode) {
    case ModeGiftEditor:
        return ETPhotoFunFactoryGift::instance();
    case ModeCalendarEditor:
        return ETPhotoFunFactoryCalendar::instance();
    case ModeCardEditor:
        return ETPhotoFunFactoryCard::instance();
    default:
        return ETPhotoFunFactoryFotoBook::instance();
    }
}

// The picture frames of the document that show the photo.
int smokePhotoUses(const ETPhotoFunModel *document, const ETImage *photo)
{
    int uses = 0;
    for (ETPhotoFunPage *page : document->pageListModel()->pages()) {
        for (ETPhotoFunArea *area : page->areasOfType(2))
            uses += area->image() == photo ? 1 : 0;
    }
    return uses;
}

} // namespace

// Each editor opened from the start page of the real main window: the product's pages on
// the canvas, a picture dropped from a file manager, undo and redo, save, back to the start
// page and the project opened again.
class TestEditorSmoke : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void modesOfTheEditors();
    void designSaveAndReopen_data();
    void designSaveAndReopen();
    void damagedPictureAddedFromTheList_data();
    void damagedPictureAddedFromTheList();
    void theTabNamesTheGrownBook();

private:
    QTemporaryDir m_dir;
};

LUMO_TEST(TestEditorSmoke)

void TestEditorSmoke::initTestCase()
{
    QVERIFY(ShippedMainWindow::start());
}

void TestEditorSmoke::cleanupTestCase()
{
    // The products put into the basket would be asked about at the next quit.
    ETOrderGroup::instance()->removeAll();
    ShippedMainWindow::stop();
}

void TestEditorSmoke::modesOfTheEditors()
{
    ETApplicationController *controller = ETApplicationController::instance();
    // Only the gift and card modes allow no multiple selection.
    QCOMPARE(controller->mode(ModeFotoBookEditor)->isMultiSelectionPossible(), true);
    QCOMPARE(controller->mode(ModeCalendarEditor)->isMultiSelectionPossible(), true);
    QCOMPARE(controller->mode(ModeGiftEditor)->isMultiSelectionPossible(), false);
    QCOMPARE(controller->mode(ModeCardEditor)->isMultiSelectionPossible(), false);
    for (int id : {ModeFotoBookEditor, ModeCalendarEditor, ModeGiftEditor, ModeCardEditor}) {
        ETProgramMode *mode = controller->mode(id);
        QCOMPARE(mode->controller(), smokeFactory(id)->controller());
        QVERIFY(mode->rightPage()->isAncestorOf(smokeFactory(id)->pagesView()));
    }
}

void TestEditorSmoke::designSaveAndReopen_data()
{
    QTest::addColumn<QString>("startButton");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("itemClass");
    QTest::newRow("photo book") << "Fotobuch gestalten" << int(ModeFotoBookEditor) << "buch.qpb" << "ETItemFotoBook";
    QTest::newRow("calendar") << "Kalender gestalten" << int(ModeCalendarEditor) << "kalender.qpb"
                              << "ETItemCalendar";
    QTest::newRow("card") << "Karte gestalten" << int(ModeCardEditor) << "karte.qpb" << "ETItemCard";
    QTest::newRow("gift") << "Geschenk gestalten" << int(ModeGiftEditor) << "geschenk.qpb" << "ETItemGift";
}

void TestEditorSmoke::designSaveAndReopen()
{
    QFETCH(QString, startButton);
    QFETCH(int, mode);
    QFETCH(QString, fileName);
    QFETCH(QString, itemClass);
    // The whole road leaves the terminal quiet.
    const LumoTest::WarningWatch warnings;
    ETApplicationController *controller = ETApplicationController::instance();
    QVERIFY(controller->raiseHomePage());
    QTRY_COMPARE(controller->currentModeId(), int(ModeHomePage));

    // The start page's product button; the chooser takes its first product.
    ETPushButton *product = ShippedMainWindow::startPageButton(startButton);
    QVERIFY(product);
    QTimer::singleShot(0, [] {
        auto *chooser = qobject_cast<ETStartScreenProductChooser *>(QApplication::activeModalWidget());
        if (chooser)
            chooser->accept();
    });
    product->click();
    QCOMPARE(controller->currentModeId(), mode);

    ETPhotoFunFactoryEditor *factory = smokeFactory(mode);
    ETPhotoFunController *editor = factory->controller();
    ETPhotoFunPagesView *view = factory->pagesView();
    QVERIFY(view);
    QTRY_VERIFY(view->isVisible());
    ETPhotoFunModel *document = editor->model();
    QVERIFY(document);
    // The canvas shows pages of the product.
    QVERIFY(view->pageCount() > 0);
    for (int row = 0; row < view->pageCount(); ++row)
        QVERIFY(document->pageListModel()->containsPage(view->pageAt(row)));
    QTRY_VERIFY(view->scale() > 0);
    // The tab names the product being designed.
    auto *tabs = qobject_cast<QTabWidget *>(controller->mode(mode)->rightPage());
    QVERIFY(tabs);
    QVERIFY(document->product());
    QCOMPARE(tabs->tabText(0), QStringLiteral("Editor (%1)").arg(document->product()->visibleName()));

    // The strip lists the spreads; ">" and "<" turn the canvas to the next and back. Cards
    // and gifts have neither.
    QWidget *screen = controller->mode(mode)->rightPage();
    auto *strip = screen->findChild<QListView *>();
    const bool spreads = mode == ModeFotoBookEditor || mode == ModeCalendarEditor;
    QCOMPARE(strip != nullptr, spreads);
    QCOMPARE(smokeButton(screen, QStringLiteral(">")) != nullptr, spreads);
    if (spreads) {
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->model(), editor->doublePageModel());
        QVERIFY(strip->model()->rowCount() > 2);
        const int spread = editor->currentDoublePage();
        ETPhotoFunPage *shown = view->pageAt(0);
        smokeButton(screen, QStringLiteral(">"))->click();
        QCOMPARE(editor->currentDoublePage(), spread + 1);
        QVERIFY(view->pageAt(0) != shown);
        QCOMPARE(strip->currentIndex().row(), spread + 1);
        smokeButton(screen, QStringLiteral("<"))->click();
        QCOMPARE(editor->currentDoublePage(), spread);
        QCOMPARE(view->pageAt(0), shown);
    }

    // A picture from a file manager lands in an empty frame.
    const QString picture = m_dir.filePath(fileName + QStringLiteral(".jpg"));
    QImage pixels(640, 480, QImage::Format_RGB32);
    pixels.fill(QColor(200, 60, 40));
    QVERIFY(pixels.save(picture, "JPEG"));
    // Into an empty frame, else onto the middle of the first page, which makes a frame.
    QPoint centre;
    if (!smokeEmptyFrame(view, &centre))
        centre = view->widgetRect(0).center();
    const QString pictureName = QFileInfo(picture).fileName();
    QCOMPARE(smokePictureUses(document, pictureName), 0);
    QVERIFY(smokeDropFile(view, picture, centre));
    // A file the program has not met yet is looked at away from the window's thread first.
    QTRY_COMPARE(smokePictureUses(document, pictureName), 1);

    // Undo and redo through the panel's buttons.
    QPushButton *undo = smokeButton(screen, QStringLiteral("Rückgängig"));
    QPushButton *redo = smokeButton(screen, QStringLiteral("Wiederholen"));
    QVERIFY(undo && redo);
    QVERIFY(undo->isEnabled());
    undo->click();
    QCOMPARE(smokePictureUses(document, pictureName), 0);
    QVERIFY(redo->isEnabled());
    redo->click();
    QCOMPARE(smokePictureUses(document, pictureName), 1);

    // Saved under a name of our choice.
    const QString project = m_dir.filePath(fileName);
    ETRequesterController::setFileDialogHookForTests(
        [project](const ETRequesterController::FileDialogRequest &) { return project; });
    // Through the editor's save menu, which every kind has.
    QPushButton *save = smokeButton(screen, QStringLiteral("Speichern  "));
    QVERIFY(save && save->menu());
    save->menu()->actions().at(1)->trigger();
    ETRequesterController::setFileDialogHookForTests({});
    QVERIFY(QFileInfo::exists(project));

    // Back to the start page, the product not put into the basket, and the project opened
    // again.
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(ETRequesterController::No);
    QVERIFY(controller->raiseHomePage());
    QCOMPARE(controller->currentModeId(), int(ModeHomePage));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QVERIFY(ETRequesterController::recordedBoxes().first().text.contains(
        QStringLiteral("Wollen Sie das Produkt in den Warenkorb legen?")));
    controller->loadProjectFromFile(QFileInfo(project));
    QCOMPARE(controller->currentModeId(), mode);
    ETPhotoFunModel *reopened = editor->model();
    QVERIFY(reopened);
    QCOMPARE(smokePictureUses(reopened, pictureName), 1);

    // To the order: the unchanged product goes into the basket without a question; only a
    // calendar whose title sheet still has an empty picture frame asks whether to go on.
    ETRequesterController::clearRecordedBoxes();
    const bool emptyTitleFrame = mode == ModeCalendarEditor && reopened->numberOfPages() > 1
        && reopened->pageListModel()->pageAt(1)->countImageAreas(nullptr, true) > 0;
    if (emptyTitleFrame)
        ETRequesterController::queueAnswer(ETRequesterController::Yes);
    const QList<ETOrderableItem *> before = smokeBasketItems();
    QPushButton *toOrder = smokeButton(screen, QStringLiteral("Zur Bestellung"));
    QVERIFY(toOrder);
    toOrder->click();
    QCOMPARE(controller->currentModeId(), int(ModeOrderFinish));
    if (emptyTitleFrame) {
        QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
        QVERIFY(ETRequesterController::recordedBoxes().first().text.contains(QStringLiteral("Deckblatt")));
    } else {
        QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    }
    const QList<ETOrderableItem *> after = smokeBasketItems();
    QCOMPARE(after.size(), before.size() + 1);
    QVERIFY(after.last()->inherits(qPrintable(itemClass)));
    QVERIFY(controller->raiseHomePage());
    QVERIFY2(warnings.lines().isEmpty(), qPrintable(warnings.lines().join(QLatin1Char('\n'))));
}

void TestEditorSmoke::damagedPictureAddedFromTheList_data()
{
    QTest::addColumn<QString>("startButton");
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("mode");
    QTest::newRow("mug") << "Geschenk gestalten" << "Fototasse" << int(ModeGiftEditor);
    QTest::newRow("hardcover book") << "Fotobuch gestalten" << "Hardcover" << int(ModeFotoBookEditor);
}

// A damaged picture offered with "Hinzufügen" is named as for a drag and placed nowhere; made
// whole and listed again, it is a picture like any other and "Hinzufügen" places it.
void TestEditorSmoke::damagedPictureAddedFromTheList()
{
    QFETCH(QString, startButton);
    QFETCH(QString, product);
    QFETCH(int, mode);
    QTemporaryDir folder;
    QImage pixels(900, 600, QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x)
            pixels.setPixel(x, y, qRgb((x * 7) ^ (y * 3), (x * y) & 0xFF, (x + 3 * y) & 0xFF));
    }
    QByteArray whole;
    {
        QBuffer buffer(&whole);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(pixels.save(&buffer, "JPEG", 95));
    }
    const QString file = folder.filePath(QStringLiteral("sieben.jpg"));
    QVERIFY(LumoTest::writeFile(file, whole.left(whole.size() / 3)));

    ETApplicationController *controller = ETApplicationController::instance();
    QVERIFY(controller->raiseHomePage());
    QTimer::singleShot(0, [product] {
        auto *chooser = qobject_cast<ETStartScreenProductChooser *>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        for (QRadioButton *choice : chooser->findChildren<QRadioButton *>()) {
            if (choice->text().contains(product))
                choice->setChecked(true);
        }
        chooser->accept();
    });
    ShippedMainWindow::startPageButton(startButton)->click();
    QCOMPARE(controller->currentModeId(), mode);
    ETPhotoFunModel *document = smokeFactory(mode)->controller()->model();
    QVERIFY(document && document->product());
    QVERIFY2(document->product()->visibleName().contains(product), qPrintable(document->product()->visibleName()));

    ETLeftSideController *leftSide = ETLeftSideController::instance();
    QVERIFY(LumoTest::waitForLeftSideStartFolder());
    leftSide->loadDirectory(folder.path());
    QVERIFY(LumoTest::waitForFolder(*leftSide->currentDirectoryList()));
    QAbstractItemView *thumbnails = leftSide->thumbnailView();
    QTRY_COMPARE(thumbnails->model()->rowCount(), 1);
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    QVERIFY(photo);
    QTRY_VERIFY(photo->isBroken());
    QPushButton *add = nullptr;
    for (QPushButton *button : ETRoot::mainWindow()->findChildren<QPushButton *>(QStringLiteral("addButton"))) {
        if (button->isVisible())
            add = button;
    }
    QVERIFY(add);
    ETRequesterController::clearRecordedBoxes();
    thumbnails->selectionModel()->select(thumbnails->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    add->click();
    // Once its size was read away from the window's thread.
    QTRY_COMPARE(ETRequesterController::recordedBoxes().size(), 1);
    const ETRequesterController::Box told = ETRequesterController::recordedBoxes().first();
    QCOMPARE(told.title, QStringLiteral("Warnung"));
    QVERIFY2(told.text.contains(file), qPrintable(told.text));
    QCOMPARE(smokePhotoUses(document, photo), 0);
    // No copy of the damaged file stands for the photo.
    QVERIFY(!photo->isCopied());
    QCOMPARE(photo->fileInfo().absoluteFilePath(), QFileInfo(file).absoluteFilePath());

    QVERIFY(LumoTest::writeFile(file, whole));
    leftSide->loadDirectory(folder.path());
    QVERIFY(LumoTest::waitForFolder(*leftSide->currentDirectoryList()));
    QTRY_VERIFY(ETImageCache::instance()->contains(photo, ETImageCacheThumbnail));
    QVERIFY(!photo->isBroken());
    ETRequesterController::clearRecordedBoxes();
    thumbnails->selectionModel()->select(thumbnails->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    add->click();
    QTRY_COMPARE(smokePhotoUses(document, photo), 1);
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QVERIFY(!photo->isBroken());

    // Undone, the product is as it was opened and the start page takes over without a question.
    ETPhotoFunController *editor = smokeFactory(mode)->controller();
    while (ETUndoManager::instance()->canUndo())
        editor->undo();
    QCOMPARE(smokePhotoUses(document, photo), 0);
    QVERIFY(controller->raiseHomePage());
}

// After "Ja" to more pages for the pictures of a drop, the editor's tab names the product of
// the pages the book has now, and again that of the old ones once the drop is undone.
void TestEditorSmoke::theTabNamesTheGrownBook()
{
    ETApplicationController *controller = ETApplicationController::instance();
    QVERIFY(controller->raiseHomePage());
    QTimer::singleShot(0, [] {
        if (auto *chooser = qobject_cast<ETStartScreenProductChooser *>(QApplication::activeModalWidget()))
            chooser->accept();
    });
    ShippedMainWindow::startPageButton(QStringLiteral("Fotobuch gestalten"))->click();
    QCOMPARE(controller->currentModeId(), int(ModeFotoBookEditor));
    ETPhotoFunFactoryEditor *factory = smokeFactory(ModeFotoBookEditor);
    ETPhotoFunController *editor = factory->controller();
    ETPhotoFunPagesView *view = factory->pagesView();
    QTRY_VERIFY(view->isVisible());
    QTRY_VERIFY(view->scale() > 0);
    ETPhotoFunModel *document = editor->model();
    auto *tabs = qobject_cast<QTabWidget *>(controller->mode(ModeFotoBookEditor)->rightPage());
    QVERIFY(tabs && document && document->product());
    const QString opened = tabs->tabText(0);
    QCOMPARE(opened, QStringLiteral("Editor (%1)").arg(document->product()->visibleName()));
    const int pages = document->numberOfNormalPages();

    // Two pictures more than the book has frames, dropped onto an empty one of the first
    // inner spread.
    editor->gotoDoublePage(1);
    QPoint centre;
    QTRY_VERIFY(smokeEmptyFrame(view, &centre));
    int frames = 0;
    for (ETPhotoFunPage *page : document->pageListModel()->pages())
        frames += page->countImageAreas(nullptr, false);
    QTemporaryDir folder;
    QImage pixels(16, 12, QImage::Format_RGB32);
    pixels.fill(QColor(40, 90, 160));
    ETImageList pictures;
    for (int i = 0; i < frames + 2; ++i) {
        const QString file = folder.filePath(QStringLiteral("bild%1.jpg").arg(i));
        QVERIFY(pixels.save(file, "JPEG"));
        pictures.append(ETItemRegistry::imageForFile(QFileInfo(file)));
    }
    const std::unique_ptr<QMimeData> data(pictures.toMimeData());
    // Their sizes are read away from the window's thread while they are dragged.
    QVERIFY(LumoTest::factsKnown(pictures));
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    QVERIFY(smokeDrop(view, *data, centre));
    QVERIFY(document->numberOfNormalPages() > pages);
    QVERIFY(document->product());
    QCOMPARE(tabs->tabText(0), QStringLiteral("Editor (%1)").arg(document->product()->visibleName()));
    QVERIFY(tabs->tabText(0) != opened);

    while (ETUndoManager::instance()->canUndo())
        editor->undo();
    QCOMPARE(document->numberOfNormalPages(), pages);
    QCOMPARE(tabs->tabText(0), opened);
    QVERIFY(controller->raiseHomePage());
}

#include "tst_editorsmoke.moc"
