/*
 * Checks how a page of a photo product decides what it accepts and what happens to its templates,
 * texts, stacking order, dates and number when something is put on it. Each test builds its own
 * DocumentFixture, takes a bare page or one from a fixture model, changes it and compares the
 * result. The helpers at the top build text layouts and read a page back as plain string lists. In
 * book(2), indexes 0 to 2 are back cover, spine and front cover, and 3 and 4 are the left and
 * right normal pages, so tests that need an ordinary page take index 3.
 */
#include "documentfixture.h"
#include "lumotest.h"

#include "document/etcommandpage.h"
#include "document/etmementoarea.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofundummy.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofuntext.h"
#include "document/etundomanager.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateareadefinition.h"
#include "templates/etphotofuntemplatelist.h"

namespace {

// Every page type: the templates below offer themselves to all of them.
constexpr int anyPageType = 0xffff;

// Returned by value, so a caller can hand it straight to addAreaDefinition(). AlignAnywhere leaves
// the page side open for the slot; alignmentAgainstPosition() restricts the side on the whole
// template instead.
ETPhotoFunTemplateAreaDefinition textSlot(const QRect &rect, const QString &text)
{
    ETPhotoFunTemplateAreaDefinition slot;
    slot.setType(ETPhotoFunTemplateAreaDefinition::TextType);
    slot.setRect(rect);
    slot.setAlign(ETPhotoFunTemplateAreaDefinition::AlignAnywhere);
    slot.setDefaultText(text);
    return slot;
}

// A layout of the page's size with one text slot per default text, stacked.
ETPhotoFunTemplate *textLayout(DocumentFixture &fixture, const QString &name, const QStringList &texts)
{
    // Starting from an empty template means the slots added below are the only areas the layout
    // brings, so tests can count areas and compare texts exactly.
    ETPhotoFunTemplate *layout = fixture.addEmptyTemplate(name);
    layout->setCategory(QStringLiteral("Layouts"));
    layout->setPageType(anyPageType);
    layout->setTotalSize(QSize(2100, 2970));
    // Slots start 400 apart and are 300 high, so they never overlap: three texts give tops of 100,
    // 500 and 900. An empty list gives a layout without any text slot, which the rows about kept
    // and dropped texts need.
    for (qsizetype i = 0; i < texts.size(); ++i)
        layout->addAreaDefinition(textSlot(QRect(100, 100 + int(i) * 400, 1000, 300), texts.at(i)));
    return layout;
}

// Builds the area for the page, fills it, then adds it. The returned pointer lets a test follow
// this very object after a template change, to see whether it stayed or was replaced.
ETPhotoFunText *addText(ETPhotoFunPage *page, const QRect &rect, const QString &text)
{
    auto *area = new ETPhotoFunText(page, rect, 0, false);
    area->setText(text);
    page->addArea(area, true);
    return area;
}

// Reads the raw text with its markup, in the order areasOfType() gives. The cast result is used
// without a null check, which relies on TextType areas being ETPhotoFunText objects.
QStringList textsOf(const ETPhotoFunPage *page)
{
    QStringList texts;
    for (const ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::TextType))
        texts.append(qobject_cast<const ETPhotoFunText *>(area)->text());
    return texts;
}

// The order is the one the page's background keeps, not the order in which templates were set:
// backgroundRemovesEveryTemplate() sets Inhalt, Sand, Maske and reads back Sand, Maske, Inhalt.
QStringList templateNames(const ETPhotoFunPage *page)
{
    QStringList names;
    for (const ETPhotoFunTemplate *photoFunTemplate : page->backgroundTemplates())
        names.append(photoFunTemplate->name());
    return names;
}

} // namespace

// Qt Test finds the tests through the private slots. A slot ending in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once per row. Renaming one of
// the pair without the other leaves the test without its rows.
class TestPhotoFunPage : public QObject
{
    Q_OBJECT

private slots:
    void acceptanceByPageType_data();
    void acceptanceByPageType();
    void lockedPageRefusesGreetingCardLayouts();
    void pictureAcceptance_data();
    void pictureAcceptance();
    void coversByPosition();
    void alignmentAgainstPosition_data();
    void alignmentAgainstPosition();
    void templateLock();
    void backgroundRemovesEveryTemplate();
    void themeContentKeepsItsOwnChain();
    void backgroundLeavesTheLinkedPagesToo();
    void layoutCarriesTextsOver_data();
    void layoutCarriesTextsOver();
    void layoutWithoutTextsOnRequest();
    void layoutChangeUndoneAndRedone();
    void textsGoOnTop_data();
    void textsGoOnTop();
    void zOrderSteps();
    void calendarDates_data();
    void calendarDates();
    void pageNumbersOfProductKinds();
};

// Page types are single bits and templatePageTypes is a mask of them. The last two columns hold
// the expected answer of canAcceptTemplate() with its second argument 0 and 1, and they differ in
// one row only, the full-cover layout on a front cover.
void TestPhotoFunPage::acceptanceByPageType_data()
{
    QTest::addColumn<int>("pageType");
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("templatePageTypes");
    QTest::addColumn<bool>("layout");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("acceptedIgnoringCoverRule");
    QTest::newRow("background on a normal page") << 16 << "Hintergrund" << 16 << false << true << true;
    // Page bit 16 against mask 2 shares no bit, so the template is refused whatever the second
    // argument is.
    QTest::newRow("cover background on a normal page") << 16 << "Hintergrund" << 2 << false << false << false;
    QTest::newRow("theme content on a normal page") << 16 << "Themeninhalt" << 16 << false << true << true;
    QTest::newRow("layout on a normal page") << 16 << "Layouts" << 16 << true << true << true;
    QTest::newRow("layout for no page type") << 16 << "Layouts" << 0 << true << false << false;
    // The mask matches here and in the next row but one as well, yet the answer is no: these page
    // types take no background at all, so a matching bit alone is not enough.
    QTest::newRow("empty page") << 32 << "Hintergrund" << 32 << false << false << false;
    QTest::newRow("barcode page") << 128 << "Hintergrund" << 128 << false << false << false;
    QTest::newRow("foil cover") << 8 << "Hintergrund" << 8 << false << false << false;
    QTest::newRow("leather cover") << 2048 << "Hintergrund" << 2048 << false << true << true;
    // Covers take cover layouts of any cover type unless the cover rule is ignored.
    QTest::newRow("front cover, own cover layout") << 2 << "Layouts" << 2 << true << true << true;
    // 2 and 64 share no bit, so only the cover rule lets this layout in; with the rule ignored the
    // plain mask comparison refuses it.
    QTest::newRow("front cover, full-cover layout") << 2 << "Layouts" << 64 << true << true << false;
    // The cover rule reaches across cover types only. Type 16 is a normal page, so the layout
    // stays refused.
    QTest::newRow("front cover, inner layout") << 2 << "Layouts" << 16 << true << false << false;
    QTest::newRow("calendar grid on a calendar front") << 256 << "Calendarium" << 256 << false << true << true;
    QTest::newRow("calendar grid on a calendar back") << 512 << "Calendarium" << 512 << false << false << false;
    // Accepted although the mask is 0 and the page is of type 32, which refuses the background
    // above. The test gives templates of this category a product type name, so neither the mask
    // nor the page type decides here.
    QTest::newRow("product preview") << 32 << "Fotobuch" << 0 << false << true << true;
}

void TestPhotoFunPage::acceptanceByPageType()
{
    QFETCH(int, pageType);
    QFETCH(QString, category);
    QFETCH(int, templatePageTypes);
    QFETCH(bool, layout);
    QFETCH(bool, accepted);
    QFETCH(bool, acceptedIgnoringCoverRule);
    DocumentFixture fixture;
    ETPhotoFunTemplate *photoFunTemplate = fixture.addTemplate(QStringLiteral("Vorlage"));
    photoFunTemplate->setCategory(category);
    photoFunTemplate->setPageType(templatePageTypes);
    // Only the layout rows get a total size; the other templates keep what the fixture gave them.
    if (layout)
        photoFunTemplate->setTotalSize(QSize(2100, 2970));
    if (category == QLatin1String("Fotobuch"))
        photoFunTemplate->setProductTypeName(QStringLiteral("ALB15"));

    // The page has no list model, so its position in a product can't influence the answer; page
    // type, category, mask and size remain.
    const ETPhotoFunPage page(nullptr, pageType);
    // The list variant takes no flag and has to agree with the single check made with 0, cover
    // rule included. A null template must be refused for every page type, hence the check in each
    // row.
    QCOMPARE(page.canAcceptTemplate(photoFunTemplate, 0), accepted);
    QCOMPARE(page.canAcceptTemplate(photoFunTemplate, 1), acceptedIgnoringCoverRule);
    QCOMPARE(page.canAcceptTemplates(ETPhotoFunTemplateList(photoFunTemplate)), accepted);
    QVERIFY(!page.canAcceptTemplate(nullptr, 0));
}

// Card and content layouts are alike in size and page types and differ in background type, so the
// different answers on the locked page can only come from that type.
void TestPhotoFunPage::lockedPageRefusesGreetingCardLayouts()
{
    DocumentFixture fixture;
    ETPhotoFunTemplate *card = fixture.addTemplate(QStringLiteral("Karte"), ETPhotoFunBackground::ContentGreetingCard);
    card->setPageType(anyPageType);
    card->setTotalSize(QSize(1000, 1000));
    ETPhotoFunTemplate *content = fixture.addTemplate(QStringLiteral("Inhalt"), ETPhotoFunBackground::Content0);
    content->setPageType(anyPageType);
    content->setTotalSize(QSize(1000, 1000));
    // A page counts as locked as soon as its background holds a locked template. This one goes
    // straight into the background, so no acceptance check of the page stands in the way.
    ETPhotoFunTemplate *lock = fixture.addTemplate(QStringLiteral("Fest"), ETPhotoFunBackground::ForegroundMask);
    lock->setLocked(true);

    ETPhotoFunPage page(nullptr, ETPhotoFunPageProperties::NormalPage);
    // Checked before the lock goes on: without this, a card refused for some other reason would
    // make the later refusal look right.
    QVERIFY(page.canAcceptLayout(card, false));
    page.background()->addTemplate(lock);
    QVERIFY(page.isLocked());
    QVERIFY(!page.canAcceptLayout(card, false));
    QVERIFY(page.canAcceptLayout(content, false));
}

// Each row gives a page, a number of pictures and the areas they are dropped on. An empty target
// string means the pictures land on the page itself, not on an area.
void TestPhotoFunPage::pictureAcceptance_data()
{
    QTest::addColumn<int>("pageType");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("pictures");
    // Target areas: 'i' image, 't' text.
    QTest::addColumn<QString>("targets");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("normal page, anywhere") << 16 << false << 1 << "" << true;
    // Nothing to place is refused even where a frame is waiting.
    QTest::newRow("no pictures") << 16 << false << 0 << "i" << false;
    QTest::newRow("front cover, beside its frames") << 2 << false << 1 << "t" << false;
    // One frame among the targets is enough for one picture; the text beside it doesn't spoil the
    // drop.
    QTest::newRow("front cover, onto a frame") << 2 << false << 1 << "ti" << true;
    // Pages that take no pictures beside their frames still fill a frame, as "Hinzufügen"
    // does; a page that may hold no frame takes none.
    QTest::newRow("back cover, beside its frames") << 4 << false << 1 << "t" << false;
    QTest::newRow("back cover, onto a frame") << 4 << false << 1 << "i" << true;
    QTest::newRow("foil cover, beside its frames") << 8 << false << 1 << "" << false;
    QTest::newRow("foil cover, onto a frame") << 8 << false << 1 << "ti" << true;
    QTest::newRow("empty page") << 32 << false << 1 << "i" << false;
    // A locked page can't grow new frames, so each picture needs a frame among the targets: two
    // pictures on two frames pass, two pictures on one frame don't.
    QTest::newRow("locked, one frame each") << 16 << true << 2 << "ii" << true;
    QTest::newRow("locked, too few frames") << 16 << true << 2 << "i" << false;
    QTest::newRow("locked, onto a text") << 16 << true << 1 << "t" << false;
}

void TestPhotoFunPage::pictureAcceptance()
{
    QFETCH(int, pageType);
    QFETCH(bool, locked);
    QFETCH(int, pictures);
    QFETCH(QString, targets);
    QFETCH(bool, accepted);
    DocumentFixture fixture;
    ETPhotoFunPage page(nullptr, pageType);
    // The lock is put in place before the areas are created, which shows that the helpers can
    // still fill a locked page; the lock is only asked for in canAcceptImages().
    if (locked) {
        ETPhotoFunTemplate *lock = fixture.addTemplate(QStringLiteral("Fest"));
        lock->setLocked(true);
        page.background()->addTemplate(lock);
    }
    // Both helpers put the area on the page and return it, so every target really belongs to the
    // page being asked.
    ETPhotoFunAreaList targetAreas;
    for (const QChar kind : targets) {
        if (kind == QLatin1Char('i'))
            targetAreas.append(fixture.addFrame(&page, QRect(0, 0, 100, 100)));
        else
            targetAreas.append(addText(&page, QRect(0, 0, 100, 100), QStringLiteral("x")));
    }
    // Only the number of pictures counts here.
    const QList<ETImage *> images(pictures, nullptr);
    QCOMPARE(page.canAcceptImages(images, targetAreas), accepted);
}

// Front and back are decided by where a page lies together with its type, not by type alone. The
// table lists the expected answers in the order of the model's pages.
void TestPhotoFunPage::coversByPosition()
{
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    // A front-cover type in the place of a left page counts as a back cover.
    book->insertPage(2, ETPhotoFunPageProperties::FrontCover, book->theme());
    // Taken after the insertion, so the list has six entries: the five of book(2) and the new one.
    // Taken earlier it would miss a page.
    const QList<ETPhotoFunPage *> pages = book->pages();
    struct Expected {
        int position;
        bool front;
        bool back;
        bool cover;
    };
    const QList<Expected> expected{
        {ETPhotoFunPageListModel::LeftPage, false, true, true},   // back cover
        {ETPhotoFunPageListModel::SpinePage, false, false, true}, // spine
        {ETPhotoFunPageListModel::RightPage, true, false, true},  // front cover
        {ETPhotoFunPageListModel::LeftPage, false, true, true},   // front-cover type on the left
        {ETPhotoFunPageListModel::RightPage, false, false, false}, // normal page
        {ETPhotoFunPageListModel::LeftPage, false, false, false},  // normal page
    };
    // QCOMPARE leaves the function when it fails, so the loop can't run past the end of the
    // shorter list.
    QCOMPARE(pages.size(), expected.size());
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const ETPhotoFunPage *page = pages.at(i);
        QCOMPARE(page->pagePosition(), expected.at(i).position);
        QCOMPARE(page->isFrontCover(), expected.at(i).front);
        QCOMPARE(page->isBackCover(), expected.at(i).back);
        QCOMPARE(page->isCover(), expected.at(i).cover);
    }

    // Outside a model a page has no place: only a spine is still a cover.
    const ETPhotoFunPage loose(nullptr, ETPhotoFunPageProperties::FrontCover);
    QCOMPARE(loose.pagePosition(), int(ETPhotoFunPageListModel::NoPosition));
    QVERIFY(!loose.isCover());
    QVERIFY(ETPhotoFunPage(nullptr, ETPhotoFunPageProperties::Spine).isCover());
}

// The values can't be tested bit by bit. 1 fits the back cover and 2 the front cover, yet 3, which
// is 1 and 2 together, fits neither and means normal pages only. Covers come back with 4, which
// also takes in the spine, and 7 fits everywhere.
void TestPhotoFunPage::alignmentAgainstPosition_data()
{
    QTest::addColumn<int>("align");
    // Back cover, spine, front cover, left normal page, right normal page.
    QTest::addColumn<QList<bool>>("fits");
    QTest::newRow("nowhere") << 0 << QList<bool>{false, false, false, false, false};
    QTest::newRow("left") << 1 << QList<bool>{true, false, false, true, false};
    QTest::newRow("right") << 2 << QList<bool>{false, false, true, false, true};
    QTest::newRow("normal pages") << 3 << QList<bool>{false, false, false, true, true};
    QTest::newRow("cover") << 4 << QList<bool>{true, true, true, false, false};
    QTest::newRow("anywhere") << 7 << QList<bool>{true, true, true, true, true};
}

void TestPhotoFunPage::alignmentAgainstPosition()
{
    QFETCH(int, align);
    QFETCH(QList<bool>, fits);
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages();
    // The layout offers itself to every page type, so a refusal below can only come from its
    // alignment.
    ETPhotoFunTemplate *layout = textLayout(fixture, QStringLiteral("Seite"), {QStringLiteral("Ihr Text")});
    layout->setAlign(align);
    const ETPhotoFunTemplateList templates(layout);
    QCOMPARE(pages.size(), fits.size());
    for (qsizetype i = 0; i < pages.size(); ++i)
        QCOMPARE(pages.at(i)->canApplyTemplates(templates, 0), fits.at(i));
}

// A template lock blocks both the query and the change unless Force is given. The first half shows
// that refused calls leave no trace, the second that Force gets through the same lock with the
// same templates.
void TestPhotoFunPage::templateLock()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    ETPhotoFunTemplate *background = fixture.addTemplate(QStringLiteral("Sand"));
    background->setPageType(anyPageType);
    ETPhotoFunTemplate *layout = textLayout(fixture, QStringLiteral("Titel"), {QStringLiteral("Titel")});
    page->setTemplateLocked(true);

    QVERIFY(!page->canApplyTemplate(background, 0));
    // setTemplate() returns the first area it created, so null here means the layout was not
    // applied.
    QVERIFY(!page->setTemplate(layout, 0));
    // The return value says nothing for a background, which brings no areas even when it succeeds,
    // so the page itself is checked instead.
    page->setTemplate(background, 0);
    QVERIFY(page->backgroundTemplates().isEmpty());
    QCOMPARE(page->areas().size(), 0);

    QVERIFY(page->canApplyTemplate(background, ETPhotoFunPage::Force));
    page->setTemplate(background, ETPhotoFunPage::Force);
    QCOMPARE(templateNames(page), QStringList{QStringLiteral("Sand")});
    // The background set before brought no areas, so the first area on the page must be the one
    // the layout just made.
    ETPhotoFunArea *first = page->setTemplate(layout, ETPhotoFunPage::Force);
    QVERIFY(first);
    QCOMPARE(first, page->areas().first());
    QCOMPARE(textsOf(page), QStringList{QStringLiteral("Titel")});
}

void TestPhotoFunPage::backgroundRemovesEveryTemplate()
{
    DocumentFixture fixture;
    ETPhotoFunTemplate *sand = fixture.addTemplate(QStringLiteral("Sand"));
    ETPhotoFunTemplate *mask = fixture.addTemplate(QStringLiteral("Maske"), ETPhotoFunBackground::ForegroundMask);
    ETPhotoFunTemplate *content = fixture.addTemplate(QStringLiteral("Inhalt"), ETPhotoFunBackground::Content0);
    ETPhotoFunTemplate *white = fixture.addTemplate(QStringLiteral("Weiß"));
    // Sand and this template come from the same fixture call and differ in name and category. The
    // category is what makes this one clear the page, whereas Sand leaves the content already
    // there alone.
    white->setCategory(QStringLiteral("Hintergrund"));

    ETPhotoFunPage page(nullptr, ETPhotoFunPageProperties::NormalPage);
    // A theme content would take the others off: it goes first.
    for (ETPhotoFunTemplate *photoFunTemplate : {content, sand, mask})
        page.setTemplate(photoFunTemplate, 0);
    QCOMPARE(templateNames(&page), (QStringList{"Sand", "Maske", "Inhalt"}));
    page.setTemplate(white, 0);
    QCOMPARE(templateNames(&page), QStringList{QStringLiteral("Weiß")});
}

// Setting A1 keeps A0, which leads to it by the next link, and removes Sand and the unrelated
// content B.
void TestPhotoFunPage::themeContentKeepsItsOwnChain()
{
    DocumentFixture fixture;
    ETPhotoFunTemplate *sand = fixture.addTemplate(QStringLiteral("Sand"));
    ETPhotoFunTemplate *first = fixture.addTemplate(QStringLiteral("A0"), ETPhotoFunBackground::Content0);
    ETPhotoFunTemplate *second = fixture.addTemplate(QStringLiteral("A1"), ETPhotoFunBackground::Content1);
    first->setNextTemplate(second);
    second->setStayOnPage(true);
    ETPhotoFunTemplate *other = fixture.addTemplate(QStringLiteral("B"), ETPhotoFunBackground::Content2);

    ETPhotoFunPage page(nullptr, ETPhotoFunPageProperties::NormalPage);
    // Added to the background directly, because setTemplate() with a theme content would already
    // remove templates during the setup.
    for (ETPhotoFunTemplate *photoFunTemplate : {sand, first, other})
        page.background()->addTemplate(photoFunTemplate);
    // The two texts differ only in the last constructor argument; the one made with true is the
    // spine text that has to survive.
    auto *text = new ETPhotoFunText(&page, QRect(0, 0, 100, 100), 0, false);
    auto *spine = new ETPhotoFunText(&page, QRect(0, 0, 100, 100), 0, true);
    page.addArea(text, true);
    page.addArea(spine, true);

    // A theme content without areas of its own clears the page but for spine texts.
    page.setTemplate(second, 0);
    QCOMPARE(templateNames(&page), (QStringList{"A0", "A1"}));
    QCOMPARE(page.areas().toList(), QList<ETPhotoFunArea *>{spine});
}

// Templates linked by setNextTemplate() run across neighbouring pages, so taking one off must take
// its partner off the other page too. Page 3 ends up empty rather than white: the new background
// goes only to page 4.
void TestPhotoFunPage::backgroundLeavesTheLinkedPagesToo()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(4)->pages();
    ETPhotoFunTemplate *first = fixture.addTemplate(QStringLiteral("Reise 1"), ETPhotoFunBackground::Content0);
    ETPhotoFunTemplate *second = fixture.addTemplate(QStringLiteral("Reise 2"), ETPhotoFunBackground::Content0);
    first->setNextTemplate(second);
    ETPhotoFunTemplate *white = fixture.addTemplate(QStringLiteral("Weiß"));
    white->setCategory(QStringLiteral("Hintergrund"));
    pages.at(3)->setTemplate(first, 0);
    pages.at(4)->setTemplate(second, 0);
    // A content outside the chain on the following page proves that only linked templates are
    // removed, not every content nearby.
    pages.at(5)->setTemplate(fixture.addTemplate(QStringLiteral("fremd"), ETPhotoFunBackground::Content0), 0);

    pages.at(4)->setTemplate(white, 0);
    QVERIFY(pages.at(3)->backgroundTemplates().isEmpty());
    QCOMPARE(templateNames(pages.at(4)), QStringList{QStringLiteral("Weiß")});
    QCOMPARE(templateNames(pages.at(5)), QStringList{QStringLiteral("fremd")});
}

// Old texts fill the slots in order. An empty slot takes the text with its markup; a slot holding
// the placeholder keeps its own markup and takes only the characters, so the layout decides how
// they look.
void TestPhotoFunPage::layoutCarriesTextsOver_data()
{
    QTest::addColumn<QStringList>("oldTexts");
    QTest::addColumn<QStringList>("slotTexts");
    QTest::addColumn<QStringList>("newTexts");
    // The old text areas that stay on the page as they are, by index.
    QTest::addColumn<QList<int>>("kept");
    QTest::newRow("empty slot takes the formatted text")
        << QStringList{"<b>Hallo</b>"} << QStringList{""} << QStringList{"<b>Hallo</b>"} << QList<int>{};
    // The italics of the old text are dropped, leaving Strand 2024, which replaces just the words
    // Ihr Text inside the centred paragraph.
    QTest::newRow("placeholder takes the plain text")
        << QStringList{"<p>Strand <i>2024</i></p>"} << QStringList{"<p align=\"center\">Ihr Text</p>"}
        << QStringList{"<p align=\"center\">Strand 2024</p>"} << QList<int>{};
    QTest::newRow("placeholder in any case") << QStringList{"Meer"} << QStringList{"<b>IHR TEXT</b>"}
                                             << QStringList{"<b>Meer</b>"} << QList<int>{};
    // The old text shows a tag as typed characters. Reduced to plain text it must be escaped again
    // before it goes into the slot, or those characters would turn into real markup.
    QTest::newRow("old text is escaped") << QStringList{"<p>&lt;b&gt;a &amp; b&lt;/b&gt;</p>"}
                                         << QStringList{"Ihr Text"}
                                         << QStringList{"&lt;b&gt;a &amp; b&lt;/b&gt;"} << QList<int>{};
    // An old text area without characters still uses up the slot, which then shows the placeholder
    // between dashes. With no old area at all, as in the next row, the slot's text stays
    // unchanged.
    QTest::newRow("old text without characters") << QStringList{"<p></p>"} << QStringList{"Ihr Text"}
                                                 << QStringList{"-- Ihr Text --"} << QList<int>{};
    QTest::newRow("no old text") << QStringList{} << QStringList{"Ihr Text"} << QStringList{"Ihr Text"} << QList<int>{};
    // The third slot finds no text left and keeps its placeholder.
    QTest::newRow("more slots than texts")
        << QStringList{"eins", "zwei"} << QStringList{"Ihr Text", "", "Ihr Text"}
        << QStringList{"eins", "zwei", "Ihr Text"} << QList<int>{};
    // The first text moves into the new slot's area, while the second finds no slot and its
    // original area, index 1, remains.
    QTest::newRow("more texts than slots") << QStringList{"eins", "zwei"} << QStringList{"Ihr Text"}
                                           << QStringList{"eins", "zwei"} << QList<int>{1};
    // A layout without a frame for it never deletes what the customer wrote; an untouched
    // placeholder or an empty text is let go.
    QTest::newRow("no text slot keeps the text") << QStringList{"<b>Grüße aus Rom</b>"} << QStringList{}
                                                << QStringList{"<b>Grüße aus Rom</b>"} << QList<int>{0};
    QTest::newRow("untouched placeholder goes") << QStringList{"<p>Ihr Text</p>"} << QStringList{} << QStringList{}
                                               << QList<int>{};
    // The dashed form that a layout itself can leave behind counts as an untouched placeholder
    // too, so repeated layout changes don't pile up such areas.
    QTest::newRow("layout placeholder goes") << QStringList{"-- Ihr Text --"} << QStringList{} << QStringList{}
                                            << QList<int>{};
    QTest::newRow("blank text goes") << QStringList{"<p>  </p>"} << QStringList{} << QStringList{} << QList<int>{};
}

void TestPhotoFunPage::layoutCarriesTextsOver()
{
    QFETCH(QStringList, oldTexts);
    QFETCH(QStringList, slotTexts);
    QFETCH(QStringList, newTexts);
    QFETCH(QList<int>, kept);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    // Holds the original objects, since the test must tell an area that stayed from a new one
    // carrying the same text.
    QList<ETPhotoFunArea *> old;
    for (qsizetype i = 0; i < oldTexts.size(); ++i)
        old.append(addText(page, QRect(0, int(i) * 200, 500, 100), oldTexts.at(i)));
    // An unfilled dummy area has nothing worth carrying over and must be gone after the layout
    // change in every row.
    auto *placeholder = new ETPhotoFunDummy(page, QRect(600, 0, 100, 100), 0, true);
    page->addArea(placeholder, true);
    // Kept for undo, as the editor keeps them.
    const ETMementoPtr before = page->createMemento();

    page->setTemplate(textLayout(fixture, QStringLiteral("Text"), slotTexts), 0);
    QCOMPARE(textsOf(page), newTexts);
    // Areas taken off the page are still read here, so they have to outlive the change; the
    // memento taken above is in scope for the whole loop. A removed area must also have lost its
    // parent page.
    for (qsizetype i = 0; i < old.size(); ++i) {
        ETPhotoFunArea *area = old.at(i);
        const bool stays = kept.contains(int(i));
        QCOMPARE(page->containsArea(area), stays);
        QCOMPARE(area->parentPage(), stays ? page : nullptr);
        // A kept area is not moved into the layout: index 1 must still lie at top 200, where it
        // was created.
        if (stays)
            QCOMPARE(area->positionRect(), QRect(0, int(i) * 200, 500, 100));
    }
    QVERIFY(!page->containsArea(placeholder));
    // New texts lie above everything, in slot order.
    const ETPhotoFunAreaList texts = page->areasOfType(ETPhotoFunArea::TextType);
    // Kept texts are numbered along with the new ones: with one slot and two old texts, the new
    // area gets 1000 and the kept one 1001.
    for (qsizetype i = 0; i < texts.size(); ++i)
        QCOMPARE(texts.at(i)->zPosition(), 1000.0 + double(i));
}

// The layout brings one text slot and one dummy slot. With WithoutTexts only the dummy may arrive,
// so a single area is expected.
void TestPhotoFunPage::layoutWithoutTextsOnRequest()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    ETPhotoFunTemplate *layout = textLayout(fixture, QStringLiteral("Text"), {QStringLiteral("Ihr Text")});
    ETPhotoFunTemplateAreaDefinition placeholder;
    placeholder.setType(ETPhotoFunTemplateAreaDefinition::DummyType);
    placeholder.setRect(QRect(1050, 1485, 1050, 1485));
    placeholder.setAlign(ETPhotoFunTemplateAreaDefinition::AlignAnywhere);
    layout->addAreaDefinition(placeholder);

    page->setTemplate(layout, ETPhotoFunPage::WithoutTexts);
    QCOMPARE(page->areas().size(), 1);
    QCOMPARE(page->areas().first()->areaType(), int(ETPhotoFunArea::DummyType));
    // The slot's rectangle scales from the template's total to the page: here 1 to 1.
    QCOMPARE(page->areas().first()->positionRect(), QRect(1050, 1485, 1050, 1485));

    // Theme contents keep their texts.
    layout->setBackgroundType(ETPhotoFunBackground::Content0);
    // The count also shows that the dummy of the first call was replaced: had it stayed, there
    // would be three areas instead of two.
    page->setTemplate(layout, ETPhotoFunPage::WithoutTexts);
    QCOMPARE(page->areas().size(), 2);
}

// Undo and redo must bring back the same area objects in the same order, not equal copies, so the
// pointer lists are compared as well as the saved states.
void TestPhotoFunPage::layoutChangeUndoneAndRedone()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    addText(page, QRect(0, 0, 500, 100), QStringLiteral("<b>Sommer</b>"));
    fixture.addFrame(page, QRect(0, 200, 500, 500));
    addText(page, QRect(0, 800, 500, 100), QStringLiteral("Winter"));
    // Done before oldState and before are taken, so that both record the same z numbering.
    page->normalizeBundleZOrder();
    const QList<ETPhotoFunArea *> oldAreas = page->areas().toList();
    const ETMementoList oldState = page->areas().createMementos();

    ETUndoManager *undo = ETUndoManager::instance();
    // Must be taken before setTemplate(), as it is the state that undo returns to. The command is
    // created after the change and carries both ends of it.
    const ETMementoPtr before = page->createMemento();
    page->setTemplate(textLayout(fixture, QStringLiteral("Neu"), {QStringLiteral("Ihr Text"), QString()}), 0);
    undo->push(new ETCommandModifyPage(QStringLiteral("Template ändern"), before, page->createMemento()));
    const QList<ETPhotoFunArea *> newAreas = page->areas().toList();
    const ETMementoList newState = page->areas().createMementos();
    // Sommer loses its bold markup because the first slot is a placeholder; Winter goes into the
    // empty second slot.
    QCOMPARE(textsOf(page), (QStringList{"Sommer", "Winter"}));

    QVERIFY(undo->undo());
    QCOMPARE(page->areas().toList(), oldAreas);
    QVERIFY(page->areas().createMementos().equals(oldState));
    // Areas not on the page must not claim it as their parent. After redo the same holds for all
    // the old areas, the frame included.
    for (ETPhotoFunArea *area : newAreas)
        QVERIFY(!area->parentPage());

    QVERIFY(undo->redo());
    QCOMPARE(page->areas().toList(), newAreas);
    QVERIFY(page->areas().createMementos().equals(newState));
    for (ETPhotoFunArea *area : oldAreas)
        QVERIFY(!area->parentPage());
}

// Texts have a floor of 1000: above a text at 10 a new one gets 1000, not 11, and above one at
// 1200 it gets 1201. Frames have no such floor, so 3 simply leads to 4.
void TestPhotoFunPage::textsGoOnTop_data()
{
    QTest::addColumn<bool>("text");
    QTest::addColumn<double>("highest");
    QTest::addColumn<double>("placed");
    QTest::newRow("text above a low text") << true << 10.0 << 1000.0;
    QTest::newRow("text above a high text") << true << 1200.0 << 1201.0;
    QTest::newRow("frame above a frame") << false << 3.0 << 4.0;
}

void TestPhotoFunPage::textsGoOnTop()
{
    QFETCH(bool, text);
    QFETCH(double, highest);
    QFETCH(double, placed);
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages();
    // The highest area of the kind lies on the other page of the spread.
    ETPhotoFunArea *existing = text ? static_cast<ETPhotoFunArea *>(addText(pages.at(4), QRect(0, 0, 100, 100), "x"))
                                    : fixture.addFrame(pages.at(4), QRect(0, 0, 100, 100));
    existing->setZPosition(highest, false);
    // The cast to the base pointer gives both branches of the conditional one type. The new area
    // has no z position set by the test; addArea() has to work it out from both pages of the
    // spread.
    ETPhotoFunArea *area = text ? static_cast<ETPhotoFunArea *>(new ETPhotoFunText(pages.at(3), QRect(), 0, false))
                                : new TestFrame(pages.at(3), QRect());
    pages.at(3)->addArea(area, true);
    QCOMPARE(area->zPosition(), placed);
}

// Steps in the z order count only areas that overlap. Frames a, b and c overlap one another, while
// the fourth lies far off, so being below it doesn't make c movable.
void TestPhotoFunPage::zOrderSteps()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    TestFrame *a = fixture.addFrame(page, QRect(0, 0, 500, 500));
    TestFrame *b = fixture.addFrame(page, QRect(100, 100, 500, 500));
    TestFrame *c = fixture.addFrame(page, QRect(200, 200, 500, 500));
    TestFrame *apart = fixture.addFrame(page, QRect(1500, 2000, 100, 100));
    // Sorted anew on each call, so every comparison sees the page as the last step left it.
    const auto order = [&] {
        return page->areas().sortedByZPosition().toList();
    };
    QCOMPARE(order(), (QList<ETPhotoFunArea *>{a, b, c, apart}));

    // One step passes one overlapping neighbour: a goes above b but stays below c.
    page->bringForward(a);
    QCOMPARE(order(), (QList<ETPhotoFunArea *>{b, a, c, apart}));
    // The topmost of the overlapping areas stays where it is.
    QVERIFY(!page->canBringForward(c));
    page->bringForward(c);
    QCOMPARE(order(), (QList<ETPhotoFunArea *>{b, a, c, apart}));
    // Between a and b: halfway, then renumbered.
    page->sendBackward(c);
    QCOMPARE(order(), (QList<ETPhotoFunArea *>{b, c, a, apart}));
    // Frame b is already lowest, so nothing may change.
    page->sendBackward(b);
    QCOMPARE(order(), (QList<ETPhotoFunArea *>{b, c, a, apart}));
    // After renumbering the positions are whole numbers from 1 in stacking order: b, c, a and the
    // distant frame, which puts a at 3 and the distant frame at 4.
    QCOMPARE(a->zPosition(), 3.0);
    QCOMPARE(apart->zPosition(), 4.0);
}

// In CAL13 the second date runs a month ahead of the first: row 5 gives 1 March 2024 and 28 March
// 2025, row 6 gives 1 April 2024 and 28 April 2025. In CAL7 both move together.
void TestPhotoFunPage::calendarDates_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("row");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("secondDate");
    const QDate start(2024, 3, 1);
    const QDate second(2025, 2, 28);
    QTest::newRow("row 5") << "CAL7" << 5 << start.addMonths(1) << second.addMonths(1);
    QTest::newRow("row 2") << "CAL7" << 2 << start << second;
    QTest::newRow("one-page calendar, row 5") << "CAL13" << 5 << start << second.addMonths(1);
    QTest::newRow("one-page calendar, row 6") << "CAL13" << 6 << start.addMonths(1) << second.addMonths(2);
    QTest::newRow("front cover") << "CAL13" << 1 << start << second;
}

void TestPhotoFunPage::calendarDates()
{
    QFETCH(QString, type);
    QFETCH(int, row);
    QFETCH(QDate, date);
    QFETCH(QDate, secondDate);
    DocumentFixture fixture;
    ETPhotoFunModel *calendar = fixture.calendar(6, type);
    // These must equal the start and second dates in calendarDates_data(), from which the expected
    // values are worked out.
    calendar->setStartDate(QDate(2024, 3, 1));
    calendar->setSecondDate(QDate(2025, 2, 28));
    // The calendar front in the lower place of the first sheet is a front cover.
    calendar->insertPage(0, ETPhotoFunPageProperties::CalendarFront, calendar->theme());
    // The row is an index into the pages after the insertion above, so the numbers in the table
    // include the added calendar front.
    const ETPhotoFunPage *page = calendar->pages().at(row);
    QCOMPARE(page->calendarDate(), date);
    QCOMPARE(page->secondCalendarDate(), secondDate);
}

void TestPhotoFunPage::pageNumbersOfProductKinds()
{
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    // Back cover, spine and front cover don't count, so index 4 is the second numbered page.
    QCOMPARE(book->pages().at(4)->pageNumber(), 2);
    ETPhotoFunModelCard card;
    ETPhotoFunPage *face = card.insertPage(-1, ETPhotoFunPageProperties::NormalPage, card.theme());
    face->setPageNumber(7);
    // A page of a card reports 0 even when a number has been set on it.
    QCOMPARE(face->pageNumber(), 0);
    QCOMPARE(ETPhotoFunPage::numberedPageName(book->pages().at(4)), QStringLiteral("Seite 2"));

    // A page made with its two templates keeps its number until the model renumbers it.
    ETPhotoFunTemplate *sand = fixture.addTemplate(QStringLiteral("Sand"));
    ETPhotoFunTemplate *layout = textLayout(fixture, QStringLiteral("Titel"), {QStringLiteral("Titel")});
    const ETPhotoFunPage made(book->pageListModel(), ETPhotoFunPageProperties::NormalPage, sand, layout, 7);
    QCOMPARE(made.pageNumber(), 7);
    // The layout leaves its areas on the page but no entry among the background templates, so only
    // Sand is listed while the text comes from the layout.
    QCOMPARE(templateNames(&made), QStringList{QStringLiteral("Sand")});
    QCOMPARE(textsOf(&made), QStringList{QStringLiteral("Titel")});
}

// The class is declared in a source file, so the moc output included below must be compiled with
// it; without it the meta-object that Qt Test reads the slots from would be undefined.
LUMO_TEST(TestPhotoFunPage)
#include "tst_page.moc"
