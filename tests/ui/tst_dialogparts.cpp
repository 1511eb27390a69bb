/*
 * Tests the building blocks that dialogs share: the tab dialog with its button row, the header,
 * the centring helper, the text editor's paste handling and the string list model. Data-driven
 * tests take their rows from the slot with the same name plus "_data". The helpers at the top
 * create pages and read the button texts. Resource paths and the appearance configuration are set
 * once for the whole run, while replaced hooks such as the URL opener are process-wide and have to
 * be taken back by the test that set them.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etappearanceconfig.h"
#include "core/etappearancefactory.h"
#include "core/etplatformindependent.h"
#include "ui/etdialogheader.h"
#include "ui/etpushbutton.h"
#include "ui/etselectbooktypedialog.h"
#include "ui/etstartscreenproductchooser.h"
#include "ui/etstringlistmodel.h"
#include "ui/ettabdialog.h"
#include "ui/ettextedit.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>

namespace {

// A dialog whose input is never complete.
class IncompleteDialog : public ETTabDialog
{
public:
    IncompleteDialog()
        : ETTabDialog(nullptr, QString(), QStringLiteral("OK"), PreviousNextButtons)
    {
    }
    // Overriding this virtual makes the input permanently incomplete, so the OK button has to stay
    // disabled whatever page is shown.
    bool isComplete() override { return false; }
};

// Returns the pages in tab order, so a test can compare currentWidget() with pages.at(i). Titles
// count from 1 while indexes count from 0: a count of 3 gives "Seite 1" to "Seite 3" at 0 to 2.
QList<QWidget *> addPages(ETTabDialog &dialog, int count)
{
    QList<QWidget *> pages;
    for (int i = 0; i < count; ++i) {
        pages << new QWidget;
        dialog.addTab(pages.last(), QStringLiteral("Seite %1").arg(i + 1));
    }
    return pages;
}

// The texts of the button row, left to right (the header's help button is no part of it).
QStringList buttonTexts(const QWidget &dialog)
{
    QStringList texts;
    // findChildren() follows the order in which children were added, not their positions. The
    // expected lists therefore rely on the row being built from left to right.
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
        // Tool buttons, such as the scroll arrows of a tab bar, fail this test; the next condition
        // drops the header's picture button.
        const bool rowButton = qobject_cast<const QPushButton *>(button) || qobject_cast<const QCheckBox *>(button);
        if (rowButton && !qobject_cast<const ETPushButton *>(button))
            texts << button->text();
    }
    return texts;
}

using DialogMaker = std::function<QDialog *()>;

} // namespace

// Lets QTest::addColumn() and QFETCH carry the function in a QVariant. The macro specialises a Qt
// template and so has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(DialogMaker)

class TestDialogParts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void plainTabDialog();
    void centredOverMainWindow_data();
    void centredOverMainWindow();
    void dialogsOpenFramedOverMainWindow_data();
    void dialogsOpenFramedOverMainWindow();
    void navigation();
    void incompleteKeepsOkDisabled();
    void okAndCancel();
    void sameTypeCheckBox();
    void header_data();
    void header();
    void f1PressesHelp();
    void pasteDropsPictures_data();
    void pasteDropsPictures();
    void fontFamilies();
    void entries();
};

void TestDialogParts::initTestCase()
{
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    // Reset after the directory is set, so a configuration created from here on belongs to the
    // shipped resources.
    ETAppearanceConfig::resetForTests();
}

void TestDialogParts::cleanupTestCase()
{
    ETAppearanceConfig::resetForTests();
    ETPlatformIndependent::resetForTests();
}

void TestDialogParts::plainTabDialog()
{
    ETTabDialog dialog(nullptr, QString(), QStringLiteral("Speichern"), 0);
    QCOMPARE(buttonTexts(dialog), (QStringList{QStringLiteral("Speichern"), QStringLiteral("Abbrechen")}));
    QCOMPARE(dialog.nextButton(), nullptr);
    QCOMPARE(dialog.sameTypeCheckBox(), nullptr);
    QCOMPARE(dialog.header()->helpButton(), nullptr);
    // Without the check box this call must do nothing, and applyToSameType() must still answer
    // false.
    dialog.setSameTypeCheckBoxEnabled(true);
    QVERIFY(!dialog.applyToSameType());
    QVERIFY(dialog.isModal());
    QVERIFY(!dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(dialog.tabWidget()->palette().color(dialog.tabWidget()->backgroundRole()),
             ETAppearanceConfig::instance()->color(ETAppearanceConfig::MainBackgroundColor));
}

void TestDialogParts::centredOverMainWindow_data()
{
    // The offscreen screen is 800 x 600.
    QTest::addColumn<QRect>("mainWindow");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("position");
    // x is 100 + (600 - 200) / 2 = 300 and y is 50 + (400 - 100) / 2 = 200.
    QTest::newRow("centred") << QRect(100, 50, 600, 400) << QSize(200, 100) << QPoint(300, 200);
    // Plain centring gives 0 + (200 - 300) / 2 = -50 for both x and y, which is raised to 0.
    QTest::newRow("kept off the top left edges") << QRect(0, 0, 200, 100) << QSize(300, 200) << QPoint(0, 0);
    // Centring gives x = 550, but 550 + 300 passes the right edge at 800, so x becomes 500. y =
    // 400 fits exactly, as 400 + 200 = 600.
    QTest::newRow("kept off the bottom right edges") << QRect(600, 400, 200, 200) << QSize(300, 200)
                                                     << QPoint(500, 400);
    // Fitting the right edge would need x = 800 - 900 = -100. The top left corner wins, so that
    // the start of the window stays visible.
    QTest::newRow("larger than the screen") << QRect(100, 50, 600, 400) << QSize(900, 700) << QPoint(0, 0);
    QTest::newRow("no main window: left alone") << QRect() << QSize(200, 100) << QPoint(7, 9);
}

void TestDialogParts::centredOverMainWindow()
{
    QFETCH(QRect, mainWindow);
    QFETCH(QSize, window);
    QFETCH(QPoint, position);
    QMainWindow main;
    // A default QRect is invalid. In that row the main window exists but is never shown, so a
    // hidden one must count as none.
    if (mainWindow.isValid()) {
        main.setGeometry(mainWindow);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
    }
    QWidget dialog(nullptr, Qt::Dialog);
    dialog.resize(window);
    // No other row expects this position, so it tells a window that was left alone from one that
    // was placed.
    dialog.move(7, 9);
    centerOverMainWindow(&dialog);
    QCOMPARE(dialog.pos(), position);
}

void TestDialogParts::dialogsOpenFramedOverMainWindow_data()
{
    // The rows hold functions instead of dialogs because each dialog has to be built after the
    // main window is on screen, and the data slot runs before that.
    QTest::addColumn<DialogMaker>("make");
    QTest::newRow("tab dialog") << DialogMaker([] {
        return new ETTabDialog(nullptr, QString(), QStringLiteral("OK"), ETTabDialog::PreviousNextButtons);
    });
    QTest::newRow("book type") << DialogMaker([] {
        // Fixes the related types to two, so that the dialog's choice does not depend on the
        // product data.
        ETSelectBookTypeDialog::setRelatedTypesForTests([](const ETProductType &, int) {
            return QList<ETProductType>{ETProductType(15), ETProductType(14)};
        });
        return new ETSelectBookTypeDialog(ETProductType(15), 6);
    });
    QTest::newRow("product chooser") << DialogMaker([] {
        return new ETStartScreenProductChooser(QStringLiteral("foto,budgetfoto"));
    });
}

void TestDialogParts::dialogsOpenFramedOverMainWindow()
{
    QFETCH(DialogMaker, make);
    QMainWindow main;
    // Away from the screen's centre, where the system would put a dialog without a parent.
    main.setGeometry(20, 20, 500, 400);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const std::unique_ptr<QDialog> dialog(make());
    // Taken back straight after construction, because a failing QVERIFY below leaves the function
    // at once and would skip a later reset.
    ETSelectBookTypeDialog::setRelatedTypesForTests({});
    // The window manager's frame lets the user move the dialog.
    QVERIFY(!dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog->windowFlags().testFlag(Qt::Dialog));

    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Placed before the window manager adds its frame: off by at most the frame's width.
    const QPoint offset = dialog->frameGeometry().center() - main.frameGeometry().center();
    // manhattanLength() adds the two distances: an offset of (3, -7) gives 10 and just passes.
    QVERIFY2(offset.manhattanLength() <= 10, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
}

void TestDialogParts::navigation()
{
    ETTabDialog dialog(nullptr, QString(), QStringLiteral("OK"), ETTabDialog::PreviousNextButtons);
    QCOMPARE(buttonTexts(dialog), (QStringList{QStringLiteral("< Zurück"), QStringLiteral("Weiter >"),
                                               QStringLiteral("OK"), QStringLiteral("Abbrechen")}));
    const QList<QWidget *> pages = addPages(dialog, 3);
    // As the dialogs do once their pages are built.
    dialog.checkWindowControls();
    QPushButton *previous = dialog.previousButton();
    QPushButton *next = dialog.nextButton();

    QVERIFY(!previous->isEnabled());
    QVERIFY(next->isEnabled());
    // Walks through indexes 0, 1 and 2. Both buttons are enabled on the middle page, and at either
    // end the one that leads nowhere is disabled.
    next->click();
    QCOMPARE(dialog.tabWidget()->currentWidget(), pages.at(1));
    QVERIFY(previous->isEnabled() && next->isEnabled());
    next->click();
    QCOMPARE(dialog.tabWidget()->currentWidget(), pages.at(2));
    QVERIFY(!next->isEnabled());
    dialog.nextPressed(); // nothing after the last page
    QCOMPARE(dialog.tabWidget()->currentIndex(), 2);

    // The buttons have to follow a page change that did not come from them.
    dialog.setCurrentTab(pages.at(0));
    QVERIFY(!previous->isEnabled());
    // Called directly because click() on a disabled button does nothing and would not reach the
    // limit at the first page.
    dialog.previousPressed();
    QCOMPARE(dialog.tabWidget()->currentIndex(), 0);
    QVERIFY(dialog.okButton()->isEnabled());
}

void TestDialogParts::incompleteKeepsOkDisabled()
{
    IncompleteDialog dialog;
    addPages(dialog, 3);
    QVERIFY(!dialog.okButton()->isEnabled());
    // Checked after each click as well, since changing the page must not enable OK.
    for (int i = 0; i < 2; ++i) {
        dialog.nextButton()->click();
        QVERIFY(!dialog.okButton()->isEnabled());
    }
}

void TestDialogParts::okAndCancel()
{
    ETTabDialog accepted(nullptr, QString(), QStringLiteral("OK"), 0);
    // The spy has to be connected before the click, or the signal would be missed.
    QSignalSpy applied(&accepted, &ETTabDialog::applyButtonPressed);
    accepted.okButton()->click();
    QCOMPARE(applied.size(), 1);
    QCOMPARE(accepted.result(), int(QDialog::Accepted));

    ETTabDialog rejected(nullptr, QString(), QStringLiteral("OK"), 0);
    QSignalSpy notApplied(&rejected, &ETTabDialog::applyButtonPressed);
    // A new QDialog already has the result Rejected. Setting Accepted first proves that the button
    // changes it.
    rejected.setResult(QDialog::Accepted);
    for (QPushButton *button : rejected.findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Abbrechen"))
            button->click();
    }
    QCOMPARE(notApplied.size(), 0);
    QCOMPARE(rejected.result(), int(QDialog::Rejected));
}

// The box starts enabled and unchecked, and applyToSameType() follows its check mark.
void TestDialogParts::sameTypeCheckBox()
{
    ETTabDialog dialog(nullptr, QString(), QStringLiteral("OK"), ETTabDialog::SameTypeCheckBox);
    QCheckBox *box = dialog.sameTypeCheckBox();
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Für Kalendarien des gleichen Typs."));
    QVERIFY(box->isEnabled());
    QVERIFY(!dialog.applyToSameType());
    box->setChecked(true);
    QVERIFY(dialog.applyToSameType());
    dialog.setSameTypeCheckBoxEnabled(false);
    QVERIFY(!box->isEnabled());
}

void TestDialogParts::header_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("withHelp");
    // The expected number of QLabel children: the logo is one and the optional picture adds a
    // second. The help button is not a label and does not count.
    QTest::addColumn<int>("labels");
    QTest::newRow("logo only") << QString() << false << 1;
    QTest::newRow("picture and help") << QStringLiteral("icons/shared/haekchen.png") << true << 2;
}

void TestDialogParts::header()
{
    QFETCH(QString, picture);
    QFETCH(bool, withHelp);
    QFETCH(int, labels);
    ETDialogHeader header(nullptr, picture, withHelp);
    // Equal minimum and maximum heights fix the header at 70 pixels, while its width may grow.
    QCOMPARE(header.minimumHeight(), 70);
    QCOMPARE(header.maximumHeight(), 70);
    QCOMPARE(header.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    QCOMPARE(header.findChildren<QLabel *>().size(), labels);
    for (const QLabel *label : header.findChildren<QLabel *>())
        QVERIFY(!label->pixmap().isNull());
    QCOMPARE(header.helpButton() != nullptr, withHelp);
    if (withHelp) {
        QVERIFY(header.helpButton()->hasImages());
        QCOMPARE(header.helpButton()->sizeHint(), header.helpButton()->images().normal.size());
    }

    // The background is the gradient strip over the main background colour, one pixel wide.
    QVERIFY(header.autoFillBackground());
    const QImage strip = header.palette().brush(QPalette::Window).texture().toImage();
    QCOMPARE(strip.size(), QSize(1, 100));
    // The last row of the strip, y = 99 of 100, has the plain background colour, so the gradient
    // ends without a visible step.
    QCOMPARE(strip.pixelColor(0, 99), ETAppearanceConfig::instance()->color(ETAppearanceConfig::MainBackgroundColor));
}

void TestDialogParts::f1PressesHelp()
{
    ETTabDialog dialog(nullptr, QString(), QStringLiteral("OK"), ETTabDialog::HelpButton);
    auto *page = new QWidget;
    dialog.addTab(page, QStringLiteral("Seite"));
    ETPushButton *help = dialog.header()->helpButton();
    QVERIFY(help);
    dialog.show();
    // Shortcuts work in the active window only, so the key must not be sent before the dialog is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QList<QUrl> opened;
    // Records the address instead of starting a browser; returning true reports success to the
    // caller.
    ETPlatformIndependent::setUrlOpenerForTests([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    QSignalSpy clicked(help, &QAbstractButton::clicked);
    // The key goes to the OK button to show that F1 works without the focus being on the help
    // button.
    QTest::keyClick(dialog.okButton(), Qt::Key_F1);
    QTRY_COMPARE(clicked.size(), 1); // a shortcut clicks the button animated
    // The header hands the help to the head bar, which opens the help index.
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(QFileInfo(opened.first().toLocalFile()).fileName(), QStringLiteral("index.html"));
    // The opener holds a reference to the local list and must not be called once this function has
    // ended.
    ETPlatformIndependent::setUrlOpenerForTests({});
    LumoTest::hideBrowserWaitBox();
}

void TestDialogParts::pasteDropsPictures_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("expected");
    // Covers upper-case names and an attribute without quotes. The picture leaves one non-breaking
    // space, U+00A0, between the words.
    QTest::newRow("capital picture tag") << "<p>vor<IMG SRC=\"x.png\" WIDTH=3>nach</p>" << QString()
                                         << QStringLiteral("vor\u00a0nach");
    // Two adjacent tags, one of them self-closing, leave two non-breaking spaces.
    QTest::newRow("two pictures") << "<b>a</b><img src=a.png><img/>b" << QString()
                                  << QStringLiteral("a\u00a0\u00a0b");
    // Text that merely looks like a tag is not HTML and has to be pasted as it stands.
    QTest::newRow("plain text unchanged") << QString() << "<img src=x> bleibt" << "<img src=x> bleibt";
}

void TestDialogParts::pasteDropsPictures()
{
    QFETCH(QString, html);
    QFETCH(QString, plain);
    QFETCH(QString, expected);
    // No delete is needed: the clipboard takes ownership in setMimeData().
    auto *data = new QMimeData;
    // Each row sets just one format, so the paste cannot fall back on the other.
    if (!html.isEmpty())
        data->setHtml(html);
    if (!plain.isEmpty())
        data->setText(plain);
    QApplication::clipboard()->setMimeData(data);

    ETTextEdit edit;
    edit.paste();
    // toRawText() keeps U+00A0, whereas toPlainText() would turn it into an ordinary space and
    // hide the difference.
    QCOMPARE(edit.document()->toRawText(), expected);
    // Holds for the plain-text row too, because toHtml() writes its angle bracket as an entity.
    QVERIFY(!edit.toHtml().contains(QStringLiteral("<img"), Qt::CaseInsensitive));
}

void TestDialogParts::fontFamilies()
{
    ETStringListModel model;
    // Created before the model is filled, so that it checks the signals sent during the change.
    QAbstractItemModelTester tester(&model);
    model.setFontFamilies();

    // Starts from the installed families, so the test fits different machines; names that are not
    // installed are removed without effect. Liberation Sans, however, has to be present.
    QStringList expected = QFontDatabase::families();
    for (const char *name : {"Script", "Roman", "Symbol", "Modern", "Fixedsys", "DejaVuSansCondensedOblique",
                             "Fiolex Girls", "FineHand Standard", "System"})
        expected.removeAll(QString::fromLatin1(name));
    QCOMPARE(model.stringList(), expected);
    QVERIFY(model.stringList().contains(QStringLiteral("Liberation Sans")));

    const QModelIndex liberation = model.indexOf(QStringLiteral("Liberation Sans"));
    QVERIFY(liberation.isValid());
    // The font role returns a font of the entry's own family, upright and of normal weight.
    const QFont font = model.data(liberation, Qt::FontRole).value<QFont>();
    QCOMPARE(font.family(), QStringLiteral("Liberation Sans"));
    QVERIFY(!font.italic());
    QCOMPARE(font.weight(), QFont::Normal);
    QVERIFY(!model.data(QModelIndex(), Qt::FontRole).isValid());
}

void TestDialogParts::entries()
{
    ETStringListModel model;
    QAbstractItemModelTester tester(&model);
    // True inserts at the front and false appends: the list grows from B to A B, then A B C, then
    // A B C A. Duplicates are kept.
    model.addEntry(false, QStringLiteral("B"));
    model.addEntry(true, QStringLiteral("A"));
    model.addEntry(false, QStringLiteral("C"));
    model.addEntry(false, QStringLiteral("A"));
    QCOMPARE(model.stringList(), (QStringList{"A", "B", "C", "A"}));
    // A stands in rows 0 and 3, and the first match is returned. The search is case-sensitive, and
    // no match gives an invalid index.
    QCOMPARE(model.indexOf(QStringLiteral("A")).row(), 0);
    QCOMPARE(model.indexOf(QStringLiteral("C")).row(), 2);
    QVERIFY(!model.indexOf(QStringLiteral("a")).isValid());
    QVERIFY(!model.indexOf(QStringLiteral("Nicht da")).isValid());
    QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), QStringLiteral("B"));
}

// The moc output is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
LUMO_TEST(TestDialogParts)
#include "tst_dialogparts.moc"
