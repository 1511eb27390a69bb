#pragma once

#include "ui/etfactory.h"

class QButtonGroup;
class QGridLayout;
class QTextBrowser;
class QWidget;

// Builds the order summary screen (mode 15): the summary of the orders beside the totals,
// the choice of the order way and the buttons, on the left stack with the head bar's cart
// button as the mode's button. fillSummary writes the summary again; the controller makes a
// short-lived factory for it.
class ETOrderDisplayFactory : public ETFactory
{
    Q_OBJECT

public:
    ETOrderDisplayFactory();

    virtual QWidget *createPage();
    virtual void buildMode();
    virtual void fillSummary(QTextBrowser *browser);
    // The document fillSummary sets: the blocks of the orders that hold items, ordered by
    // their product group, with the notes the basket needs, inside a frame table.
    QString summaryHtml() const;

private:
    QWidget *createTotalsPanel(QWidget *parent);
    QWidget *createStorePricesPanel(QWidget *parent);
    QWidget *createOrderWayPanel(QWidget *parent);
    QWidget *createButtonRow(QWidget *parent);
    // One radio button of the group: it becomes the checked one and the basket's way.
    void addOrderWayButton(QGridLayout *grid, QButtonGroup *group, int id, const QString &text, int row,
                           int column);
};
