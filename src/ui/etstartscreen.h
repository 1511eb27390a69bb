#pragma once

#include <QBrush>
#include <QColor>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class ETStartScreenAction;
class ETStartScreenInfoLabel;
class ETStartScreenSideWidget;
class QSignalMapper;
class QStackedWidget;

// The product ids that the start screen offers ("new" and "newgroup" products, in layout
// order, duplicates kept); empty until the start screen is built. The price list shows
// the products of other groups only when they are offered here.
QStringList startScreenProductIds();

// The first screen of the GUI, built from "startscreen/layout.xml" of the resource
// directory: side buttons at the left, each with its tabbed pages of pictures, texts and
// product buttons at fixed positions, and an information box that fades in the text of
// the product under the mouse. A retailer's edition changes the whole screen by shipping
// another layout with its pictures.
//
// In layout mode (option -M) pictures can be dragged on the pages, and Space writes the
// changed layout to "layout.xml" in the per-user data directory.
class ETStartScreen : public QWidget
{
    Q_OBJECT

public:
    // Reads the layout and builds the screen. A missing or malformed layout is reported
    // and ends the program with exit code 1.
    explicit ETStartScreen(QWidget *parent);
    ~ETStartScreen() override;

    // The colours of the start page behind the screen; the second is invalid when the
    // layout has none, and the background is then plain.
    QColor backgroundColor() const { return m_backgroundColor; }
    QColor backgroundColor2() const { return m_backgroundColor2; }
    bool isSideHidden() const { return m_sideHidden; }
    bool isLayoutMode() const { return m_layoutMode; }

    ETStartScreenInfoLabel *infoLabel() const { return m_infoLabel; }
    ETStartScreenSideWidget *sideWidget() const { return m_sideWidget; }
    QStackedWidget *pageStack() const { return m_pageStack; }
    // The action of every product, in layout order; all exist from the start.
    QList<ETStartScreenAction *> actions() const { return m_actions; }
    // The page of the side button's tab; null when there is none. A page's pictures and
    // buttons are made when it is first shown, or here when it was not shown yet.
    QWidget *page(int button, int tab);
    const QDomDocument &layoutDocument() const { return m_document; }

    // Where layout mode writes the edited layout.
    static QString layoutSaveFile();
    // Path of a picture of the start screen.
    static QString picturePath(const QString &name);
    // The picture; null when missing, with the log line "Image <name> does not exist!"
    // when asked to warn. Each file is decoded once and then shared.
    static QImage loadPicture(const QString &name, bool warnIfMissing);
    // The same as a pixmap, converted once and shared by the labels that show it.
    static QPixmap loadPixmap(const QString &name, bool warnIfMissing);
    // Whether the picture's file exists, with loadPicture's log line when it does not; the
    // picture is not read.
    static bool hasPicture(const QString &name, bool warnIfMissing);
    // "#rrggbb" gives that colour; anything else opaque black.
    static QColor parseColor(const QString &text);
    // The colour, or with a valid second colour a gradient from it at (0, 0) to the colour
    // at (1000, 1000).
    static QBrush backgroundBrush(const QColor &color, const QColor &color2);

    // Test-only: what ends the program after a layout failure (normally std::exit).
    // Test-only: empties startScreenProductIds().
    static void clearProductIdsForTests();

public slots:
    void performAction(QObject *action);
    // Writes the edited layout; false when the file cannot be written.
    bool saveLayout();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Builds a page when it is first shown.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a page shows, kept until the page is built.
    struct PendingItem {
        QDomElement element;
        int index = 0;
        // Null for a label.
        ETStartScreenAction *action = nullptr;
    };
    struct PendingPage {
        QDomElement button;
        QDomElement tab;
        QList<PendingItem> items;
    };

    void fail(const QString &title, const QString &text);
    void build();
    void buildPageContent(QWidget *page);
    void buildPage(const QDomElement &button, const QDomElement &tab, QWidget *page);
    // The product's action and information text under its running index.
    ETStartScreenAction *addAction(const QDomElement &product, int index);
    void addProductWidget(QWidget *page, const QDomElement &product, int index, ETStartScreenAction *action);
    QWidget *addLabel(QWidget *page, const QDomElement &label);
    // Moves the widget to the element's position, drawn `lift` pixels above its "ypos".
    void place(QWidget *page, QWidget *widget, const QDomElement &element, int lift);
    ETStartScreenAction *createAction(const QDomElement &product);
    QWidget *createProductButton(QWidget *page, const QDomElement &product, int index);

    QDomDocument m_document;
    QColor m_backgroundColor = Qt::black;
    QColor m_backgroundColor2;
    bool m_sideHidden = false;
    bool m_layoutMode = false;
    QSignalMapper *m_mapper;
    ETStartScreenInfoLabel *m_infoLabel;
    QStackedWidget *m_pageStack = nullptr;
    ETStartScreenSideWidget *m_sideWidget = nullptr;
    QList<ETStartScreenAction *> m_actions;
    QHash<QWidget *, PendingPage> m_pendingPages;
};

// A page of the start screen in layout mode: pictures on it can be dragged with the mouse,
// and a dropped picture's position goes into its element of the layout document.
class ETStartMoveWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ETStartMoveWidget(QWidget *parent);

    // Makes a child draggable. Its element gets the dropped position, with yOffset added
    // back to the y position (the screen shows labels 16 and products 26 pixels higher
    // than their "ypos").
    void addMovable(QWidget *child, const QDomElement &element, int yOffset);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Movable {
        QDomElement element;
        int yOffset = 0;
    };

    QHash<QWidget *, Movable> m_movables;
    QPointer<QWidget> m_picked;
    QPoint m_offset;
};
