/*
 * Runs the gift editor as a single sheet controller, supplying gift documents and clearing the
 * template tabs where other editors set up their own.
 */
#include "editor/etphotofuncontrollergift.h"

#include "document/etphotofunmodel.h"
#include "editor/etphotofunkindrules.h"
#include "ui/etleftsidecontroller.h"

ETPhotoFunControllerGift::ETPhotoFunControllerGift()
    : ETPhotoFunControllerSingleSheet(8, new ETPhotoFunModelGift)
{
}

ETPhotoFunControllerGift *ETPhotoFunControllerGift::instance()
{
    static ETPhotoFunControllerGift *s_instance = new ETPhotoFunControllerGift;
    return s_instance;
}

ETPhotoFunModel *ETPhotoFunControllerGift::newDocument() const
{
    return new ETPhotoFunModelGift;
}

void ETPhotoFunControllerGift::resetSelection()
{
    ETPhotoFunController::resetSelection();
    ETLeftSideController::instance()->removeTemplateTabs();
}

void ETPhotoFunControllerGift::openItem(ETAbstractItem *item)
{
    ETPhotoFunKindRules::openItemOfKind(this, item, "ETItemGift");
}

void ETPhotoFunControllerGift::changeTemplateByDoubleClick(ETPhotoFunTemplate *photoFunTemplate)
{
    ETPhotoFunKindRules::changeTemplateByDoubleClick(this, photoFunTemplate,
                                                     ETPhotoFunKindRules::LowerTargets);
}
