#include "editor/etphotofuncontrollercard.h"

#include "document/etphotofunmodel.h"
#include "editor/etphotofunpagelistmodel.h"
#include "ui/etleftsidecontroller.h"

ETPhotoFunControllerCard::ETPhotoFunControllerCard()
    : ETPhotoFunController(5, 1, new ETPhotoFunModelCard)
{
}

ETPhotoFunControllerCard *ETPhotoFunControllerCard::instance()
{
    static ETPhotoFunControllerCard *s_instance = new ETPhotoFunControllerCard;
    return s_instance;
}

void ETPhotoFunControllerCard::createModel()
{
    setModel(new ETPhotoFunModelCard);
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

int ETPhotoFunControllerCard::keyAccountTypeBit() const
{
    return 2;
}
