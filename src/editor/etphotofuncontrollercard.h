#pragma once

#include "editor/etphotofuncontrollersinglesheet.h"

// The editor of greeting cards: templates go onto every target page.
class ETPhotoFunControllerCard : public ETPhotoFunControllerSingleSheet
{
    Q_OBJECT
public:
    static ETPhotoFunControllerCard *instance();
    // Shows the left side's template tabs of the kind.
    void resetSelection() override;
    // Only a matching item from the basket is taken; it becomes the edited document.
    void openItem(ETAbstractItem *item) override;

public slots:
    void changeTemplateByDoubleClick(ETPhotoFunTemplate *photoFunTemplate) override;

protected:
    ETPhotoFunModel *newDocument() const override;

private:
    ETPhotoFunControllerCard();
};
