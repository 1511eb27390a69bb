/*
 * Turns clicks on the order summary page into changes of the basket and redraws the page from the
 * basket afterwards. A chosen order way is split into input source and delivery type, both stored
 * in the basket, not here. updateContent() is the full refresh: it first corrects an order way the
 * items do not permit, then fills the summary, the totals and the start button.
 * updateTotalPrices() refreshes just the amounts. Links in the summary either open a web page or
 * are parsed into an action and a number that act on modes, orders or single lines.
 */
#include "wizard/etorderdisplaycontroller.h"

#include "catalog/etcurrency.h"
#include "catalog/etdiscountinfo.h"
#include "core/etappearancefactory.h"
#include "core/etapplicationconfig.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunmodel.h"
#include "items/etitemprintfun.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"
#include "order/etordersummarybuilder.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderdisplayfactory.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardfactory.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

#include <memory>

namespace {

// Every product type of the basket.
constexpr int s_orderDisplayAllTypes = 255;
// The delivery type set for both mail ways; the store ways set 0.
constexpr int s_orderDisplayMailDelivery = 3;

} // namespace

ETOrderDisplayController *ETOrderDisplayController::instance()
{
    // Held by pointer and not deleted here, so no destructor runs during static cleanup, when the
    // application object may already be gone.
    static auto *s_instance = new ETOrderDisplayController;
    return s_instance;
}

ETOrderDisplayController::ETOrderDisplayController()
    : ETController(0)
{
}

int ETOrderDisplayController::availableOrderWays()
{
    int ways = ETDiscountInfo::allTransferWays();
    // The setting masks the offered bits. If all four are offered (15), setting 0 leaves 12, the
    // two CD ways, and setting 1 leaves 3, the two online ways; another value limits nothing.
    switch (ETApplicationConfig::instance()->orderWays()) {
    case 0:
        ways &= CdStore | CdMail;
        break;
    case 1:
        ways &= OnlineStore | OnlineMail;
        break;
    default:
        break;
    }
    return ways;
}

void ETOrderDisplayController::setSummaryBrowser(QTextBrowser *browser)
{
    // Drops the old browser's connection. Without this, setting the same browser twice would run
    // followLink() twice for each click.
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (browser)
        connect(browser, &QTextBrowser::anchorClicked, this, &ETOrderDisplayController::followLink);
}

void ETOrderDisplayController::setTotals(QWidget *panel, const QList<QLabel *> &captions, const QList<QLabel *> &amounts)
{
    m_totalsPanel = panel;
    m_captions.clear();
    for (QLabel *label : captions)
        m_captions.append(label);
    m_amounts.clear();
    for (QLabel *label : amounts)
        m_amounts.append(label);
}

QLabel *ETOrderDisplayController::amountLabel(int row) const
{
    // A row outside the list gives a null label, which setPriceLabel() skips; this is how a page
    // without totals gets by.
    return m_amounts.value(row);
}

void ETOrderDisplayController::setFootnotes(QLabel *vat, QLabel *storePrices)
{
    m_vatFootnote = vat;
    m_storeFootnote = storePrices;
}

void ETOrderDisplayController::setOrderWayGroup(QButtonGroup *group)
{
    if (m_orderWays)
        disconnect(m_orderWays, nullptr, this, nullptr);
    m_orderWays = group;
    if (group)
        connect(group, &QButtonGroup::idClicked, this, &ETOrderDisplayController::setOrderSource);
}

void ETOrderDisplayController::aboutToShow()
{
    updateContent();
}

void ETOrderDisplayController::startWizard()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    // The same condition enables the start button in updateContent(), so keep the two in step.
    if (basket->isEmpty() || !basket->canOrderAll())
        return;
    // The wizard selects what it sends; an order it could not send it leaves deselected.
    for (ETOrder *order : basket->ordersForProductTypes(s_orderDisplayAllTypes))
        order->setSelected(false);
    ETWizardFactory *factory = ETModeSwitchboard::instance()->wizardFactory();
    if (!factory) {
        qWarning("ETOrderDisplayController::startWizard: keine Assistenten");
        return;
    }
    std::unique_ptr<ETOrderWizard> wizard(factory->createOrderWizard());
    if (!wizard)
        return;
    const bool accepted = wizard->exec() == QDialog::Accepted;
    // The wizard is destroyed before the basket is emptied of the selection, so it does not
    // outlive the lines it worked with.
    wizard.reset();
    if (!accepted)
        return;
    basket->removeAllOfSelection(true);
    updateContent();
    ETModeSwitchboard::instance()->raiseHomePage();
}

void ETOrderDisplayController::setCopyToWebAlbum(bool copy)
{
    ETOrderGroup::instance()->setCopyToWebAlbum(copy);
}

void ETOrderDisplayController::setInputSource(int inputSource)
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(inputSource);
    basket->setWebAlbumForInputSource(inputSource == 0);
    emit cdSubmitEnabled(inputSource == 1);
    updateTotalPrices();
}

void ETOrderDisplayController::selectSubmitCD(bool cd)
{
    setInputSource(cd ? 1 : 0);
    // setInputSource() refreshes only the totals; the summary, the footnote and the start button
    // need the full refresh.
    updateContent();
}

void ETOrderDisplayController::selectPOS(bool store)
{
    ETOrderGroup::instance()->setDeliveryType(store ? 0 : s_orderDisplayMailDelivery);
    updateTotalPrices();
    if (store)
        emit changedToPOS(true);
    updateContent();
}

void ETOrderDisplayController::setOrderSource(int ways)
{
    // The ids are bits: 4 (CdStore) has no online bit, so the source is 1, and it has a store bit,
    // so the delivery type is 0. 2 (OnlineMail) gives source 0 and delivery type 3.
    setInputSource((ways & (OnlineStore | OnlineMail)) ? 0 : 1);
    const bool store = ways & (OnlineStore | CdStore);
    ETOrderGroup::instance()->setDeliveryType(store ? 0 : s_orderDisplayMailDelivery);
    updateTotalPrices();
    if (store)
        emit changedToPOS(true);
    updateContent();
}

void ETOrderDisplayController::checkOrderWays()
{
    if (!m_orderWays)
        return;
    const bool unpriced = ETOrderGroup::instance()->hasUnpricedItems();
    for (QAbstractButton *button : m_orderWays->buttons()) {
        const int id = m_orderWays->id(button);
        // The store buttons come back once every item has a price, but a choice moved to mail
        // stays there.
        if (id == OnlineStore || id == CdStore)
            button->setEnabled(!unpriced);
    }
    const int checked = m_orderWays->checkedId();
    if (!unpriced || (checked != OnlineStore && checked != CdStore))
        return;
    // The mail way of the same input source, else the other one.
    const int first = checked == OnlineStore ? OnlineMail : CdMail;
    // With CdStore (4) checked, CdMail (8) is tried first, then OnlineMail (2). If the group has a
    // button for neither, the choice stays as it is.
    const int second = checked == OnlineStore ? CdMail : OnlineMail;
    const int target = m_orderWays->button(first) ? first : (m_orderWays->button(second) ? second : 0);
    if (!target)
        return;
    // setChecked() does not emit idClicked, so setOrderSource() does not run and the basket must
    // be set by hand below.
    m_orderWays->button(target)->setChecked(true);
    setInputSource(target == OnlineMail ? 0 : 1);
    ETOrderGroup::instance()->setDeliveryType(s_orderDisplayMailDelivery);
    updateTotalPrices();
}

void ETOrderDisplayController::updateContent()
{
    // Must come first: it may change input source and delivery type, which the summary, the totals
    // and storeCd below depend on.
    checkOrderWays();
    ETOrderDisplayFactory().fillSummary(m_browser);
    updateTotalPrices();

    const ETOrderGroup *basket = ETOrderGroup::instance();
    const bool storeCd = basket->inputSource() == 1 && basket->deliveryType() == 0;
    if (m_storeFootnote)
        m_storeFootnote->setVisible(storeCd);
    // The amounts are greyed out, not removed, and only while a CD order goes to a store.
    const bool pricesHidden = ETApplicationConfig::instance()->hidePricesForCdOrders() && storeCd;
    if (m_totalsPanel) {
        setWidgetBackground(m_totalsPanel, pricesHidden ? QColor(Qt::lightGray) : QColor(Qt::white));
        for (QLabel *label : std::as_const(m_captions)) {
            if (label)
                label->setEnabled(!pricesHidden);
        }
        for (QLabel *label : std::as_const(m_amounts)) {
            if (label)
                label->setEnabled(!pricesHidden);
        }
    }
    if (m_startButton) {
        // An order whose price or fee is unknown cannot be sent; its block says "unknown".
        const bool priced = basket->canOrderAll();
        m_startButton->setEnabled(!basket->isEmpty() && priced);
        m_startButton->setToolTip(priced ? QString()
                                         : tr("Für eine Bestellung ist ein Preis oder die Bearbeitungspauschale "
                                              "unbekannt; sie kann so nicht bestellt werden."));
    }
}

void ETOrderDisplayController::updateTotalPrices()
{
    const ETOrderGroup *basket = ETOrderGroup::instance();
    // -1 stands for unknown, so 0 still shows as a real price. Each row is judged by itself: the
    // order value can be known while the fee is not.
    setPriceLabel(amountLabel(0), basket->knownTotalPrice().value_or(-1), false);
    setPriceLabel(amountLabel(1), basket->knownTotalProcessingFee().value_or(-1), false);
    setPriceLabel(amountLabel(2), basket->knownTotal().value_or(-1), true);
}

void ETOrderDisplayController::setPriceLabel(QLabel *label, qint64 cents, bool bold)
{
    if (!label)
        return;
    const QString amount =
        cents < 0 ? ETOrderSummaryBuilder::unknownAmountText().toHtmlEscaped() : formatPrice(cents);
    label->setText((bold ? QStringLiteral("<qt><b>%1</b><sup>*</sup></qt>") : QStringLiteral("<qt>%1<sup>*</sup></qt>"))
                       .arg(amount));
}

void ETOrderDisplayController::followLink(const QUrl &link)
{
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        ETPlatformIndependent::instance()->openUrl(link);
        return;
    }
    followOrderLink(link.toString());
}

void ETOrderDisplayController::followOrderLink(const QString &target)
{
    bool wellFormed = false;
    const ETOrderSummaryLink link = ETOrderSummaryBuilder::parseLink(target, &wellFormed);
    if (!wellFormed) {
        qWarning("unbekannter Link: %s", qUtf8Printable(target));
        return;
    }
    if (!link.isValid()) {
        qWarning("Link zeigt auf ungültige ID: %s", qUtf8Printable(target));
        return;
    }
    ETOrderGroup *basket = ETOrderGroup::instance();
    ETModeSwitchboard *shell = ETModeSwitchboard::instance();
    // What link.number means depends on the action: a mode for Goto, a key account for DeleteAll,
    // and an order line for the actions handled further down.
    switch (link.action) {
    case ETOrderSummaryLink::Goto:
        shell->changeToMode(shell->mode(link.number));
        return;
    case ETOrderSummaryLink::DeleteAll:
        if (ETOrder *order = basket->orderForKeyAccount(link.number))
            order->removeAll();
        updateContent();
        return;
    default:
        break;
    }

    ETOrderItem *line = basket->findOrderItem(link.number);
    // A link may name a line that is no longer in the basket; it is then ignored.
    if (!line || !line->order())
        return;
    // Null for any other kind of item, which makes Save and Edit do nothing.
    auto *product = qobject_cast<ETItemPrintFun *>(line->item());
    switch (link.action) {
    case ETOrderSummaryLink::Save:
        if (product && product->model())
            product->model()->saveAs();
        return;
    case ETOrderSummaryLink::Edit: {
        // The editor takes the document over; the line goes without it.
        ETPhotoFunModel *document = product ? product->takeModel() : nullptr;
        // Without a document the line stays in the basket. Otherwise the line is removed only
        // after the editor has the document, and it is not touched again.
        if (!document)
            return;
        shell->openModelInEditor(document);
        line->order()->remove(line, true);
        updateContent();
        return;
    }
    case ETOrderSummaryLink::Delete:
        if (ETRequesterController::instance()->askRemoveProduct()) {
            line->order()->remove(line, true);
            updateContent();
        }
        return;
    case ETOrderSummaryLink::More:
        line->setAmount(line->amount() + 1);
        updateContent();
        return;
    case ETOrderSummaryLink::Less:
        // Stops at 1, so 3 becomes 2 but 1 stays 1; taking a line out is left to Delete, which
        // asks first.
        if (line->amount() > 1)
            line->setAmount(line->amount() - 1);
        updateContent();
        return;
    default:
        return;
    }
}
