#pragma once

#include "ui/etfactory.h"
#include "ui/etpushbutton.h"

#include <QPointer>

class QDialog;
class QImage;
class QPixmap;

// Builds the head bar across the top of the main window: the key account's logo and the
// program logo on a stretched gradient, and the buttons home, open, cart, price list,
// options, update and help. It also offers help, price list and the combined update to
// the dialog headers and the order wizard. One per process, kept until the end.
class ETHeadlineController : public ETFactory
{
    Q_OBJECT

public:
    static ETHeadlineController *instance();

    // Builds the bar without parent; the caller's layout takes it over.
    QWidget *createHeadBar();
    QWidget *headBar() const { return m_headBar; }
    // The two checkable buttons that the program modes check when they become active.
    ETPushButton *homeButton() const { return m_homeButton; }
    ETPushButton *cartButton() const { return m_cartButton; }
    // A button of the bar by its name ("home", "open", … "help"); null before the bar exists.
    ETPushButton *button(const QString &name) const;

    // The bar's background: `width` by 100 pixels of the fill colour with the gradient at
    // the left; its last column repeats up to the right edge.
    static QPixmap backgroundPixmap(const QImage &gradient, int width, const QColor &fill);

    // The price list: a modal dialog on the main window with one tab per product group that
    // lists products (in the groups' display order) and the photo books last; the caller
    // owns it. Built anew from the current catalogue each time.
    QDialog *createPriceListDialog();
    // The photo-book tab's page as rich text.
    QString photoBookPriceListHtml() const;

public slots:
    // The program update and, unless a new program version takes over, the product update;
    // the date of the last update is stored in every case.
    void updateEverything();
    // Opens "help/hilfe_und_tour/index.html" of the resource directory in the browser.
    void showHelp();
    // Runs the price list dialog and returns when it is closed.
    void showPriceList();

private:
    ETHeadlineController();

    ETPushButton *addButton(const QString &name, bool checkable, const QString &toolTip);

    QPointer<QWidget> m_headBar;
    QPointer<ETPushButton> m_homeButton;
    QPointer<ETPushButton> m_cartButton;
};
