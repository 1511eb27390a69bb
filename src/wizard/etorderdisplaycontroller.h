#pragma once

#include "ui/etcontroller.h"

#include <QButtonGroup>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

// The controller of the order summary screen (mode 15): it keeps the basket's order way
// (input source, delivery type, web-album copy) in line with the choice on the page, acts
// on the summary's links, shows the totals and starts the order wizard. One per process;
// the screen's factory hands it the widgets it built, and every use tolerates a missing one
// (an edition that orders by CD only has no totals).
class ETOrderDisplayController : public ETController
{
    Q_OBJECT

public:
    // The order ways, as bits of a choice.
    enum OrderWay {
        OnlineStore = 1,
        OnlineMail = 2,
        CdStore = 4,
        CdMail = 8,
    };

    static ETOrderDisplayController *instance();

    // The ways the key accounts' fee tables offer, limited by the configured order ways.
    static int availableOrderWays();

    void setSummaryBrowser(QTextBrowser *browser);
    QTextBrowser *summaryBrowser() const { return m_browser; }
    void setStartButton(QPushButton *button) { m_startButton = button; }
    QPushButton *startButton() const { return m_startButton; }
    // The panel with its captions and amounts: order value, processing fee, total.
    void setTotals(QWidget *panel, const QList<QLabel *> &captions, const QList<QLabel *> &amounts);
    QWidget *totalsPanel() const { return m_totalsPanel; }
    QLabel *amountLabel(int row) const;
    void setFootnotes(QLabel *vat, QLabel *storePrices);
    QLabel *storePricesFootnote() const { return m_storeFootnote; }
    void setOrderWayGroup(QButtonGroup *group);
    QButtonGroup *orderWayGroup() const { return m_orderWays; }

signals:
    void changedToPOS(bool store);
    void cdSubmitEnabled(bool cd);

public slots:
    void aboutToShow();
    void startWizard();
    void setCopyToWebAlbum(bool copy);
    // 0 online, 1 order CD.
    void setInputSource(int inputSource);
    void selectSubmitCD(bool cd);
    void selectPOS(bool store);
    void updateContent();
    void updateTotalPrices();
    void followLink(const QUrl &link);
    void setOrderSource(int ways);

private:
    ETOrderDisplayController();

    // A store way cannot be kept while an item has no price for delivery to a store: the
    // choice moves to the mail way.
    void checkOrderWays();
    // A negative amount is unknown.
    void setPriceLabel(QLabel *label, qint64 cents, bool bold);
    void followOrderLink(const QString &target);

    QPointer<QTextBrowser> m_browser;
    QPointer<QPushButton> m_startButton;
    QPointer<QWidget> m_totalsPanel;
    QList<QPointer<QLabel>> m_captions;
    QList<QPointer<QLabel>> m_amounts;
    QPointer<QLabel> m_vatFootnote;
    QPointer<QLabel> m_storeFootnote;
    QPointer<QButtonGroup> m_orderWays;
};
