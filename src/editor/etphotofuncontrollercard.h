#pragma once

#include "editor/etphotofuncontroller.h"
#include "templates/etphotofuntemplatelist.h"

class ETPhotoFunProductSetChoice;
class ETProductSet;
class QComboBox;
class QStackedWidget;

// The editor of greeting cards: the offer of the card type is chosen in a box of its own;
// no preview, no surroundings around the pages, templates go onto every target page.
class ETPhotoFunControllerCard : public ETPhotoFunController
{
    Q_OBJECT
public:
    static ETPhotoFunControllerCard *instance();
    void createModel() override;
    // Base, then the offer box follows the document's product type and parameter.
    void setModel(ETPhotoFunModel *document) override;
    int keyAccountTypeBit() const override;
    // Shows the left side's template tabs of the kind.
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
    ETPhotoFunControllerCard();

    ETPhotoFunProductSetChoice *m_productSet;
};
