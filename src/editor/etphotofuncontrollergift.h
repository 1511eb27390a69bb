#pragma once

#include "editor/etphotofuncontrollersinglesheet.h"

// The editor of gifts: no grid, and templates go only onto the lower of the stacked pages.
class ETPhotoFunControllerGift : public ETPhotoFunControllerSingleSheet
{
    Q_OBJECT
public:
    static ETPhotoFunControllerGift *instance();
    // Gifts have no template tabs of their own.
    void resetSelection() override;
    // Only a matching item from the basket is taken; it becomes the edited document.
    void openItem(ETAbstractItem *item) override;
    // Gifts are designed without the help grid.
    bool isGridEnabled() const override { return false; }

public slots:
    void changeTemplateByDoubleClick(ETPhotoFunTemplate *photoFunTemplate) override;

protected:
    ETPhotoFunModel *newDocument() const override;

private:
    ETPhotoFunControllerGift();
};
