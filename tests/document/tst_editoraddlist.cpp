/*
 * Runs the editor's two ways of putting a picture into a photo book frame: adding a selection from
 * the picture panel, and replacing a placed picture by its corrected version. The editor, the
 * picture panel, the application controller, the configuration and the undo manager are
 * singletons, so the tests share them and have to leave them clean. Each test builds its frames by
 * hand and clears the undo history just before the action under test, so that a single undo must
 * take back that action and nothing else. The correction window is driven by a script instead of a
 * user.
 */
#include "documentfixture.h"
#include "heldpicturefiles.h"
#include "leftsidestart.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "windowfilelooks.h"
#include "../items/photofixture.h"

#include "app/etapplicationcontroller.h"
#include "browse/eteditwindoweasycorrect.h"
#include "core/etconfiggeneral.h"
#include "document/eteditoraction.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "items/etimage.h"
#include "items/etimagelist.h"
#include "items/etitemregistry.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etleftsidefactory.h"
#include "ui/etprogrammode.h"
#include "ui/etslider.h"

#include <QPushButton>
#include <QTabWidget>

// The road from the picture panel into a photo book: pictures selected in the folder list
// and added land in the book's image areas, in one undo step, once their sizes were read
// away from the window's thread.
class TestEditorAddList : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void selectedPicturesFillTheBook();
    void correctingAPlacedPicture();
};

// Qt Test calls this after each test function, also when a failed check has left the function
// early. What the tests set up in the editor controller is not reset here; the first test takes
// that back in its own last lines.
void TestEditorAddList::cleanup()
{
    ETLeftSideController::resetForTests();
    ETApplicationController::resetForTests();
    ETConfigGeneral::resetForTests();
    ETUndoManager::instance()->clear();
}

void TestEditorAddList::selectedPicturesFillTheBook()
{
    QTemporaryDir folder;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        PhotoFixture::writePicture(folder, QLatin1String(name), PhotoFixture::markedPicture({30, 20}, Qt::cyan));
    // Set before the panel is created, because the panel starts in this folder.
    ETConfigGeneral::instance()->picturesHomeDirectory = folder.path();

    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    ETPhotoFunPage *first = book->pages().at(3);
    ETPhotoFunPage *second = book->pages().at(4);
    // Three empty frames for three pictures: one on the first page and two on the next, so the
    // filling has to go on across a page.
    auto *one = new ETPhotoFunImage(first, QRect(0, 0, 400, 300), 0, true);
    first->addArea(one, true);
    auto *two = new ETPhotoFunImage(second, QRect(0, 0, 400, 300), 0, true);
    second->addArea(two, true);
    auto *three = new ETPhotoFunImage(second, QRect(500, 0, 400, 300), 0, true);
    second->addArea(three, true);

    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    editor->setModel(fixture.release(book));
    // The filling begins at the active area, so the first picture is expected in this frame.
    editor->setActivePageAndArea(first, one, false);
    ETApplicationController *application = ETApplicationController::instance();
    application->mode(12)->setController(editor);
    QVERIFY(application->changeTo(12));

    ETLeftSideFactory factory;
    std::unique_ptr<QTabWidget> panel(factory.createImageTabs(nullptr));
    ETLeftSideController *leftSide = ETLeftSideController::instance();
    QVERIFY(LumoTest::waitForLeftSideStartFolder());
    QAbstractItemView *view = leftSide->thumbnailView();
    QCOMPARE(view->model()->rowCount(), 4);
    // Selected out of order on purpose: the pictures are expected in row order, b, c, d, and not
    // in the order 3, 1, 2 of the selection. Row 0, a.jpg, stays unselected and must not turn up
    // in the book.
    for (int row : {3, 1, 2})
        view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select);
    ETUndoManager::instance()->clear();
    {
        // The folder does not answer: the window goes on without looking at its files, and
        // the pictures come once it answers.
        WindowFileLooks looks(folder.path());
        HeldPictureFiles held(folder.path());
        panel->findChild<QPushButton *>(QStringLiteral("addButton"))->click();
        // Waiting runs the event loop, so the window's thread is free while the read is held; the
        // frames must still be empty at that point.
        QTRY_VERIFY(held.isHolding());
        QVERIFY(one->isEmpty() && two->isEmpty() && three->isEmpty());
        held.release();
        // The last frame is the one to wait for; the other two are compared only after it is
        // filled.
        QTRY_VERIFY(!three->isEmpty());
        QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
        QVERIFY2(held.openedOnWindow().isEmpty(), qPrintable(held.openedOnWindow().join(QLatin1Char(' '))));
    }
    QCOMPARE(one->image()->visibleDescription(), QStringLiteral("b.jpg"));
    QCOMPARE(two->image()->visibleDescription(), QStringLiteral("c.jpg"));
    QCOMPARE(three->image()->visibleDescription(), QStringLiteral("d.jpg"));
    QVERIFY(ETUndoManager::instance()->canUndo());
    QVERIFY(ETUndoManager::instance()->undo());
    QVERIFY(one->isEmpty() && two->isEmpty() && three->isEmpty());

    // "Verwendung des Bildes finden" steps through the uses of a picture.
    ETImage *b = ETImageList::copyItems(leftSide->currentDirectoryItems()).at(1);
    // a.jpg was never placed, so a search for it finds nothing and must leave the active area
    // alone.
    ETImage *unused = ETImageList::copyItems(leftSide->currentDirectoryItems()).at(0);
    one->setETImage(b, false, true);
    three->setETImage(b, false, true);
    // The search starts from the frame without the picture. It goes to the first use, then to the
    // next, and from the last use back to the first.
    editor->setActivePageAndArea(second, two, false);
    editor->findImageUse(b);
    QCOMPARE(editor->activeArea(), one);
    editor->findImageUse(b);
    QCOMPARE(editor->activeArea(), three);
    editor->findImageUse(b);
    QCOMPARE(editor->activeArea(), one);
    editor->findImageUse(unused);
    QCOMPARE(editor->activeArea(), one);

    application->mode(12)->setController(nullptr);
    // The editor outlives the test, so it drops its selection before the book holding those areas
    // is replaced.
    editor->resetSelection();
    DocumentFixture::replaceEditorDocument(editor, new ETPhotoFunModelFotoBook);
}

// The picture editor of a frame: the correction window on the 500 by 500 version; an
// accepted change puts a new picture into the frame, the customer's file stays as it was,
// and the whole edit is one undo step.
void TestEditorAddList::correctingAPlacedPicture()
{
    QTemporaryDir folder;
    // Wider than high, so a quarter turn shows in the size: 60 by 40 becomes 40 by 60.
    const QString file = PhotoFixture::writePicture(folder, QStringLiteral("own.jpg"),
                                                    PhotoFixture::markedPicture({60, 40}, Qt::darkRed));
    QFile original(file);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();

    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    auto *frame = new ETPhotoFunImage(page, QRect(0, 0, 400, 300), 0, true);
    page->addArea(frame, true);
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    frame->setETImage(photo, false, true);
    frame->setAutoCorrection(true);

    QSize shown;
    // The return value stands for the user's answer: true accepts the window's changes, false
    // cancels them. The script writes to a local variable by reference, so it must not run after
    // this function has ended.
    ETEditWindowEasyCorrect::setScriptForTests([&shown](ETEditWindowEasyCorrect &window) {
        shown = window.originalPreview().size();
        window.tabs()->setCurrentIndex(1);
        window.brightnessSlider()->setValue(20);
        window.rotateCW();
        return true;
    });
    ETUndoManager::instance()->clear();
    ETEditorActionModifyArea(frame, ETEditorActionModifyArea::EditContent).perform();
    QCOMPARE(shown.width(), 360);
    QVERIFY(frame->image() != photo);
    // The new picture keeps a link to the one it was made from.
    QCOMPARE(frame->image()->originalImage(), photo);
    QCOMPARE(frame->image()->imageSize(), QSize(40, 60));
    // A brighter picture takes no lab correction on top.
    QVERIFY(!frame->autoCorrection());
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), bytes);
    original.close();
    QVERIFY(ETUndoManager::instance()->undo());
    // Compares pointers: undo brings back the same picture object, not an equal one.
    QCOMPARE(frame->image(), photo);

    // Cancelled: nothing changes, not even the correction flag.
    ETEditWindowEasyCorrect::setScriptForTests([](ETEditWindowEasyCorrect &window) {
        window.effectChanged(ETEditWindowEasyCorrect::Grey);
        return false;
    });
    // The accepted correction switched the flag off; setting it again makes the check below
    // independent of what undo did to it.
    frame->setAutoCorrection(true);
    frame->editContent();
    QCOMPARE(frame->image(), photo);
    QVERIFY(frame->autoCorrection());
    // The script is static and cleanup does not touch it, so it is removed here.
    ETEditWindowEasyCorrect::setScriptForTests({});
    ETUndoManager::instance()->clear();
}

LUMO_TEST(TestEditorAddList)
#include "tst_editoraddlist.moc"
