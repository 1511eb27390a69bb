/*
 * Tests the full-screen preview that shows a document spread by spread. Most tests build a
 * document, wrap its pages in a list of spreads and call show() on their own preview; the last two
 * go through the photo-book editor, which has a preview of its own. Closing runs through
 * ETFullScreenController and finishes only in the event loop, so its effects are awaited with the
 * QTRY macros. The editor, the image cache and the undo manager are singletons, which is why each
 * test row is set up afresh and torn down in a fixed order.
 */
#include "../document/documentfixture.h"
#include "../items/photofixture.h"
#include "lumotest.h"

#include "browse/etfullscreencontroller.h"
#include "core/etconfigmemory.h"
#include "document/etphotofundoublepage.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpagerenderer.h"
#include "document/etphotofunrenderhints.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofuncontrollerpreview.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "editor/etphotofunpreviewarea.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etitemregistry.h"

#include <QPainter>
#include <QCloseEvent>
#include <QPushButton>
#include <QSignalSpy>

class TestEditorPreview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttonsAtBothEnds_data();
    void buttonsAtBothEnds();
    void outOfRangeKeepsTheSpread();
    void keysReachTheButtons();
    void cacheBudgetWhileOpen();
    void paintsTheSpreadOrTheRightPage_data();
    void paintsTheSpreadOrTheRightPage();
    void closingReturnsToTheSpreadShownLast_data();
    void closingReturnsToTheSpreadShownLast();
    void opensAtTheActivePagesSpread();

private:
    // A photo book of ten inner pages, shown by the photo-book editor; its spreads.
    ETPhotoFunModel *book();
    // The preview's button of the text; the test's own preview without one.
    QPushButton *button(const QString &text, ETPhotoFunControllerPreview *preview = nullptr) const;
    ETImage *photo(const QString &name, const QColor &colour);
    void closePreview();

    // Holds the picture files of the test and deletes them when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentFixture> m_fixture;
    // Handed to the preview as a plain pointer, so it must live until the preview is closed. Empty
    // until a test has built its document.
    std::unique_ptr<ETPhotoFunDoublePageListModel> m_spreads;
    std::unique_ptr<ETPhotoFunControllerPreview> m_preview;
};

// Only prepares the surroundings; there is no document or spread list until the test makes one.
void TestEditorPreview::init()
{
    PhotoFixture::restart();
    m_folder = std::make_unique<QTemporaryDir>();
    m_fixture = std::make_unique<DocumentFixture>();
    m_preview = std::make_unique<ETPhotoFunControllerPreview>(ETPhotoFunControllerFotoBook::instance());
}

// Takes things down from user to used: the preview reads the spread list, and the spread list is
// built on the document's page list. Only then is the document replaced.
void TestEditorPreview::cleanup()
{
    closePreview();
    m_preview.reset();
    m_spreads.reset();
    // The editor outlives the test, so it gets a new book in place of the one the test gave it.
    DocumentFixture::replaceEditorDocument(ETPhotoFunControllerFotoBook::instance(), new ETPhotoFunModelFotoBook);
    // Also shared between tests; steps recorded for the old document must not carry over to the
    // next one.
    ETUndoManager::instance()->clear();
    m_fixture.reset();
    m_folder.reset();
    PhotoFixture::restart();
}

// Returns only when the full-screen widget and the preview area are gone, or the wait has timed
// out. cleanup() calls it each time, so it also has to work when nothing is open.
void TestEditorPreview::closePreview()
{
    ETFullScreenController::instance()->finishFullScreen();
    QTRY_VERIFY(!ETFullScreenController::instance()->presentedWidget());
    // Looks at the test's own preview only; a preview opened by the editor has to be awaited
    // separately.
    if (m_preview)
        QTRY_VERIFY(!m_preview->previewArea());
}

// The document leaves the fixture through release() and goes to the editor. Callers may use the
// returned pointer until cleanup() replaces the editor's document.
ETPhotoFunModel *TestEditorPreview::book()
{
    ETPhotoFunModel *document = m_fixture->book(10);
    ETPhotoFunControllerFotoBook::instance()->setModel(m_fixture->release(document));
    m_spreads = std::make_unique<ETPhotoFunDoublePageListModel>(document->pageListModel());
    return document;
}

// The preview must be open, as the search starts at its frame. The text has to match exactly.
QPushButton *TestEditorPreview::button(const QString &text, ETPhotoFunControllerPreview *preview) const
{
    const QWidget *frame = (preview ? preview : m_preview.get())->frame();
    for (QPushButton *candidate : frame->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    // Ends the whole test program, so callers can use the result without checking for null.
    qFatal("No button \"%s\" in the preview", qPrintable(text));
}

// Each picture of a test needs its own name, since the name decides the file in the shared folder.
ETImage *TestEditorPreview::photo(const QString &name, const QColor &colour)
{
    const QString path = PhotoFixture::writePicture(*m_folder, name, PhotoFixture::markedPicture(QSize(300, 200), colour));
    return ETItemRegistry::instance()->imageForFile(QFileInfo(path));
}

// Spreads count from 0, so the last of six is 5. At either end the two buttons leading further
// that way are disabled.
void TestEditorPreview::buttonsAtBothEnds_data()
{
    QTest::addColumn<int>("opened");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<bool>("forwards");
    // Six spreads: the cover and five of inner pages.
    QTest::newRow("first spread") << 0 << false << true;
    QTest::newRow("in between") << 2 << true << true;
    QTest::newRow("last spread") << 5 << true << false;
}

void TestEditorPreview::buttonsAtBothEnds()
{
    QFETCH(int, opened);
    QFETCH(bool, backwards);
    QFETCH(bool, forwards);
    book();
    // The rows rely on this number; with another count, spread 5 would not be the last.
    QCOMPARE(m_spreads->doublePageCount(), 6);
    m_preview->show(m_spreads.get(), opened);
    QCOMPARE(m_preview->index(), opened);
    QCOMPARE(button(QStringLiteral("|<<"))->isEnabled(), backwards);
    QCOMPARE(button(QStringLiteral("<"))->isEnabled(), backwards);
    QCOMPARE(button(QStringLiteral(">"))->isEnabled(), forwards);
    QCOMPARE(button(QStringLiteral(">>|"))->isEnabled(), forwards);
    QVERIFY(button(QStringLiteral("Vorschau schließen"))->isEnabled());
    QCOMPARE(ETFullScreenController::instance()->presentedWidget(), m_preview->frame());
}

// A target outside 0 to 5 leaves the index alone, but gotoPage() still drops the full-size
// pictures from the cache.
void TestEditorPreview::outOfRangeKeepsTheSpread()
{
    ETPhotoFunModel *document = book();
    m_preview->show(m_spreads.get(), 1);
    ETImage *picture = photo(QStringLiteral("voll.jpg"), Qt::blue);
    // Row 3 lies on spread 1, the one being shown.
    auto *frame = new ETPhotoFunImage(document->pageListModel()->pageAt(3), QRect(100, 100, 600, 400), 0, true);
    document->pageListModel()->pageAt(3)->addArea(frame, true);
    frame->setETImage(picture, false, false);
    ETImageCache *cache = ETImageCache::instance();
    QVERIFY(!cache->getImage(picture, ETImageCacheFullRes, 4).isNull());
    // Makes sure the picture is in the cache first; otherwise its absence after gotoPage() would
    // prove nothing.
    QVERIFY(cache->contains(picture, ETImageCacheFullRes));

    // One past the last spread; -1 below is one before the first.
    m_preview->gotoPage(6);
    QCOMPARE(m_preview->index(), 1);
    // The full-size pictures go all the same.
    QVERIFY(!cache->contains(picture, ETImageCacheFullRes));
    m_preview->gotoPage(-1);
    QCOMPARE(m_preview->index(), 1);

    // Next and previous stop at the ends.
    m_preview->gotoLastPage();
    QCOMPARE(m_preview->index(), 5);
    m_preview->gotoNextPage();
    QCOMPARE(m_preview->index(), 5);
    // Goes to spread 0 first, so that the step back has nowhere to go.
    m_preview->gotoFirstPage();
    m_preview->gotoPreviousPage();
    QCOMPARE(m_preview->index(), 0);
}

void TestEditorPreview::keysReachTheButtons()
{
    book();
    m_preview->show(m_spreads.get(), 2);
    QWidget *frame = m_preview->frame();
    // Shortcuts only work in the active window, so the keys have to wait for it.
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    // Each step starts where the one before ended: opened at 2, Home leads to 0, Right twice to 2,
    // Left to 1, End to 5 and Left to 4.
    const QList<QPair<Qt::Key, int>> steps{
        {Qt::Key_Home, 0}, {Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1}, {Qt::Key_End, 5}, {Qt::Key_Left, 4},
    };
    for (const auto &[key, index] : steps) {
        QTest::keyClick(frame, key);
        // A shortcut clicks its button with the short press animation.
        QTRY_COMPARE(m_preview->index(), index);
    }
    // Created after the steps, so it counts only what closing emits: one signal carrying spread 4,
    // where the last step ended.
    QSignalSpy position(m_preview.get(), &ETPhotoFunControllerPreview::currentPosition);
    QTest::keyClick(frame, Qt::Key_Escape);
    QTRY_COMPARE(position.count(), 1);
    QCOMPARE(position.first().first().toInt(), 4);
    QTRY_VERIFY(!m_preview->frame());
}

// The preview changes the cache budget for full-size pictures while it is open and restores the
// previous one on closing.
void TestEditorPreview::cacheBudgetWhileOpen()
{
    book();
    ETImageCache *cache = ETImageCache::instance();
    // Any value other than PreviewCacheBudget would do; with the same one the restoring could not
    // be seen.
    cache->setMaxCost(ETImageCacheFullRes, 12345);
    m_preview->show(m_spreads.get(), 0);
    QCOMPARE(cache->maxCost(ETImageCacheFullRes), ETPhotoFunControllerPreview::PreviewCacheBudget);
    // A second opening while one is open keeps the budget of before the first.
    m_preview->show(m_spreads.get(), 1);
    // Had the second show() saved the budget again, it would have stored PreviewCacheBudget, and
    // closing would restore that instead of 12345.
    QCOMPARE(m_preview->savedCacheBudget(), 12345);
    closePreview();
    QCOMPARE(cache->maxCost(ETImageCacheFullRes), 12345);
}

// For a one-sided calendar the preview shows the right page alone, for a two-sided one the whole
// spread.
void TestEditorPreview::paintsTheSpreadOrTheRightPage_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("rightPageAlone");
    QTest::newRow("one-sided calendar") << "CAL9" << true;
    QTest::newRow("two-sided calendar") << "CAL7" << false;
}

void TestEditorPreview::paintsTheSpreadOrTheRightPage()
{
    QFETCH(QString, type);
    QFETCH(bool, rightPageAlone);
    // This document stays with the fixture and is not given to the editor; only its spread list is
    // shown.
    ETPhotoFunModel *calendar = m_fixture->calendar(4, type);
    m_spreads = std::make_unique<ETPhotoFunDoublePageListModel>(calendar->pageListModel());
    const ETPhotoFunDoublePage spread = m_spreads->doublePageAt(1);
    // Both calendar types have a left page here, so showing the right one alone is the preview's
    // choice and not a gap in the spread.
    QVERIFY(spread.leftPage() && spread.rightPage());
    // A picture on each page, so that either page shows.
    const QList<QPair<ETPhotoFunPage *, QColor>> pictures{{spread.leftPage(), Qt::red}, {spread.rightPage(), Qt::green}};
    for (const auto &[page, colour] : pictures) {
        auto *frame = new ETPhotoFunImage(page, QRect(100, 100, 1800, 800), 0, true);
        page->addArea(frame, true);
        // The colour names the file: red is "#ff0000", which without its first character gives
        // "ff0000.jpg". The two pages thus get separate files.
        frame->setETImage(photo(colour.name().mid(1) + QStringLiteral(".jpg"), colour), false, false);
    }
    m_preview->show(m_spreads.get(), 1);
    ETPhotoFunPreviewArea *area = m_preview->previewArea();
    QVERIFY(area);
    // The area gets its final size only once the window is laid out, and the comparison image is
    // made in that size.
    QTRY_VERIFY(area->width() > 100 && area->height() > 100);

    // Same pixel format as the image painted below, so that the two can be compared directly.
    const QImage shown = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Paints the expected picture straight through the renderer, with the size, background and
    // resolution setting of the preview area; a difference in one of them could make the images
    // differ.
    const auto painted = [&](bool alone) {
        QImage image(area->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setBackground(area->palette().brush(QPalette::Window));
        const int flags = ETConfigMemory::instance()->useHighResolution ? 32 : 0;
        if (alone)
            ETPhotoFunPageRenderer::paintFitted(ETPhotoFunRenderOptions(), &painter, spread.rightPage(), image.size(),
                                                ETPhotoFunRenderHints(), flags);
        else
            ETPhotoFunPageRenderer::paintDoublePageFitted(ETPhotoFunRenderOptions(), &painter, spread, image.size(),
                                                          ETPhotoFunRenderHints(), flags);
        return image;
    };
    // If both ways of painting gave the same image, the next comparison could not tell which one
    // the preview used.
    QVERIFY(painted(true) != painted(false));
    QCOMPARE(shown, painted(rightPageAlone));
}

void TestEditorPreview::closingReturnsToTheSpreadShownLast_data()
{
    QTest::addColumn<bool>("byWindowManager");
    QTest::newRow("Vorschau schließen") << false;
    QTest::newRow("closed by the window manager") << true;
}

// Opens the preview through the editor and leaves it on another spread; the editor must then move
// to that spread, whichever way the preview was closed.
void TestEditorPreview::closingReturnsToTheSpreadShownLast()
{
    QFETCH(bool, byWindowManager);
    ETPhotoFunModel *document = book();
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    // Row 3 belongs to spread 1, so the preview opens there and two steps forward lead to 3.
    editor->setActivePageAndArea(document->pageListModel()->pageAt(3), nullptr, false);
    editor->showPreview();
    QCOMPARE(editor->previewController()->index(), 1);
    ETPhotoFunControllerPreview *preview = editor->previewController();
    QVERIFY(preview->frame());
    preview->gotoNextPage();
    preview->gotoNextPage();
    QCOMPARE(preview->index(), 3);
    if (byWindowManager) {
        // Sent straight to the frame, which gets the same event when the window manager closes it.
        QCloseEvent event;
        QCoreApplication::sendEvent(preview->frame(), &event);
    } else {
        // The preview is passed explicitly, because button() would otherwise search the test's own
        // one, which was not opened here.
        button(QStringLiteral("Vorschau schließen"), preview)->click();
    }
    QTRY_COMPARE(editor->currentDoublePage(), 3);
    QTRY_VERIFY(!preview->frame());
    QVERIFY(!ETFullScreenController::instance()->presentedWidget());
}

void TestEditorPreview::opensAtTheActivePagesSpread()
{
    ETPhotoFunModel *document = book();
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    // Inner pages 5 and 6 (rows 7 and 8) face each other on spread 3.
    ETPhotoFunPage *page = document->pageListModel()->pageAt(7);
    // Confirms the layout the test relies on, so that a wrong index further down can only come
    // from opening the preview.
    QCOMPARE(m_spreads->doublePageIndexOfPage(page), 3);
    editor->setActivePageAndArea(page, nullptr, false);
    editor->showPreview();
    QCOMPARE(editor->previewController()->index(), 3);
    closePreview();
    // closePreview() waits for the area of the test's own preview, but this one belongs to the
    // editor and needs its own wait.
    QTRY_VERIFY(!editor->previewController()->previewArea());
}

LUMO_TEST(TestEditorPreview)
#include "tst_editorpreview.moc"
