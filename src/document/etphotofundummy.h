#pragma once

#include "document/etphotofunarea.h"

// A placeholder area: it has no content, so it is always empty.
class ETPhotoFunDummy : public ETPhotoFunArea
{
    Q_OBJECT

public:
    ETPhotoFunDummy(ETPhotoFunPage *page, const QRect &rect, int rotation, bool resizable);
    ETPhotoFunDummy(const ETPhotoFunAreaGeometry &geometry, bool resizable);
    ~ETPhotoFunDummy() override;

    bool isEmpty() const override;
    // A plain area memento without border and effects.
    ETMementoPtr createMemento() override;
    int areaType() const override;
};
