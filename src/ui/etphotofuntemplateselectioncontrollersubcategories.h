#pragma once

#include "ui/etphotofuntemplateselectioncontroller.h"

#include <QPointer>

class ETPhotoFunEditorTarget;

// The common steps of the backgrounds and theme-contents tabs: the combo box offers the
// sub-categories of the page type (or the linen cover of a clamp-bound book's cover), a
// "Multicolor" sub-category shows the colour bar, and the colour chosen there filters the
// list.
class ETPhotoFunTemplateSelectionControllerSubCategories : public ETPhotoFunTemplateSelectionController
{
    Q_OBJECT

public:
    ETPhotoFunTemplateListModel *model() const override { return m_model; }
    void changePageType(int pageType) override { setPageType(pageType); }

    // The colour bar; its configSelected signal is taken as the colour and relayed.
    void setConfigSource(QObject *source);
    QObject *configSource() const { return m_colorSource; }
    ETPhotoFunTemplateConfig colorConfig() const { return m_colorConfig; }

signals:
    void subCategoryChanged(const QString &subCategory);

public slots:
    void setComboBoxPurpose(ETPhotoFunTemplateSelectionController::ComboBoxPurpose purpose) override;
    void setPageType(int pageType) override;
    void setProductType(const ETProductType &productType) override;
    void setTheme(const ETTheme &theme) override;
    void activeSubCategoryChanged(const QString &text) override;
    void updateSubCategory(const QString &text);
    void setColorConfig(const ETPhotoFunTemplateConfig &config);
    void aboutToShow(int index) override;
    void programModeChanged() override;

protected:
    explicit ETPhotoFunTemplateSelectionControllerSubCategories(const QString &category);
    ~ETPhotoFunTemplateSelectionControllerSubCategories() override;

    // The sub-categories of the registry for the page type.
    virtual QStringList subCategories(int pageType) const = 0;
    // The tab title for a purpose and binding; the theme contents leave it alone.
    virtual void setTabTitle(const QString &) {}
    // The translated texts of the subclass's own context.
    virtual QString text(const char *source) const = 0;

    // The editor of the tab's template kind that downloads more templates; null for a kind
    // no editor takes.
    ETPhotoFunEditorTarget *downloadEditor() const;
    void fillComboBox();
    void fillSubCategories();
    void fillCoverList();
    void addSubCategoriesAndSelect();
    void showColorBar(bool shown);

    ETPhotoFunTemplateListModel *m_model;
    QPointer<QObject> m_colorSource;
    ETPhotoFunTemplateConfig m_colorConfig = ETPhotoFunTemplateConfig(0, 0);
};
