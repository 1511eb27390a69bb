#pragma once

#include "ui/etphotofuntemplateselectioncontroller.h"

// The layouts tab: on normal pages the combo box narrows the layouts to an image count, on
// cover pages it names the product's bindings that the cover layouts serve.
class ETPhotoFunTemplateSelectionControllerLayouts : public ETPhotoFunTemplateSelectionController
{
    Q_OBJECT

public:
    static ETPhotoFunTemplateSelectionControllerLayouts *instance();
    // Test-only: the next instance() makes a new controller with a new model.
    static void resetForTests();

    ETPhotoFunTemplateListModel *model() const override { return m_model; }
    void changePageType(int pageType) override { setPageType(pageType); }

    // "1 Bild pro Seite", "%1 Bilder pro Seite".
    static QString imageCountLabel(int count);

public slots:
    void setPageType(int pageType) override;
    void setComboBoxPurpose(ETPhotoFunTemplateSelectionController::ComboBoxPurpose purpose) override;
    void setTheme(const ETTheme &theme) override;
    void setProductType(const ETProductType &productType) override;
    void activeSubCategoryChanged(const QString &text) override;
    void updateCountImages(const QString &text);
    void updateCoverlist(const QString &text);
    void aboutToShow(int index) override;
    void programModeChanged() override;

private:
    ETPhotoFunTemplateSelectionControllerLayouts();
    ~ETPhotoFunTemplateSelectionControllerLayouts() override;

    void fillComboBox();
    void fillImageCounts();
    void fillCovers();

    ETPhotoFunTemplateListModel *m_model;
};
