#pragma once

#include "ui/etphotofuntemplateselectioncontroller.h"

// The products tab: the gift templates of every category, narrowed to one category by the
// tab's combo box.
class ETPhotoFunTemplateSelectionControllerProduct : public ETPhotoFunTemplateSelectionController
{
    Q_OBJECT

public:
    static ETPhotoFunTemplateSelectionControllerProduct *instance();
    // Test-only: the next instance() makes a new controller with a new model.
    static void resetForTests();

    ETPhotoFunTemplateListModel *model() const override { return m_model; }
    void changePageType(int) override {}

public slots:
    void aboutToShow(int index) override;
    void selectCategory(const QString &text);

private:
    ETPhotoFunTemplateSelectionControllerProduct();
    ~ETPhotoFunTemplateSelectionControllerProduct() override;

    void fillCategories();

    ETPhotoFunTemplateListModel *m_model;
};
