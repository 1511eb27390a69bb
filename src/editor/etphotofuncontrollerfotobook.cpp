#include "editor/etphotofuncontrollerfotobook.h"

#include "document/etphotofunmodel.h"
#include "editor/etphotofunpagelistmodel.h"
#include "ui/etleftsidecontroller.h"

#include <QDebug>

ETPhotoFunControllerFotoBook::ETPhotoFunControllerFotoBook()
    : ETPhotoFunController(969, 4, new ETPhotoFunModelFotoBook)
{
}

ETPhotoFunControllerFotoBook *ETPhotoFunControllerFotoBook::instance()
{
    static ETPhotoFunControllerFotoBook *s_instance = new ETPhotoFunControllerFotoBook;
    return s_instance;
}

void ETPhotoFunControllerFotoBook::createModel()
{
    setModel(new ETPhotoFunModelFotoBook);
}

int ETPhotoFunControllerFotoBook::changePageCount(int count, bool force)
{
    ETPhotoFunModel *document = model();
    if (!document)
        return 0;
    const int spread = currentDoublePage();
    const int changed = document->pageListModel()->setNormalPageCount(count, force);
    const int spreads = int(document->pageBundles().size());
    gotoDoublePage(std::max(0, std::min(spread, spreads - 1)));
    return changed;
}

void ETPhotoFunControllerFotoBook::resetSelection()
{
    ETPhotoFunController::resetSelection();
    ETLeftSideController::instance()->setupPhotoBookTabs();
}

bool ETPhotoFunControllerFotoBook::isInnerPageActive() const
{
    return activePageIsInner();
}

ETProductType ETPhotoFunControllerFotoBook::currentBookTypeFor(int coverPageTypes, int orientation)
{
    const bool portrait = orientation == 1;
    switch (coverPageTypes) {
    case 1:
    case 64:
        qDebug() << "ETPhotoFunControllerFotoBook::currentBookTypeFor gibt immer softcover zurück. todo fix";
        return ETProductType(portrait ? 14 : 16);
    case 2:
    case 4:
        return ETProductType(portrait ? 6 : 8);
    case 8:
        return ETProductType(9);
    default:
        return ETProductType();
    }
}

int ETPhotoFunControllerFotoBook::keyAccountTypeBit() const
{
    return 8;
}
