#pragma once

#include "ui/etphotofuntemplateselectioncontrollersubcategories.h"

// The theme-contents tab: "Themeninhalt" templates of the editor's kind, narrowed by sub-category.
class ETPhotoFunTemplateSelectionControllerThemeContents : public ETPhotoFunTemplateSelectionControllerSubCategories
{
    Q_OBJECT

public:
    static ETPhotoFunTemplateSelectionControllerThemeContents *instance();
    // Test-only: the next instance() makes a new controller with a new model.
    static void resetForTests();

public slots:
    void downloadMoreContent();

protected:
    QStringList subCategories(int pageType) const override;
    QString text(const char *source) const override { return tr(source); }

private:
    ETPhotoFunTemplateSelectionControllerThemeContents();
};
