#pragma once

#include "wizard/etwizardscreenorder.h"

class ETNetworkingAction;
class QCheckBox;
class QLineEdit;
class QListWidget;

// The store where the customer picks up and pays the order (delivery type 0). With many
// stores he searches them by postcode or city, starting with his own postcode; with one or a
// few the whole list comes when the page appears. The chosen store may be kept as his
// favourite with the service.
class ETWizardScreenStoreSelection : public ETWizardScreenOrder
{
    Q_OBJECT

public:
    ETWizardScreenStoreSelection(const QString &name, ETOrderWizard *wizard);

    bool isComplete() override;
    bool leaveForward() override;
    bool atShow() override;
    bool appropriate() override;

    bool isSearchMode() const { return m_searchMode; }
    QListWidget *storeList() const { return m_list; }
    // Null in list mode.
    QLineEdit *zipEdit() const { return m_zip; }
    QLineEdit *cityEdit() const { return m_city; }
    QCheckBox *rememberBox() const { return m_remember; }
    QString noStoreText() const { return m_noStore; }

public slots:
    void updateStoreList();
    void clearZipEdit(const QString &cityText);
    void clearCityEdit(const QString &zipText);

private:
    bool runLocationRequest(ETNetworkingAction *action);
    void fillList();

    QString m_noStore;
    bool m_searchMode;
    QListWidget *m_list;
    QLineEdit *m_zip = nullptr;
    QLineEdit *m_city = nullptr;
    QCheckBox *m_remember;
};
