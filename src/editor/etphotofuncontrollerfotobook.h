#pragma once

#include "editor/etphotofuncontroller.h"

class ETPhotoFunControllerFotoBook : public ETPhotoFunController
{
    Q_OBJECT
public:
    static ETPhotoFunControllerFotoBook *instance();
    void createModel() override;
    int keyAccountTypeBit() const override;
    // Shows the left side's template tabs of the kind.
    void resetSelection() override;
    // True also without an active page.
    bool isInnerPageActive() const override;
    // Sets the book's number of normal pages (pages with content go only when forced or the
    // user agrees) and stays on the current spread, or on the last one when it is gone. The
    // real change in normal pages.
    int changePageCount(int count, bool force);
    // The book type a cover template of those page types asks for in the orientation;
    // the unknown type for any other mask.
    static ETProductType currentBookTypeFor(int coverPageTypes, int orientation);

private:
    ETPhotoFunControllerFotoBook();
};
