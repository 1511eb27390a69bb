/*
 * Drives the controllers of the four product kinds through documents, combo boxes, templates and
 * menus and checks the resulting document, widgets and undo history. Each test takes a document
 * from the fixture, releases it to the editor with setModel(), acts on the editor and reads the
 * result back. Editors, undo manager, registries and requester are process-wide, so init() and
 * cleanup() bring the shared ones back to a known state around each row. Answers to questions have
 * to be queued before the call that asks them, because the question is put and answered inside
 * that call.
 */
#include "../document/documentfixture.h"
#include "../document/projectfixture.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/etproductprintfun.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttypeconfigfotobook.h"
#include "core/etplatformindependent.h"
#include "document/etcommand.h"
#include "document/etphotofunareageometry.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "document/etphotofuntext.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontrollercalendar.h"
#include "editor/etphotofuncontrollercard.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofuncontrollergift.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "editor/etphotofunkindrules.h"
#include "items/etimage.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etimagelist.h"
#include "items/etitemcalendar.h"
#include "items/etitemfotobook.h"
#include "items/etitemregistry.h"
#include "order/etoptimizejob.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateareadefinition.h"
#include "templates/etphotofuntemplatelist.h"
#include "templates/etphotofuntemplatelistmodel.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etphotofuntemplateselectioncontrollerbackgrounds.h"
#include "ui/etphotofuntemplateselectioncontrollerlayouts.h"
#include "ui/etrequestercontroller.h"

#include <QAction>
#include <QComboBox>
#include <QDomDocument>
#include <QStackedWidget>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Templates for every kind of page.
constexpr int kindEveryPageType = 0xffff;

// Stacks the slots downwards without overlap: each is 200 high and the next begins 300 further
// down. Slot 0 covers 100 to 300, and slot 4, the fifth, starts at 1300 and ends at 1500, well
// inside the 2970 high pages used here.
void kindAddImageSlots(ETPhotoFunTemplate *layout, int count)
{
    for (int i = 0; i < count; ++i) {
        ETPhotoFunTemplateAreaDefinition slot;
        slot.setType(ETPhotoFunTemplateAreaDefinition::ImageType);
        slot.setRect(QRect(100, 100 + i * 300, 200, 200));
        slot.setAlign(ETPhotoFunTemplateAreaDefinition::AlignAnywhere);
        layout->addAreaDefinition(slot);
    }
}

// Layouts and backgrounds alike are looked up among the page's background templates, so one check
// serves both kinds.
bool kindPageHas(const ETPhotoFunPage *page, ETPhotoFunTemplate *photoFunTemplate)
{
    return page->backgroundTemplates().contains(photoFunTemplate);
}

} // namespace

// The editors of the four product kinds: what each adds to the base and where they differ.
class TestKindControllers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bookTypeForCoverTemplates_data();
    void bookTypeForCoverTemplates();
    void pageCountBoxIsOneUndoStep();
    void picturesTakeTheirNewPagesAlong_data();
    void picturesTakeTheirNewPagesAlong();
    void refusedBindingSnapsBack();
    void bindingBoxNamesTheBooksBinding_data();
    void bindingBoxNamesTheBooksBinding();
    void newBindingShowsItsCovers();
    void softcoverKeepsTheCustomersCover();
    void templateFilter_data();
    void templateFilter();
    void doubleClickedTemplateOnBookPages_data();
    void doubleClickedTemplateOnBookPages();
    void giftTakesTemplatesOnLowerPagesOnly();
    void declinedOverwriteChangesNothing();
    void openItemTakesOnlyItsKind();
    void calendarPageButtons();
    void yearCalendarHidesTheStrip();
    void optionsMenus();
    void leftSideTabsFollowTheSpread();
    void cardOffers_data();
    void cardOffers();
    void newCardHasTheFoldedCardType();

private:
    // The book's spread index of the page.
    int spreadOf(ETPhotoFunController *editor, const ETPhotoFunPage *page) const;

    // Made anew for each data row and released last in cleanup(), since documents and templates in
    // the editors depend on it.
    std::unique_ptr<ProjectFixture> m_fixture;
    // Points at the editor singleton and is not owned. What a test changes in the editor outlives
    // the test unless it is taken back.
    ETPhotoFunControllerFotoBook *m_book = nullptr;
};

void TestKindControllers::init()
{
    m_fixture = std::make_unique<ProjectFixture>();
    // Recorded questions pile up across tests. A test that counts them, such as
    // declinedOverwriteChangesNothing(), relies on starting from none.
    ETRequesterController::clearRecordedBoxes();
    m_book = ETPhotoFunControllerFotoBook::instance();
    ETUndoManager::instance()->clear();
}

void TestKindControllers::cleanup()
{
    // The documents the editors took go while the fixture's resources are still there.
    DocumentFixture::replaceEditorDocument(m_book, new ETPhotoFunModelFotoBook);
    DocumentFixture::replaceEditorDocument(ETPhotoFunControllerCalendar::instance(), new ETPhotoFunModelCalendar);
    // Cleared after the documents were replaced and before the fixture goes, so no undo step is
    // left that refers to either.
    ETUndoManager::instance()->clear();
    // An answer that was queued but never asked for would otherwise be given to the first question
    // of a later test.
    ETRequesterController::clearAnswers();
    m_fixture.reset();
}

int TestKindControllers::spreadOf(ETPhotoFunController *editor, const ETPhotoFunPage *page) const
{
    // The index depends on the page order at the time of the call. It has to be asked for again
    // after pages were inserted or removed.
    return editor->doublePageModel()->doublePageIndexOfPage(page);
}

void TestKindControllers::bookTypeForCoverTemplates_data()
{
    // The page types are a bit mask. The last row passes 6, which is 2 and 4 together; no single
    // kind of cover matches, and the result is 100 whatever the current book is.
    QTest::addColumn<int>("pageTypes");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("softcoverNote");
    // The same full-cover template gives 14 on ALB15 but 17 on ALB17: a current book that already
    // has a full cover keeps its type, another one is taken to a softcover.
    QTest::newRow("full cover on a hardcover") << 64 << 1 << "ALB15" << 14 << true;
    QTest::newRow("full cover on a full-cover book") << 64 << 1 << "ALB17" << 17 << false;
    QTest::newRow("spine on a full-cover book") << 1 << 2 << "ALB17" << 17 << false;
    QTest::newRow("full cover, no document") << 64 << 4 << QString() << 16 << true;
    QTest::newRow("clamp cover on a full-cover book") << 2 << 1 << "ALB17" << 6 << false;
    QTest::newRow("clamp back landscape") << 4 << 2 << "ALB15" << 8 << false;
    QTest::newRow("foil") << 8 << 1 << "ALB15" << 9 << false;
    QTest::newRow("two kinds at once") << 6 << 1 << "ALB17" << 100 << false;
}

void TestKindControllers::bookTypeForCoverTemplates()
{
    QFETCH(int, pageTypes);
    QFETCH(int, orientation);
    QFETCH(QString, current);
    QFETCH(int, code);
    QFETCH(bool, softcoverNote);
    // A book whose covers are one full cover, beside the fixture's books.
    const QString config = ETPlatformIndependent::resourceDirectory() + QStringLiteral("/fotobook.xml");
    QFile file(config);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray xml = file.readAll();
    file.close();
    // Puts the new album in front of the closing tag and writes the tag again, which keeps the
    // file well-formed.
    xml.replace("</fotobooks>", "<album name=\"ALB17\" safetymargin=\"50\" bleedmargin=\"30\" binding=\"hardcover\" "
                                "orientation=\"portrait\" space=\"600cm2\"><usablesize width=\"2100\" height=\"2970\"/>"
                                "<pages>fullcover, spine, normalpages</pages></album></fotobooks>");
    LumoTest::writeFile(config, xml);
    // Must follow the write. A configuration read earlier would not know ALB17, and the rows with
    // that type would be judged without its page list.
    ETProductTypeConfigFotoBook::resetForTests();

    // An empty name stands for having no document and is passed as a default-made type, not as a
    // type with an empty name.
    const ETProductType type = current.isEmpty() ? ETProductType() : ETProductType(current);
    // Lives until the end of the function. ignoreMessage() fails the test when the announced
    // message does not come, so debug output must be on during the call below.
    const LumoTest::DebugLinesOn debugLines;
    if (softcoverNote)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("gibt immer softcover")));
    QCOMPARE(ETPhotoFunControllerFotoBook::currentBookTypeFor(pageTypes, orientation, type).code(), code);
}

void TestKindControllers::pageCountBoxIsOneUndoStep()
{
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    // The fixture gives the document up here and the editor takes it over. The local pointer stays
    // usable because the editor keeps that same object as its model.
    m_book->setModel(m_fixture->documents().release(book));
    // The box as the editor screen places it; the boxes fill when the mode comes up.
    QComboBox box;
    m_book->addWidget(ETPhotoFunControllerFotoBook::PageCountGroup, &box);
    // The activated signal comes from user choices only, not from filling the box or setting its
    // index by code, so modeActivated() can fill the box without changing the book.
    connect(&box, &QComboBox::activated, m_book, &ETPhotoFunControllerFotoBook::setPagesToComboboxValue);
    m_book->modeActivated(true);
    // From 24 to 96 pages in steps of 8 makes (96 - 24) / 8 + 1 = 10 entries.
    QCOMPARE(box.count(), 10);
    QCOMPARE(box.itemText(0), QStringLiteral("24 Seiten"));
    QCOMPARE(box.itemText(9), QStringLiteral("96 Seiten"));
    QCOMPARE(box.currentIndex(), 0);

    // Emitting the signal does not move the box. Entry 2 stands for 24 + 2 * 8 = 40 pages, and the
    // index can be 2 afterwards only because the editor set it from the document.
    emit box.activated(2);
    QCOMPARE(book->numberOfNormalPages(), 40);
    QCOMPARE(box.currentIndex(), 2);
    // Sixteen pages are added, yet a single undo has to take them all back.
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Seitenanzahl ändern")});

    ETUndoManager::instance()->undo();
    QCOMPARE(book->numberOfNormalPages(), 24);
    QCOMPARE(box.currentIndex(), 0);
    // Takes the local box out of the group of the long-lived editor before the box goes out of
    // scope.
    m_book->controlGroup(ETPhotoFunControllerFotoBook::PageCountGroup)->widgets = ETWidgetGroup();
}

void TestKindControllers::picturesTakeTheirNewPagesAlong_data()
{
    // Both ways of adding pictures have to end in the same document. They differ only in the name
    // of the undo step and in when the pictures are placed.
    QTest::addColumn<bool>("drop");
    QTest::newRow("added from the picture list") << false;
    QTest::newRow("dropped on the last frame") << true;
}

void TestKindControllers::picturesTakeTheirNewPagesAlong()
{
    QFETCH(bool, drop);
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    // One frame on every normal page, also on those the book grows by.
    ETPhotoFunTemplate *layout = m_fixture->documents().addTemplate(QStringLiteral("Ein Bild"));
    layout->setType(ETPhotoFunTemplate::FotoBookKind);
    layout->setPageType(kindEveryPageType);
    layout->setCategory(QStringLiteral("Layouts"));
    layout->setTotalSize(QSize(2100, 2970));
    kindAddImageSlots(layout, 1);
    // Applied from page 3 to all normal pages, so each of them offers exactly one frame. That
    // makes the number of frames left after the active one predictable.
    QVERIFY(pages->setPageTemplate(layout, pages->pageAt(3), ETPhotoFunPageListModel::AllNormalPages, 0));
    m_book->setModel(m_fixture->documents().release(book));
    ETPhotoFunPage *last = pages->pageAt(pages->lastNonEmptyIndex());
    QVERIFY(last->isNormalPage());
    const ETPhotoFunAreaList frames = last->areasOfType(ETPhotoFunArea::ImageType);
    QCOMPARE(frames.size(), 1);
    // Kept to check after redo that the same frame object is filled again.
    ETPhotoFunArea *lastFrame = frames.at(0);
    // The spread is brought up first, then the page and frame on it are made active. The active
    // frame is where the editor starts placing the pictures.
    m_book->gotoDoublePage(spreadOf(m_book, last));
    m_book->setActivePageAndArea(last, lastFrame, true);
    ETImageList pictures;
    const QString folder = m_fixture->path(QStringLiteral("bilder"));
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"}) {
        const QString file = ProjectFixture::writePicture(folder, QLatin1String(name));
        pictures.append(ETItemRegistry::instance()->imageForFile(QFileInfo(file)));
    }
    // Counts afresh on each call over all pages, so it can be asked again while the pictures are
    // still being placed and after undo and redo.
    const auto placed = [book] {
        int count = 0;
        for (const ETPhotoFunPage *page : book->pages()) {
            for (const ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType))
                count += area->image() ? 1 : 0;
        }
        return count;
    };
    const ETCommandQueue &history = ETUndoManager::instance()->commandQueue();
    // Drops the steps of the preparation. From here on the history counts as unchanged, which is
    // what the isClean() checks below measure against.
    ETUndoManager::instance()->clear();

    // Three pictures from the last page's frame on: the book grows by a page step.
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    if (drop) {
        // The mime data must outlive the drop, which only borrows the pointer.
        const std::unique_ptr<QMimeData> data(pictures.toMimeData());
        // Their sizes are read away from the window's thread while they are dragged.
        QVERIFY(LumoTest::factsKnown(pictures));
        // Aims at the centre of the last frame, so the drop hits that frame and not the page
        // around it.
        QVERIFY(m_book->dropWithUndo(ETPhotoFunAreaGeometry(last, lastFrame->positionRect().center(), 0), data.get()));
    } else {
        m_book->addList(pictures.toOrderableItemList());
        // Placed once their sizes were read away from the window's thread.
        QTRY_COMPARE(placed(), 3);
    }
    // The first picture fills the last page's frame and two are left over. The book grows only in
    // steps of 8, from 24 to 32, so six of the new pages stay without a picture.
    QCOMPARE(book->numberOfNormalPages(), 32);
    QCOMPARE(placed(), 3);
    // Growing the book and placing the pictures are one step, named after the user's action and
    // not after the page change.
    QCOMPARE(DocumentFixture::undoSteps(),
             QStringList{drop ? QStringLiteral("Drag'n'Drop") : QStringLiteral("Hinzufügen")});
    QVERIFY(!history.isClean());

    // Undone, the book has its old size again and is as unchanged as the history says.
    m_book->undo();
    QCOMPARE(book->numberOfNormalPages(), 24);
    // Undo gives back the same page object as the last one, so pointers taken before the pictures
    // were added are still good.
    QCOMPARE(pages->pageAt(pages->lastNonEmptyIndex()), last);
    QCOMPARE(placed(), 0);
    QVERIFY(history.isClean());

    m_book->redo();
    QCOMPARE(book->numberOfNormalPages(), 32);
    QCOMPARE(placed(), 3);
    // Redo fills the original frame again with the first picture, so the order of the list is kept
    // as well.
    QCOMPARE(lastFrame->image(), pictures.first());
    QVERIFY(!history.isClean());
}

void TestKindControllers::refusedBindingSnapsBack()
{
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    m_book->setModel(m_fixture->documents().release(book));
    QComboBox box;
    m_book->addWidget(ETPhotoFunControllerFotoBook::BindingGroup, &box);
    connect(&box, &QComboBox::textActivated, m_book, &ETPhotoFunControllerFotoBook::setBindingType);
    m_book->modeActivated(true);
    // Adds a name no binding has and selects it, so the box shows the wrong entry when the signal
    // arrives, as it would after a user's choice.
    box.addItem(QStringLiteral("Keine Bindung"));
    box.setCurrentIndex(box.count() - 1);
    const ETProductType before = book->productType();

    emit box.textActivated(QStringLiteral("Keine Bindung"));
    QCOMPARE(book->productType(), before);
    // Nothing changed in the document, so the editor has to write the binding back into the box
    // itself or it would go on showing the refused one.
    QCOMPARE(box.currentText(), before.bindingName());
    // The step is in the history even though the type stayed as it was.
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Bindung wechseln")});
    m_book->controlGroup(ETPhotoFunControllerFotoBook::BindingGroup)->widgets = ETWidgetGroup();
}

void TestKindControllers::bindingBoxNamesTheBooksBinding_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("choice");

    QTest::newRow("hardcover, a binding of the theme") << "ALB15" << true;
    // The normal theme offers hard, soft and clamp covers; the small book has a foil binding.
    QTest::newRow("A6 book, its binding not the theme's") << "ALB9" << false;
}

// The binding box always names the binding the book has; it offers a choice only where the
// book comes in other bindings of the theme.
void TestKindControllers::bindingBoxNamesTheBooksBinding()
{
    QFETCH(QString, type);
    QFETCH(bool, choice);
    // Books and products are both needed: which bindings the box can offer depends on the types
    // known and on the products there are for them.
    QVERIFY(m_fixture->useShippedBooks());
    QVERIFY(m_fixture->useShippedProducts());
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    book->setProductType(ETProductType(type));
    m_book->setModel(m_fixture->documents().release(book));
    // No signal is connected here; the test only reads what modeActivated() puts into the box.
    QComboBox box;
    m_book->addWidget(ETPhotoFunControllerFotoBook::BindingGroup, &box);
    m_book->modeActivated(true);
    const QString own = book->productType().bindingName();
    QCOMPARE(box.currentText(), own);
    // findText() returns the first match. Being equal to the current index, it shows that the name
    // is not listed a second time further up.
    QCOMPARE(box.findText(own), box.currentIndex());
    // A box with a single entry is disabled, so the binding can be read but not opened as a
    // choice.
    QCOMPARE(box.isEnabled(), choice);
    QCOMPARE(box.count() > 1, choice);
    m_book->controlGroup(ETPhotoFunControllerFotoBook::BindingGroup)->widgets = ETWidgetGroup();
}

// The binding box takes the shipped clamp book to the hardcover: the editor shows the
// hardcover's covers with its spine at once, and undo brings the clamp covers back.
void TestKindControllers::newBindingShowsItsCovers()
{
    QVERIFY(m_fixture->useShippedBooks());
    QVERIFY(m_fixture->useShippedProducts());
    QVERIFY(m_fixture->loadShippedTemplates());
    const ETProductType clamp(QStringLiteral("ALB6"));
    const ETProductType hardcover(QStringLiteral("ALB15"));
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    // Filled from the product's template, which gives the book its type and its pages. An empty
    // book has no cover spread to look at.
    book->setTemplate(ETPhotoFunTemplateRegistry::instance()->templateForProduct(
        ETProductRegistry::instance()->productForType(clamp)));
    m_book->setModel(m_fixture->documents().release(book));
    // Taken before the change, as the expected page sequences of both bindings are worked out for
    // the same number of pages.
    const int pages = book->numberOfNormalPages();
    QVERIFY(!m_book->doublePageModel()->doublePageAt(0).spinePage());

    // Changing the binding asks the user first, and the queued answer agrees.
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    m_book->setBindingType(hardcover.bindingName());
    QCOMPARE(book->productType(), hardcover);
    // Compares the whole sequence of page types, so a cover page in the wrong place or one left
    // over from the clamp book shows up too.
    QCOMPARE(DocumentFixture::pageTypes(book), hardcover.pageTypes(pages));
    // Fetched again after the change. A spread read before would still describe the clamp covers.
    const ETPhotoFunDoublePage covers = m_book->doublePageModel()->doublePageAt(0);
    QVERIFY(covers.spinePage());
    QCOMPARE(covers.spinePage(), book->pageListModel()->spine());
    QCOMPARE(covers.leftPage()->pageType(), int(ETPhotoFunPageProperties::BackCover));
    QCOMPARE(covers.rightPage()->pageType(), int(ETPhotoFunPageProperties::FrontCover));
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Bindung wechseln")});

    // One undo has to restore the type, the pages and the spreads the editor shows.
    m_book->undo();
    QCOMPARE(book->productType(), clamp);
    QCOMPARE(DocumentFixture::pageTypes(book), clamp.pageTypes(pages));
    QVERIFY(!m_book->doublePageModel()->doublePageAt(0).spinePage());
}

namespace {

// What the lab receives of a book's front cover (page 0): the order text's picture and text
// blocks there and the declaration's parts there, each picture by the size of its prepared
// file.
QStringList kindCoverForTheLab(ETPhotoFunModelFotoBook *book)
{
    // Holds the prepared picture files and is deleted with them at the end of the function, so
    // their sizes have to be read before that.
    QTemporaryDir pool;
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(pool.path()));
    // The item works on the caller's document. takeModel() on both ways out gets it back, so the
    // item does not take the document with it and the caller can still delete it.
    ETItemFotoBook item(book);
    QStringList found;
    // Has to run before the order text and the declaration are read, because both name the files
    // this job prepares.
    if (!item.optimizeJob()->run(false)) {
        item.takeModel();
        return {QStringLiteral("not prepared")};
    }
    // Only the file name counts; it is looked up in the temporary folder whatever path stands in
    // the order. The reader asks for the size without decoding the picture, and a file it cannot
    // read comes out as "-1x-1".
    const auto picture = [&pool](const QString &name) {
        const QSize size = QImageReader(QDir(pool.path()).filePath(QFileInfo(name).fileName())).size();
        return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    };
    QHash<QString, QString> text;
    // Joined and split again because one entry can hold several lines. "ALPAGE1=0" becomes the key
    // ALPAGE1 with the value 0; only the first equals sign separates, so a text may contain more
    // of them.
    for (const QString &line : item.orderTextLines().join(QLatin1Char('\n')).split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Leaves out lines without an equals sign and lines that begin with one, as neither has a
        // key.
        if (equals > 0)
            text.insert(line.left(equals), line.mid(equals + 1));
    }
    // "FILE" stands for the first picture, "FILE<n>" for the later ones.
    for (int n = 1; text.contains(QStringLiteral("ALPAGE%1").arg(n)); ++n) {
        // Page 0 is the front cover here. The loop runs over all numbered pictures and stops at
        // the first number that is missing, so the numbering has to be without gaps.
        if (text.value(QStringLiteral("ALPAGE%1").arg(n)) == QLatin1String("0"))
            found << QStringLiteral("text: picture ")
                    + picture(text.value(n == 1 ? QStringLiteral("FILE") : QStringLiteral("FILE%1").arg(n)));
    }
    for (int n = 1; text.contains(QStringLiteral("ALTEXTPAGE%1").arg(n)); ++n) {
        // Text blocks are numbered on their own, from 1 again, independent of the pictures.
        if (text.value(QStringLiteral("ALTEXTPAGE%1").arg(n)) == QLatin1String("0"))
            found << QStringLiteral("text: words ") + text.value(QStringLiteral("ALFREETEXT%1").arg(n));
    }
    QDomDocument declaration;
    QDomElement order = declaration.createElement(QStringLiteral("order"));
    declaration.appendChild(order);
    item.writeOrderXml(declaration, order, 1, item.product(), 0);
    const QDomNodeList parts = order.elementsByTagName(QStringLiteral("part"));
    for (int i = 0; i < parts.size(); ++i) {
        const QDomElement part = parts.at(i).toElement();
        // The declaration covers the whole book; parts on other pages than the front cover are
        // passed over.
        if (part.attribute(QStringLiteral("position_page")) != QLatin1String("0"))
            continue;
        if (part.attribute(QStringLiteral("type")) == QLatin1String("file"))
            found << QStringLiteral("declaration: picture ") + picture(part.attribute(QStringLiteral("filename")));
        else if (part.attribute(QStringLiteral("type")) == QLatin1String("text"))
            found << QStringLiteral("declaration: words ") + part.attribute(QStringLiteral("text"));
    }
    item.takeModel();
    ETImageDiskHandlingPool::instance()->clearWorkDir();
    // Brings the lines into a fixed order: the declaration's picture and words first, then the
    // order text's picture and words. The caller's access by index relies on it.
    found.sort();
    return found;
}

} // namespace

// The binding box takes a new hardcover with the customer's picture and words on its cover
// to the softcover: the cover keeps them, in the editor, after saving and opening the book
// again and in what the lab receives; undo gives the hardcover back with them.
void TestKindControllers::softcoverKeepsTheCustomersCover()
{
    QVERIFY(m_fixture->useShippedBooks());
    QVERIFY(m_fixture->useShippedProducts());
    QVERIFY(m_fixture->loadShippedTemplates());
    // Registers the softcover with 26, 34 and 42 pages, so there are products the book can change
    // to.
    for (int pages = 26; pages <= 42; pages += 8)
        ProjectFixture::addBookProduct(QStringLiteral("ALB14"), pages);
    ProjectFixture::addPreviewTemplate(QStringLiteral("ALB14"), ETPhotoFunTemplate::FotoBookPreviewKind);
    const ETProductType hardcover(QStringLiteral("ALB15"));
    const ETProductType softcover(QStringLiteral("ALB14"));
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    book->setTemplate(ETPhotoFunTemplateRegistry::instance()->templateForProduct(
        ETProductRegistry::instance()->productForType(hardcover)));
    m_book->setModel(m_fixture->documents().release(book));
    const QString photo =
        ProjectFixture::writePicture(m_fixture->path(QStringLiteral("fotos")), QStringLiteral("cover.jpg"), QSize(900, 600));
    const auto frames = [book](int type) {
        return book->pageListModel()->frontCover()->areasOfType(type);
    };
    // The cover must offer exactly one picture frame, or the single picture in the expected list
    // would not describe it fully.
    QCOMPARE(frames(ETPhotoFunArea::ImageType).size(), 1);
    static_cast<ETPhotoFunImage *>(frames(ETPhotoFunArea::ImageType).first())
        ->setETImage(ETItemRegistry::imageForFile(QFileInfo(photo)), false, false);
    // Fills each text frame on the cover. The expected list has the words once, so the comparison
    // below also shows that there is just one such frame.
    for (ETPhotoFunArea *text : frames(ETPhotoFunArea::TextType))
        static_cast<ETPhotoFunText *>(text)->setText(QStringLiteral("Urlaub 2026"));
    // Describes a cover by its contents alone. Page type, frame positions and layout may change
    // with the binding, and the sorting keeps the order of the areas out of the comparison.
    const auto cover = [](const ETPhotoFunModel *document) {
        QStringList content;
        for (const ETPhotoFunArea *area : document->pageListModel()->frontCover()->areas()) {
            if (area->image())
                content << QStringLiteral("picture ") + area->image()->fileInfo().fileName();
            if (const auto *text = qobject_cast<const ETPhotoFunText *>(area))
                content << QStringLiteral("words ") + text->plainText();
        }
        content.sort();
        return content;
    };
    const QStringList designed{"picture cover.jpg", "words Urlaub 2026"};
    QCOMPARE(cover(book), designed);

    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    m_book->setBindingType(softcover.bindingName());
    QCOMPARE(book->productType(), softcover);
    // The softcover has one full cover in place of separate cover pages, and frontCover() returns
    // that page.
    QCOMPARE(book->pageListModel()->frontCover()->pageType(), int(ETPhotoFunPageProperties::FullCover));
    QCOMPARE(cover(book), designed);

    const QString file = m_fixture->path(QStringLiteral("Urlaub.qpb"));
    QVERIFY(book->save(QFileInfo(file)));
    // A second document read from the file, apart from the one in the editor. It belongs to this
    // test and is deleted after the lab's view of it was taken.
    auto *reopened = new ETPhotoFunModelFotoBook(QFileInfo(file));
    QCOMPARE(reopened->productType(), softcover);
    QCOMPARE(cover(reopened), designed);
    const QStringList lab = kindCoverForTheLab(reopened);
    delete reopened;
    // Expects one picture and one text in the order text and the same again in the declaration,
    // which makes four lines. The lines are printed on failure, as the counts alone would not say
    // which one is missing.
    QVERIFY2(lab.size() == 4 && lab.filter(QStringLiteral("picture")).size() == 2
                 && lab.filter(QStringLiteral("words Urlaub 2026")).size() == 2,
             qPrintable(lab.join(QLatin1Char('\n'))));
    QCOMPARE(lab.at(0).section(QLatin1Char(' '), -1), lab.at(2).section(QLatin1Char(' '), -1));

    // Saving in between does not cut off the history: the change of binding can still be undone.
    m_book->undo();
    QCOMPARE(book->productType(), hardcover);
    QCOMPARE(cover(book), designed);
}

void TestKindControllers::templateFilter_data()
{
    QTest::addColumn<QString>("productType");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<bool>("layout");
    QTest::addColumn<bool>("kept");
    QTest::newRow("portrait layout, portrait book") << "ALB15" << 1 << 3 << true << true;
    QTest::newRow("landscape layout, portrait book") << "ALB15" << 2 << 3 << true << false;
    // The value 63 includes the portrait bit, yet the layout is refused. A layout has to state
    // exactly the book's orientation; merely allowing it is not enough.
    QTest::newRow("layout for any orientation") << "ALB15" << 63 << 1 << true << false;
    // Without picture slots the orientation does not matter.
    QTest::newRow("landscape background picture") << "ALB15" << 2 << 0 << false << true;
    QTest::newRow("four pictures on the small book") << "ALB9" << 1 << 4 << true << true;
    // Together with the row before and the one after, this fixes the limit: the small book takes
    // four pictures and not five, a larger one takes five.
    QTest::newRow("five pictures on the small book") << "ALB9" << 1 << 5 << true << false;
    QTest::newRow("five pictures on a large book") << "ALB15" << 1 << 5 << true << true;
    QTest::newRow("landscape layout, landscape book") << "ALB13" << 2 << 2 << true << true;
}

void TestKindControllers::templateFilter()
{
    QFETCH(QString, productType);
    QFETCH(int, orientation);
    QFETCH(int, pictures);
    QFETCH(bool, layout);
    QFETCH(bool, kept);
    ETPhotoFunTemplate *candidate = m_fixture->documents().addEmptyTemplate(QStringLiteral("Kandidat"));
    candidate->setOrientation(orientation);
    // Size and slots are what make the candidate a layout to the filter. Without them it counts as
    // a background, and the category is not set in either case.
    if (layout) {
        candidate->setTotalSize(QSize(2100, 2970));
        kindAddImageSlots(candidate, pictures);
    }
    // The list holds the single candidate, so contains() answers directly whether the filter let
    // it through.
    ETPhotoFunTemplateList all;
    all.append(candidate);
    QCOMPARE(ETPhotoFunKindRules::fittingTemplates(all, ETProductType(productType)).contains(candidate), kept);
}

void TestKindControllers::doubleClickedTemplateOnBookPages_data()
{
    // Travels as an int in the test data and is turned back into the rule type before use.
    QTest::addColumn<int>("rules");
    QTest::addColumn<bool>("layout");
    QTest::addColumn<bool>("backCoverTakesIt");
    QTest::newRow("book, background") << int(ETPhotoFunKindRules::BookTargets) << false << true;
    QTest::newRow("book, layout") << int(ETPhotoFunKindRules::BookTargets) << true << false;
    QTest::newRow("card, layout") << int(ETPhotoFunKindRules::EveryTarget) << true << true;
}

void TestKindControllers::doubleClickedTemplateOnBookPages()
{
    QFETCH(int, rules);
    QFETCH(bool, layout);
    QFETCH(bool, backCoverTakesIt);
    // Back cover, spine, front cover; then an empty page beside the first normal page.
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    ETPhotoFunPage *empty = book->insertPage(2, ETPhotoFunPageProperties::EmptyPage, book->theme());
    m_book->setModel(m_fixture->documents().release(book));
    ETPhotoFunPage *normal = book->pageListModel()->pageAt(4);
    // Both pages have to be on the same spread, otherwise the check that the empty page stays
    // untouched would prove nothing.
    QCOMPARE(spreadOf(m_book, empty), spreadOf(m_book, normal));

    ETPhotoFunTemplate *chosen = m_fixture->documents().addTemplate(QStringLiteral("Gewählt"));
    chosen->setType(ETPhotoFunTemplate::FotoBookKind);
    chosen->setPageType(kindEveryPageType);
    chosen->setCategory(layout ? QStringLiteral("Layouts") : QStringLiteral("Hintergrund"));
    if (layout) {
        chosen->setTotalSize(QSize(2100, 2970));
        kindAddImageSlots(chosen, 1);
    }
    const auto rule = ETPhotoFunKindRules::TemplateTargets(rules);

    // Without an active area the shown pages are the targets; empty pages take nothing.
    m_book->gotoDoublePage(spreadOf(m_book, normal));
    // Makes sure that the spread change left no frame active, since an active one would narrow the
    // targets to its page.
    QVERIFY(!m_book->activeArea());
    ETPhotoFunKindRules::changeTemplateByDoubleClick(m_book, chosen, rule);
    QVERIFY(kindPageHas(normal, chosen));
    QVERIFY(!kindPageHas(empty, chosen));
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Layout wechseln")});

    // With an active area on the back cover the back cover alone is the target.
    ETPhotoFunPage *backCover = book->pageListModel()->backCover();
    // The covers are on spread 0. Going there first makes the back cover a shown page before its
    // frame becomes active.
    m_book->gotoDoublePage(0);
    TestFrame *frame = m_fixture->documents().addFrame(backCover, QRect(100, 100, 400, 300));
    m_book->setActivePageAndArea(backCover, frame, true);
    QCOMPARE(m_book->activeArea(), frame);
    ETPhotoFunKindRules::changeTemplateByDoubleClick(m_book, chosen, rule);
    // Here the rules part: with the book's targets the back cover accepts a background but refuses
    // a layout, while the card's rule lets the layout through.
    QCOMPARE(kindPageHas(backCover, chosen), backCoverTakesIt);
    // The page's first frame of the new layout becomes the active area, empty as it is.
    if (layout && backCoverTakesIt) {
        const ETPhotoFunAreaList frames = backCover->areasOfType(ETPhotoFunArea::ImageType);
        QVERIFY(frames.size() > 0);
        QCOMPARE(m_book->activeArea(), frames.first());
    }
}

void TestKindControllers::giftTakesTemplatesOnLowerPagesOnly()
{
    // Calendars stack their pages as gifts do: the gift's rule leaves the upper page alone.
    ETPhotoFunModelCalendar *calendar = m_fixture->documents().calendar(4);
    ETPhotoFunControllerCalendar *editor = ETPhotoFunControllerCalendar::instance();
    editor->setModel(m_fixture->documents().release(calendar));
    // Spread 1 shows two pages, one above the other, with the upper one first in the list. The
    // position checks below secure that before the indexes are used.
    editor->gotoDoublePage(1);
    const QList<ETPhotoFunPage *> shown = editor->visiblePages();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0)->pagePosition(), int(ETPhotoFunPageListModel::TopPage));
    QCOMPARE(shown.at(1)->pagePosition(), int(ETPhotoFunPageListModel::BottomPage));

    ETPhotoFunTemplate *chosen = m_fixture->documents().addTemplate(QStringLiteral("Geschenk"));
    // The kind matches the calendar document, so that only the target rule can keep the template
    // off the upper page.
    chosen->setType(ETPhotoFunTemplate::CalendarKind);
    chosen->setPageType(kindEveryPageType);
    chosen->setCategory(QStringLiteral("Hintergrund"));
    ETPhotoFunKindRules::changeTemplateByDoubleClick(editor, chosen, ETPhotoFunKindRules::LowerTargets);
    QVERIFY(!kindPageHas(shown.at(0), chosen));
    QVERIFY(kindPageHas(shown.at(1), chosen));
}

void TestKindControllers::declinedOverwriteChangesNothing()
{
    // Theme content over two pages onto a page whose neighbour shows a picture.
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    m_book->setModel(m_fixture->documents().release(book));
    ETPhotoFunPage *target = book->pageListModel()->pageAt(4);
    TestFrame *frame = m_fixture->documents().addFrame(target, QRect(100, 100, 400, 300));
    // Marking the frame as not empty is enough to make the neighbour count as filled, which is
    // what brings up the question about overwriting.
    m_fixture->documents().addFrame(book->pageListModel()->pageAt(5), QRect(100, 100, 400, 300))->setEmpty(false);
    m_book->gotoDoublePage(spreadOf(m_book, target));
    m_book->setActivePageAndArea(target, frame, true);
    // Removes the steps of the preparation, so the empty list after the refusal really means that
    // nothing was recorded.
    ETUndoManager::instance()->clear();

    ETPhotoFunTemplate *content = m_fixture->documents().addTemplate(QStringLiteral("Inhalt 1"), 4);
    ETPhotoFunTemplate *second = m_fixture->documents().addTemplate(QStringLiteral("Inhalt 2"), 4);
    for (ETPhotoFunTemplate *part : {content, second}) {
        part->setType(ETPhotoFunTemplate::FotoBookKind);
        part->setPageType(kindEveryPageType);
        part->setCategory(QStringLiteral("Themeninhalt"));
    }
    // Chains the two parts, and the page count of the first follows the chain: two parts give 2,
    // the number that appears in the question.
    content->setNextTemplate(second);
    QCOMPARE(content->numberOfPages(), 2);

    ETRequesterController::queueAnswer(ETRequesterController::No);
    m_book->changeTemplateByDoubleClick(content);
    // On a No neither the document nor the history may change; an empty step would be just as
    // wrong as a changed page.
    QVERIFY(!kindPageHas(target, content));
    QCOMPARE(DocumentFixture::undoSteps(), QStringList());
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    // init() cleared the recorded questions, so the one counted here comes from this double click.
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first().text.contains(QStringLiteral("folgenden 2 Seiten")));

    // Repeats the same call with the other answer. This shows that it was the refusal, and not an
    // unfit template, that kept the content off the page.
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    m_book->changeTemplateByDoubleClick(content);
    QVERIFY(kindPageHas(target, content));
    QCOMPARE(DocumentFixture::undoSteps(), QStringList{QStringLiteral("Layout wechseln")});
}

void TestKindControllers::openItemTakesOnlyItsKind()
{
    ETPhotoFunModelFotoBook *shown = m_fixture->book(24);
    m_book->setModel(m_fixture->documents().release(shown));
    m_book->gotoDoublePage(3);

    auto *calendarDocument = new ETPhotoFunModelCalendar;
    ETItemCalendar calendar(calendarDocument);
    // An item of another kind is ignored altogether: document and shown spread both stay as they
    // are.
    m_book->openItem(&calendar);
    QCOMPARE(m_book->model(), shown);
    QCOMPARE(m_book->currentDoublePage(), 3);

    auto *bookDocument = new ETPhotoFunModelFotoBook;
    bookDocument->setProductType(ETProductType(QStringLiteral("ALB15")));
    // Item and editor now share one document. The last check shows that the item still has it
    // after the editor was given another.
    ETItemFotoBook item(bookDocument);
    m_book->openItem(&item);
    QCOMPARE(m_book->model(), bookDocument);
    // Without pages there is no spread to show and the index is -1; otherwise the editor starts at
    // the first spread.
    QCOMPARE(m_book->currentDoublePage(), bookDocument->numberOfPages() > 0 ? 0 : -1);
    // The item keeps its document when the editor moves on.
    DocumentFixture::replaceEditorDocument(m_book, new ETPhotoFunModelFotoBook);
    QCOMPARE(item.model(), bookDocument);
}

void TestKindControllers::calendarPageButtons()
{
    ETPhotoFunModelCalendar *calendar = m_fixture->documents().calendar(4);
    ETPhotoFunControllerCalendar *editor = ETPhotoFunControllerCalendar::instance();
    editor->setModel(m_fixture->documents().release(calendar));
    QWidget newAreas;
    QWidget removal;
    // Group 19 holds the controls for new frames and group 20 the one for deleting. Plain widgets
    // are enough, as only their enabled state is read.
    editor->addWidget(19, &newAreas);
    editor->addWidget(20, &removal);
    editor->gotoDoublePage(1);
    // The last visible page of the spread is the lower one, which carries the frames of this test.
    ETPhotoFunPage *month = editor->visiblePages().last();

    struct Case {
        const char *name;
        int areaType;
        bool removable;
    };
    // New frames are possible in both cases, but the calendar grid must not be deleted. The case
    // name goes into the failure text, as the two share one test row.
    for (const Case &c : {Case{"picture", ETPhotoFunArea::ImageType, true},
                          Case{"calendar grid", ETPhotoFunArea::CalendariumType, false}}) {
        TestFrame *frame = m_fixture->documents().addFrame(month, QRect(100, 100, 400, 300));
        frame->setType(c.areaType);
        editor->setActivePageAndArea(month, frame, true);
        // Called directly, so the state is worked out for the frame and type just set.
        editor->updatePageControls();
        QVERIFY2(newAreas.isEnabled(), c.name);
        QVERIFY2(removal.isEnabled() == c.removable, c.name);
    }
    // The two widgets are local, so they are taken out of the groups before the function ends.
    editor->controlGroup(19)->widgets = ETWidgetGroup();
    editor->controlGroup(20)->widgets = ETWidgetGroup();
}

void TestKindControllers::yearCalendarHidesTheStrip()
{
    ETPhotoFunControllerCalendar *editor = ETPhotoFunControllerCalendar::instance();
    QWidget strip;
    editor->addWidget(ETPhotoFunControllerCalendar::SpreadStripGroup, &strip);
    editor->initProductType(ETProductType(ETPhotoFunControllerCalendar::YearCalendarType));
    // The strip is hidden by a maximum height of 0. The second type has to restore the full
    // height, so switching from the year calendar to another does not leave the strip closed.
    QCOMPARE(strip.maximumHeight(), 0);
    editor->initProductType(ETProductType(QStringLiteral("CAL7")));
    QCOMPARE(strip.maximumHeight(), ETPhotoFunControllerCalendar::SpreadStripHeight);
    editor->controlGroup(ETPhotoFunControllerCalendar::SpreadStripGroup)->widgets = ETWidgetGroup();
}

void TestKindControllers::optionsMenus()
{
    // Order counts as well, since the lists are compared as a whole. Card and gift add no entries
    // at all.
    const QList<QPair<ETPhotoFunController *, QStringList>> kinds{
        {ETPhotoFunControllerFotoBook::instance(),
         {QStringLiteral("Hilfsraster"), QStringLiteral("Vorschau..."), QStringLiteral("Assistent...")}},
        {ETPhotoFunControllerCalendar::instance(), {QStringLiteral("Hilfsraster"), QStringLiteral("Vorschau...")}},
        {ETPhotoFunControllerCard::instance(), {}},
        {ETPhotoFunControllerGift::instance(), {}},
    };
    for (const auto &[editor, entries] : kinds) {
        QMenu menu;
        editor->fillOptionsMenu(&menu);
        QStringList texts;
        for (const QAction *action : menu.actions())
            texts.append(action->text());
        QCOMPARE(texts, entries);
        QAction foreign(QStringLiteral("Fremd"));
        // An action the editor did not create has to be reported as not handled, so that a caller
        // can pass it on.
        QVERIFY(!editor->optionsMenuTriggered(&foreign));
        if (entries.isEmpty())
            continue;
        // The grid entry switches the grid and is ticked by it the next time.
        QAction *grid = menu.actions().first();
        QVERIFY(grid->isCheckable());
        QCOMPARE(grid->isChecked(), editor->isGridEnabled());
        const bool wanted = !grid->isChecked();
        // Sets the tick before passing the action on, the way Qt toggles a checkable entry before
        // it reports it as triggered. The editor takes over the state it finds there.
        grid->setChecked(wanted);
        QVERIFY(editor->optionsMenuTriggered(grid));
        QCOMPARE(editor->isGridEnabled(), wanted);
        // A second menu is filled from the editor's state, so its tick cannot simply be left over
        // from the first.
        QMenu again;
        editor->fillOptionsMenu(&again);
        QCOMPARE(again.actions().first()->isChecked(), wanted);
        // The setting belongs to the long-lived editor; it is switched on again whatever the
        // toggle above left behind.
        editor->setGridEnabled(true);
    }
    // The gift editor shows no grid whatever the setting.
    ETPhotoFunControllerGift::instance()->setGridEnabled(true);
    QVERIFY(!ETPhotoFunControllerGift::instance()->isGridEnabled());
    QVERIFY(!ETPhotoFunControllerCard::instance()->renderNiceSurrounding());
    QVERIFY(!ETPhotoFunControllerGift::instance()->renderNiceSurrounding());
    QVERIFY(ETPhotoFunControllerCalendar::instance()->renderNiceSurrounding());
}

void TestKindControllers::leftSideTabsFollowTheSpread()
{
    // One layout for inner pages and one for the cover of the fixture's portrait hardcover.
    const auto layout = [this](const QString &name, int pageType) {
        // Theme, orientation and size are chosen to fit the fixture's book, so that the page type
        // alone decides whether a layout is offered. It is registered last, when all of its
        // properties are set.
        ETPhotoFunTemplate *t = m_fixture->documents().addEmptyTemplate(name);
        t->setCategory(QStringLiteral("Layouts"));
        t->setType(ETPhotoFunTemplate::FotoBookKind);
        t->setTheme(QStringLiteral("normal"));
        t->setOrientation(1);
        t->setPageType(pageType);
        t->setTotalSize(QSize(2100, 2970));
        kindAddImageSlots(t, 1);
        DocumentFixture::registerTemplate(t);
        return t;
    };
    ETPhotoFunTemplate *inner = layout(QStringLiteral("Innen"), ETPhotoFunPageProperties::NormalPage);
    // The page types are bits. The cover layout allows front cover and full cover, so it fits the
    // front cover asked for on spread 0.
    ETPhotoFunTemplate *cover = layout(QStringLiteral("Einband"),
                                       ETPhotoFunPageProperties::FrontCover | ETPhotoFunPageProperties::FullCover);

    // Entering the photo-book editor binds the tabs to it.
    m_book->resetSelection();
    m_book->setModel(m_fixture->documents().release(m_fixture->book(24)));
    auto *layouts = ETPhotoFunTemplateSelectionControllerLayouts::instance();
    auto *backgrounds = ETPhotoFunTemplateSelectionControllerBackgrounds::instance();
    QCOMPARE(layouts->productType(), m_book->productType());

    struct Step {
        int spread;
        int pageType;
        ETPhotoFunTemplate *offered;
        ETPhotoFunTemplate *notOffered;
    };
    // Goes from inside to the cover and back inside, so the tabs have to switch in both directions
    // and not just once.
    for (const Step &step : {Step{1, ETPhotoFunPageProperties::NormalPage, inner, cover},
                             Step{0, ETPhotoFunPageProperties::FrontCover, cover, inner},
                             Step{2, ETPhotoFunPageProperties::NormalPage, inner, cover}}) {
        m_book->gotoDoublePage(step.spread);
        QCOMPARE(layouts->pageType(), step.pageType);
        QCOMPARE(backgrounds->pageType(), step.pageType);
        const bool onCover = step.pageType != ETPhotoFunPageProperties::NormalPage;
        // The combo box above each list changes its meaning with the page type, so it has to be
        // switched together with the list.
        QCOMPARE(layouts->comboBoxPurpose(), onCover ? ETPhotoFunTemplateSelectionController::CoverListPurpose
                                                     : ETPhotoFunTemplateSelectionController::ImageCountPurpose);
        QCOMPARE(backgrounds->comboBoxPurpose(), onCover ? ETPhotoFunTemplateSelectionController::CoverPurpose
                                                         : ETPhotoFunTemplateSelectionController::SubCategoryPurpose);
        const ETPhotoFunTemplateList listed = layouts->model()->templates();
        QVERIFY(listed.contains(step.offered));
        QVERIFY(!listed.contains(step.notOffered));
    }
    // Takes the two registered layouts away again, so they are not offered in later tests.
    ETPhotoFunTemplateRegistry::resetForTests();
}

void TestKindControllers::cardOffers_data()
{
    QTest::addColumn<QStringList>("scales");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<int>("stackPage");
    QTest::addColumn<QString>("shown");
    // With one offer the stack shows page 0, with several page 1. The stored parameter decides
    // which offer is preselected; when it is empty the first one is.
    QTest::newRow("one offer") << QStringList{QStringLiteral("A6")} << QString() << 0 << "A6";
    QTest::newRow("two offers") << QStringList{QStringLiteral("A6"), QStringLiteral("A5")} << QString() << 1 << "A6";
    QTest::newRow("reopened on the second")
        << QStringList{QStringLiteral("A6"), QStringLiteral("A5")} << QStringLiteral("A5") << 1 << "A5";
}

void TestKindControllers::cardOffers()
{
    QFETCH(QStringList, scales);
    QFETCH(QString, parameter);
    QFETCH(int, stackPage);
    QFETCH(QString, shown);
    for (const QString &scale : scales) {
        QDomDocument product;
        product.setContent(QStringLiteral("<product visible_name=\"Karte %1\"><order_txt_lines><l>TYPE=KARTE</l>"
                                          "<l>SCALE=%1</l></order_txt_lines><printfun_info type=\"KARTE\"/></product>")
                               .arg(scale));
        // The offers share the type KARTE and differ only in SCALE, which is the value that ends
        // up as the card's product parameter.
        ETProductRegistry::instance()->addProduct(new ETProductPrintFun(1, product.documentElement()));
    }
    auto *card = new ETPhotoFunModelCard;
    card->setProductType(ETProductType(QStringLiteral("KARTE"), ETProductType::GiftCode));
    card->setProductParameter(parameter);

    ETPhotoFunControllerCard *editor = ETPhotoFunControllerCard::instance();
    QComboBox offers;
    QStackedWidget stack;
    stack.addWidget(new QWidget);
    stack.addWidget(new QWidget);
    // Box and stack have to be known before setModel(), which fills the box and picks the stack's
    // page.
    editor->setProductSetWidgets(&offers, &stack);
    editor->setModel(card);
    QCOMPARE(offers.count(), scales.size());
    QCOMPARE(offers.currentText(), shown);
    QCOMPARE(stack.currentIndex(), stackPage);
    // The offer chosen in the box becomes the card's.
    offers.setCurrentIndex(offers.count() - 1);
    QCOMPARE(card->productParameter(), scales.last());

    // Box and stack are local, so the editor has to let go of them before they are destroyed.
    editor->setProductSetWidgets(nullptr, nullptr);
    DocumentFixture::replaceEditorDocument(editor, new ETPhotoFunModelCard);
}

void TestKindControllers::newCardHasTheFoldedCardType()
{
    ETPhotoFunControllerCard *editor = ETPhotoFunControllerCard::instance();
    const ETProductType folded(QStringLiteral("GC1S10"), ETProductType::GiftCode);
    // A card without a type of its own gives way to a new card of the default type.
    DocumentFixture::replaceEditorDocument(editor, new ETPhotoFunModelCard);
    editor->createModel();
    QCOMPARE(editor->model()->productType(), folded);
    // The name is checked in addition to the type comparison, so that the new card also carries
    // the same written name.
    QCOMPARE(editor->model()->productType().name(), folded.name());

    // A card of another type hands that on.
    auto *other = new ETPhotoFunModelCard;
    other->setProductType(ETProductType(QStringLiteral("KARTE"), ETProductType::GiftCode));
    DocumentFixture::replaceEditorDocument(editor, other);
    // The new card follows the one before it: KARTE is handed on and the default type does not
    // come into play.
    editor->createModel();
    QCOMPARE(editor->model()->productType().name(), QStringLiteral("KARTE"));
    DocumentFixture::replaceEditorDocument(editor, new ETPhotoFunModelCard);
}

LUMO_TEST(TestKindControllers)
#include "tst_kindcontrollers.moc"
