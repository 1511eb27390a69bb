#include "editor/etphotofuncontrollercalendar.h"

#include "document/etphotofunmodel.h"
#include "editor/etphotofunpagelistmodel.h"
#include "ui/etleftsidecontroller.h"

ETPhotoFunControllerCalendar::ETPhotoFunControllerCalendar()
    : ETPhotoFunController(457, 256, new ETPhotoFunModelCalendar)
{
}

ETPhotoFunControllerCalendar *ETPhotoFunControllerCalendar::instance()
{
    static ETPhotoFunControllerCalendar *s_instance = new ETPhotoFunControllerCalendar;
    return s_instance;
}

void ETPhotoFunControllerCalendar::createModel()
{
    setModel(new ETPhotoFunModelCalendar);
}

void ETPhotoFunControllerCalendar::resetSelection()
{
    ETPhotoFunController::resetSelection();
    ETLeftSideController::instance()->setupCalendarTabs();
}

bool ETPhotoFunControllerCalendar::isInnerPageActive() const
{
    return activePageIsInner();
}

int ETPhotoFunControllerCalendar::keyAccountTypeBit() const
{
    return 4;
}
