#include "editor/etphotofuncontrollercard.h"

#include "document/etphotofunmodel.h"
#include "editor/etphotofunkindrules.h"
#include "ui/etleftsidecontroller.h"

ETPhotoFunControllerCard::ETPhotoFunControllerCard()
    : ETPhotoFunControllerSingleSheet(1, new ETPhotoFunModelCard)
{
}

ETPhotoFunControllerCard *ETPhotoFunControllerCard::instance()
{
    static ETPhotoFunControllerCard *s_instance = new ETPhotoFunControllerCard;
    return s_instance;
}

ETPhotoFunModel *ETPhotoFunControllerCard::newDocument() const
{
    return new ETPhotoFunModelCard;
}

void ETPhotoFunControllerCard::resetSelection()
{
    ETPhotoFunController::resetSelection();
    ETLeftSideController::instance()->setupCardTabs();
}

void ETPhotoFunControllerCard::openItem(ETAbstractItem *item)
{
    ETPhotoFunKindRules::openItemOfKind(this, item, "ETItemCard");
}

void ETPhotoFunControllerCard::changeTemplateByDoubleClick(ETPhotoFunTemplate *photoFunTemplate)
{
    ETPhotoFunKindRules::changeTemplateByDoubleClick(this, photoFunTemplate,
                                                     ETPhotoFunKindRules::EveryTarget);
}
