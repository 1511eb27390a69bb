#include "editor/etphotofuncontrollergift.h"

#include "document/etphotofunmodel.h"
#include "editor/etphotofunpagelistmodel.h"
#include "ui/etleftsidecontroller.h"

ETPhotoFunControllerGift::ETPhotoFunControllerGift()
    : ETPhotoFunController(5, 8, new ETPhotoFunModelGift)
{
}

ETPhotoFunControllerGift *ETPhotoFunControllerGift::instance()
{
    static ETPhotoFunControllerGift *s_instance = new ETPhotoFunControllerGift;
    return s_instance;
}

void ETPhotoFunControllerGift::createModel()
{
    setModel(new ETPhotoFunModelGift);
}

void ETPhotoFunControllerGift::resetSelection()
{
    ETPhotoFunController::resetSelection();
    // Gifts have no template tabs.
    ETLeftSideController::instance()->removeTemplateTabs();
}

bool ETPhotoFunControllerGift::isInnerPageActive() const
{
    return activePageIsInner();
}

int ETPhotoFunControllerGift::keyAccountTypeBit() const
{
    return 2;
}
