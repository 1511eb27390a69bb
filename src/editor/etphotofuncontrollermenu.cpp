// The menu the editor shows on an area.
#include "editor/etphotofuncontroller.h"

void ETPhotoFunController::showContextMenu(QContextMenuEvent *, QWidget *)
{
}
