#pragma once

#include "editor/etphotofuncontroller.h"
#include "templates/etphotofuntemplatelist.h"

class ETPhotoFunProductSetChoice;
class ETProductSet;
class QComboBox;
class QStackedWidget;

// What the card and gift editors share: one sheet at a time, the offer of the product's type
// chosen in a box of its own, no preview, no surroundings around the pages, the document's
// own product as the current one.
class ETPhotoFunControllerSingleSheet : public ETPhotoFunController
{
    Q_OBJECT
public:
    // A new document of the kind with the current one's theme and product type (unless that
    // is the unknown type).
    void createModel() override;
    // Base, then the offer box follows the document's product type and parameter.
    void setModel(ETPhotoFunModel *document) override;
    int keyAccountTypeBit() const override;
    // True also without an active page.
    bool isInnerPageActive() const override;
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
    void setBindingType(const QString &bindingName);

protected:
    ETPhotoFunControllerSingleSheet(int templateKindMask, ETPhotoFunModel *document);
    // An empty document of the kind.
    virtual ETPhotoFunModel *newDocument() const = 0;

private:
    ETPhotoFunProductSetChoice *m_productSet;
};
