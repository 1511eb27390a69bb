#include "editor/etphotofuncontrollercard.h"

#include "catalog/etproductset.h"
#include "document/etphotofunmodel.h"
#include "editor/etphotofunkindrules.h"
#include "editor/etphotofunpagelistmodel.h"
#include "editor/etphotofunproductsetchoice.h"
#include "ui/etleftsidecontroller.h"

ETPhotoFunControllerCard::ETPhotoFunControllerCard()
    : ETPhotoFunController(5, 1, new ETPhotoFunModelCard)
    , m_productSet(new ETPhotoFunProductSetChoice(this))
{
    m_productSet->attach(model());
}

ETPhotoFunControllerCard *ETPhotoFunControllerCard::instance()
{
    static ETPhotoFunControllerCard *s_instance = new ETPhotoFunControllerCard;
    return s_instance;
}

void ETPhotoFunControllerCard::createModel()
{
    auto *document = new ETPhotoFunModelCard;
    if (ETPhotoFunModel *current = model()) {
        document->setProductType(current->productType());
        document->initTheme(current->theme());
    }
    document->reset();
    setModel(document);
}

void ETPhotoFunControllerCard::setModel(ETPhotoFunModel *document)
{
    m_productSet->detach(model());
    ETPhotoFunController::setModel(document);
    m_productSet->attach(model());
    gotoDoublePage(0);
}

void ETPhotoFunControllerCard::setProductSetWidgets(QComboBox *combo, QStackedWidget *stack)
{
    m_productSet->setWidgets(combo, stack);
}

void ETPhotoFunControllerCard::setProductSet(const ETProductSet &products)
{
    m_productSet->setProductSet(products);
}

void ETPhotoFunControllerCard::resetSelection()
{
    ETPhotoFunController::resetSelection();
    ETLeftSideController::instance()->setupCardTabs();
}

bool ETPhotoFunControllerCard::isInnerPageActive() const
{
    return activePageIsInner();
}

void ETPhotoFunControllerCard::openItem(ETAbstractItem *item)
{
    ETPhotoFunKindRules::openItemOfKind(this, item, "ETItemCard");
}

void ETPhotoFunControllerCard::activateFirstPage()
{
    gotoDoublePage(0);
    const QList<ETPhotoFunPage *> pages = visiblePages();
    if (!pages.isEmpty())
        setActivePageAndArea(pages.first(), nullptr, true);
}

bool ETPhotoFunControllerCard::renderNiceSurrounding() const
{
    return false;
}

void ETPhotoFunControllerCard::showPreview()
{
}

ETProductAbstract *ETPhotoFunControllerCard::currentProduct() const
{
    return model() ? model()->product() : nullptr;
}

ETPhotoFunTemplateList ETPhotoFunControllerCard::templates(const QString &category, const ETTheme &theme) const
{
    return ETPhotoFunKindRules::templatesFor(this, category, theme);
}

void ETPhotoFunControllerCard::twoClickFotoBook()
{
}

void ETPhotoFunControllerCard::changeTemplateByDoubleClick(ETPhotoFunTemplate *photoFunTemplate)
{
    ETPhotoFunKindRules::changeTemplateByDoubleClick(this, photoFunTemplate, ETPhotoFunKindRules::EveryTarget);
}

void ETPhotoFunControllerCard::setBindingType(const QString &)
{
}

int ETPhotoFunControllerCard::keyAccountTypeBit() const
{
    return 2;
}
