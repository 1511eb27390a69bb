/*
 * Gives a placeholder its fixed answers, empty and of DummyType, and a plain area memento with
 * effects 0, while geometry, restoring and all other behaviour come from ETPhotoFunArea.
 */
#include "document/etphotofundummy.h"

#include "document/etmementoarea.h"

ETPhotoFunDummy::ETPhotoFunDummy(ETPhotoFunPage *page, const QRect &rect, int rotation, bool resizable)
    : ETPhotoFunArea(page, rect, rotation, resizable)
{
}

ETPhotoFunDummy::ETPhotoFunDummy(const ETPhotoFunAreaGeometry &geometry, bool resizable)
    : ETPhotoFunArea(geometry, resizable)
{
}

ETPhotoFunDummy::~ETPhotoFunDummy() = default;

bool ETPhotoFunDummy::isEmpty() const
{
    return true;
}

ETMementoPtr ETPhotoFunDummy::createMemento()
{
    return std::make_shared<ETMementoArea>(this, position(), parentPage(), isResizable(), 0);
}

int ETPhotoFunDummy::areaType() const
{
    return DummyType;
}
