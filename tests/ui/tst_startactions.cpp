/*
 * Runs the start screen's actions (create, load, browse, none) and the product chooser that a
 * group action opens first. Most tests execute an action and then read the application
 * controller's current mode, or what a hook recorded in place of a file dialog or an opened URL.
 * Every test starts from two products, of which only ALB9_30 has a matching template, so one leads
 * to the editor and the other to the fallback. Modal windows block execute(), so their answers
 * must be queued before the action runs.
 */
#include "lumotest.h"
#include "startscreenfixture.h"

#include "app/etapplicationcontroller.h"
#include "catalog/etdiscountinfo.h"
#include "core/etplatformindependent.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etprogrammodeid.h"
#include "ui/etrequestercontroller.h"
#include "ui/etstartscreenactionbrowse.h"
#include "ui/etstartscreenactioncreate.h"
#include "ui/etstartscreenactionload.h"
#include "ui/etstartscreenactionnone.h"
#include "ui/etstartscreenproductchooser.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>

namespace {

// Cannot collide with a real entry, because the chooser's button ids are positions in the id list
// and start at 0.
constexpr int KeepChoice = -1;

// Answers the next modal product chooser: checks the entry with that id (or keeps what is
// checked) and accepts, or rejects when asked to.
void answerChooser(int checkId, bool accept)
{
    // The zero timer fires only once an event loop runs, which is the chooser's own modal loop
    // inside execute(). Hence the call has to come before the action, and each call answers one
    // chooser.
    QTimer::singleShot(0, [checkId, accept] {
        auto *chooser = qobject_cast<ETStartScreenProductChooser *>(QApplication::activeModalWidget());
        QVERIFY(chooser);
        // The id must belong to an entry that has a row; button() returns null for any other id.
        if (checkId != KeepChoice)
            chooser->buttons()->button(checkId)->setChecked(true);
        if (accept)
            chooser->accept();
        else
            chooser->reject();
    });
}

QStringList radioTexts(const ETStartScreenProductChooser &chooser)
{
    QStringList texts;
    for (QAbstractButton *button : chooser.buttons()->buttons())
        texts << button->text();
    return texts;
}

// With this list written as transferlist.2.xml and loaded, the tests expect the chooser to mark
// products without pick-up and to show its footnote.
const char *const PickUpTransferList = R"(<transferlist timestamp="202401151200"><transfers>
 <transfer discount_level="0" input_source="0" delivery_type="0" price="0" art_id="9001"/>
</transfers></transferlist>)";

} // namespace

class TestStartActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createAvailability_data();
    void createAvailability();
    void otherActionsAreAvailable();
    void createOpensOrderModes_data();
    void createOpensOrderModes();
    void createOpensEditorOfTemplate();
    void createWithoutTemplateFallsBackToOrderMode();
    void createOfUnknownProductChangesNothing();
    void groupChoosesFirst();
    void groupCancelledOrEmptyDoesNothing();
    void chooserRows();
    void chooserLeavesRoomForButtons_data();
    void chooserLeavesRoomForButtons();
    void chooserMarksProductsWithoutPickUp_data();
    void chooserMarksProductsWithoutPickUp();
    void browseOpensHelpPagesOnly_data();
    void browseOpensHelpPagesOnly();
    void openIgnoresItsIdAndAsksForAProject();
    void noneShowsUpdateHint();

private:
    // Created in init() and released in cleanup(), so each test and each data row works on its own
    // set of products and templates.
    std::unique_ptr<StartScreenResources> m_resources;
};

void TestStartActions::init()
{
    m_resources = std::make_unique<StartScreenResources>();
    ETApplicationController::resetForTests();
    m_resources->addProduct(2, QStringLiteral("Fotobuch A4"), QStringLiteral("ALB9_30"));
    m_resources->addProduct(2, QStringLiteral("Fotobuch Quadrat"), QStringLiteral("ALB13_26"));
    // The registry owns the template and frees it when the resources reset it.
    auto *bookTemplate = new ETPhotoFunTemplate;
    // Together with the name ALB9 this is what a create action for ALB9_30 finds. Nothing is
    // registered for ALB13_26, which the fallback test depends on.
    bookTemplate->setType(4);
    bookTemplate->setProductTypeName(QStringLiteral("ALB9"));
    ETPhotoFunTemplateRegistry::instance()->append(bookTemplate);
}

void TestStartActions::cleanup()
{
    // The controller is reset while the resources still exist; they are released last.
    ETApplicationController::resetForTests();
    m_resources.reset();
}

// Single ids and groups follow different rules. A single id may be a type code, a visible name, or
// foto and budgetfoto in any case. A group is split at commas, is available as soon as one entry
// matches, skips empty entries, ignores visible names and takes foto only in lower case.
void TestStartActions::createAvailability_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("available");
    QTest::newRow("foto") << QStringLiteral("foto") << false << true;
    QTest::newRow("Foto in capitals") << QStringLiteral("Foto") << false << true;
    QTest::newRow("budgetfoto") << QStringLiteral("BudgetFoto") << false << true;
    QTest::newRow("type code") << QStringLiteral("ALB9_30") << false << true;
    QTest::newRow("visible name") << QStringLiteral("Fotobuch Quadrat") << false << true;
    QTest::newRow("unknown") << QStringLiteral("CAL9") << false << false;
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("group with a type code") << QStringLiteral("CAL9,ALB13_26") << true << true;
    QTest::newRow("group with foto") << QStringLiteral("CAL9,,foto") << true << true;
    QTest::newRow("group ignores names") << QStringLiteral("CAL9,Fotobuch A4") << true << false;
    QTest::newRow("group foto in capitals only") << QStringLiteral("Foto,CAL9") << true << false;
    QTest::newRow("group of nothing") << QStringLiteral("CAL9,CAL10") << true << false;
}

void TestStartActions::createAvailability()
{
    QFETCH(QString, id);
    QFETCH(bool, group);
    QFETCH(bool, available);
    const ETStartScreenActionCreate action(id, QString(), group);
    QCOMPARE(action.isAvailable(), available);
    QCOMPARE(action.theme(), QStringLiteral("normal"));
}

// These actions do not check their target up front: even a missing page or an unknown id leaves
// them available.
void TestStartActions::otherActionsAreAvailable()
{
    QVERIFY(ETStartScreenActionLoad(QStringLiteral("x"), QStringLiteral("y")).isAvailable());
    QVERIFY(ETStartScreenActionBrowse(QStringLiteral("missing.html")).isAvailable());
    QVERIFY(ETStartScreenActionNone(QStringLiteral("fly")).isAvailable());
}

void TestStartActions::createOpensOrderModes_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("mode");
    QTest::newRow("foto") << QStringLiteral("foto") << int(ModeOrder);
    QTest::newRow("budgetfoto") << QStringLiteral("budgetfoto") << int(ModeBudgetOrder);
}

void TestStartActions::createOpensOrderModes()
{
    QFETCH(QString, id);
    QFETCH(int, mode);
    ETStartScreenActionCreate(id, QString(), false).execute();
    QCOMPARE(ETApplicationController::instance()->currentModeId(), mode);
}

void TestStartActions::createOpensEditorOfTemplate()
{
    // The type code leads to the product, and the template registered in init() for ALB9 lets the
    // editor open.
    ETStartScreenActionCreate(QStringLiteral("ALB9_30"), QStringLiteral("winter"), false).execute();
    QCOMPARE(ETApplicationController::instance()->currentModeId(), int(ModeFotoBookEditor));
}

void TestStartActions::createWithoutTemplateFallsBackToOrderMode()
{
    // An announced message that never arrives fails the test, so this also checks that the warning
    // is given. The product is found by its visible name, but has no template.
    QTest::ignoreMessage(QtWarningMsg, "ETStartScreenActionCreate::execute Konnte Template nicht finden");
    ETStartScreenActionCreate(QStringLiteral("Fotobuch Quadrat"), QString(), false).execute();
    QCOMPARE(ETApplicationController::instance()->currentModeId(), int(ModeOrder));
}

void TestStartActions::createOfUnknownProductChangesNothing()
{
    QTest::ignoreMessage(QtWarningMsg, "ETStartScreenActionCreate::execute Konnte Produkt nicht finden");
    // "Foto" is shown (availability ignores the case) but names no product.
    ETStartScreenActionCreate(QStringLiteral("Foto"), QString(), false).execute();
    // ModeNone is the state after the reset in init(), so the action has not switched modes at
    // all.
    QCOMPARE(ETApplicationController::instance()->currentModeId(), int(ModeNone));
}

void TestStartActions::groupChoosesFirst()
{
    // Only "foto" and the existing product get rows; the first is checked from the start.
    answerChooser(KeepChoice, true);
    ETStartScreenActionCreate(QStringLiteral("foto,CAL9,ALB9_30"), QString(), true).execute();
    QCOMPARE(ETApplicationController::instance()->currentModeId(), int(ModeOrder));

    // Without this reset the second half would start in the order mode left by the first.
    ETApplicationController::resetForTests();
    // Ids count every entry of the list, also those without a row: foto is 0, CAL9 is 1 and gets
    // no button, ALB9_30 is 2.
    answerChooser(2, true);
    ETStartScreenActionCreate(QStringLiteral("foto,CAL9,ALB9_30"), QString(), true).execute();
    QCOMPARE(ETApplicationController::instance()->currentModeId(), int(ModeFotoBookEditor));
}

void TestStartActions::groupCancelledOrEmptyDoesNothing()
{
    // Rejects although the first entry, foto, is checked, so only the cancel can keep the mode
    // unchanged.
    answerChooser(KeepChoice, false);
    ETStartScreenActionCreate(QStringLiteral("foto,ALB9_30"), QString(), true).execute();
    QCOMPARE(ETApplicationController::instance()->currentModeId(), int(ModeNone));

    // A first entry that names nothing leaves every entry unchecked; OK alone does nothing.
    answerChooser(KeepChoice, true);
    ETStartScreenActionCreate(QStringLiteral("CAL9,foto"), QString(), true).execute();
    QCOMPARE(ETApplicationController::instance()->currentModeId(), int(ModeNone));
}

void TestStartActions::chooserRows()
{
    // Five entries give three rows: the empty one is skipped, and "Fotobuch A4" is a visible name,
    // which groups do not accept.
    const ETStartScreenProductChooser chooser(QStringLiteral("budgetfoto,,ALB13_26,Fotobuch A4,foto"));
    QCOMPARE(radioTexts(chooser),
             QStringList({QStringLiteral("Fotos in Standard-Qualität"), QStringLiteral("Fotobuch Quadrat"),
                          QStringLiteral("Fotos in Premium-Qualität")}));
    // The second row carries id 2, not 1, because the empty entry before it still takes up a
    // position.
    QCOMPARE(chooser.buttons()->id(chooser.buttons()->buttons().at(1)), 2);
    QCOMPARE(chooser.selectedId(), QStringLiteral("budgetfoto"));
    QVERIFY(!(chooser.windowFlags() & Qt::FramelessWindowHint));
    QCOMPARE(chooser.windowTitle(), QStringLiteral("Bitte auswählen"));
}

void TestStartActions::chooserLeavesRoomForButtons_data()
{
    QTest::addColumn<QString>("ids");
    QTest::addColumn<bool>("footnote");
    QTest::newRow("two entries") << "foto,budgetfoto" << false;
    QTest::newRow("many entries") << "foto,ALB9_30,ALB13_26,budgetfoto,ALB6_24,foto" << false;
    QTest::newRow("footnote") << "ALB6_24,ALB9_30" << true;
}

void TestStartActions::chooserLeavesRoomForButtons()
{
    QFETCH(QString, ids);
    QFETCH(bool, footnote);
    // The file has to be written before reloadAll(), which picks it up, and both must precede the
    // chooser, whose texts depend on it.
    if (footnote) {
        m_resources->write(QStringLiteral("transferlist.2.xml"), PickUpTransferList);
        ETDiscountInfo::reloadAll();
    }
    m_resources->addProduct(2, QStringLiteral("Postbuch"), QStringLiteral("ALB6_24"), false);
    ETStartScreenProductChooser chooser(ids);
    QCOMPARE(chooser.hasFootnote(), footnote);
    chooser.show();
    // Positions are only meaningful once the window has been shown and its layout applied.
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));

    // The label's parent is the widget that holds question, rows and buttons, so its layout
    // supplies the margin to compare with.
    QWidget *body = chooser.findChild<QLabel *>()->parentWidget();
    const int topMargin = body->layout()->contentsMargins().top();
    // Stays -1 until the first child is seen. The loop then keeps the smallest top edge as the
    // question's position and the largest bottom edge as the end of the rows, leaving out the push
    // buttons.
    int question = -1;
    int lastRow = 0;
    for (const QWidget *child : body->findChildren<QWidget *>()) {
        if (qobject_cast<const QPushButton *>(child))
            continue;
        if (child->y() < question || question < 0)
            question = child->y();
        lastRow = qMax(lastRow, child->geometry().bottom());
    }
    // The question stands at the top, with no empty band above it.
    QCOMPARE(question, topMargin);
    // QRect::bottom() is the last pixel row inside the widget, so the strict comparison demands at
    // least ButtonGap free pixels. With a gap of 10 and a last row ending at 59, a button at 70
    // passes and one at 69 fails.
    for (const QPushButton *button : body->findChildren<QPushButton *>())
        QVERIFY2(button->y() - lastRow > ETStartScreenProductChooser::ButtonGap,
                 qPrintable(QStringLiteral("%1 at %2, last row ends at %3")
                                .arg(button->text())
                                .arg(button->y())
                                .arg(lastRow)));
}

void TestStartActions::chooserMarksProductsWithoutPickUp_data()
{
    QTest::addColumn<bool>("pickUpOffered");
    QTest::newRow("store delivery offered") << true;
    QTest::newRow("no store delivery") << false;
}

void TestStartActions::chooserMarksProductsWithoutPickUp()
{
    QFETCH(bool, pickUpOffered);
    if (pickUpOffered)
        m_resources->write(QStringLiteral("transferlist.2.xml"), PickUpTransferList);
    // Reloads in both rows, so the one without a transfer list is also judged by the files present
    // now.
    ETDiscountInfo::reloadAll();
    m_resources->addProduct(2, QStringLiteral("Postbuch"), QStringLiteral("ALB6_24"), false);

    const ETStartScreenProductChooser chooser(QStringLiteral("ALB6_24,ALB9_30"));
    const QStringList texts = radioTexts(chooser);
    // The mark depends on both sides: the product must lack pick-up, and pick-up must be offered
    // at all. ALB9_30 was added without the false argument and stays unmarked either way.
    QCOMPARE(texts.at(0), pickUpOffered ? QStringLiteral("Postbuch (*)") : QStringLiteral("Postbuch"));
    QCOMPARE(texts.at(1), QStringLiteral("Fotobuch A4"));
    QCOMPARE(chooser.hasFootnote(), pickUpOffered);
    bool footnoteShown = false;
    // Any one label with this beginning is enough; the footnote's place among the labels does not
    // matter.
    for (const QLabel *label : chooser.findChildren<QLabel *>())
        footnoteShown |= label->text().startsWith(QLatin1String("Achtung: Mit (*)"));
    QCOMPARE(footnoteShown, pickUpOffered);
}

void TestStartActions::browseOpensHelpPagesOnly_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("opened");
    QTest::newRow("help page") << QStringLiteral("start/buch.html") << true;
    QTest::newRow("missing page") << QStringLiteral("start/fehlt.html") << false;
    // This target climbs out of the help folder and must be refused with the same kind of warning
    // as a missing page.
    QTest::newRow("outside the help folder") << QStringLiteral("../default.xml") << false;
}

void TestStartActions::browseOpensHelpPagesOnly()
{
    QFETCH(QString, target);
    QFETCH(bool, opened);
    QList<QUrl> urls;
    // Takes the place of the real opener, so no browser starts; returning true reports success to
    // the caller.
    ETPlatformIndependent::setUrlOpenerForTests([&urls](const QUrl &url) {
        urls << url;
        return true;
    });
    if (!opened)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refused to open")));
    ETStartScreenActionBrowse(target).execute();
    QCOMPARE(urls.size(), opened ? 1 : 0);
    if (opened)
        QVERIFY(urls.at(0).toLocalFile().endsWith(QLatin1String("/help/start/buch.html")));
}

void TestStartActions::openIgnoresItsIdAndAsksForAProject()
{
    using Request = ETRequesterController::FileDialogRequest;
    QList<Request> requests;
    // Stands in for the file dialog, which would otherwise wait for a user, and keeps each request
    // for the checks below.
    ETRequesterController::setFileDialogHookForTests([&requests](const Request &request) {
        requests << request;
        return QString();
    });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No Name given")));
    // The id names a product, yet only the project dialog opens.
    ETStartScreenActionLoad(QStringLiteral("ALB9_30"), QStringLiteral("winter")).execute();
    // The hook refers to the local list, so it is removed before the function ends. Doing it ahead
    // of the checks matters, because a failing QCOMPARE returns at once.
    ETRequesterController::setFileDialogHookForTests(nullptr);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).kind, Request::Open);
    // A create action with the same two arguments would open the editor; loading must not.
    QVERIFY(ETApplicationController::instance()->currentModeId() != int(ModeFotoBookEditor));
}

void TestStartActions::noneShowsUpdateHint()
{
    // The answer has to be waiting before execute() shows the message box.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    ETStartScreenActionNone(QStringLiteral("kalender3d")).execute();
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).title, QStringLiteral("Hinweis"));
    QCOMPARE(boxes.at(0).icon, int(ETRequesterController::Information));
    // Three line breaks divide the hint into four lines, so rewording the text must keep that
    // layout.
    QCOMPARE(boxes.at(0).text.count(QLatin1Char('\n')), 3);
    QVERIFY(boxes.at(0).text.contains(QLatin1String("Button \"Update\"")));
}

LUMO_TEST(TestStartActions)
#include "tst_startactions.moc"
