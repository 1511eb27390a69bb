#include "editor/etphotofuncontrollergift.h"

#include "catalog/etproductset.h"
#include "document/etphotofunmodel.h"
#include "editor/etphotofunkindrules.h"
#include "editor/etphotofunpagelistmodel.h"
#include "editor/etphotofunproductsetchoice.h"
#include "ui/etleftsidecontroller.h"

ETPhotoFunControllerGift::ETPhotoFunControllerGift()
    : ETPhotoFunController(5, 8, new ETPhotoFunModelGift)
    , m_productSet(new ETPhotoFunProductSetChoice(this))
{
    m_productSet->attach(model());
}

ETPhotoFunControllerGift *ETPhotoFunControllerGift::instance()
{
    static ETPhotoFunControllerGift *s_instance = new ETPhotoFunControllerGift;
    return s_instance;
}

void ETPhotoFunControllerGift::createModel()
{
    auto *document = new ETPhotoFunModelGift;
    if (ETPhotoFunModel *current = model()) {
        document->setProductType(current->productType());
        document->initTheme(current->theme());
    }
    document->reset();
    setModel(document);
}

void ETPhotoFunControllerGift::setModel(ETPhotoFunModel *document)
{
    m_productSet->detach(model());
    ETPhotoFunController::setModel(document);
    m_productSet->attach(model());
    gotoDoublePage(0);
}

void ETPhotoFunControllerGift::setProductSetWidgets(QComboBox *combo, QStackedWidget *stack)
{
    m_productSet->setWidgets(combo, stack);
}

void ETPhotoFunControllerGift::setProductSet(const ETProductSet &products)
{
    m_productSet->setProductSet(products);
}

void ETPhotoFunControllerGift::resetSelection()
{
    ETPhotoFunController::resetSelection();
    ETLeftSideController::instance()->removeTemplateTabs();
}

bool ETPhotoFunControllerGift::isInnerPageActive() const
{
    return activePageIsInner();
}

void ETPhotoFunControllerGift::openItem(ETAbstractItem *item)
{
    ETPhotoFunKindRules::openItemOfKind(this, item, "ETItemGift");
}

void ETPhotoFunControllerGift::activateFirstPage()
{
    gotoDoublePage(0);
    const QList<ETPhotoFunPage *> pages = visiblePages();
    if (!pages.isEmpty())
        setActivePageAndArea(pages.first(), nullptr, true);
}

bool ETPhotoFunControllerGift::renderNiceSurrounding() const
{
    return false;
}

void ETPhotoFunControllerGift::showPreview()
{
}

ETProductAbstract *ETPhotoFunControllerGift::currentProduct() const
{
    return model() ? model()->product() : nullptr;
}

ETPhotoFunTemplateList ETPhotoFunControllerGift::templates(const QString &category, const ETTheme &theme) const
{
    return ETPhotoFunKindRules::templatesFor(this, category, theme);
}

void ETPhotoFunControllerGift::twoClickFotoBook()
{
}

void ETPhotoFunControllerGift::changeTemplateByDoubleClick(ETPhotoFunTemplate *photoFunTemplate)
{
    ETPhotoFunKindRules::changeTemplateByDoubleClick(this, photoFunTemplate, ETPhotoFunKindRules::LowerTargets);
}

void ETPhotoFunControllerGift::setBindingType(const QString &)
{
}

int ETPhotoFunControllerGift::keyAccountTypeBit() const
{
    return 2;
}
