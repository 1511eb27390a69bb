#pragma once

#include "ui/etfactory.h"

class ETLeftSideController;
class ETPhotoFunTemplateSelectionController;
class QComboBox;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

// Builds one template page of the left panel: a thin view on the template selection
// controller that the subclass names. The page's widgets are wired to that controller and
// the page is stored in the left-side controller, which shows it as a tab in the editors.
class ETLeftSideFactoryTemplateTab : public ETFactory
{
    Q_OBJECT

public:
    // The page buttons, in the order they are added.
    enum PageButton {
        TopPagesButton = 0x01,
        BottomPagesButton = 0x02,
        LeftPagesButton = 0x04,
        RightPagesButton = 0x08,
        AllPagesButton = 0x10,
        EveryPageButton = 0x1f,
    };

    // The page is a view on `selection`.
    explicit ETLeftSideFactoryTemplateTab(ETPhotoFunTemplateSelectionController *selection);

    ETPhotoFunTemplateSelectionController *selectionController() const { return m_selection; }
    // The page, a child of the tab widget, stored in the left-side controller; the tab
    // widget's current tab is reported to the selection controller.
    QWidget *createPage(QTabWidget *tabs);

    // Building blocks, each added to the page's layout below what came before.
    QComboBox *createSubCategoryBox(QWidget *page);
    QWidget *createTemplateList(QWidget *page);
    // The page buttons of the PageButton flags, in their order.
    void createPageButtons(QWidget *page, int buttons);

protected:
    // "mehr herunterladen...", calling the controller's `download`; visible at first when the
    // normal theme offers more backgrounds, later as the left-side controller's `enabled`
    // signal says.
    template<class Controller>
    QPushButton *createDownloadButton(QWidget *page, Controller *controller, void (Controller::*download)(),
                                      void (ETLeftSideController::*enabled)(bool));

    // Fills the page and stores it in the left-side controller.
    virtual void fillPage(QWidget *page) = 0;

private:
    QPushButton *createPageButton(QWidget *page, const QString &text, void (ETPhotoFunTemplateSelectionController::*visible)(bool),
                                  void (ETPhotoFunTemplateSelectionController::*apply)());

    ETPhotoFunTemplateSelectionController *m_selection;
};

// "Layout": sub-category box, layouts and the five page buttons.
class ETLeftSideFactoryLayoutTemplateTab : public ETLeftSideFactoryTemplateTab
{
    Q_OBJECT
public:
    ETLeftSideFactoryLayoutTemplateTab();

protected:
    void fillPage(QWidget *page) override;
};

// "Hintergrund" ("Vorlagen" for cards): sub-category box, download button, colour bar,
// backgrounds and the five page buttons.
class ETLeftSideFactoryBackgroundTemplateTab : public ETLeftSideFactoryTemplateTab
{
    Q_OBJECT
public:
    ETLeftSideFactoryBackgroundTemplateTab();

protected:
    void fillPage(QWidget *page) override;
};

// "Produkte": category box and the product templates.
class ETLeftSideFactoryProductTemplateTab : public ETLeftSideFactoryTemplateTab
{
    Q_OBJECT
public:
    ETLeftSideFactoryProductTemplateTab();

protected:
    void fillPage(QWidget *page) override;
};

// "Kalendarium": colour-schema box, calendar grids and the top, bottom and all page buttons.
class ETLeftSideFactoryCalendariumTab : public ETLeftSideFactoryTemplateTab
{
    Q_OBJECT
public:
    ETLeftSideFactoryCalendariumTab();

protected:
    void fillPage(QWidget *page) override;
};

// "Inhalte": sub-category box, download button and the theme's contents.
class ETLeftSideFactoryThemeTemplateTab : public ETLeftSideFactoryTemplateTab
{
    Q_OBJECT
public:
    ETLeftSideFactoryThemeTemplateTab();

protected:
    void fillPage(QWidget *page) override;
};
