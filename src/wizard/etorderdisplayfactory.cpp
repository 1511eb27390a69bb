/*
 * Builds the page that sums up the basket before ordering, and the HTML document shown on it.
 * buildMode has createPage assemble the panels and then ties page, controller and head button to
 * the mode. Widgets that change later are handed to the shared ETOrderDisplayController, so the
 * order of calls matters: createPage first clears what the controller held, the panel methods then
 * register their own widgets, and updateContent runs last. The order way buttons also write the
 * order source while they are being built. summaryHtml reads the basket anew on each call, and
 * fillSummary puts the result into a browser.
 */
#include "wizard/etorderdisplayfactory.h"

#include "core/etappearanceconfig.h"
#include "core/etappearancefactory.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etkeyaccounttexts.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etordersummarybuilder.h"
#include "ui/etheadlinecontroller.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etprogrammode.h"
#include "ui/etprogrammodeid.h"
#include "ui/etpushbutton.h"
#include "wizard/etorderdisplaycontroller.h"
#include "wizard/ettextnonavigatebrowser.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBrowser>

#include <algorithm>
#include <memory>

namespace {

// The address for CD orders by mail as the translation files have it before an edition
// sets its own.
const char s_orderDisplayAddressPlaceholder[] = "Anschrift:<br>CompanyName<br>Street<br>City";

// Order value, processing fee and total.
constexpr int s_orderDisplayTotalRows = 3;

// The html tags make the label's automatic format detection choose rich text even for a text that
// holds no markup itself.
QLabel *orderDisplayHtmlLabel(const QString &text, QWidget *parent)
{
    return new QLabel(QStringLiteral("<html>") + text + QStringLiteral("</html>"), parent);
}

} // namespace

ETOrderDisplayFactory::ETOrderDisplayFactory()
    : ETFactory("photofun", ETOrderDisplayController::instance())
{
}

void ETOrderDisplayFactory::buildMode()
{
    ETProgramMode *mode = programMode(ModeOrderFinish);
    QWidget *page = createPage();
    ETModeSwitchboard::instance()->addModeWidget(page);
    // The page is built and given to the switchboard before this test, so without the mode it
    // still exists there but gets no controller, button or signal.
    if (!mode)
        return;
    ETOrderDisplayController *controller = ETOrderDisplayController::instance();
    mode->setLeftPage(page);
    mode->setController(controller);
    mode->setModeButton(ETHeadlineController::instance()->cartButton());
    connect(mode, &ETProgramMode::aboutToShow, controller, &ETOrderDisplayController::aboutToShow);
}

QWidget *ETOrderDisplayFactory::createPage()
{
    ETOrderDisplayController *controller = ETOrderDisplayController::instance();
    // The mode puts the page on the left stack.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("orderSummaryPage"));
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(10);
    auto *tabs = new QTabWidget(page);
    grid->addWidget(tabs, 0, 0);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);

    auto *tab = new QWidget;
    setGradientBackground(tab, QPointF(0, 0), QPointF(0, 40));
    auto *tabGrid = new QGridLayout(tab);

    auto *browser = new ETTextNoNavigateBrowser(tab);
    browser->setObjectName(QStringLiteral("orderSummary"));
    browser->setFrameShape(QFrame::NoFrame);
    controller->setSummaryBrowser(browser);
    // A page built again (tests) leaves the totals of the one before.
    controller->setTotals(nullptr, {}, {});
    // Only the branch with order ways builds a totals panel that registers labels again. Without
    // these resets a page built by the other branch would leave the controller with labels of the
    // page before.
    controller->setFootnotes(nullptr, nullptr);
    controller->setOrderWayGroup(nullptr);
    // The controller is already called while the panels are built, by updateTotalPrices and
    // setOrderSource. The start button comes after both, and null stands for it until then.
    controller->setStartButton(nullptr);

    // Both branches fill rows 0 and 1 of the two columns, so the rows below fit either. With order
    // ways the browser and the totals stand side by side over both rows; without them the browser
    // takes the full width of row 0 and the price notice row 1.
    if (ETApplicationConfig::instance()->orderWays() != 0) {
        tabGrid->addWidget(browser, 0, 0, 2, 1);
        tabGrid->addWidget(createTotalsPanel(tab), 0, 1, 2, 1);
    } else {
        tabGrid->addWidget(browser, 0, 0, 1, 2);
        tabGrid->addWidget(createStorePricesPanel(tab), 1, 0, 1, 2);
    }
    tabGrid->addWidget(createOrderWayPanel(tab), 2, 0, 1, 2);
    tabGrid->addWidget(createButtonRow(tab), 3, 0, 1, 2);
    // The spacer shares cell 0,0 with the browser, which a grid allows. It adds no row and only
    // asks for 25 pixels of height in row 0.
    tabGrid->addItem(new QSpacerItem(0, 25), 0, 0);
    tabGrid->setRowStretch(0, 1);
    tabs->addTab(tab, tr("Ihre Bestellung"));

    // This has to stay after the panels, because by now the browser, the group, the start button
    // and, where built, the totals are registered.
    controller->updateContent();
    return page;
}

// Captions and amounts are collected in two parallel lists, so the same index in both means the
// same row. The amount labels are created empty; they must be registered with setTotals before
// updateTotalPrices is called.
QWidget *ETOrderDisplayFactory::createTotalsPanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("orderTotals"));
    setWidgetBackground(panel, Qt::white);
    auto *grid = new QGridLayout(panel);
    grid->setSpacing(10);
    // Row 0 is at least 50 pixels high and its two labels sit at the bottom of it, which leaves a
    // gap above the first line.
    grid->setRowMinimumHeight(0, 50);

    const QString captionTexts[s_orderDisplayTotalRows] = {tr(" Bestellwert: "), tr(" Bearbeitungspauschale: "),
                                                           tr("<b>Gesamtsumme: </b>")};
    QList<QLabel *> captions;
    QList<QLabel *> amounts;
    for (int row = 0; row < s_orderDisplayTotalRows; ++row) {
        auto *caption = new QLabel(captionTexts[row], panel);
        grid->addWidget(caption, row, 0, row == 0 ? Qt::AlignLeft | Qt::AlignBottom : Qt::AlignLeft);
        captions.append(caption);
        auto *amount = new QLabel(panel);
        amount->setObjectName(QStringLiteral("orderTotal%1").arg(row));
        grid->addWidget(amount, row, 1, row == 0 ? Qt::AlignRight | Qt::AlignBottom : Qt::AlignRight);
        amounts.append(amount);
    }

    auto *vat = new QLabel(tr("<qt><sup>*</sup> inkl. Mehrwertsteuer</qt>"), panel);
    auto *storePrices = new QLabel(tr("<qt><sup>*</sup> Es gelten die Preise im Geschäft.</qt>"), panel);
    storePrices->setObjectName(QStringLiteral("storePricesNote"));
    // font() gives read access only, so a copy is made bold and set back.
    QFont bold = storePrices->font();
    bold.setBold(true);
    storePrices->setFont(bold);
    storePrices->hide();
    // The stretch row decides where the notes end up. In the first case the store note follows the
    // totals in row 3 and row 4 pushes the VAT note to the bottom; in the second, row 3 takes the
    // spare height and both notes stand at the bottom, VAT first.
    if (ETAppearanceConfig::instance()->cartWarningPositionIsAbove()) {
        grid->addWidget(storePrices, 3, 0, 1, 2);
        grid->setRowStretch(4, 1);
        grid->addWidget(vat, 5, 0, 1, 2);
    } else {
        grid->setRowStretch(3, 1);
        grid->addWidget(vat, 4, 0, 1, 2);
        grid->addWidget(storePrices, 5, 0, 1, 2);
    }

    ETOrderDisplayController *controller = ETOrderDisplayController::instance();
    controller->setTotals(panel, captions, amounts);
    controller->setFootnotes(vat, storePrices);
    controller->updateTotalPrices();
    return panel;
}

QWidget *ETOrderDisplayFactory::createStorePricesPanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    setWidgetBackground(panel, Qt::white);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(5);
    // Equal stretches before and after the label keep the notice centred at any width.
    row->addStretch(1);
    row->addWidget(new QLabel(tr("Es haben die Preise im Geschäft Gültigkeit."), panel));
    row->addStretch(1);
    return panel;
}

// Lays out up to two columns, CD and online, each with a heading in row 0, a hint in row 1 and its
// buttons from row 2. A kind without an available way takes no column, so online moves to column 0
// when no CD way is offered.
QWidget *ETOrderDisplayFactory::createOrderWayPanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *outer = new QHBoxLayout(panel);
    outer->setContentsMargins(5, 5, 5, 5);
    auto *ways = new QWidget(panel);
    ways->setObjectName(QStringLiteral("orderWays"));
    auto *grid = new QGridLayout(ways);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);
    outer->addWidget(ways);

    // The group lives with the page.
    QButtonGroup *group = createButtonGroup();
    group->setParent(panel);
    ETOrderDisplayController::instance()->setOrderWayGroup(group);

    using Way = ETOrderDisplayController::OrderWay;
    // A bit mask of ways. The same bits serve as button ids in the group and as the order source
    // in addOrderWayButton, so the three uses depend on the same values.
    const int available = ETOrderDisplayController::availableOrderWays();
    const QString place = ETKeyAccountTexts::instance()->text(1);
    int column = 0;
    // The way built last is the first choice: online by mail before online at a store
    // before CD by mail before CD at a store.
    if (available & (Way::CdStore | Way::CdMail)) {
        grid->addWidget(orderDisplayHtmlLabel(QStringLiteral("<b>") + tr("CD brennen") + QStringLiteral("</b>"), ways),
                        0, column);
        grid->addWidget(
            orderDisplayHtmlLabel(tr("Ihr PC benötigt einen CD-Brenner. Dieser wird automatisch erkannt."), ways), 1,
            column);
        // The row advances only for buttons that are built. With both CD ways the store button is
        // in row 2, the mail button in 3 and the address in 4; with mail alone they are in 2 and
        // 3.
        int row = 2;
        if (available & Way::CdStore)
            addOrderWayButton(grid, group, Way::CdStore, tr("CD brennen und %1 abgeben.").arg(place), row++, column);
        if (available & Way::CdMail) {
            addOrderWayButton(grid, group, Way::CdMail, tr("CD brennen und per Post verschicken."), row++, column);
            const QString address = ETKeyAccountTexts::instance()->text(7);
            // The comparison is exact: the address stays out only while the text equals the
            // placeholder character for character, so the constant must follow the translation
            // files.
            if (address != QLatin1String(s_orderDisplayAddressPlaceholder))
                grid->addWidget(orderDisplayHtmlLabel(address, ways), row, column, Qt::AlignTop);
        }
        ++column;
    }
    if (available & (Way::OnlineStore | Way::OnlineMail)) {
        grid->addWidget(
            orderDisplayHtmlLabel(QStringLiteral("<b>") + tr("Online bestellen") + QStringLiteral("</b>"), ways), 0,
            column);
        grid->addWidget(orderDisplayHtmlLabel(tr("Ihr PC benötigt eine Internet-Verbindung."), ways), 1, column);
        int row = 2;
        if (available & Way::OnlineStore)
            addOrderWayButton(grid, group, Way::OnlineStore, tr("Online bestellen und %1 abholen").arg(place), row++,
                              column);
        if (available & Way::OnlineMail)
            addOrderWayButton(grid, group, Way::OnlineMail, tr("Online bestellen (Postversand)"), row, column);
    }
    outer->addStretch(1);
    return panel;
}

void ETOrderDisplayFactory::addOrderWayButton(QGridLayout *grid, QButtonGroup *group, int id, const QString &text,
                                              int row, int column)
{
    // The grid must already be installed on its widget, because parentWidget() supplies the
    // button's parent.
    auto *button = new QRadioButton(text, grid->parentWidget());
    button->setObjectName(QStringLiteral("orderWay%1").arg(id));
    group->addButton(button, id);
    grid->addWidget(button, row, column);
    // The mark and the order source are set together so that they agree after each call. With
    // CdStore and OnlineStore available the source is CdStore first and ends as OnlineStore.
    button->setChecked(true);
    ETOrderDisplayController::instance()->setOrderSource(id);
}

QWidget *ETOrderDisplayFactory::createButtonRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(5, 5, 5, 5);
    QPushButton *more = createPushButton(tr("Weiteres Produkt bestellen"), row);
    more->setObjectName(QStringLiteral("moreProductsButton"));
    connect(more, &QPushButton::clicked, ETModeSwitchboard::instance(), &ETModeSwitchboard::raiseHomePage);
    layout->addWidget(more);
    layout->addSpacing(20);
    // The stretch takes the spare width and holds the start button at the right edge, at least 20
    // pixels from the other one.
    layout->addStretch(1);
    QPushButton *start = createPushButton(tr("Bestellvorgang starten"), row);
    start->setObjectName(QStringLiteral("startOrderButton"));
    // The button starts out disabled and is handed to the controller below, before createPage
    // calls updateContent.
    start->setEnabled(false);
    ETOrderDisplayController *controller = ETOrderDisplayController::instance();
    connect(start, &QPushButton::clicked, controller, &ETOrderDisplayController::startWizard);
    layout->addWidget(start);
    controller->setStartButton(start);
    return row;
}

void ETOrderDisplayFactory::fillSummary(QTextBrowser *browser)
{
    if (!browser)
        return;
    // The paths come before the document, since the browser looks up relative image names in them
    // when it loads the HTML.
    browser->setSearchPaths({ETConfigGeneral::tempDirectory(QStringLiteral("thumbs"))});
    browser->setHtml(summaryHtml());
}

QString ETOrderDisplayFactory::summaryHtml() const
{
    const ETOrderGroup *basket = ETOrderGroup::instance();
    QList<ETOrder *> orders = basket->ordersForProductTypes(255);
    // The sort works on a local list, so the basket keeps its own order. Being stable, it leaves
    // orders with the same typeIndex in the sequence the basket gave them.
    std::stable_sort(orders.begin(), orders.end(),
                     [](const ETOrder *a, const ETOrder *b) { return a->typeIndex() < b->typeIndex(); });
    QString rows;
    int shown = 0;
    for (ETOrder *order : std::as_const(orders)) {
        // Empty orders are passed over before counting, so shown is the number of blocks in the
        // document. Three orders of which one is empty give 2 and bring the note on separate
        // deliveries; a single filled order does not.
        if (order->count() == 0)
            continue;
        // The builder is owned here and freed at the end of each round; only its text is kept.
        const std::unique_ptr<ETOrderSummaryBuilder> builder(ETOrderSummaryBuilder::create(order, true));
        rows += builder->build();
        ++shown;
    }
    const QString noteRow = QStringLiteral("<tr><td colspan=\"4\"><br><br><b>%1</b> %2</td></tr>");
    QString note;
    if (shown > 1) {
        const QString text = basket->inputSource() == 0
            ? tr("Für jede Produktgruppe erhalten Sie eine eigene Auftragsnummer und eine Auftragsbestätigungsmail mit "
                 "Angaben zur Bestellung und Lieferung. Jede Produktgruppe wird separat geliefert.")
            : tr("Für jede Produktgruppe erhalten Sie eine Teillieferung. Bitte beachten Sie die Hinweise auf der "
                 "Tasche bei der Abholung.");
        // Both texts go in with one arg call, so a percent sign inside the first is not taken for
        // a place marker.
        note = noteRow.arg(tr("Hinweis:"), text);
    }
    // The loop added nothing in this case, so assigning to rows loses no block.
    if (shown == 0) {
        // An empty basket says how to fill it.
        rows = QStringLiteral("<tr><td colspan=\"4\"><font size=\"5\"><b>%1</b></font><br><br>%2</td></tr>")
                   .arg(tr("Ihr Warenkorb ist leer."),
                        tr("Wählen Sie auf der Startseite ein Produkt, das Sie gestalten möchten, oder bestellen Sie "
                           "unter „Fotos bestellen“ Abzüge Ihrer Bilder. Was Sie in den Warenkorb legen, erscheint hier "
                           "mit Preisen und Versandkosten."));
    }
    QString storeNote;
    using Way = ETOrderDisplayController::OrderWay;
    // The note concerns collection at a store, so it needs an available store way as well as
    // unpriced items; with mail ways alone it stays out.
    if ((ETOrderDisplayController::availableOrderWays() & (Way::OnlineStore | Way::CdStore))
        && basket->hasUnpricedItems()) {
        storeNote = noteRow.arg(tr("Hinweis:"),
                                tr("Fotoleinwände ab 40x60 cm können auf Grund der Größe nicht als Filialabholung "
                                   "bestellt werden. Sie müssen die Fotoleinwand per Postversand bestellen."));
    }
    // The content sits in the middle cell of 80 percent between two margins of 10. The parts are
    // joined with + rather than arg, which leaves percent signs in the rows as they are.
    return QStringLiteral("<qt><br><br><table><tr><td width=\"10%\">&nbsp;</td><td width=\"80%\"><table "
                          "cellspacing=\"0\" border=\"0\">")
        + rows + note + storeNote + QStringLiteral("</table></td><td width=10%>&nbsp;</td></tr></table><br><br></qt>");
}
