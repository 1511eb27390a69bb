#pragma once

#include "app/etcontroller.h"
#include "core/etquithandler.h"
#include "document/etphotofunpageproperties.h"
#include "templates/etphotofuneditortarget.h"

#include <QPointer>

class ETAbstractItem;
class ETPhotoFunArea;
class ETPhotoFunModel;
class ETPhotoFunPage;
class ETPhotoFunTemplate;
class QAction;
class QContextMenuEvent;
class QMenu;
class QWidget;

// The screen controller of the editor of one product kind: it holds the document being
// designed and its theme, and the current spread. The page editing itself comes with the
// editor's views; for now the controller keeps the document the mode shows.
class ETPhotoFunController : public ETController, public ETQuitHandler, public ETPhotoFunEditorTarget
{
    Q_OBJECT

public:
    ETPhotoFunController(int capabilityWord, int templateKindMask, ETPhotoFunModel *document);

    ETPhotoFunModel *model() const { return m_model; }
    int templateKindMask() const { return m_templateKindMask; }
    int currentDoublePage() const { return m_doublePage; }

    // Clears the editing selection before a new start.
    virtual void resetSelection();
    // Whether the active page is an inner page; never in the base.
    virtual bool isInnerPageActive() const;
    // Makes a new empty document of the controller's kind the current one.
    virtual void createModel() = 0;
    // The template tabs' view of the editor.
    bool isOnePage() const override;
    bool isSimplex() const override;
    bool isHorizontal() const override;
    // The template spread by the insertion strategy from the active page (the first page
    // without one) on, as one undo step.
    void setTemplateOnAllPages(ETPhotoFunTemplate *photoFunTemplate, bool force, int strategy) override;
    // Only web addresses are opened.
    void downloadMoreBackgrounds() override;
    void downloadMoreContent() override;

    // Takes an existing document; the controller never deletes a document.
    virtual void setModel(ETPhotoFunModel *document);
    virtual void setTheme(const ETTheme &theme);
    ETTheme theme() const override;
    // Lays the current document out from the template.
    virtual void setTemplate(ETPhotoFunTemplate *photoFunTemplate, bool force, ETPhotoFunPage *page);
    virtual void activateFirstPage();
    virtual void gotoDoublePage(int index);
    ETProductType productType() const override;
    // The active area while it lies on a page.
    ETPhotoFunArea *activeArea() const override;
    ETPhotoFunPage *activePage() const override;

    // Selects a page and an area of it. Only pictures, texts, calendar grids and image
    // backgrounds are selected; without an area the first picture, text or grid of the
    // page's bundle is, and without a page the area's page.
    void setActivePageAndArea(ETPhotoFunPage *page, ETPhotoFunArea *area, bool notify);

    void aboutToQuit() override;
    // The left side's template tabs go with the editor.
    bool mayLeaveTo(ETProgramMode *target) override;

    // The product kind's bit of the key accounts, which picks the basket's order controller.
    virtual int keyAccountTypeBit() const = 0;
    // Reopens a product item of the kind from the basket; other items are ignored.
    virtual void openItem(ETAbstractItem *item);
    // The kind's entries of the editor's options menu, and whether a triggered action was one.
    virtual void fillOptionsMenu(QMenu *menu);
    virtual bool optionsMenuTriggered(QAction *action);
    // Whether the pages view draws the surroundings of the pages.
    virtual bool renderNiceSurrounding() const;
    // Enables the new-area and area-removal controls for the active page.
    virtual void updatePageControls();

    // --- leaving the editor and the basket
    // Saves the document into the run directory's pool and hands it to the basket.
    virtual void addToCart();
    // Called by setModel with the document it replaced: the undo history recorded on it is
    // cleared, and the document is freed later unless a product item of the basket holds it.
    void releaseModel(ETPhotoFunModel *previous);
    // The hand-over of addToCart; true when the product went into the basket. An expired
    // theme, a copy that cannot be written or a refusing basket leave the document as it was.
    bool putIntoBasket();
    // Whether a product item of the basket owns the document.
    static bool isHeldByBasket(const ETPhotoFunModel *document);
    // The questions and the save, basket or reset of the document when the editor is left;
    // false keeps the user in the editor with the work untouched.
    bool leaveProduct(ETProgramMode *target);

    // --- the area context menu
    virtual void showContextMenu(QContextMenuEvent *event, QWidget *widget);

public slots:
    virtual void modeActivated(bool active);
    // Places the photos among the items into the image areas, from the active area on (the
    // active page's first image area when the active area holds no picture, the first page's
    // without an active page), the pictures running on from page to page; one undo step.
    void addList(const ETOrderableItemList &items) override;

public:
    // Makes the next page after the active one that shows the photo (else the first such
    // page) active, with the photo's area; repeated calls step through its uses.
    void findImageUse(ETImage *photo) override;

signals:
    // The page type that the layout and background lists of the left side offer for the
    // current spread.
    void layoutAndBackgroundPageTypeChanged(ETPhotoFunPageType type);
    void modelChanged();
    void activePageChanged(ETPhotoFunPage *page, ETPhotoFunPage *previous);
    void activeAreaChanged(ETPhotoFunArea *area, ETPhotoFunArea *previous);
    void productTypeChanged(const ETProductType &type);
    void themeChanged(const ETTheme &theme);

protected:
    // True when the active page is not a cover, also without an active page.
    bool activePageIsInner() const;

private:
    ETPhotoFunModel *m_model = nullptr;
    ETPhotoFunPage *m_activePage = nullptr;
    QPointer<ETPhotoFunArea> m_activeArea;
    int m_templateKindMask;
    ETTheme m_theme;
    int m_doublePage = 0;
};
