/*
 * Builds the editor screen of each of four product kinds through its mode factory and checks the
 * finished widget tree. Free helpers pick the factory and read button texts, label texts and
 * control groups back out of the tree, so the tests compare plain strings with the rows of their
 * data functions. The factories and controllers are singletons shared by all tests, while each
 * screen hangs on a local parent widget and goes with it. The product registry is shared too:
 * products have to be added before a screen is built, and cleanup() discards them after each row.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "app/etapplicationcontroller.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "editor/etphotofuncontroller.h"
#include "editor/etphotofunfactory.h"
#include "editor/etphotofunpagesview.h"
#include "ui/etqualitylight.h"

#include <QComboBox>
#include <QDomDocument>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTranslator>

namespace {

// Any kind other than the three named ones ends at the gift factory, so a misspelt kind in a data
// row would test the gift screen instead of failing here.
ETPhotoFunFactoryEditor *screensFactory(const QString &kind)
{
    if (kind == QLatin1String("book"))
        return ETPhotoFunFactoryFotoBook::instance();
    if (kind == QLatin1String("calendar"))
        return ETPhotoFunFactoryCalendar::instance();
    if (kind == QLatin1String("card"))
        return ETPhotoFunFactoryCard::instance();
    return ETPhotoFunFactoryGift::instance();
}

// Sorted, because findChildren() follows the widget tree and the rows are not written in that
// order. Comparing the whole list also catches a button too many or a duplicate.
QStringList screensButtonTexts(const QWidget *root)
{
    QStringList texts;
    for (const QPushButton *button : root->findChildren<QPushButton *>())
        texts << button->text();
    texts.sort();
    return texts;
}

// Keeps the order of findChildren() on purpose: sizeLabelOfThePhotoBook() takes the first entry as
// the size label. Labels without text are left out so that they cannot take that place.
QStringList screensLabelTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// The text has to match exactly, with mnemonic signs and trailing blanks: "Speichern" does not
// find the button "Speichern  ". Without a match the result is null.
QPushButton *screensButton(const QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The texts (or class names for widgets without text) of a control group's widgets.
QStringList screensGroup(ETController *controller, int id)
{
    QStringList names;
    for (QWidget *widget : controller->controlGroup(id)->widgets.widgets()) {
        if (auto *button = qobject_cast<QPushButton *>(widget))
            names << button->text();
        else
            names << QString::fromLatin1(widget->metaObject()->className());
    }
    return names;
}

// A photo book of the order type in the size (its product type).
void screensAddBook(const QString &type, const QString &size)
{
    // The two-argument arg() replaces all places in one pass, so the type lands in the name, the
    // TYPE line and the printfun_info alike and a percent sign in it would not be replaced again.
    QDomDocument document;
    document.setContent(QStringLiteral("<product visible_name=\"Buch %1\"><prices><p price=\"995\" art_id=\"1\"/></prices>"
                                       "<order_txt_lines><l>TYPE=%1</l></order_txt_lines>"
                                       "<size name=\"%2\" pages=\"24\"/><printfun_info type=\"%1\"/></product>")
                            .arg(type, size));
    ETProductRegistry::instance()->addProduct(new ETProductFotoBook(8, document.documentElement()));
}

// Translates only the photo-book panel's own size key.
class ScreensSizeTranslator : public QTranslator
{
public:
    // A null string tells Qt that this translator has no entry, and the lookup goes on to the next
    // translator or the source text. Other texts on the screen therefore stay German while this
    // one is installed.
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        // The odd spelling is the lookup key itself. Writing it correctly here would make the
        // translator miss the photo book's label and hit the plain key instead.
        if (QString::fromUtf8(sourceText) == QStringLiteral("<b>Gröîe</b>"))
            return QStringLiteral("<b>Size</b>");
        return QString();
    }
    // QTranslator counts as empty as long as no translation file is loaded, and
    // installTranslator() then returns false. The override lets the QVERIFY on the installation
    // pass.
    bool isEmpty() const override { return false; }
};

} // namespace

// The editor screens of the four product kinds as the mode factories build them.
class TestEditorScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void screens_data();
    void screens();
    void controlGroups_data();
    void controlGroups();
    void bindingBoxWithSeveralBookTypes_data();
    void bindingBoxWithSeveralBookTypes();
    void sizeLabelOfThePhotoBook();
    void saveButtonMenu();
    void sizeSelectorOfCardAndGift();
};

LUMO_TEST(TestEditorScreens)

void TestEditorScreens::initTestCase()
{
    // Set once before the first screen is built, so that all tests here work with the shipped
    // resources.
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
}

void TestEditorScreens::cleanupTestCase()
{
    ETProductRegistry::discardForTests();
    ETApplicationController::resetForTests();
    ETPlatformIndependent::resetForTests();
}

void TestEditorScreens::cleanup()
{
    // Runs after each data row, so books added for one row cannot decide which boxes the next
    // row's screen gets.
    ETProductRegistry::discardForTests();
}

void TestEditorScreens::screens_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("modeId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("strip");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("labels");

    // These are checked with contains(), so a screen may show further labels. The button lists
    // below have to be complete.
    const QStringList spreadLabels = {"<b>Größe</b>", "<b>Qualität</b>", "<b>Blättern</b>"};
    QTest::newRow("photo book") << "book" << 12 << "Fotobuch Editor" << true
                                << QStringList{"+", "-", "<", ">", "&Vorschau", "Löschen", "Neue Seite", "Neuer Text",
                                               "Neues Bild", "Rückgängig", "Speichern  ", "Wiederholen",
                                               "Zur Bestellung"}
                                << spreadLabels;
    QTest::newRow("calendar") << "calendar" << 10 << "Kalender Editor" << true
                              << QStringList{"+", "-", "<", ">", "&Vorschau", "Einstellungen", "Löschen", "Neuer Text",
                                             "Neues Bild", "Rückgängig", "Speichern  ", "Wiederholen",
                                             "Zur Bestellung"}
                              << spreadLabels;
    // No spreads: size, quality, undo and redo only, and the size choice and the save menu in
    // the bottom bar.
    const QStringList sheetButtons = {"+", "-", "Abbrechen", "Rückgängig", "Speichern  ", "Wiederholen",
                                      "Zur Bestellung"};
    // The first and the last entry differ only in the colon and blank. Both must be present, one
    // for the panel and one for the bottom bar.
    const QStringList sheetLabels = {"<b>Größe</b>", "<b>Qualität</b>", "<b>Größe: </b>"};
    QTest::newRow("card") << "card" << 14 << "Grußkarten Editor" << false << sheetButtons << sheetLabels;
    QTest::newRow("gift") << "gift" << 8 << "Geschenke Editor" << false << sheetButtons << sheetLabels;
}

void TestEditorScreens::screens()
{
    QFETCH(QString, kind);
    QFETCH(int, modeId);
    QFETCH(QString, title);
    QFETCH(bool, strip);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, labels);
    ETPhotoFunFactoryEditor *factory = screensFactory(kind);
    QCOMPARE(factory->programModeId(), modeId);
    QCOMPARE(factory->name(), QStringLiteral("photofun"));

    // Declared before the screen, because the screen is built under it and all pointers taken
    // below are valid only as long as it lives.
    QWidget parent;
    auto *tabs = qobject_cast<QTabWidget *>(factory->createModeWidget(&parent));
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), title);

    // Asked for only after createModeWidget(), since the view belongs to the screen just built.
    // The isAncestorOf() check below makes sure it is not one left from an earlier screen.
    ETPhotoFunPagesView *view = factory->pagesView();
    QVERIFY(view);
    QCOMPARE(view->objectName(), QStringLiteral("photofunpagesview"));
    QCOMPARE(view->controller(), factory->controller());
    QCOMPARE(view->minimumSize(), QSize(200, 200));
    QVERIFY(tabs->isAncestorOf(view));

    // The working area: strip across the top, canvas and panel, bottom bar across.
    auto *grid = qobject_cast<QGridLayout *>(tabs->widget(0)->layout());
    QVERIFY(grid);
    // Only row 2 and column 0 are checked for stretch: this is the canvas cell, which takes the
    // spare room when the window grows.
    QCOMPARE(grid->rowStretch(2), 1);
    QCOMPARE(grid->columnStretch(0), 1);
    QLayoutItem *top = grid->itemAtPosition(1, 0);
    // An empty cell gives a null item, so its presence alone tells whether the kind has a strip.
    // The block below dereferences the item and must stay behind the condition.
    QCOMPARE(top != nullptr, strip);
    if (strip) {
        auto *list = qobject_cast<QListView *>(top->widget());
        QVERIFY(list);
        QCOMPARE(list->maximumHeight(), 105);
        QCOMPARE(list->iconSize(), QSize(120, 60));
        // The spread's name fits under its picture.
        QCOMPARE(list->gridSize(), QSize(130, 60 + list->fontMetrics().height() + 4));
        // Picture, name and scroll bar share the 105 pixels. With a font height of 15 a cell is 60
        // + 15 + 4 = 79 high, which leaves 26 for the horizontal scroll bar; a larger font or bar
        // could cut the name off.
        QVERIFY(list->gridSize().height() + list->horizontalScrollBar()->sizeHint().height() <= 105);
        QVERIFY(list->model());
    }
    // The cell holds a container and not the view itself, hence the ancestor check instead of a
    // comparison of pointers.
    QVERIFY(grid->itemAtPosition(2, 0)->widget()->isAncestorOf(view));

    QStringList sortedButtons = buttons;
    sortedButtons.sort();
    QCOMPARE(screensButtonTexts(tabs), sortedButtons);
    for (const QString &label : labels)
        QVERIFY2(screensLabelTexts(tabs).contains(label), qPrintable(label));
    QCOMPARE(tabs->findChildren<ETQualityLight *>().size(), 1);
}

void TestEditorScreens::controlGroups_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("members");
    // Crosses four kinds with fourteen groups, 56 rows in all. Groups a kind does not fill are
    // listed with an empty list, so a widget that turns up in the wrong editor fails as well.
    for (const char *kind : {"book", "calendar", "card", "gift"}) {
        // Compared with qstrcmp() because kind is a plain character pointer, for which == would
        // compare addresses.
        const bool spreads = qstrcmp(kind, "book") == 0 || qstrcmp(kind, "calendar") == 0;
        // Names each row after kind and group, such as "book 15", so a failure points at the group
        // directly.
        const auto row = [kind](int group, const QStringList &members) {
            QTest::addRow("%s %d", kind, group) << QString::fromLatin1(kind) << group << members;
        };
        row(15, {"+"});
        row(16, {"-"});
        row(19, spreads ? QStringList{"Neuer Text", "Neues Bild"} : QStringList());
        row(20, spreads ? QStringList{"Löschen"} : QStringList());
        row(22, {"QTabWidget"});
        row(23, spreads ? QStringList{">"} : QStringList());
        row(24, spreads ? QStringList{"<"} : QStringList());
        row(29, qstrcmp(kind, "book") == 0 ? QStringList{"Neue Seite"} : QStringList());
        row(31, {"Speichern  "});
        row(34, {"Rückgängig"});
        row(35, {"Wiederholen"});
        row(45, {"ETQualityLight"});
        // Only the calendar's strip can be hidden (the year calendar shows none).
        row(21, qstrcmp(kind, "calendar") == 0 ? QStringList{"QListView"} : QStringList());
        row(26, qstrcmp(kind, "book") == 0 ? QStringList{"QComboBox"} : QStringList());
    }
}

void TestEditorScreens::controlGroups()
{
    QFETCH(QString, kind);
    QFETCH(int, group);
    QFETCH(QStringList, members);
    ETPhotoFunFactoryEditor *factory = screensFactory(kind);
    // The widgets of an earlier screen dropped out of the groups with it.
    QWidget parent;
    // The screen is built only for its side effect: the factory enters the new widgets into the
    // controller's groups, which are read next.
    factory->createModeWidget(&parent);
    QStringList found = screensGroup(factory->controller(), group);
    // The strip's own class name is reduced to its Qt base, so the rows can say QListView. The
    // prefix match also covers longer class names that start the same way.
    for (QString &name : found) {
        if (name.startsWith(QLatin1String("ETPhotoFunPageListView")))
            name = QStringLiteral("QListView");
    }
    QCOMPARE(found, members);
}

void TestEditorScreens::bindingBoxWithSeveralBookTypes_data()
{
    QTest::addColumn<QStringList>("bookTypes");
    QTest::addColumn<bool>("bindingBox");
    // An empty registry gives the binding box too. Only when the known books all share one type is
    // it left out.
    QTest::newRow("no photo book") << QStringList() << true;
    QTest::newRow("one type, two page counts") << QStringList{"ALB6_24:A4", "ALB6_26:A4"} << false;
    QTest::newRow("two types") << QStringList{"ALB6_24:A4", "ALB15_26:A4HARD"} << true;
}

void TestEditorScreens::bindingBoxWithSeveralBookTypes()
{
    QFETCH(QStringList, bookTypes);
    QFETCH(bool, bindingBox);
    ETProductRegistry::resetForTests();
    // Splits at the colon: "ALB15_26:A4HARD" becomes the type "ALB15_26" and the size "A4HARD".
    // The books have to be registered before createModeWidget(), which decides on the boxes.
    for (const QString &book : bookTypes)
        screensAddBook(book.section(QLatin1Char(':'), 0, 0), book.section(QLatin1Char(':'), 1));
    QWidget parent;
    QWidget *screen = ETPhotoFunFactoryFotoBook::instance()->createModeWidget(&parent);
    QCOMPARE(screensLabelTexts(screen).contains(QStringLiteral("Einband: ")), bindingBox);
    // The page-count box is always there, the binding box beside it only with a choice.
    const QList<QComboBox *> boxes = screen->findChildren<QComboBox *>();
    QCOMPARE(boxes.size(), bindingBox ? 2 : 1);
    ETController *editor = ETPhotoFunFactoryFotoBook::instance()->controller();
    // Group 28 holds the binding box and group 26 the page-count box. The groups must agree with
    // the widget tree, as the controller reaches the boxes through them.
    QCOMPARE(editor->controlGroup(28)->widgets.widgets().size(), bindingBox ? 1 : 0);
    QCOMPARE(editor->controlGroup(26)->widgets.widgets().size(), 1);
    // With two boxes the binding box comes first and the page-count box last. With one box first()
    // and last() are the same widget, so the width of 120 must not be asked for.
    if (bindingBox)
        QCOMPARE(boxes.first()->minimumWidth(), 120);
    QCOMPARE(boxes.last()->minimumWidth(), 100);
    QCOMPARE(boxes.last()->minimumContentsLength(), 10);
}

void TestEditorScreens::sizeLabelOfThePhotoBook()
{
    // The screen dies with the local parent when the lambda returns; the label's text is returned
    // as a string of its own and survives that.
    const auto sizeLabel = [](ETPhotoFunFactoryEditor *factory) {
        QWidget parent;
        return screensLabelTexts(factory->createModeWidget(&parent)).first();
    };
    // Checked before the translator is installed: even without any translation the odd key must
    // not reach the user.
    QCOMPARE(sizeLabel(ETPhotoFunFactoryFotoBook::instance()), QStringLiteral("<b>Größe</b>"));
    ScreensSizeTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Both texts are collected first and compared after the translator is removed. A failing
    // QCOMPARE leaves the function at once, which would skip the removal.
    const QString translatedBook = sizeLabel(ETPhotoFunFactoryFotoBook::instance());
    const QString calendar = sizeLabel(ETPhotoFunFactoryCalendar::instance());
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(translatedBook, QStringLiteral("<b>Size</b>"));
    // The other panels look the label up under the plain key.
    QCOMPARE(calendar, QStringLiteral("<b>Größe</b>"));
}

void TestEditorScreens::saveButtonMenu()
{
    QWidget parent;
    QWidget *screen = ETPhotoFunFactoryFotoBook::instance()->createModeWidget(&parent);
    QPushButton *save = screensButton(screen, QStringLiteral("Speichern  "));
    QVERIFY(save && save->menu());
    // As a child of the button the menu is deleted along with it and needs no owner of its own.
    QCOMPARE(save->menu()->parent(), save);
    const QList<QAction *> entries = save->menu()->actions();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0)->text(), QStringLiteral("Speichern"));
    // The shortcut sits on the menu entry, while those of the panel checked below sit on the
    // buttons themselves.
    QCOMPARE(entries.at(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(entries.at(1)->text(), QStringLiteral("Speichern unter..."));

    // Shortcuts of the panel.
    QCOMPARE(screensButton(screen, QStringLiteral("Rückgängig"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(screensButton(screen, QStringLiteral("Wiederholen"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
    QCOMPARE(screensButton(screen, QStringLiteral("Löschen"))->shortcut(), QKeySequence(Qt::Key_Delete));
    QCOMPARE(screensButton(screen, QStringLiteral("<"))->shortcut(), QKeySequence(Qt::Key_PageUp));
    QCOMPARE(screensButton(screen, QStringLiteral(">"))->shortcut(), QKeySequence(Qt::Key_PageDown));
    // With auto-repeat the button keeps sending clicks while it is held down, so one long press
    // makes several steps.
    QVERIFY(screensButton(screen, QStringLiteral("+"))->autoRepeat());
}

void TestEditorScreens::sizeSelectorOfCardAndGift()
{
    // The casts give both list entries the common base type, which the braced list needs to deduce
    // its element type.
    for (ETPhotoFunFactorySingleSheet *factory :
         {static_cast<ETPhotoFunFactorySingleSheet *>(ETPhotoFunFactoryCard::instance()),
          static_cast<ETPhotoFunFactorySingleSheet *>(ETPhotoFunFactoryGift::instance())}) {
        QWidget parent;
        QComboBox *box = nullptr;
        // Hands back two things: the stack as the result and the combo box through the pointer.
        // Page 0 is a plain label and page 1 contains the box; the label shows until an editor
        // switches over.
        QStackedWidget *stack = factory->createSizeSelector(&parent, &box);
        QCOMPARE(stack->count(), 2);
        QVERIFY(qobject_cast<QLabel *>(stack->widget(0)));
        QVERIFY(stack->widget(1)->isAncestorOf(box));
        QCOMPARE(box->minimumWidth(), 50);
        QCOMPARE(stack->currentIndex(), 0);
    }
}

#include "tst_editorscreens.moc"
