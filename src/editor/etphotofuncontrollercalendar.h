#pragma once

#include "editor/etphotofuncontroller.h"

class ETPhotoFunControllerCalendar : public ETPhotoFunController
{
    Q_OBJECT
public:
    static ETPhotoFunControllerCalendar *instance();
    void createModel() override;
    int keyAccountTypeBit() const override;
    // Shows the left side's template tabs of the kind.
    void resetSelection() override;
    // True also without an active page.
    bool isInnerPageActive() const override;

private:
    ETPhotoFunControllerCalendar();
};
