/*
 * Implements the behaviour shared by editors that show one sheet. The product set choice has to
 * follow the document, so each change of document goes through setModel(), which detaches the old
 * one, lets the base class switch and attaches the new one. Slots and overrides with an empty body
 * switch off what the base class or its callers would otherwise do.
 */
#include "editor/etphotofuncontrollersinglesheet.h"

#include "catalog/etproductset.h"
#include "document/etphotofunmodel.h"
#include "editor/etphotofunkindrules.h"
#include "editor/etphotofunproductsetchoice.h"

ETPhotoFunControllerSingleSheet::ETPhotoFunControllerSingleSheet(int templateKindMask, ETPhotoFunModel *document)
    : ETPhotoFunController(5, templateKindMask, document)
    , m_productSet(new ETPhotoFunProductSetChoice(this))
{
    // While the base constructor runs, virtual calls cannot reach this class's setModel(), so the
    // first document is attached here.
    m_productSet->attach(model());
}

void ETPhotoFunControllerSingleSheet::createModel()
{
    ETPhotoFunModel *document = newDocument();
    if (ETPhotoFunModel *current = model()) {
        // A current document without a product type leaves the new one its kind's default.
        if (current->productType().code() != ETProductType::UnknownCode)
            document->setProductType(current->productType());
        document->initTheme(current->theme());
    }
    // Runs after type and theme are set, and before the document becomes the current one.
    document->reset();
    setModel(document);
}

void ETPhotoFunControllerSingleSheet::setModel(ETPhotoFunModel *document)
{
    // Must come before the base call, since afterwards model() returns the new document and the
    // old one would stay attached.
    m_productSet->detach(model());
    ETPhotoFunController::setModel(document);
    m_productSet->attach(model());
    gotoDoublePage(0);
}

void ETPhotoFunControllerSingleSheet::setProductSetWidgets(QComboBox *combo, QStackedWidget *stack)
{
    m_productSet->setWidgets(combo, stack);
}

void ETPhotoFunControllerSingleSheet::setProductSet(const ETProductSet &products)
{
    m_productSet->setProductSet(products);
}

bool ETPhotoFunControllerSingleSheet::isInnerPageActive() const
{
    return activePageIsInner();
}

void ETPhotoFunControllerSingleSheet::activateFirstPage()
{
    gotoDoublePage(0);
    // If no page is visible, the active page stays as gotoDoublePage() left it.
    const QList<ETPhotoFunPage *> pages = visiblePages();
    if (!pages.isEmpty())
        setActivePageAndArea(pages.first(), nullptr, true);
}

bool ETPhotoFunControllerSingleSheet::renderNiceSurrounding() const
{
    return false;
}

void ETPhotoFunControllerSingleSheet::showPreview()
{
}

ETProductAbstract *ETPhotoFunControllerSingleSheet::currentProduct() const
{
    return model() ? model()->product() : nullptr;
}

ETPhotoFunTemplateList ETPhotoFunControllerSingleSheet::templates(const QString &category,
                                                                  const ETTheme &theme) const
{
    return ETPhotoFunKindRules::templatesFor(this, category, theme);
}

void ETPhotoFunControllerSingleSheet::twoClickFotoBook()
{
}

void ETPhotoFunControllerSingleSheet::setBindingType(const QString &)
{
}

// Cards and gifts share the key account type; a gift of another key account's product is
// routed by that product when it goes into the basket.
int ETPhotoFunControllerSingleSheet::keyAccountTypeBit() const
{
    return 2;
}
