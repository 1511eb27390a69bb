#pragma once

#include "ui/etcontroller.h"

#include <QLabel>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTabWidget>

// The controller of the home page mode. Its slots start a product in its editor, open a
// saved project, show help pages, switch tabs and fill price texts. Every argument but that
// of updateLabels() is "<first>...---...<last>"; a text without the separator is both.
class ETStartPageController : public ETController
{
    Q_OBJECT

public:
    explicit ETStartPageController(QObject *parent = nullptr);

    // The tab widget that changeTab() switches.
    void setTabWidget(QTabWidget *tabs) { m_tabs = tabs; }
    // A label whose text updateLabels() builds from the template: every "price(<type>)" in
    // it becomes the price of the smallest photo book of that product type.
    void addPriceLabel(QLabel *label, const QString &priceTemplate);

    // The first and the last part of a slot argument.
    static QPair<QString, QString> splitArgument(const QString &argument);

public slots:
    void startTour(const QString &argument);
    // The product id (type code or visible name, or "budgetfoto") and the theme.
    void gotoEditMode(const QString &argument);
    // Asks for a project file and opens it in its editor; the argument is not used.
    void loadProduct(const QString &argument);
    void showInfo(const QString &argument);
    // Selects the first tab whose caption is the first part.
    void changeTab(const QString &argument);
    void updateLabels();

private:
    QPointer<QTabWidget> m_tabs;
    QList<QPair<QPointer<QLabel>, QString>> m_priceLabels;
};
