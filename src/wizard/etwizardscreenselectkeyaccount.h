#pragma once

#include "wizard/etwizardscreenorder.h"

#include <QMap>
#include <QPair>

class QCheckBox;
class QLabel;
class QScrollArea;

// The page on which the customer confirms, order by order, what is sent when the basket
// holds orders of more than one key account. On its first showing it signs the customer on
// with every key account that has no session yet and renews their product and price lists;
// when that changes the basket's total it says by how much ("billiger", "teurer"). Each
// order that held items when the wizard was made has a row: a check box and the order's
// summary. Leaving forward selects exactly the checked orders for sending (and deselects the
// unchecked ones); with a single key account the page never appears and its order is selected.
class ETWizardScreenSelectKeyAccount : public ETWizardScreenOrder
{
    Q_OBJECT

public:
    ETWizardScreenSelectKeyAccount(const QString &name, ETOrderWizard *wizard);

    bool isComplete() override;
    bool leaveForward() override;
    bool atShow() override;
    bool appropriate() override;

    // Null when the key account has no row.
    QCheckBox *checkBox(int keyAccountId) const;
    QLabel *summaryLabel(int keyAccountId) const;
    // Null when the web album is off or no picture order holds items.
    QCheckBox *webAlbumBox() const { return m_webAlbum; }
    bool pricesUpdated() const { return m_pricesUpdated; }

public slots:
    void selectAllKeyAccounts();

private:
    // Signs on and renews the lists; false after a failure, which the customer was shown.
    bool updatePrices();

    QScrollArea *m_scroll;
    QMap<int, QPair<QCheckBox *, QLabel *>> m_rows;
    QCheckBox *m_webAlbum = nullptr;
    bool m_pricesUpdated = false;
};
