/*
 * Runs the controllers from instance() against template packages written into a fixture and checks
 * them from outside: through combo boxes, signal spies, the filtered models and the log of a fake
 * editor. init() builds the fixture, resets the shared state and loads the registry before each
 * test, and cleanup() takes that down again. Most tests make an editor current, hand over a box,
 * set template type and product type, and set the page type last, after which box, title and model
 * are compared. The boxes, bars and editors are locals of a test, while the controllers are
 * shared, which is why they are reset on both sides of it.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "fakeeditortarget.h"
#include "photofunfixture.h"
#include "templatetabpackages.h"

#include "app/etapplicationcontroller.h"
#include "calendar/etcalendariumcolorschemalistmodel.h"
#include "catalog/ethumanreadable.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelistmodel.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etcolorselectionwidget.h"
#include "ui/etphotofuntemplateselectioncontrollerbackgrounds.h"
#include "ui/etphotofuntemplateselectioncontrollercalendariums.h"
#include "ui/etphotofuntemplateselectioncontrollerlayouts.h"
#include "ui/etphotofuntemplateselectioncontrollerproduct.h"
#include "ui/etphotofuntemplateselectioncontrollerthemecontents.h"

#include <QComboBox>
#include <QDomDocument>
#include <QTabWidget>

#include <memory>

// The template tabs' controllers: combo contents by product and page, the filters they set,
// the colour bar, the page buttons and what reaches the current editor, also when there is
// none.
class TestTemplateSelection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withoutAnEditorNothingIsOfferedOrApplied();
    void backgroundsSelectMulticolorAndFollowTheBar();
    void oneSubCategoryLeavesTheBoxDisabled();
    void coverPagesOfBackgrounds_data();
    void coverPagesOfBackgrounds();
    void layoutsImageCounts();
    void layoutsOnCoverPagesListBindings();
    void pageButtons_data();
    void pageButtons();
    void currentTemplateGoesToThePages();
    void setTemplateTypeKeepsAnUnchangedModel();
    void unknownPurposeIsLogged();
    void moreOpensOnlyWebAddresses();
    void downloadsGoToTheEditorOfTheKind();
    void calendarGridsTakeAColourSchema();
    void productsByCategory();
    void modeSwitchRefillsTheBoxes();

private:
    static void resetControllers();
    static QStringList entries(const QComboBox &box);
    static QStringList names(const ETPhotoFunTemplateListModel *model);

    // Created anew in init() and dropped last in cleanup(), so that it is there as long as
    // controllers may still work on templates loaded from it.
    std::unique_ptr<PhotoFunFixture> m_fixture;
};

LUMO_TEST(TestTemplateSelection)

void TestTemplateSelection::resetControllers()
{
    // Each controller class has its own reset. A further controller used by these tests has to be
    // added here, or its filters and its box would carry over into the next test.
    ETPhotoFunTemplateSelectionControllerLayouts::resetForTests();
    ETPhotoFunTemplateSelectionControllerBackgrounds::resetForTests();
    ETPhotoFunTemplateSelectionControllerThemeContents::resetForTests();
    ETPhotoFunTemplateSelectionControllerCalendariums::resetForTests();
    ETPhotoFunTemplateSelectionControllerProduct::resetForTests();
}

// The order counts: the packages need the fixture to be written into, and the registry can load
// them only once they are written. If the fixture is invalid, QVERIFY returns from here and Qt
// Test does not run the test function.
void TestTemplateSelection::init()
{
    m_fixture = std::make_unique<PhotoFunFixture>();
    QVERIFY(m_fixture->isValid());
    ETApplicationController::resetForTests();
    resetControllers();
    TemplateTabPackages::write(*m_fixture);
    PhotoFunFixture::loadRegistry();
}

// Qt Test calls this after a failed test too. The URL opener is replaced here because the lambdas
// the tests install capture their locals by reference and must not be called once the test has
// returned.
void TestTemplateSelection::cleanup()
{
    resetControllers();
    ETApplicationController::resetForTests();
    ETPlatformIndependent::setUrlOpenerForTests({});
    m_fixture.reset();
}

QStringList TestTemplateSelection::entries(const QComboBox &box)
{
    QStringList found;
    for (int i = 0; i < box.count(); ++i)
        found << box.itemText(i);
    return found;
}

// Makes the colour variant visible in comparisons: a template with a config is written as
// name/hue/fading, so Punkte in hue 120 with fading 1 becomes "Punkte/120/1". Without a config the
// plain name is returned, so "Punkte" and "Punkte/0/0" are different results.
QStringList TestTemplateSelection::names(const ETPhotoFunTemplateListModel *model)
{
    QStringList found;
    for (const ETPhotoFunTemplate *t : model->templates())
        found << (t->config() ? QStringLiteral("%1/%2/%3").arg(t->name()).arg(t->backgroundHue()).arg(t->backgroundFading())
                              : t->name());
    return found;
}

// The setters run as in the other tests, but no editor is made current. The box then holds just
// the neutral entry and is disabled, although the model still has a template that can become the
// current one.
void TestTemplateSelection::withoutAnEditorNothingIsOfferedOrApplied()
{
    auto *backgrounds = ETPhotoFunTemplateSelectionControllerBackgrounds::instance();
    QComboBox box;
    backgrounds->setSubCategoryBox(&box);
    backgrounds->setTemplateType(4);
    backgrounds->setProductType(ETProductType(6));
    backgrounds->setPageType(16);
    QCOMPARE(entries(box), QStringList{"Auswahl einschränken..."});
    QVERIFY(!box.isEnabled());

    // The spies are created after the setters, so takeFirst() below reads what updatePageButtons()
    // emits and not a signal from the setup.
    QSignalSpy all(backgrounds, &ETPhotoFunTemplateSelectionController::templatesForAllPages);
    QSignalSpy left(backgrounds, &ETPhotoFunTemplateSelectionController::templatesForLeftPages);
    backgrounds->updatePageButtons();
    QCOMPARE(all.takeFirst().at(0).toBool(), false);
    QCOMPARE(left.takeFirst().at(0).toBool(), false);

    // A current template and no editor: the buttons and "mehr..." do nothing.
    backgrounds->currentChanged(backgrounds->model()->index(0), QModelIndex());
    QVERIFY(backgrounds->currentTemplate());
    backgrounds->setTemplateOnAllPages();
    backgrounds->setTemplateOnLeftPages();
    bool opened = false;
    // The assignment has the value true, so the lambda sets the flag and returns true in one
    // expression.
    ETPlatformIndependent::setUrlOpenerForTests([&opened](const QUrl &) { return opened = true; });
    backgrounds->updateSubCategory(QStringLiteral("mehr..."));
    QVERIFY(!opened);
}

// Follows one box through Multicolor, a colour from the bar, another sub-category, Multicolor
// again and finally the neutral entry. After each step the box, the bar height, the stored colour
// and the listed templates have to agree.
void TestTemplateSelection::backgroundsSelectMulticolorAndFollowTheBar()
{
    FakeEditorTarget editor;
    editor.makeCurrent();
    auto *backgrounds = ETPhotoFunTemplateSelectionControllerBackgrounds::instance();
    QComboBox box;
    ETColorSelectionWidget bar;
    QTabWidget tabs;
    // Four tabs, so that index 2 exists. It starts as "Tab 2", and the comparison below shows that
    // the controller has put its own title there.
    for (int i = 0; i < 4; ++i)
        tabs.addTab(new QWidget, QStringLiteral("Tab %1").arg(i));
    backgrounds->setSubCategoryBox(&box);
    backgrounds->setConfigSource(&bar);
    backgrounds->setTabWidget(&tabs);
    backgrounds->setTemplateType(4);
    backgrounds->setProductType(ETProductType(6));
    // Has to be connected before setPageType(), because the preselected sub-category is announced
    // during that call.
    QSignalSpy subCategory(backgrounds, &ETPhotoFunTemplateSelectionControllerSubCategories::subCategoryChanged);
    backgrounds->setPageType(16);

    QCOMPARE(tabs.tabText(2), QStringLiteral("Hintergrund"));
    // The mask has no sub-category: the empty one is listed too.
    QCOMPARE(entries(box), QStringList({"Auswahl einschränken...", "", "Farben", "Multicolor", "Rot"}));
    QVERIFY(box.isEnabled());
    // The preselection is neither the first entry nor the last: Multicolor stands at index 3,
    // behind the neutral entry, the empty one and Farben. The indexes set further down rely on
    // this order.
    QCOMPARE(box.currentText(), QStringLiteral("Multicolor"));
    // The bar's visibility is expressed by its maximum height: 50 while Multicolor is selected, 0
    // for the other entries.
    QCOMPARE(bar.maximumHeight(), 50);
    QCOMPARE(subCategory.last().at(0).toString(), QStringLiteral("Multicolor"));
    // Until the bar reports a colour the list shows the variants in hue 0, fading 0.
    QCOMPARE(names(backgrounds->model()), QStringList{"Punkte/0/0"});

    QSignalSpy relayed(backgrounds, &ETPhotoFunTemplateSelectionController::configSelected);
    // One report from the bar has two effects: the controller passes it on exactly once through
    // its own signal, and the listed variant changes from Punkte/0/0 to Punkte/120/1.
    emit bar.configSelected(ETPhotoFunTemplateConfig(120, 1));
    QCOMPARE(relayed.size(), 1);
    QCOMPARE(names(backgrounds->model()), QStringList{"Punkte/120/1"});

    // Another entry hides the bar and forgets the colour, also for a later showing.
    box.setCurrentIndex(2);
    // QComboBox sends textActivated only when the user chooses an entry, not on setCurrentIndex().
    // The tests therefore set the index and emit the signal themselves, which leaves box and
    // controller as a real choice would.
    emit box.textActivated(QStringLiteral("Farben"));
    QCOMPARE(bar.maximumHeight(), 0);
    // The pair -1, -1 stands for no colour chosen. It differs from 0, 0, which is a real hue and
    // fading.
    QCOMPARE(backgrounds->colorConfig(), ETPhotoFunTemplateConfig(-1, -1));
    QCOMPARE(names(backgrounds->model()), QStringList({"Rot", "Blau"}));
    box.setCurrentIndex(3);
    emit box.textActivated(QStringLiteral("Multicolor"));
    QCOMPARE(bar.maximumHeight(), 50);
    QCOMPARE(backgrounds->colorConfig(), ETPhotoFunTemplateConfig(-1, -1));
    // The plain name shows that the template now has no config. The earlier 120/1 is gone, and the
    // list does not go back to the 0/0 of the first showing either.
    QCOMPARE(names(backgrounds->model()), QStringList{"Punkte"});

    box.setCurrentIndex(0);
    emit box.textActivated(QStringLiteral("Auswahl einschränken..."));
    // The neutral entry is announced as an empty string and not by its text. The model then lists
    // all four templates, including Maske, which has no sub-category.
    QCOMPARE(subCategory.last().at(0).toString(), QString());
    QCOMPARE(names(backgrounds->model()), QStringList({"Rot", "Blau", "Punkte", "Maske"}));
}

// A disabled box does not mean an empty list: the box offers nothing beyond the neutral entry, yet
// the model still shows its one template.
void TestTemplateSelection::oneSubCategoryLeavesTheBoxDisabled()
{
    FakeEditorTarget editor;
    editor.makeCurrent();
    auto *contents = ETPhotoFunTemplateSelectionControllerThemeContents::instance();
    QComboBox box;
    contents->setSubCategoryBox(&box);
    contents->setTemplateType(4);
    contents->setProductType(ETProductType(6));
    contents->setPageType(16);
    QCOMPARE(entries(box), QStringList{"Auswahl einschränken..."});
    QVERIFY(!box.isEnabled());
    QCOMPARE(names(contents->model()), QStringList{"Reise A4"});
}

// The two rows differ in how the box is built. The clamp cover has a single entry without the
// neutral one, while the hardcover has the neutral entry and two sub-categories, with no filter
// set at first, so both templates are shown.
void TestTemplateSelection::coverPagesOfBackgrounds_data()
{
    QTest::addColumn<int>("productType");
    QTest::addColumn<int>("pageType");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("clamp cover") << 6 << 2 << "Einband" << QStringList{"Leinencover"} << QStringList{"Leinencover"};
    QTest::newRow("hardcover") << 15 << 64 << "Hintergrund"
                               << QStringList({"Auswahl einschränken...", "Farben", "Stein"})
                               << QStringList({"Deckel", "Deckel Stein"});
}

void TestTemplateSelection::coverPagesOfBackgrounds()
{
    QFETCH(int, productType);
    QFETCH(int, pageType);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, shown);
    FakeEditorTarget editor;
    // Editor and controller are given the same product, so the expected entries do not depend on
    // the default of the fake editor.
    editor.editorProductType = ETProductType(productType);
    editor.makeCurrent();
    auto *backgrounds = ETPhotoFunTemplateSelectionControllerBackgrounds::instance();
    QComboBox box;
    ETColorSelectionWidget bar;
    backgrounds->setSubCategoryBox(&box);
    backgrounds->setConfigSource(&bar);
    backgrounds->setTemplateType(4);
    backgrounds->setProductType(ETProductType(productType));
    backgrounds->setPageType(pageType);
    QCOMPARE(backgrounds->comboBoxPurpose(), ETPhotoFunTemplateSelectionController::CoverPurpose);
    QCOMPARE(backgrounds->tabTitle(), title);
    // The fetched variable entries hides the static helper of the same name, hence the qualified
    // call.
    QCOMPARE(TestTemplateSelection::entries(box), entries);
    // A box with one entry leaves nothing to choose: the clamp cover's size of 1 gives a disabled
    // box, the hardcover's 3 an enabled one.
    QCOMPARE(box.isEnabled(), entries.size() > 1);
    QCOMPARE(bar.maximumHeight(), 0);
    QCOMPARE(names(backgrounds->model()), shown);
}

void TestTemplateSelection::layoutsImageCounts()
{
    FakeEditorTarget editor;
    editor.makeCurrent();
    auto *layouts = ETPhotoFunTemplateSelectionControllerLayouts::instance();
    QComboBox box;
    layouts->setSubCategoryBox(&box);
    layouts->setTemplateType(4);
    layouts->setProductType(ETProductType(6));
    // The filter value is the number of pictures, and 0 means no restriction. takeLast() is used
    // because only the final value of a step matters, however many signals came before it.
    QSignalSpy counts(layouts, &ETPhotoFunTemplateSelectionController::countFilterChanged);
    layouts->setPageType(16);
    // The layout of a hundred pictures gets no entry.
    QCOMPARE(entries(box),
             QStringList({"Auswahl einschränken...", "1 Bild pro Seite", "2 Bilder pro Seite", "3 Bilder pro Seite"}));
    QVERIFY(box.isEnabled());
    QCOMPARE(counts.takeLast().at(0).toInt(), 0);
    QCOMPARE(names(layouts->model()).size(), 5);

    box.setCurrentIndex(3);
    emit box.textActivated(box.currentText());
    // Index 3 is "3 Bilder pro Seite", since the neutral entry takes index 0. The filter value 3
    // reduces the five layouts to two, and 0 brings all five back.
    QCOMPARE(counts.takeLast().at(0).toInt(), 3);
    QCOMPARE(names(layouts->model()), QStringList({"Drei A", "Drei B"}));
    box.setCurrentIndex(0);
    emit box.textActivated(box.currentText());
    QCOMPARE(counts.takeLast().at(0).toInt(), 0);
    QCOMPARE(names(layouts->model()).size(), 5);
}

void TestTemplateSelection::layoutsOnCoverPagesListBindings()
{
    // The catalogue offers the A4 book with clamp, softcover and hardcover binding.
    for (const char *format : {"A4", "A4SOFT", "A4HARD"}) {
        QDomDocument document;
        QVERIFY(document.setContent(QStringLiteral("<product visible_name='%1'><prices><p price='1995' art_id='1'/></prices>"
                                                   "<size name='%1' pages='24'/></product>")
                                        .arg(QLatin1String(format))));
        ETProductRegistry::instance()->addProduct(new ETProductFotoBook(1, document.documentElement()));
    }
    // Checks the setup before the controller is involved: the three products added above must be
    // found as bindings of product type 15, or the box would have nothing to list. The mask 0xffff
    // lets through every binding in the low sixteen bits.
    QCOMPARE(ETProductType(15).relatedBindings(0xffff).size(), 3);
    FakeEditorTarget editor;
    editor.editorProductType = ETProductType(15);
    editor.makeCurrent();
    auto *layouts = ETPhotoFunTemplateSelectionControllerLayouts::instance();
    QComboBox box;
    layouts->setSubCategoryBox(&box);
    layouts->setTemplateType(4);
    layouts->setProductType(ETProductType(15));
    QSignalSpy bindings(layouts, &ETPhotoFunTemplateSelectionController::bindingTypeChanged);
    layouts->setPageType(64);
    QCOMPARE(layouts->comboBoxPurpose(), ETPhotoFunTemplateSelectionController::CoverListPurpose);
    // Differs from the other purposes: the box is disabled although it has at least two entries.
    // It shows the binding in use, and the same value, 2, is announced by bindingTypeChanged.
    QVERIFY(!box.isEnabled());
    QCOMPARE(box.currentText(), ETHumanReadable::instance()->bindingName(2));
    QCOMPARE(bindings.takeLast().at(0).toInt(), 2);
    // Every binding listed is one a cover layout serves; the model ends without cover filter.
    QVERIFY(box.count() >= 2);
    // Each name is turned back into its binding value and tested against the bits 1, 2, 4 and 512.
    // A result of 0 fails, and the message then names the entry.
    for (const QString &name : entries(box))
        QVERIFY2(ETHumanReadable::instance()->bindingFromName(name) & (1 | 2 | 4 | 512), qPrintable(name));
    QCOMPARE(layouts->model()->coverFilter(), 0);

    // Choosing a binding shows its cover layouts.
    const QString clamp = ETHumanReadable::instance()->bindingName(1);
    QVERIFY(entries(box).contains(clamp));
    // The slot is called directly with the name, as the box is disabled. Binding 1 has to arrive
    // both in the signal and in the model, which then lists just the matching cover layout.
    layouts->activeSubCategoryChanged(clamp);
    QCOMPARE(bindings.takeLast().at(0).toInt(), 1);
    QCOMPARE(names(layouts->model()), QStringList{"Einband"});
}

// The column visible holds the names of the shown buttons, separated by blanks, in the order left,
// top, right, bottom, all. A new row has to keep that order, because the test compares the joined
// string; an empty string means no button.
void TestTemplateSelection::pageButtons_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("pageType");
    QTest::addColumn<QString>("visible");

    QTest::newRow("side by side") << "horizontal" << 16 << "left right";
    QTest::newRow("stacked") << "vertical" << 16 << "top bottom";
    QTest::newRow("simplex calendar") << "simplex" << 16 << "all";
    QTest::newRow("one page") << "onepage" << 16 << "";
    QTest::newRow("cover page") << "horizontal" << 64 << "";
    QTest::newRow("no editor") << "none" << 16 << "";
}

void TestTemplateSelection::pageButtons()
{
    QFETCH(QString, shape);
    QFETCH(int, pageType);
    QFETCH(QString, visible);
    FakeEditorTarget editor;
    // Everything but "vertical" counts as horizontal, so the simplex and onepage rows also run
    // with horizontal set. Their results, "all" and nothing, show that these two flags take
    // precedence over left and right.
    editor.horizontal = shape != QLatin1String("vertical");
    editor.simplex = shape == QLatin1String("simplex");
    editor.onePage = shape == QLatin1String("onepage");
    // For "none" the editor object exists but is never made current, so the controller has no
    // editor to ask.
    if (shape != QLatin1String("none"))
        editor.makeCurrent();
    auto *calendars = ETPhotoFunTemplateSelectionControllerCalendariums::instance();
    QStringList shown;
    using Signal = void (ETPhotoFunTemplateSelectionController::*)(bool);
    const QList<std::pair<QString, Signal>> buttons{
        {"left", &ETPhotoFunTemplateSelectionController::templatesForLeftPages},
        {"top", &ETPhotoFunTemplateSelectionController::templatesForTopPages},
        {"right", &ETPhotoFunTemplateSelectionController::templatesForRightPages},
        {"bottom", &ETPhotoFunTemplateSelectionController::templatesForBottomPages},
        {"all", &ETPhotoFunTemplateSelectionController::templatesForAllPages}};
    QStringList order;
    for (const auto &button : buttons) {
        // The button's name is copied into the lambda, while the two lists are captured by
        // reference. order records every signal, shown only those that carry true.
        connect(calendars, button.second, this, [&shown, &order, name = button.first](bool on) {
            order << name;
            if (on)
                shown << name;
        });
    }
    calendars->setPageType(pageType);
    // All five signals must come exactly once and in this order, whatever their value: a button
    // that is not wanted is told so with false instead of being left as it was.
    QCOMPARE(order, QStringList({"left", "top", "right", "bottom", "all"}));
    QCOMPARE(shown.join(QLatin1Char(' ')), visible);
    // The lambdas refer to local lists, but both the controller and the test object live on after
    // this function. The connections therefore have to go before the lists do.
    disconnect(calendars, nullptr, this, nullptr);
}

// The model's order is fixed by what follows: row 1 is Drei A and row 2 is Zwei. The buttons act
// on the current template, while activated() works on the index passed to it.
void TestTemplateSelection::currentTemplateGoesToThePages()
{
    FakeEditorTarget editor;
    editor.makeCurrent();
    auto *layouts = ETPhotoFunTemplateSelectionControllerLayouts::instance();
    layouts->setTemplateType(4);
    layouts->setProductType(ETProductType(6));
    layouts->setPageType(16);
    ETPhotoFunTemplateListModel *model = layouts->model();
    QCOMPARE(model->rowCount(), 5);

    QSignalSpy enabled(layouts, &ETPhotoFunTemplateSelectionController::templatesForPagesDisabled);
    QSignalSpy selected(layouts, &ETPhotoFunTemplateSelectionController::templateSelected);
    layouts->currentChanged(model->index(1), QModelIndex());
    // Despite the signal's name its argument is true when the page buttons can be used, and false
    // when there is no current template.
    QCOMPARE(enabled.takeLast().at(0).toBool(), true);
    layouts->setTemplateOnLeftPages();
    layouts->setTemplateOnRightPages();
    layouts->setTemplateOnTopPages();
    layouts->setTemplateOnBottomPages();
    layouts->setTemplateOnAllPages();
    // All five buttons end in the same editor call and differ in the last number: left gives 4,
    // right 5, top 6, bottom 7 and all 3. The log also keeps the order in which they were pressed.
    QCOMPARE(editor.log, QStringList({"setTemplateOnAllPages Drei A 0 4", "setTemplateOnAllPages Drei A 0 5",
                                      "setTemplateOnAllPages Drei A 0 6", "setTemplateOnAllPages Drei A 0 7",
                                      "setTemplateOnAllPages Drei A 0 3"}));
    layouts->activated(model->index(2));
    // An invalid index is not swallowed: templateSelected is emitted all the same, with a null
    // template. Receivers therefore have to check the pointer.
    layouts->activated(QModelIndex());
    QCOMPARE(selected.size(), 2);
    QCOMPARE(selected.at(0).at(0).value<ETPhotoFunTemplate *>()->name(), QStringLiteral("Zwei"));
    QVERIFY(!selected.at(1).at(0).value<ETPhotoFunTemplate *>());

    // No current template: the buttons are disabled and do nothing.
    editor.log.clear();
    layouts->currentChanged(QModelIndex(), model->index(1));
    QCOMPARE(enabled.takeLast().at(0).toBool(), false);
    layouts->setTemplateOnAllPages();
    QVERIFY(editor.log.isEmpty());
}

void TestTemplateSelection::setTemplateTypeKeepsAnUnchangedModel()
{
    auto *layouts = ETPhotoFunTemplateSelectionControllerLayouts::instance();
    layouts->setTemplateType(4);
    // 99 is a marker written past the controller. If setting type 4 a second time touched the
    // model, the marker would be overwritten; that it survives shows the call ends early for an
    // unchanged type.
    layouts->model()->kindMask = 99;
    layouts->setTemplateType(4);
    QCOMPARE(layouts->model()->kindMask, 99);
    QSignalSpy resets(layouts->model(), &QAbstractItemModel::modelReset);
    layouts->setTemplateType(256);
    QCOMPARE(layouts->model()->kindMask, 256);
    // The new type reaches the model's mask, but changing the type alone does not reset the model,
    // so views are not rebuilt at this point.
    QCOMPARE(resets.size(), 0);
}

// Each controller is given a purpose it does not handle: image counts for the backgrounds,
// sub-categories for the layouts. Both are expected to log the same line and to leave the box as
// it is, without clearing it first.
void TestTemplateSelection::unknownPurposeIsLogged()
{
    auto *backgrounds = ETPhotoFunTemplateSelectionControllerBackgrounds::instance();
    QComboBox box;
    box.addItem(QStringLiteral("bleibt"));
    backgrounds->setSubCategoryBox(&box);
    // Has to be announced before the call that logs it. Qt Test also fails the test if the message
    // never comes, so this line checks the warning as well as hiding it.
    QTest::ignoreMessage(QtWarningMsg, "ETPhotoFunTemplateSelectionControllerLayouts::fillComboBox() unbekannte purpose");
    backgrounds->setComboBoxPurpose(ETPhotoFunTemplateSelectionController::ImageCountPurpose);
    QCOMPARE(entries(box), QStringList{"bleibt"});
    auto *layouts = ETPhotoFunTemplateSelectionControllerLayouts::instance();
    layouts->setSubCategoryBox(&box);
    QTest::ignoreMessage(QtWarningMsg, "ETPhotoFunTemplateSelectionControllerLayouts::fillComboBox() unbekannte purpose");
    layouts->setComboBoxPurpose(ETPhotoFunTemplateSelectionController::SubCategoryPurpose);
    QCOMPARE(entries(box), QStringList{"bleibt"});
}

void TestTemplateSelection::moreOpensOnlyWebAddresses()
{
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral(
        "<theme id='normal'><backgrounddownload>https://example.org/hintergruende</backgrounddownload></theme>")));
    FakeEditorTarget editor;
    editor.editorTheme = ETTheme(document.documentElement());
    editor.makeCurrent();
    QList<QUrl> opened;
    ETPlatformIndependent::setUrlOpenerForTests([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    auto *backgrounds = ETPhotoFunTemplateSelectionControllerBackgrounds::instance();
    QComboBox box;
    backgrounds->setSubCategoryBox(&box);
    backgrounds->setTemplateType(4);
    backgrounds->setProductType(ETProductType(6));
    backgrounds->setPageType(16);
    // The entry is added by hand, after setPageType() has filled the box and preselected
    // Multicolor, so it is the last one.
    box.addItem(QStringLiteral("mehr..."));
    box.setCurrentIndex(box.count() - 1);
    emit box.textActivated(QStringLiteral("mehr..."));
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/hintergruende"))});
    // The box goes back to the entry last acted on.
    QCOMPARE(box.currentText(), QStringLiteral("Multicolor"));

    // A theme naming another scheme has no address to open.
    QVERIFY(document.setContent(QStringLiteral(
        "<theme id='normal'><backgrounddownload>file:///etc/passwd</backgrounddownload></theme>")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("keine http- oder https-Adresse")));
    // Only the editor's theme is exchanged and the controller is not told. The warning can come
    // only if the address is read from the current editor anew at each "mehr...". The opener must
    // not be called, so the count stays at 1.
    editor.editorTheme = ETTheme(document.documentElement());
    backgrounds->updateSubCategory(QStringLiteral("mehr..."));
    QCOMPARE(opened.size(), 1);
}

void TestTemplateSelection::downloadsGoToTheEditorOfTheKind()
{
    FakeEditorTarget book;
    FakeEditorTarget card;
    // Neither editor is made current here; they are registered per kind, and the controller's
    // template type decides which one gets the request.
    ETPhotoFunEditorTarget::setForKind(4, &book);
    ETPhotoFunEditorTarget::setForKind(1, &card);
    auto *backgrounds = ETPhotoFunTemplateSelectionControllerBackgrounds::instance();
    auto *contents = ETPhotoFunTemplateSelectionControllerThemeContents::instance();
    backgrounds->setTemplateType(4);
    backgrounds->downloadMoreBackgrounds();
    contents->setTemplateType(8);
    contents->downloadMoreContent();
    contents->setTemplateType(2);
    contents->downloadMoreContent();
    backgrounds->setTemplateType(256); // no calendar editor registered
    backgrounds->downloadMoreBackgrounds();
    // Of the two content requests, made with types 8 and 2, exactly one reaches the card editor
    // and none reaches the book. The background request for type 256 appears in neither log.
    QCOMPARE(book.log, QStringList{"downloadMoreBackgrounds"});
    QCOMPARE(card.log, QStringList{"downloadMoreContent"});
    // The registry was given the addresses of two locals, so both entries are cleared before book
    // and card go out of scope.
    ETPhotoFunEditorTarget::setForKind(4, nullptr);
    ETPhotoFunEditorTarget::setForKind(1, nullptr);
}

void TestTemplateSelection::calendarGridsTakeAColourSchema()
{
    auto *calendars = ETPhotoFunTemplateSelectionControllerCalendariums::instance();
    ETPhotoFunTemplateListModel *model = calendars->model();
    QCOMPARE(model->productType(), ETProductType(QStringLiteral("CAL8")));
    QCOMPARE(model->rowCount(), 0);
    // The list stays empty until the controller's own tab is about to be shown: index 2 changes
    // nothing, index 3 loads the grid. The product type CAL8 is there from the start.
    calendars->aboutToShow(2);
    QCOMPARE(model->rowCount(), 0);
    calendars->aboutToShow(3);
    QCOMPARE(names(model), QStringList{"Monat"});

    ETCalendariumColorSchemaListModel *schemas = ETCalendariumColorSchemaListModel::instance();
    const QString schemaFile = m_fixture->resourcePath() + QStringLiteral("/schema.xml");
    QVERIFY(LumoTest::writeFile(schemaFile, "<calendarschemas><calendararea schema='Probe' gridcolor='#ff0000'/></calendarschemas>"));
    // The schema list may already have entries, so the test counts relative to this value and
    // takes the new schema from the last row.
    const int before = schemas->rowCount();
    schemas->readFile(schemaFile);
    QCOMPARE(schemas->rowCount(), before + 1);
    calendars->activeSchemaChanged(schemas->rowCount() - 1);
    const ETPhotoFunTemplate *grid = model->templates().at(0);
    // The schema is applied to the listed template itself: its first area definition now carries
    // the name of the chosen schema.
    QCOMPARE(grid->areaDefinitions().at(0).calendariumParameters().colorSchemaName(), schemas->schemaAt(schemas->rowCount() - 1)->name());
    // Rows outside the list change nothing.
    calendars->activeSchemaChanged(-1);
    // The row count is one past the last valid row, the counterpart to the -1 above.
    calendars->activeSchemaChanged(schemas->rowCount());
}

void TestTemplateSelection::productsByCategory()
{
    auto *products = ETPhotoFunTemplateSelectionControllerProduct::instance();
    QComboBox box;
    products->setSubCategoryBox(&box);
    // Unlike in the other tests, the connection from the box to the controller is made here by
    // hand. Only the text counts for the filter, so the signal is emitted below without setting
    // the box's index.
    connect(&box, &QComboBox::textActivated, products, &ETPhotoFunTemplateSelectionControllerProduct::selectCategory);
    // Index 0 is another tab and leaves the box empty. Box and model are filled at index 1.
    products->aboutToShow(0);
    QCOMPARE(box.count(), 0);
    products->aboutToShow(1);
    QCOMPARE(entries(box), QStringList({"Auswahl einschränken...", "Tassen", "Kissen"}));
    QCOMPARE(names(products->model()), QStringList({"Tasse", "Kissen"}));
    emit box.textActivated(QStringLiteral("Kissen"));
    QCOMPARE(names(products->model()), QStringList{"Kissen"});
    emit box.textActivated(QStringLiteral("Auswahl einschränken..."));
    QCOMPARE(names(products->model()), QStringList({"Tasse", "Kissen"}));
}

void TestTemplateSelection::modeSwitchRefillsTheBoxes()
{
    auto *layouts = ETPhotoFunTemplateSelectionControllerLayouts::instance();
    QComboBox box;
    layouts->setSubCategoryBox(&box);
    layouts->setTemplateType(4);
    layouts->setProductType(ETProductType(6));
    // No editor is current and no page type has been set, yet the neutral entry and the three
    // image counts are offered.
    QCOMPARE(box.count(), 4);
    box.clear();
    FakeEditorTarget editor;
    // Nothing is called on the controller after the box was cleared, so the four entries can only
    // come back because the controller reacts to the change of the current editor.
    editor.makeCurrent();
    QCOMPARE(box.count(), 4);
}

#include "tst_templateselection.moc"
