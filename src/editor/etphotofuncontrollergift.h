#pragma once

#include "editor/etphotofuncontroller.h"
#include "templates/etphotofuntemplatelist.h"

class ETPhotoFunProductSetChoice;
class ETProductSet;
class QComboBox;
class QStackedWidget;

// The editor of gifts: the offer is chosen as for cards; no preview, no grid, no
// surroundings, and templates go only onto the lower of the stacked pages.
class ETPhotoFunControllerGift : public ETPhotoFunController
{
    Q_OBJECT
public:
    static ETPhotoFunControllerGift *instance();
    void createModel() override;
    // Base, then the offer box follows the document's product type and parameter.
    void setModel(ETPhotoFunModel *document) override;
    int keyAccountTypeBit() const override;
    // Gifts have no template tabs of their own.
    void resetSelection() override;
    // True also without an active page.
    bool isInnerPageActive() const override;
    // Only a matching item from the basket is taken; it becomes the edited document.
    void openItem(ETAbstractItem *item) override;
    // The first spread with its first page active.
    void activateFirstPage() override;
    // No surroundings around the pages.
    bool renderNiceSurrounding() const override;
    // There is no preview.
    void showPreview() override;
    // The document's own product.
    ETProductAbstract *currentProduct() const override;
    // Gifts are designed without the help grid.
    bool isGridEnabled() const override { return false; }
    ETPhotoFunTemplateList templates(const QString &category, const ETTheme &theme) const;

    // The offer box and the stack that hides it for a single offer, from the mode factory;
    // not owned.
    void setProductSetWidgets(QComboBox *combo, QStackedWidget *stack);
    ETPhotoFunProductSetChoice *productSetChoice() const { return m_productSet; }

public slots:
    void setProductSet(const ETProductSet &products);
    void twoClickFotoBook();
    void changeTemplateByDoubleClick(ETPhotoFunTemplate *photoFunTemplate) override;
    void setBindingType(const QString &bindingName);

private:
    ETPhotoFunControllerGift();

    ETPhotoFunProductSetChoice *m_productSet;
};
