// Leaving an editor and handing its product to the basket.
#include "editor/etphotofuncontroller.h"

#include "app/etprogrammode.h"
#include "document/etphotofunmodel.h"
#include "ui/etleftsidecontroller.h"

bool ETPhotoFunController::mayLeaveTo(ETProgramMode *target)
{
    if (!ETController::mayLeaveTo(target))
        return false;
    // An editor entered from here has arranged the tabs of its own kind already.
    if (!target || !qobject_cast<ETPhotoFunController *>(target->controller()))
        ETLeftSideController::instance()->removeTemplateTabs();
    return true;
}

void ETPhotoFunController::addToCart()
{
}

void ETPhotoFunController::releaseModel(ETPhotoFunModel *)
{
}
