/*
 * Drives the start screen, its information box and the home page through Qt Test, using layouts
 * from the test data folder or written by the tests themselves. A StartScreenResources fixture is
 * made for each test run and holds the files and products; the screen reads its layout while it is
 * constructed, so layout, flags and queued dialog answers must be in place before that. Checks
 * then go through the widgets, synthetic events, recorded message boxes or the saved XML. The free
 * helpers find pages and buttons, drag pictures and read the saved layout for the first two test
 * classes.
 */
#include "configtesthelpers.h"
#include "hostilexml.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "startscreenfixture.h"

#include "app/etapplicationcontroller.h"
#include "app/etapplicationfactory.h"
#include "catalog/etcurrency.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "core/etxmlhelpers.h"
#include "document/etprojectopening.h"
#include "items/imageeffects.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etprogrammode.h"
#include "ui/etprogrammodeid.h"
#include "ui/etpushbutton.h"
#include "ui/etrequestercontroller.h"
#include "ui/etstartpagecontroller.h"
#include "ui/etstartpagefactory.h"
#include "ui/etstartpagewidget.h"
#include "ui/etstartscreen.h"
#include "ui/etstartscreenactionbrowse.h"
#include "ui/etstartscreenactioncreate.h"
#include "ui/etstartscreenactionload.h"
#include "ui/etstartscreenactionnone.h"
#include "ui/etstartscreenbutton.h"
#include "ui/etstartscreeninfolabel.h"
#include "ui/etstartscreensidewidget.h"
#include "ui/etstartscreentabwidget.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QSignalSpy>
#include <QStackedWidget>

namespace {

// The page stack holds one tab widget per side button, under the same index. An index outside the
// stack gives null, because widget() returns null there and the cast passes it on.
ETStartScreenTabWidget *tabWidget(const ETStartScreen &screen, int index)
{
    return qobject_cast<ETStartScreenTabWidget *>(screen.pageStack()->widget(index));
}

// Built when it was not shown yet.
QWidget *page(ETStartScreen &screen, int button, int tab)
{
    // Asking for the page builds it, which is why this helper takes a changeable screen. A test
    // that checks whether a page is still unbuilt must go through pageArea()->widget() instead.
    return screen.page(button, tab);
}

// The product buttons of a page in layout order.
QList<ETPushButton *> productButtons(QWidget *page)
{
    // findChildren follows the parent's child list, so the order is that of creation. Buttons
    // hidden for an unknown product are in the list too and keep their index.
    return page->findChildren<ETPushButton *>(Qt::FindDirectChildrenOnly);
}

// Sends one left-button event straight to the widget. sendEvent returns after the handler has run,
// so the result can be checked on the next line, without a real pointer.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint position)
{
    // The second button argument is the state after the event: on release the left button is no
    // longer down, while during press and move it still is.
    QMouseEvent event(type, position, widget->mapToGlobal(position), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Plays press, move and release on the page, not on the child, since the page does the dragging in
// layout mode. The child must be a direct child of the page, otherwise its pos() is not in page
// coordinates.
void drag(QWidget *page, QWidget *child, QPoint by)
{
    // Taken once before the press, because the child moves during the drag. A child at (40,44) is
    // gripped at (45,49); moved by (15,7), the pointer ends at (60,56) and the child is expected
    // at (55,51).
    const QPoint grip = child->pos() + QPoint(5, 5);
    sendMouse(page, QEvent::MouseButtonPress, grip);
    sendMouse(page, QEvent::MouseMove, grip + by);
    sendMouse(page, QEvent::MouseButtonRelease, grip + by);
}

// Finds the element with the given tag that has an "image" attribute, counted from 0 in document
// order. Elements without a picture are passed over and not counted, so text labels do not shift
// the number.
QDomElement elementWithImage(const QDomDocument &document, const QString &tag, int occurrence = 0)
{
    const QDomNodeList nodes = document.elementsByTagName(tag);
    for (int i = 0; i < nodes.size(); ++i) {
        const QDomElement element = nodes.at(i).toElement();
        // The && keeps the count from dropping for an element without "image". With occurrence 1
        // the first picture compares 1 with 0 and leaves 0 behind, and the second one then
        // matches.
        if (element.hasAttribute(QStringLiteral("image")) && occurrence-- == 0)
            return element;
    }
    // A null element answers attribute() with an empty string, so a caller comparing a position
    // fails there instead of crashing.
    return QDomElement();
}

// Reads back what saveLayout() or the Space key wrote. With no file, or one that cannot be parsed,
// the document stays null, which a caller can test with isNull().
QDomDocument readSavedLayout()
{
    QDomDocument document;
    QFile file(ETStartScreen::layoutSaveFile());
    if (file.open(QIODevice::ReadOnly))
        document.setContent(&file);
    return document;
}

} // namespace

// Tests of the screen in normal mode. Qt Test calls the private slots by itself: init() and
// cleanup() run around each test and around each row of a test with a _data() slot, so no screen
// or fixture is carried from one row to the next.
class TestStartScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buildsSideColumnAndPages();
    void placesProductsAndLabels();
    void createsActionsByName();
    void hidesUnavailableProducts();
    void storesInformationTextsByRunningIndex();
    void pageBackgrounds();
    void sideColumnVisibility_data();
    void sideColumnVisibility();
    void emptyLayout();
    void layoutFailures_data();
    void layoutFailures();
    void sideButtonPictures();
    void tabButtonsOverlapAndSwitch();
    void productButtonHoverAndClick();
    void keyboardFocusShowsAndKeysPress_data();
    void keyboardFocusShowsAndKeysPress();
    void parsesColours_data();
    void parsesColours();
    void shippedLayoutFindsAllItsPictures();
    void pagesAreBuiltWhenFirstShown();
    void picturesAreDecodedOnce();
    void missingStatePictureIsReportedAtOnce();

private:
    // Lives from init() to cleanup(). The screens are locals of the test functions, so they are
    // gone before the fixture is.
    std::unique_ptr<StartScreenResources> m_resources;
};

// Starts a fresh fixture and leaves the choice of layout to the test, since some tests write their
// own or want none at all.
void TestStartScreen::init()
{
    m_resources = std::make_unique<StartScreenResources>();
    // The product that the "new" action in valid.xml names. Without it the first product button
    // would be hidden just like the one for "NOSUCH".
    m_resources->addProduct(2, QStringLiteral("Fotobuch A4"), QStringLiteral("ALB9_30"));
}

// Releases the fixture after each row, also when a check failed and the test function returned
// early.
void TestStartScreen::cleanup()
{
    m_resources.reset();
}

// Checks how the layout's buttons and tabs become the side column and the page stack, and that a
// click switches both together.
void TestStartScreen::buildsSideColumnAndPages()
{
    // Must come before the screen is made, because the constructor reads the layout. A failed
    // QVERIFY leaves the test function at once, so nothing below runs with a wrong layout.
    QVERIFY(m_resources->useLayout(QStringLiteral("valid.xml")));
    ETStartScreen screen(nullptr);
    // -1 stands for "no exit was asked for"; a broken layout would have set it to 1, as
    // layoutFailures() expects.
    QCOMPARE(StartScreenResources::exitCode, -1);
    QCOMPARE(screen.minimumSize(), QSize(1020, 638));
    QCOMPARE(screen.focusPolicy(), Qt::StrongFocus);

    ETStartScreenSideWidget *side = screen.sideWidget();
    // The count includes the unnamed button, so side button, stack page and the first argument of
    // page() share one numbering.
    QCOMPARE(side->count(), 4);
    QVERIFY(!side->button(1)); // no name: no button, but its index counts
    QCOMPARE(side->button(0)->pos(), QPoint(0, 0));
    QCOMPARE(side->button(2)->pos(), QPoint(0, 357));
    QCOMPARE(side->button(3)->pos(), QPoint(0, 537));
    QCOMPARE(side->button(0)->toolTip(), QStringLiteral("Erste"));

    // "default" in any case selects the third button's pages.
    QCOMPARE(side->initialIndex(), 2);
    // The unnamed button has a page set as well. Without it the index of the sets behind it would
    // slip by one against the side column.
    QCOMPARE(screen.pageStack()->count(), 4);
    QCOMPARE(screen.pageStack()->currentIndex(), 2);
    QVERIFY(side->button(2)->isActive());
    QVERIFY(!side->button(0)->isActive());

    // From here the click must do three things: change the stack, mark the new button and unmark
    // the old one.
    side->button(3)->click();
    QCOMPARE(screen.pageStack()->currentIndex(), 3);
    QVERIFY(side->button(3)->isActive());
    QVERIFY(!side->button(2)->isActive());

    // Tabs: three pages in the first set, a tab without name has a page but no button.
    QCOMPARE(tabWidget(screen, 0)->count(), 3);
    QCOMPARE(tabWidget(screen, 3)->count(), 1);
    QVERIFY(!tabWidget(screen, 3)->tabButton(0));
}

// Checks positions and sizes that the layout gives in its own coordinates and that the screen
// shifts upwards when it builds a page.
void TestStartScreen::placesProductsAndLabels()
{
    QVERIFY(m_resources->useLayout(QStringLiteral("valid.xml")));
    ETStartScreen screen(nullptr);
    QWidget *first = page(screen, 0, 0);
    const QList<ETPushButton *> buttons = productButtons(first);
    // Three, although the last one names an unknown product: such a button is created and then
    // hidden, so that the indices stay those of the layout.
    QCOMPARE(buttons.size(), 3);
    // Products are drawn 26 pixels above "ypos", never above the page.
    QCOMPARE(buttons.at(0)->pos(), QPoint(10, 0));
    QCOMPARE(buttons.at(1)->pos(), QPoint(100, 0));
    QCOMPARE(buttons.at(0)->size(), QSize(60, 40));
    QCOMPARE(buttons.at(0)->toolTip(), QStringLiteral("Buch"));

    // Labels 16 pixels above "ypos": 10 gives 0, 20 gives 4.
    auto *picture = first->findChild<QLabel *>(QStringLiteral("deco.png"));
    QVERIFY(picture);
    QCOMPARE(picture->pos(), QPoint(300, 0));
    QCOMPARE(picture->size(), QSize(30, 30));
    QLabel *text = nullptr;
    // A text label is found by its content, while a picture label above could be looked up by its
    // object name, which is the picture's file name.
    for (QLabel *label : first->findChildren<QLabel *>()) {
        if (label->text().contains(QLatin1String("Fett")))
            text = label;
    }
    QVERIFY(text);
    QCOMPARE(text->pos(), QPoint(400, 4));
    QCOMPARE(text->size(), QSize(200, 40));
    // The markup reaches the label as HTML, tags and line break included.
    QCOMPARE(text->text(), QStringLiteral("<b>Fett</b><br>zweite Zeile"));
    QCOMPARE(text->font().pointSize(), 14);

    // Both sizes given: the picture is scaled to them.
    const QList<ETPushButton *> group = productButtons(page(screen, 0, 1));
    // The second tab has a single product. Its y of 174 is 26 less than 200, by the same shift as
    // on the first tab.
    QCOMPARE(group.size(), 1);
    QCOMPARE(group.at(0)->size(), QSize(40, 30));
    QCOMPARE(group.at(0)->pos(), QPoint(0, 174));
}

// Checks which action class each product gets from its action name, and which product ids the
// layout refers to.
void TestStartScreen::createsActionsByName()
{
    QVERIFY(m_resources->useLayout(QStringLiteral("valid.xml")));
    ETStartScreen screen(nullptr);
    const QList<ETStartScreenAction *> actions = screen.actions();
    // Actions are numbered over the whole layout in document order: 0 to 2 belong to the first
    // tab, 3 to the second tab, 4 and 5 to the third side button's page. They exist before their
    // pages are built.
    QCOMPARE(actions.size(), 6);

    auto *create = qobject_cast<ETStartScreenActionCreate *>(actions.at(0));
    QVERIFY(create);
    QCOMPARE(create->argumentText(), QStringLiteral("ALB9_30: normal"));
    QVERIFY(!create->isGroup());
    auto *browse = qobject_cast<ETStartScreenActionBrowse *>(actions.at(1));
    QVERIFY(browse);
    QCOMPARE(browse->argumentText(), QStringLiteral("start/buch.html"));
    auto *group = qobject_cast<ETStartScreenActionCreate *>(actions.at(3));
    // The name is compared without regard to case, and the group uses the same class as "new",
    // told apart by isGroup().
    QVERIFY(group && group->isGroup()); // "NEWGROUP" in capitals
    // An unknown action name gives a placeholder action instead of a failure. It keeps the name,
    // here "fly", as its argument text.
    QVERIFY(qobject_cast<ETStartScreenActionNone *>(actions.at(4)));
    QCOMPARE(actions.at(4)->argumentText(), QStringLiteral("fly"));
    auto *load = qobject_cast<ETStartScreenActionLoad *>(actions.at(5));
    QVERIFY(load);
    QCOMPARE(load->argumentText(), QStringLiteral("projekt: winter"));

    // The ids of "new" and "newgroup" products, empty parts dropped, duplicates kept.
    QCOMPARE(startScreenProductIds(),
             QStringList({QStringLiteral("ALB9_30"), QStringLiteral("NOSUCH"), QStringLiteral("foto"),
                          QStringLiteral("ALB9_30")}));
}

// Checks that an unknown product hides its button, while an unknown action does not.
void TestStartScreen::hidesUnavailableProducts()
{
    QVERIFY(m_resources->useLayout(QStringLiteral("valid.xml")));
    ETStartScreen screen(nullptr);
    screen.show();
    const QList<ETPushButton *> buttons = productButtons(page(screen, 0, 0));
    // isHidden() rather than isVisible(): the screen opens with page set 2, so on this page of set
    // 0 isVisible() would be false for every button, whatever its product.
    QVERIFY(!buttons.at(0)->isHidden());
    QVERIFY(buttons.at(2)->isHidden()); // "NOSUCH" names no product

    // An unknown action is available; its missing picture makes a plain button.
    const QList<ETPushButton *> third = productButtons(page(screen, 2, 0));
    QCOMPARE(third.size(), 2);
    // The button stays usable because a click on it tells the user to update, as
    // productButtonHoverAndClick() checks.
    QVERIFY(!third.at(0)->isHidden());
    QVERIFY(!third.at(0)->hasImages());
}

// Checks that products and labels share one running index for their information texts, and that
// the mouse over a product brings up the right one.
void TestStartScreen::storesInformationTextsByRunningIndex()
{
    QVERIFY(m_resources->useLayout(QStringLiteral("valid.xml")));
    ETStartScreen screen(nullptr);
    ETStartScreenInfoLabel *info = screen.infoLabel();
    // The text is stored raw, with its "@" marks. The box turns them into a heading and breaks
    // when it displays the text.
    QCOMPARE(info->storedText(0), QStringLiteral("Fotobuch@Ein Buch@br@mit Bildern"));
    QCOMPARE(info->storedText(1), QString()); // the label took index 1
    QCOMPARE(info->storedText(2), QStringLiteral("Hilfe@zum Buch"));

    const QList<ETPushButton *> buttons = productButtons(page(screen, 0, 0));
    QSignalSpy over(buttons.at(1), &ETPushButton::mouseOver);
    // The enter event is made by hand and sent directly, so the test does not depend on where the
    // real pointer is.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(buttons.at(1), &enter);
    QCOMPARE(over.size(), 1);
    // The second button reports 2, not its place 1: the first product took index 0 and the label
    // index 1. A signal carrying the button's place would bring up the label's empty text.
    QCOMPARE(over.at(0).at(0).toInt(), 2);
    QVERIFY(info->isShowing());
    QCOMPARE(info->text(), QStringLiteral("<b>Hilfe</b><br>zum Buch"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(buttons.at(1), &leave);
    // isShowing() turns false as soon as the mouse leaves, although the box still needs time to
    // fade out.
    QVERIFY(!info->isShowing());
}

// Checks the three kinds of page background, one colour, a gradient and a picture, and which one
// wins.
void TestStartScreen::pageBackgrounds()
{
    QVERIFY(m_resources->useLayout(QStringLiteral("valid.xml")));
    ETStartScreen screen(nullptr);
    QCOMPARE(screen.backgroundColor(), QColor(0x10, 0x20, 0x30));
    QCOMPARE(screen.backgroundColor2(), QColor(0x40, 0x50, 0x60));

    QWidget *plain = page(screen, 0, 0);
    // A coloured page is filled from its palette, so the flag and the Window colour are needed
    // together; the colour alone would paint nothing.
    QVERIFY(plain->autoFillBackground());
    QCOMPARE(plain->palette().color(QPalette::Window), QColor(255, 0, 0));

    QWidget *gradient = page(screen, 0, 1);
    // gradient() is null for a plain brush, so the check after it also tells a gradient from a
    // single colour.
    const QGradient *brush = gradient->palette().brush(QPalette::Window).gradient();
    QVERIFY(brush);
    QCOMPARE(brush->stops().first().second, QColor(0, 0, 255));
    QCOMPARE(brush->stops().last().second, QColor(0, 255, 0));

    // The button's "bg" wins over the tab's "bgcolor": a picture at the page's corner.
    QWidget *pictured = page(screen, 2, 0);
    QVERIFY(!pictured->autoFillBackground());
    QLabel *background = nullptr;
    for (QLabel *label : pictured->findChildren<QLabel *>()) {
        // The background is recognised by the size of its picture. Text labels have a null pixmap
        // of size (0,0) and fall through.
        if (label->pixmap().size() == QSize(814, 586))
            background = label;
    }
    QVERIFY(background);
    QCOMPARE(background->pos(), QPoint(0, 0));
}

// Rows for the "noside" attribute. An attribute that is present hides the side column, even with
// an empty value; the one exception is the word "empty", which behaves as if it were absent.
// Without the column the pages move left from x 193 to 100 and the information box becomes
// narrower, 680 instead of 714.
void TestStartScreen::sideColumnVisibility_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QPoint>("stackPosition");
    QTest::addColumn<QPoint>("infoPosition");
    QTest::addColumn<QSize>("infoSize");
    QTest::newRow("absent") << QString() << false << QPoint(193, 0) << QPoint(240, 532) << QSize(714, 75);
    QTest::newRow("empty value") << QStringLiteral("noside=\"\"") << true << QPoint(100, 0) << QPoint(190, 545)
                                 << QSize(680, 75);
    QTest::newRow("empty word") << QStringLiteral("noside=\"empty\"") << false << QPoint(193, 0)
                                << QPoint(240, 532) << QSize(714, 75);
    QTest::newRow("any word") << QStringLiteral("noside=\"yes\"") << true << QPoint(100, 0) << QPoint(190, 545)
                              << QSize(680, 75);
}

// Writes a small layout with the row's attribute and checks where the remaining parts are placed.
void TestStartScreen::sideColumnVisibility()
{
    QFETCH(QString, attribute);
    QFETCH(bool, hidden);
    QFETCH(QPoint, stackPosition);
    QFETCH(QPoint, infoPosition);
    QFETCH(QSize, infoSize);
    // For the "absent" row the placeholder becomes an empty string and leaves "<layout >", which
    // is still well-formed XML.
    m_resources->write(QStringLiteral("startscreen/layout.xml"),
                       QStringLiteral("<layout %1><button name=\"A\"><tab name=\"T\"/></button></layout>")
                           .arg(attribute)
                           .toUtf8());
    ETStartScreen screen(nullptr);
    // The expected positions hold for the minimum size of 1020 x 638, so the window is brought to
    // it before they are read.
    screen.resize(screen.minimumSize());
    screen.show();
    QCOMPARE(screen.isSideHidden(), hidden);
    QCOMPARE(screen.sideWidget()->isHidden(), hidden);
    QCOMPARE(screen.pageStack()->pos(), stackPosition);
    QCOMPARE(screen.infoLabel()->pos(), infoPosition);
    QCOMPARE(screen.infoLabel()->size(), infoSize);
}

// A layout without buttons is valid: the screen opens empty and does not end the program. The
// first background colour falls back to black, while the second stays an invalid colour, which
// callers can tell from a real one.
void TestStartScreen::emptyLayout()
{
    QVERIFY(m_resources->useLayout(QStringLiteral("empty.xml")));
    ETStartScreen screen(nullptr);
    QCOMPARE(StartScreenResources::exitCode, -1);
    QCOMPARE(screen.pageStack()->count(), 0);
    QCOMPARE(screen.sideWidget()->count(), 0);
    QVERIFY(screen.sideWidget()->findChildren<ETStartScreenButton *>().isEmpty());
    QVERIFY(screen.infoLabel()->text().isEmpty());
    QCOMPARE(screen.backgroundColor(), QColor(Qt::black));
    QVERIFY(!screen.backgroundColor2().isValid());
}

// A row gives either the name of a fixture or the bytes of a layout. With both empty nothing is
// put in place, which is the "missing" case.
void TestStartScreen::layoutFailures_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QByteArray>("content"); // written as the layout when there is no fixture
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textStart");
    QTest::newRow("missing") << QString() << QByteArray() << QStringLiteral("Fehler")
                             << QStringLiteral("Konfigurationsdatei wurde nicht gefunden.");
    QTest::newRow("tag not closed") << QStringLiteral("malformed.xml") << QByteArray()
                                    << QStringLiteral("Fehler in Zeile 5") << QStringLiteral("Layout.xml, Line 5: ");
    QTest::newRow("entities declared") << QStringLiteral("entities.xml") << QByteArray()
                                       << QStringLiteral("Fehler in Zeile 0")
                                       << QStringLiteral("Layout.xml, Line 0: the document type declares entities");
    QFile entities(LumoTest::dataPath(QStringLiteral("ui/startscreen/entities.xml")));
    QVERIFY(entities.open(QIODevice::ReadOnly));
    // The same entity declarations are placed behind XML declarations that name another encoding
    // than the bytes have. The expected text shows that such a document is refused for its
    // encoding, before the entities come into question.
    const QByteArray declaringEntities = entities.readAll();
    for (const char *encoding : {"UTF-16LE", "UTF-16BE", "UTF-32"}) {
        QTest::addRow("entities behind a declaration naming %s", encoding)
            << QString() << HostileXml::declaredIn(encoding, declaringEntities) << QStringLiteral("Fehler in Zeile 0")
            << QStringLiteral("Layout.xml, Line 0: the declaration names the encoding %1 but is not written in it")
                   .arg(QLatin1String(encoding));
    }
}

// Builds the screen on a missing or broken layout and checks the message box and the exit code.
void TestStartScreen::layoutFailures()
{
    QFETCH(QString, fixture);
    QFETCH(QByteArray, content);
    QFETCH(QString, title);
    QFETCH(QString, textStart);
    if (!fixture.isEmpty())
        QVERIFY(m_resources->useLayout(fixture));
    else if (!content.isEmpty())
        QVERIFY(m_resources->write(QStringLiteral("startscreen/layout.xml"), content));
    QWidget parent;
    // Queued before the screen is made, because the box comes up inside the constructor and needs
    // its answer there.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    ETStartScreen screen(&parent);
    // A broken layout ends the program with a failure code after its message.
    QCOMPARE(StartScreenResources::exitCode, 1);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).title, title);
    // Just the start is compared, since the parser's own wording follows it. QVERIFY2 prints the
    // real text when the check fails.
    QVERIFY2(boxes.at(0).text.startsWith(textStart), qPrintable(boxes.at(0).text));
    QCOMPARE(boxes.at(0).icon, int(ETRequesterController::Warning));
    // The low byte holds the button, so other bits set in the entry do not disturb the comparison.
    // The 0 in the second entry means that the box has one button.
    QCOMPARE(boxes.at(0).buttons[0] & 0xff, int(ETRequesterController::Ok));
    QCOMPARE(boxes.at(0).buttons[1], 0);
}

// Checks the picture a side button shows when normal, selected and hovered, and the cursor that
// goes with hovering.
void TestStartScreen::sideButtonPictures()
{
    QVERIFY(m_resources->useLayout(QStringLiteral("valid.xml")));
    ETStartScreen screen(nullptr);
    ETStartScreenButton *button = screen.sideWidget()->button(0);
    // Read straight from the file, past the screen's own loading, so that the expected pictures
    // are worked out independently.
    QImage normal(QStringLiteral("%1/startscreen/side.png").arg(m_resources->path()));
    QCOMPARE(button->sizeHint(), normal.size());

    // Without "downimg" the selected picture is the normal one at 60 % saturation, and
    // without "activeimg" the hover picture at 40 %.
    button->setActive(true);
    QCOMPARE(button->currentPicture(), scaleSaturation(normal, 0.6));
    // Back to the normal state before the hover check, so that the picture below comes from
    // hovering and not from being selected.
    button->setActive(false);
    QCOMPARE(button->currentPicture().pixel(0, 0), normal.pixel(0, 0));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(button, &enter);
    QVERIFY(button->isHovered());
    QCOMPARE(button->currentPicture(), scaleSaturation(normal, 0.4));
    // The override cursor belongs to the whole application. The leave event must take it back, or
    // the hand would stay over other widgets too; overrideCursor() is null when none is set.
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    QVERIFY(!QApplication::overrideCursor());
}

// Checks how the tab buttons are laid out, what a click on one changes, and which number the
// signal carries.
void TestStartScreen::tabButtonsOverlapAndSwitch()
{
    QVERIFY(m_resources->useLayout(QStringLiteral("valid.xml")));
    ETStartScreen screen(nullptr);
    ETStartScreenTabWidget *tabs = tabWidget(screen, 0);
    // Widths 120 and 130 overlap by 18: the second starts at 102, the third at 214.
    QCOMPARE(tabs->tabButton(0)->pos(), QPoint(0, 0));
    QCOMPARE(tabs->tabButton(1)->pos(), QPoint(102, 0));
    QCOMPARE(tabs->tabButton(2)->pos(), QPoint(214, 0));
    QVERIFY(tabs->tabButton(0)->isActive());
    // The strip belongs to the tab widget and is shared by its tabs, so it has to be refreshed
    // with each change of tab.
    QVERIFY(!tabs->toplineStrip()->pixmap().isNull());

    QSignalSpy changed(tabs, &ETStartScreenTabWidget::tabChanged);
    tabs->tabButton(1)->click();
    QCOMPARE(tabs->pageArea()->currentIndex(), 1);
    QVERIFY(tabs->tabButton(1)->isActive());
    QVERIFY(!tabs->tabButton(0)->isActive());
    // A tab without topline empties the strip.
    QVERIFY(tabs->toplineStrip()->pixmap().isNull());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);

    // The running tab number counts over the whole layout.
    QSignalSpy third(tabWidget(screen, 2), &ETStartScreenTabWidget::tabChanged);
    // The first set has tabs 0 to 2 and the second set has tab 3, so the first tab of the third
    // set reports 4 and not 0.
    tabWidget(screen, 2)->setActiveButton(0);
    QCOMPARE(third.at(0).at(0).toInt(), 4);
}

// Qt reports the main key and the keypad key under different codes, so code that handles one of
// them does not react to the other.
void TestStartScreen::keyboardFocusShowsAndKeysPress_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

// Walks from the window to a side button and on to a product button with Tab alone, and checks the
// focus frame and the key press at both stops.
void TestStartScreen::keyboardFocusShowsAndKeysPress()
{
    QFETCH(int, key);
    QVERIFY(m_resources->useLayout(QStringLiteral("valid.xml")));
    ETStartScreen screen(nullptr);
    screen.show();
    // Focus and key events reach a widget in the active window, so the test waits for the window
    // system first.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.setFocus();
    // Presses Tab until the target has the focus and tells whether it got there. The limit of 40
    // keeps the loop from running on when the target is not in the tab order.
    const auto tabTo = [&](QWidget *target) {
        for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    };
    // Paints the button into an image and looks at the middle of its second pixel row. The frame
    // shows as the palette's highlight colour there, away from the corners.
    const auto framed = [](QWidget *button) {
        const QImage face = button->grab().toImage();
        return face.pixelColor(button->width() / 2, 1) == button->palette().color(QPalette::Highlight);
    };

    // A side button reached with Tab is framed; the key shows its page set.
    ETStartScreenButton *side = screen.sideWidget()->button(0);
    // Not framed before the focus arrives, so the check after tabTo() shows that the focus brought
    // the frame.
    QVERIFY(!framed(side));
    QVERIFY(tabTo(side));
    QVERIFY(framed(side));
    QTest::keyClick(side, Qt::Key(key));
    QCOMPARE(screen.pageStack()->currentIndex(), 0);
    QVERIFY(side->isActive());

    // So is a product button of that page; the key presses it.
    ETPushButton *product = productButtons(page(screen, 0, 0)).at(0);
    QVERIFY(product->hasImages());
    QVERIFY(tabTo(product));
    QVERIFY(framed(product));
    disconnect(product, &QPushButton::clicked, nullptr, nullptr); // no editor behind it here
    // The spy must be connected after the disconnect above, which removes every connection of this
    // signal and would take the spy's along.
    QSignalSpy clicked(product, &QPushButton::clicked);
    QTest::keyClick(product, Qt::Key(key));
    QCOMPARE(clicked.size(), 1);
    // The frame must follow the focus and leave the side button, even though that button is still
    // the active one.
    QVERIFY(!framed(side));
}

// Checks the derived hover and pressed pictures of a product button, which keep 70 % and 50 % of
// the saturation, and the click on a button whose action is unknown.
void TestStartScreen::productButtonHoverAndClick()
{
    QVERIFY(m_resources->useLayout(QStringLiteral("valid.xml")));
    ETStartScreen screen(nullptr);
    ETPushButton *button = productButtons(page(screen, 0, 0)).at(0);
    const QImage normal = button->images().normal;
    QCOMPARE(button->images().over, scaleSaturation(normal, 0.7));
    QCOMPARE(button->images().down, scaleSaturation(normal, 0.5));

    // The unknown action's button tells the user to update.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    productButtons(page(screen, 2, 0)).at(0)->click();
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).title, QStringLiteral("Hinweis"));
    QVERIFY(boxes.at(0).text.contains(QLatin1String("Software-Version")));
}

// A colour is "#" and three pairs of hex digits in either case. A bad pair counts as 0 and leaves
// the others alone, so "#zz8000" is (0,128,0). Any other form gives black: "#fff" is too short,
// and "1c6ea4x" has the right length of seven but no "#".
void TestStartScreen::parsesColours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::newRow("colour") << QStringLiteral("#1c6EA4") << QColor(0x1c, 0x6e, 0xa4);
    QTest::newRow("bad pair") << QStringLiteral("#zz8000") << QColor(0, 0x80, 0);
    QTest::newRow("short") << QStringLiteral("#fff") << QColor(Qt::black);
    QTest::newRow("no hash") << QStringLiteral("1c6ea4x") << QColor(Qt::black);
    QTest::newRow("empty") << QString() << QColor(Qt::black);
}

// The alpha is checked as well, since the fallback must be an opaque black and not an invalid or
// transparent colour.
void TestStartScreen::parsesColours()
{
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QCOMPARE(ETStartScreen::parseColor(text), color);
    QCOMPARE(ETStartScreen::parseColor(text).alpha(), 255);
}

// Runs the screen on the layout that ships with the program and goes through its side buttons and
// tabs, so that a picture missing from the resources is noticed here.
void TestStartScreen::shippedLayoutFindsAllItsPictures()
{
    const QString shipped = QFileInfo(LumoTest::shippedResource(QStringLiteral("default.xml"))).absolutePath();
    // Both resource directories point to the shipped folder, in place of those the fixture works
    // with.
    ETPlatformIndependent::setResourceDirectory(shipped);
    ETPlatformIndependent::setResourceDirectoryCopy(shipped);
    // Set before the screen is made, because missing pictures are already reported in the
    // constructor. From here on such a warning fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("does not exist")));
    ETStartScreen screen(nullptr);
    QCOMPARE(StartScreenResources::exitCode, -1);
    QVERIFY(screen.sideWidget()->count() > 0);
    for (int i = 0; i < screen.sideWidget()->count(); ++i) {
        const ETStartScreenButton *side = screen.sideWidget()->button(i);
        QVERIFY(side && !side->currentPicture().isNull());
        ETStartScreenTabWidget *tabs = tabWidget(screen, i);
        for (int j = 0; j < tabs->count(); ++j) {
            const ETStartScreenButton *tab = tabs->tabButton(j);
            QVERIFY(tab && !tab->currentPicture().isNull());
            // The page background is the label at the page's corner.
            auto *background = qobject_cast<QLabel *>(screen.page(i, j)->childAt(0, 0));
            QVERIFY(background && !background->pixmap().isNull());
        }
    }
}

// Checks that a page is filled when it is first shown and not a second time, while actions and
// information texts are complete at once.
void TestStartScreen::pagesAreBuiltWhenFirstShown()
{
    QVERIFY(m_resources->useLayout(QStringLiteral("valid.xml")));
    ETStartScreen screen(nullptr);
    // The page the screen opens with is complete; the others wait, but every action and
    // information text is there from the start.
    QCOMPARE(productButtons(tabWidget(screen, 2)->pageArea()->widget(0)).size(), 2);
    // Goes through pageArea() on purpose: the page() helper would build the page and hide what is
    // being checked.
    QWidget *first = tabWidget(screen, 0)->pageArea()->widget(0);
    QVERIFY(productButtons(first).isEmpty());
    QCOMPARE(screen.actions().size(), 6);
    QCOMPARE(screen.infoLabel()->storedText(2), QStringLiteral("Hilfe@zum Buch"));

    screen.resize(screen.minimumSize());
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // Showing the page is what fills it. The same widget, still held in "first", must now have its
    // three buttons, so the page is filled in place and not replaced.
    screen.sideWidget()->button(0)->click();
    QList<ETPushButton *> buttons = productButtons(first);
    QCOMPARE(buttons.size(), 3);
    // The buttons are added to a page that is already being shown, and Qt leaves such late
    // children hidden until show() is called on them. The check would catch a missing call.
    QVERIFY(buttons.at(0)->isVisible());
    QCOMPARE(buttons.at(0)->pos(), QPoint(10, 0));
    QVERIFY(buttons.at(1)->isVisible());
    QVERIFY(!buttons.at(2)->isVisible()); // "NOSUCH" names no product
    auto *picture = first->findChild<QLabel *>(QStringLiteral("deco.png"));
    QVERIFY(picture && picture->isVisible());

    // The second tab is built when its button is clicked, once however often it is shown.
    ETStartScreenTabWidget *tabs = tabWidget(screen, 0);
    tabs->tabButton(1)->click();
    QWidget *second = tabs->pageArea()->widget(1);
    QCOMPARE(productButtons(second).size(), 1);
    QVERIFY(productButtons(second).at(0)->isVisible());
    QCOMPARE(productButtons(second).at(0)->size(), QSize(40, 30));
    // Going away and coming back must not build the page again; a second build would double the
    // buttons counted below and add actions to the six.
    tabs->tabButton(0)->click();
    tabs->tabButton(1)->click();
    QCOMPARE(page(screen, 0, 1), second);
    QCOMPARE(productButtons(second).size(), 1);
    QCOMPARE(productButtons(first).size(), 3);
    QCOMPARE(screen.actions().size(), 6);
}

// Checks that widgets share one decoded picture, and that a changed file is still noticed.
void TestStartScreen::picturesAreDecodedOnce()
{
    QVERIFY(m_resources->useLayout(QStringLiteral("valid.xml")));
    ETStartScreen screen(nullptr);
    // Every product of the page shows the one decoded "product.png".
    const QList<ETPushButton *> buttons = productButtons(page(screen, 0, 0));
    // Copies of a QImage that share their data have the same cache key. A second decoding gives an
    // equal picture with another key, so comparing the pixels would not show the difference.
    QCOMPARE(buttons.at(0)->images().normal.cacheKey(), buttons.at(1)->images().normal.cacheKey());
    const QImage picture = ETStartScreen::loadPicture(QStringLiteral("product.png"), true);
    QCOMPARE(picture.cacheKey(), buttons.at(0)->images().normal.cacheKey());
    QCOMPARE(ETStartScreen::loadPixmap(QStringLiteral("deco.png"), true).cacheKey(),
             ETStartScreen::loadPixmap(QStringLiteral("deco.png"), true).cacheKey());

    // A picture changed on disk is read again.
    QImage wider(61, 40, QImage::Format_ARGB32);
    wider.fill(Qt::blue);
    QVERIFY(wider.save(ETStartScreen::picturePath(QStringLiteral("product.png")), "PNG"));
    QCOMPARE(ETStartScreen::loadPicture(QStringLiteral("product.png"), true).size(), QSize(61, 40));
    QVERIFY(ETStartScreen::loadPixmap(QStringLiteral("missing.png"), false).isNull());
}

// Checks when a missing hover picture is reported: while the screen is made, and not again when
// the mouse reaches the button.
void TestStartScreen::missingStatePictureIsReportedAtOnce()
{
    m_resources->write(QStringLiteral("startscreen/layout.xml"),
                       "<layout><button name=\"A\" image=\"side.png\" activeimg=\"gone.png\">"
                       "<tab name=\"T\"/></button></layout>");
    // Hover and selected pictures are read when first shown, but a missing one is reported
    // with the screen, once.
    QTest::ignoreMessage(QtWarningMsg, "Image gone.png does not exist!");
    // The message announced above must appear in this constructor. failOnWarning() comes after it,
    // so the first report passes and a repeated one fails the test.
    ETStartScreen screen(nullptr);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("does not exist")));
    ETStartScreenButton *button = screen.sideWidget()->button(0);
    // Puts the button into its normal state first, because a selected button would not show its
    // hover picture.
    button->setActive(false);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(button, &enter);
    QVERIFY(button->currentPicture().isNull());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    QVERIFY(!button->currentPicture().isNull());
}

// Layout mode: pictures are dragged, Space writes the layout to the per-user data folder.
class TestStartScreenLayoutMode : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pagesAreEditingSurfaces();
    void dragWritesPositionsWithoutDrift();
    void unchangedSaveKeepsEveryPosition();
    void textLabelsAndBackgroundStay();
    void otherKeysGoToTheParent();

private:
    std::unique_ptr<StartScreenResources> m_resources;
};

// Prepares a screen that opens for editing. The flag must be set before a test makes its screen,
// and the old save file is removed so that a test cannot read what another one wrote.
void TestStartScreenLayoutMode::init()
{
    m_resources = std::make_unique<StartScreenResources>();
    QVERIFY(m_resources->useLayout(QStringLiteral("layoutmode.xml")));
    ETConfigGeneral::instance()->layoutMode = true;
    QFile::remove(ETStartScreen::layoutSaveFile());
}

void TestStartScreenLayoutMode::cleanup()
{
    m_resources.reset();
}

// Checks that layout mode replaces the clickable products by plain labels on a page that handles
// the mouse itself.
void TestStartScreenLayoutMode::pagesAreEditingSurfaces()
{
    ETStartScreen screen(nullptr);
    QVERIFY(screen.isLayoutMode());
    QWidget *first = page(screen, 0, 0);
    QVERIFY(qobject_cast<ETStartMoveWidget *>(first));
    // Products are labels named after their picture; nothing can be clicked.
    QVERIFY(productButtons(first).isEmpty());
    auto *product = first->findChild<QLabel *>(QStringLiteral("product.png"));
    QVERIFY(product);
    // The 26 pixels are taken off here as in normal mode, so the editor shows a product where the
    // user will see it.
    QCOMPARE(product->pos(), QPoint(200, 100));
}

// Drags a label and a product, saves with Space, and loads the result again. Each offset taken off
// when loading must be put back when saving, or pictures would creep upwards with every round.
void TestStartScreenLayoutMode::dragWritesPositionsWithoutDrift()
{
    ETStartScreen screen(nullptr);
    screen.show();
    QWidget *first = page(screen, 0, 0);
    auto *label = first->findChild<QLabel *>(QStringLiteral("deco.png"));
    auto *product = first->findChild<QLabel *>(QStringLiteral("product.png"));
    QCOMPARE(label->pos(), QPoint(40, 44));
    drag(first, label, QPoint(15, 7));
    drag(first, product, QPoint(-20, 30));
    QCOMPARE(label->pos(), QPoint(55, 51));
    QCOMPARE(product->pos(), QPoint(180, 130));

    // Space goes to the screen itself, which writes the file while handling the event, so it can
    // be read on the next line.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&screen, &space);
    const QDomDocument saved = readSavedLayout();
    QVERIFY(!saved.isNull());
    // Labels get back their 16 pixels and products their 26, so a reload shows them
    // exactly where they were dropped.
    const QDomElement savedLabel = elementWithImage(saved, QStringLiteral("label"));
    QCOMPARE(savedLabel.attribute(QStringLiteral("xpos")), QStringLiteral("55"));
    // The label was dropped at y 51, and 51 + 16 = 67. The x position has no offset and is written
    // as it is, 55.
    QCOMPARE(savedLabel.attribute(QStringLiteral("ypos")), QStringLiteral("67"));
    const QDomElement savedProduct = elementWithImage(saved, QStringLiteral("product"));
    QCOMPARE(savedProduct.attribute(QStringLiteral("xpos")), QStringLiteral("180"));
    // Dropped at y 130, and 130 + 26 = 156.
    QCOMPARE(savedProduct.attribute(QStringLiteral("ypos")), QStringLiteral("156"));
    // The same picture on the second tab is another element and stays.
    const QDomElement other = elementWithImage(saved, QStringLiteral("label"), 1);
    QCOMPARE(other.attribute(QStringLiteral("ypos")), QStringLiteral("500"));

    // The saved document becomes the layout of a second screen, which closes the circle: its
    // positions must equal the dropped ones and not just differ by a constant.
    m_resources->write(QStringLiteral("startscreen/layout.xml"), xmlDocumentBytes(saved));
    ETStartScreen reloaded(nullptr);
    QWidget *again = page(reloaded, 0, 0);
    QCOMPARE(again->findChild<QLabel *>(QStringLiteral("deco.png"))->pos(), QPoint(55, 51));
    QCOMPARE(again->findChild<QLabel *>(QStringLiteral("product.png"))->pos(), QPoint(180, 130));
}

// Saves without moving anything and compares the labels with the fixture, then saves once more. An
// error in the offset would show here even without a drag.
void TestStartScreenLayoutMode::unchangedSaveKeepsEveryPosition()
{
    ETStartScreen screen(nullptr);
    QVERIFY(screen.saveLayout());
    QFile original(LumoTest::dataPath(QStringLiteral("ui/startscreen/layoutmode.xml")));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QDomDocument expected;
    expected.setContent(&original);
    const QDomDocument saved = readSavedLayout();
    const QDomNodeList before = expected.elementsByTagName(QStringLiteral("label"));
    const QDomNodeList after = saved.elementsByTagName(QStringLiteral("label"));
    // Compared before the loop, so that a lost or added label is reported as such and the two
    // lists can be walked with one index.
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        QCOMPARE(after.at(i).toElement().attribute(QStringLiteral("ypos")),
                 before.at(i).toElement().attribute(QStringLiteral("ypos")));
    }
    // Saving twice writes the same bytes.
    QFile first(ETStartScreen::layoutSaveFile());
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QByteArray once = first.readAll();
    // Closed before the second save, so that the file is free to be replaced and the next open()
    // reads it from its beginning.
    first.close();
    QVERIFY(screen.saveLayout());
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), once);
}

// A label with text and no picture cannot be dragged, and its saved position does not change
// either.
void TestStartScreenLayoutMode::textLabelsAndBackgroundStay()
{
    ETStartScreen screen(nullptr);
    screen.show();
    QWidget *first = page(screen, 0, 0);
    QLabel *text = nullptr;
    for (QLabel *label : first->findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("Nur Text"))
            text = label;
    }
    QVERIFY(text);
    const QPoint before = text->pos();
    // The same drag that moves a picture label, so the difference in the result comes from the
    // kind of label.
    drag(first, text, QPoint(30, 30));
    QCOMPARE(text->pos(), before);
    QVERIFY(screen.saveLayout());
    const QDomNodeList labels = readSavedLayout().elementsByTagName(QStringLiteral("label"));
    // Index 1 is the text label's place among the labels of the document; its "ypos" is still the
    // one from the layout.
    QCOMPARE(labels.at(1).toElement().attribute(QStringLiteral("ypos")), QStringLiteral("300"));
}

// Checks that the screen handles just the key it needs and leaves others alone. Qt passes a key
// event on to the parent when it is left ignored.
void TestStartScreenLayoutMode::otherKeysGoToTheParent()
{
    ETStartScreen screen(nullptr);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Accepted beforehand, so that the flag found below was cleared by the screen's handling and
    // not by chance.
    other.accept();
    QApplication::sendEvent(&screen, &other);
    QVERIFY(!other.isAccepted());
    QVERIFY(!QFile::exists(ETStartScreen::layoutSaveFile()));
}


// The home page: the start screen centred in a scroll area, and its controller's slots.
class TestStartPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void centresTheScreen_data();
    void centresTheScreen();
    void factoryBuildsHomeMode();
    void splitsArguments_data();
    void splitsArguments();
    void gotoEditMode();
    void changeTab();
    void loadProduct_data();
    void loadProduct();
    void corruptProjectLogsItsPath_data();
    void corruptProjectLogsItsPath();
    void updateLabelsGivesEachPlaceholderItsPrice();

private:
    std::unique_ptr<StartScreenResources> m_resources;
};

// Adds to the fixture what the page controller needs to open an editor: a product and a template
// for its type. The application controller is reset so that a test starts in ModeNone.
void TestStartPage::init()
{
    m_resources = std::make_unique<StartScreenResources>();
    QVERIFY(m_resources->useLayout(QStringLiteral("valid.xml")));
    ETApplicationController::resetForTests();
    m_resources->addProduct(2, QStringLiteral("Fotobuch A4"), QStringLiteral("ALB9_30"));
    // The registry owns the template and frees it when the resources reset it.
    auto *bookTemplate = new ETPhotoFunTemplate;
    bookTemplate->setType(4);
    bookTemplate->setProductTypeName(QStringLiteral("ALB9"));
    ETPhotoFunTemplateRegistry::instance()->append(bookTemplate);
}

// Takes down what the tests left in global objects. The dialog hook must go because it captures
// locals of a test function by reference, which no longer exist here. The fixture goes last, after
// the modes and the main window.
void TestStartPage::cleanup()
{
    ETRequesterController::setFileDialogHookForTests(nullptr);
    ETApplicationController::resetForTests();
    ETApplicationFactory::deleteMainWindowForTests();
    m_resources.reset();
}

// Half of the spare room goes to the left and top, rounded down: (1400 - 1020) / 2 = 190 and (900
// - 638) / 2 = 131. For 1301 x 701 the halves of 281 and 63 give 140 and 31.
void TestStartPage::centresTheScreen_data()
{
    QTest::addColumn<QSize>("reference");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("larger window") << QSize(1400, 900) << QPoint(190, 131);
    QTest::newRow("odd sizes") << QSize(1301, 701) << QPoint(140, 31);
    // A smaller window scrolls; the screen starts at the page's corner, never outside it.
    QTest::newRow("narrower window") << QSize(900, 900) << QPoint(0, 131);
    QTest::newRow("smaller window") << QSize(800, 500) << QPoint(0, 0);
}

// Checks where the page places the screen, that the screen keeps its own size, and that the page's
// background starts with the screen's second colour.
void TestStartPage::centresTheScreen()
{
    QFETCH(QSize, reference);
    QFETCH(QPoint, position);
    QWidget stack;
    stack.resize(reference);
    ETStartPageWidget page(&stack);
    QCOMPARE(page.minimumSize(), QSize(1020, 638));
    // Grown to the minimum size as a resizing scroll area would do it: 900 x 900 becomes 1020 x
    // 900, which leaves no room at the sides and 131 above.
    page.resize(reference.expandedTo(page.minimumSize()));
    page.show();
    QCOMPARE(page.startScreen()->size(), QSize(1020, 638));
    QCOMPARE(page.startScreen()->pos(), position);
    QVERIFY(page.autoFillBackground());
    QCOMPARE(page.palette().brush(QPalette::Window).gradient()->stops().first().second,
             page.startScreen()->backgroundColor2());
}

// Checks that the factory puts controller and page into the home mode, and that both stay after
// the factory is gone.
void TestStartPage::factoryBuildsHomeMode()
{
    // A QPointer turns null when its object is deleted, so the check after the block notices a
    // controller that died with the factory.
    QPointer<ETStartPageController> controller;
    {
        ETStartPageFactory factory;
        QCOMPARE(factory.name(), QStringLiteral("shared"));
        controller = factory.startPageController();
        factory.showInScrollArea();
    }
    // The controller outlives the temporary factory: it belongs to the home mode.
    QVERIFY(controller);
    ETProgramMode *home = ETApplicationController::instance()->mode(ModeHomePage);
    QCOMPARE(home->controller(), controller.data());
    auto *scroll = qobject_cast<QScrollArea *>(home->mainPage());
    QVERIFY(scroll);
    // The scroll area must resize its page with the window; otherwise the page would keep its own
    // size and there would be no room to centre the screen in.
    QVERIFY(scroll->widgetResizable());
    QCOMPARE(scroll->frameShape(), QFrame::NoFrame);
    QVERIFY(qobject_cast<ETStartPageWidget *>(scroll->widget()));
    QCOMPARE(ETApplicationController::instance()->mainStack()->indexOf(scroll) >= 0, true);
}

// An argument is cut at "...---...". The first and the last part are returned and a middle one is
// dropped; a single part serves as both, while an empty last part stays empty.
void TestStartPage::splitsArguments_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("two parts") << "ALB9_30...---...winter" << "ALB9_30" << "winter";
    QTest::newRow("one part") << "hilfe.html" << "hilfe.html" << "hilfe.html";
    QTest::newRow("three parts") << "a...---...b...---...c" << "a" << "c";
    QTest::newRow("empty last") << "a...---..." << "a" << "";
}

void TestStartPage::splitsArguments()
{
    QFETCH(QString, argument);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const auto parts = ETStartPageController::splitArgument(argument);
    QCOMPARE(parts.first, first);
    QCOMPARE(parts.second, last);
}

// Checks how the first part of the argument selects an editor.
void TestStartPage::gotoEditMode()
{
    ETStartPageController controller;
    ETApplicationController *application = ETApplicationController::instance();
    // The warning must appear word for word, otherwise the test fails. An unknown product leaves
    // the mode as it was.
    QTest::ignoreMessage(QtWarningMsg, "ETInfoPageController::gotoEditMode Konnte Produkt nicht finden");
    controller.gotoEditMode(QStringLiteral("CAL9...---...normal"));
    QCOMPARE(application->currentModeId(), int(ModeNone));
    // Works without a product of that name: "budgetfoto" leads to its own mode, before or apart
    // from the product search.
    controller.gotoEditMode(QStringLiteral("budgetfoto"));
    QCOMPARE(application->currentModeId(), int(ModeBudgetOrder));
    // This time the product is found by its display name, not by its id "ALB9_30" as in the
    // layout.
    controller.gotoEditMode(QStringLiteral("Fotobuch A4...---...winter"));
    QCOMPARE(application->currentModeId(), int(ModeFotoBookEditor));
}

// Checks that a tab is chosen by its caption, from the first part of the argument, and that an
// unknown caption leaves the current tab.
void TestStartPage::changeTab()
{
    ETStartPageController controller;
    controller.changeTab(QStringLiteral("Zwei")); // no tab widget: nothing happens
    QTabWidget tabs;
    // The tab widget takes ownership of its pages, so they are freed together with it.
    tabs.addTab(new QWidget, QStringLiteral("Eins"));
    tabs.addTab(new QWidget, QStringLiteral("Zwei"));
    controller.setTabWidget(&tabs);
    controller.changeTab(QStringLiteral("Zwei...---...egal"));
    QCOMPARE(tabs.currentIndex(), 1);
    controller.changeTab(QStringLiteral("Drei"));
    QCOMPARE(tabs.currentIndex(), 1);
}

// "fileName" is the file on disk and "answer" what the dialog returns, so a row can ask for
// something that is not there. Known suffixes are kept in either case of letters; a name without
// one gets ".qpb", even if a file with the bare name exists. The product name, or the type number
// for a gift, then decides the mode.
void TestStartPage::loadProduct_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("logged"); // the one line the slot logs; none when empty
    QTest::newRow("suffix added") << "projekt.qpb" << "projekt" << QByteArray("<project productname=\"CAL9\"/>")
                                  << int(ModeCalendarEditor) << "";
    QTest::newRow("TXT kept") << "alt.TXT" << "alt.TXT" << QByteArray("<project productname=\"ALB9_30\"/>")
                              << int(ModeFotoBookEditor) << "";
    QTest::newRow("calendar suffix kept") << "wand.qpc" << "wand.qpc" << QByteArray("<project productname=\"CAL9\"/>")
                                          << int(ModeCalendarEditor) << "";
    // A gift's name is its own: the type's number the program writes beside it makes it one.
    QTest::newRow("gift suffix kept in capitals")
        << "becher.QPG" << "becher.QPG" << QByteArray("<project productname=\"Tasse\" producttype=\"200\"/>")
        << int(ModeGiftEditor) << "";
    QTest::newRow("no product name is a photo book") << "ohne.qpb" << "ohne.qpb" << QByteArray("<project/>")
                                                     << int(ModeFotoBookEditor) << "";
    QTest::newRow("other product") << "fremd.qpb" << "fremd.qpb" << QByteArray("<project productname=\"Tasse\"/>")
                                   << int(ModeNone) << "";
    QTest::newRow("missing file") << "anders.qpb" << "fehlt" << QByteArray("<project/>") << int(ModeNone)
                                  << "ETInfoPageController::loadProduct File does not exist";
    QTest::newRow("suffix added to a name that exists without")
        << "ohne-endung" << "ohne-endung" << QByteArray("<project/>") << int(ModeNone)
        << "ETInfoPageController::loadProduct File does not exist";
    QTest::newRow("cancelled") << "anders.qpb" << "" << QByteArray("<project/>") << int(ModeNone)
                               << "ETInfoPageController::loadProduct No Name given. Not Loaded";
}

// Writes the project, answers the file dialog through the hook and checks the resulting mode and
// the slot's log line.
void TestStartPage::loadProduct()
{
    QFETCH(QString, fileName);
    QFETCH(QString, answer);
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(QString, logged);
    const QString folder = m_resources->path() + QStringLiteral("/projekte/");
    QVERIFY(LumoTest::writeFile(folder + fileName, content));
    // The hook captures the row's values by reference, so it may be called only while this
    // function runs; cleanup() removes it. An empty result stands for a cancelled dialog.
    ETRequesterController::setFileDialogHookForTests([&](const ETRequesterController::FileDialogRequest &) {
        return answer.isEmpty() ? QString() : folder + answer;
    });
    // Must exist before the slot is called, since it collects the warnings given from then on.
    const CapturedWarnings warnings;
    // The controller is a temporary and is gone after this statement, while reading may still be
    // under way. Opening the project must not depend on it.
    ETStartPageController().loadProduct(QString());
    // The file is read away from the window's thread.
    QTRY_COMPARE(ETProjectOpening::underWay(), 0);
    QCOMPARE(ETApplicationController::instance()->currentModeId(), mode);
    // Filtered by the slot's own prefix, so warnings from other parts do not count. Comparing
    // whole lists also catches a line logged twice.
    QCOMPARE(warnings.messages().filter(QStringLiteral("ETInfoPageController::loadProduct")),
             logged.isEmpty() ? QStringList() : QStringList{logged});
}

void TestStartPage::corruptProjectLogsItsPath_data()
{
    QTest::addColumn<bool>("relative");
    QTest::newRow("absolute name") << false;
    QTest::newRow("name relative to the working directory") << true;
}

// Checks that the log names the full path of a broken project, also when the dialog returned a
// relative one.
void TestStartPage::corruptProjectLogsItsPath()
{
    QFETCH(bool, relative);
    const QString path = m_resources->path() + QStringLiteral("/projekte/kaputt.qpb");
    // The tag is not closed, so the parser fails at the end of the file.
    QVERIFY(LumoTest::writeFile(path, "<project"));
    const QString answer = relative ? QDir::current().relativeFilePath(path) : path;
    ETRequesterController::setFileDialogHookForTests(
        [&](const ETRequesterController::FileDialogRequest &) { return answer; });

    // The parse error's box is logged, not shown.
    ETRequesterController::setBatchMode(true);
    const CapturedWarnings warnings;
    ETStartPageController().loadProduct(QString());
    // Switched back before the checks, because a failed QCOMPARE leaves the function at once and
    // batch mode would stay on for the tests that follow.
    ETRequesterController::setBatchMode(false);
    QCOMPARE(ETApplicationController::instance()->currentModeId(), int(ModeNone));
    QVERIFY2(warnings.messages().contains(QStringLiteral("Could not open config file: ") + path),
             qPrintable(warnings.messages().join(QLatin1Char('\n'))));
}

// Checks that placeholders of the form price(type) are replaced one by one within a label's text.
void TestStartPage::updateLabelsGivesEachPlaceholderItsPrice()
{
    // Two books share the type ALB6. The placeholder is expected to show 2495, the lower of the
    // two prices.
    m_resources->addFotoBook(QStringLiteral("ALB6_24"), 2495);
    m_resources->addFotoBook(QStringLiteral("ALB6_36"), 3495);
    m_resources->addFotoBook(QStringLiteral("ALB13_26"), 4995);
    ETStartPageController controller;
    QLabel both;
    QLabel missing;
    QLabel plain;
    controller.addPriceLabel(&both, QStringLiteral("ab price(ALB6), quadratisch ab price(ALB13)"));
    controller.addPriceLabel(&missing, QStringLiteral("ab price(ALB99)"));
    controller.addPriceLabel(&plain, QStringLiteral("ohne Preis"));
    // The unknown type is reported and its placeholder stays readable in the label; it does not
    // stop the other labels from being filled.
    QTest::ignoreMessage(QtWarningMsg, "Fotobuch nicht gefunden: ALB99");
    controller.updateLabels();
    // The expected text uses formatPrice() itself, so the check does not depend on how a price is
    // written.
    QCOMPARE(both.text(), QStringLiteral("ab %1, quadratisch ab %2").arg(formatPrice(2495), formatPrice(4995)));
    QCOMPARE(missing.text(), QStringLiteral("ab price(ALB99)"));
    QCOMPARE(plain.text(), QStringLiteral("ohne Preis"));
}

// The information box: its text forms and its fading.
class TestStartScreenInfoLabel : public QObject
{
    Q_OBJECT

private slots:
    void displaysText_data();
    void displaysText();
    void emptyTextLeavesTheBoxAlone();
    void fadesInAndOut();
    void nextProductFadesInFromTheCurrentAlpha();
    void boxHasSmoothRoundCorners_data();
    void boxHasSmoothRoundCorners();
};

// "@br@" becomes a line break before the text is split at the remaining "@". Splitting first would
// cut "Foto@br@buch@Text" into four parts. The first part is set in bold as heading, the second
// follows on its own line, and without a split there is no heading.
void TestStartScreenInfoLabel::displaysText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("heading and body") << "Fotobuch@Ein Buch" << "<b>Fotobuch</b><br>Ein Buch";
    QTest::newRow("break in the heading") << "Foto@br@buch@Text" << "<b>Foto<br>buch</b><br>Text";
    QTest::newRow("third part dropped") << "Kopf@Mitte@Rest" << "<b>Kopf</b><br>Mitte";
    QTest::newRow("no heading") << "Nur@br@Text" << "Nur<br>Text";
}

void TestStartScreenInfoLabel::displaysText()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QWidget parent;
    ETStartScreenInfoLabel info(&parent);
    info.addText(60, stored); // beyond the 50 entries it starts with
    info.displayText(60);
    QCOMPARE(info.text(), shown);
}

// Index 3 has no text, as with a product the layout says nothing about. The box then does not even
// start to fade in, so no empty box appears.
void TestStartScreenInfoLabel::emptyTextLeavesTheBoxAlone()
{
    QWidget parent;
    ETStartScreenInfoLabel info(&parent);
    info.addText(1, QStringLiteral("Kopf@Text"));
    info.setCurrentText(3);
    QVERIFY(!info.isShowing());
    QVERIFY(!info.isFadingIn());
}

// Follows one full cycle: the box comes to the front and fades in, then fades out, loses its text
// and goes behind the pages.
void TestStartScreenInfoLabel::fadesInAndOut()
{
    QWidget parent;
    ETStartScreenInfoLabel info(&parent);
    // Created after the box and therefore above it at first. The box has to be raised over this
    // sibling to be seen; the order of the parent's children shows the stacking.
    QWidget page(&parent);
    info.setInfoColor(QColor(0x1c, 0x6e, 0xa4));
    info.setTextColor(Qt::white);
    info.addText(0, QStringLiteral("Kopf@Text"));
    info.setCurrentText(0);
    QVERIFY(info.isShowing());
    QCOMPARE(parent.children().last(), &info); // over the pages while shown
    QTRY_VERIFY(!info.isFadingIn());
    // 50 steps of 5: the box ends at 250, not 255.
    QCOMPARE(info.alpha(), 250);
    QCOMPARE(info.palette().color(QPalette::Window).alpha(), 250);
    // The writing fades with the box, so its alpha must be the same and not stay at 255.
    QCOMPARE(info.palette().color(QPalette::WindowText), QColor(255, 255, 255, 250));

    info.clearText();
    QVERIFY(!info.isShowing());
    QCOMPARE(info.text(), QStringLiteral("<b>Kopf</b><br>Text")); // stays while fading out
    QTRY_VERIFY(!info.isFadingOut());
    QCOMPARE(info.alpha(), 0);
    QVERIFY(info.text().isEmpty());
    QCOMPARE(parent.children().first(), &info); // back under the pages
}

// Checks the change from one product to the next while the box is still visible: it takes over the
// new text at once and goes on from its present alpha, without a flash.
void TestStartScreenInfoLabel::nextProductFadesInFromTheCurrentAlpha()
{
    QWidget parent;
    ETStartScreenInfoLabel info(&parent);
    info.addText(0, QStringLiteral("Erstes@Text"));
    info.addText(1, QStringLiteral("Zweites@Text"));
    info.setCurrentText(0);
    // Waits for an alpha clearly above 0, as a restart from 0 could not be told from a
    // continuation otherwise.
    QTRY_VERIFY(info.alpha() >= 50);
    // The mouse goes from one product to the next: leave, then enter.
    info.clearText();
    // No events are processed between here and the comparison below, so no fading step can change
    // the value in between. Equal values mean that setCurrentText() did not reset it.
    const int alpha = info.alpha();
    info.setCurrentText(1);
    QCOMPARE(info.text(), QStringLiteral("<b>Zweites</b><br>Text"));
    QVERIFY(info.isFadingIn());
    QVERIFY(!info.isFadingOut());
    QCOMPARE(info.alpha(), alpha);
    QTRY_COMPARE(info.alpha(), 250);
}

void TestStartScreenInfoLabel::boxHasSmoothRoundCorners_data()
{
    QTest::addColumn<QColor>("boxColor");
    QTest::newRow("box colour") << QColor(0x1c, 0x6e, 0xa4);
    QTest::newRow("no box colour") << QColor();
}

// Paints the box into an image and checks its colour, its open corners and the soft edge between
// them.
void TestStartScreenInfoLabel::boxHasSmoothRoundCorners()
{
    QFETCH(QColor, boxColor);
    QWidget parent;
    ETStartScreenInfoLabel info(&parent);
    info.setFixedSize(300, 75);
    info.setInfoColor(boxColor);
    info.addText(0, QStringLiteral("Kopf@Text"));
    info.setCurrentText(0);
    QTRY_COMPARE(info.alpha(), 250);
    info.clear(); // the box alone

    // Painted over nothing, as over the page behind it.
    QImage box(info.size(), QImage::Format_ARGB32);
    box.fill(Qt::transparent);
    // DrawWindowBackground is left out of the flags, so Qt does not fill the rectangle first and
    // the image holds just what the box paints itself.
    info.render(&box, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor middle = box.pixelColor(150, 37);
    if (!boxColor.isValid()) {
        // Without a valid box colour nothing is painted, so there are no corners left to check.
        QCOMPARE(middle.alpha(), 0);
        return;
    }
    QCOMPARE(middle.rgb(), boxColor.rgb());
    // rgb() above leaves the alpha out, so it is compared here on its own. One step of tolerance
    // allows for rounding while the colour is blended.
    QVERIFY(qAbs(middle.alpha() - 250) <= 1);
    // Outside the rounded corner the page shows through; along its edge the box blends in.
    QCOMPARE(box.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(box.pixelColor(299, 74).alpha(), 0);
    // Counts the pixels in the upper left corner square whose alpha lies between nothing and the
    // full 250. A hard edge would leave values near 0 or 250, which the limits 10 and 240 keep
    // out.
    int blended = 0;
    for (int y = 0; y < ETStartScreenInfoLabel::CornerRadius; ++y) {
        for (int x = 0; x < ETStartScreenInfoLabel::CornerRadius; ++x) {
            const int alpha = box.pixelColor(x, y).alpha();
            blended += alpha > 10 && alpha < 240;
        }
    }
    // Asks for as many blended pixels as the corner has rows, so on average one per row along the
    // curve. The count is printed when it is too low.
    QVERIFY2(blended >= ETStartScreenInfoLabel::CornerRadius, qPrintable(QString::number(blended)));
}

// The test classes are declared in a .cpp file, so the moc output has to be included here, after
// their definitions, for their slots and signals to be found.
LUMO_TEST(TestStartScreen)
LUMO_TEST(TestStartScreenLayoutMode)
LUMO_TEST(TestStartScreenInfoLabel)
LUMO_TEST(TestStartPage)
#include "tst_startscreen.moc"
