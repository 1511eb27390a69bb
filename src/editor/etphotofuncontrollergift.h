#pragma once

#include "editor/etphotofuncontroller.h"

class ETPhotoFunControllerGift : public ETPhotoFunController
{
    Q_OBJECT
public:
    static ETPhotoFunControllerGift *instance();
    void createModel() override;
    int keyAccountTypeBit() const override;
    // Leaves the picture tab alone in the left side.
    void resetSelection() override;
    // True also without an active page.
    bool isInnerPageActive() const override;

private:
    ETPhotoFunControllerGift();
};
