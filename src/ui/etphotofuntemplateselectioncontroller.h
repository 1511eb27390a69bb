#pragma once

#include "catalog/etproducttype.h"
#include "templates/etphotofuntemplateconfig.h"
#include "templates/ettheme.h"

#include <QComboBox>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

class ETPhotoFunTemplate;
class ETPhotoFunTemplateListModel;

// Behind each template tab of the editor's left side: owns the tab's template list model,
// follows the editor's product type and the page type of the active page, fills the tab's
// combo box according to its purpose, turns the user's choice into filters of the model and
// hands a chosen template on to the current editor. The left side creates the widgets,
// connects them to the slots and signals and binds the controller to the editor of the mode
// that becomes active. Every subclass is a singleton kept for the whole process.
class ETPhotoFunTemplateSelectionController : public QObject
{
    Q_OBJECT

public:
    enum ComboBoxPurpose {
        ImageCountPurpose = 0, // layouts on normal pages: image counts
        CoverListPurpose = 1,  // layouts on cover pages: the product's bindings
        SubCategoryPurpose = 2, // backgrounds and theme contents on normal pages: sub-categories
        CoverPurpose = 3,      // backgrounds and theme contents on cover pages
    };
    // Template kind bits of the editor (4 photo book, 256 calendar, 1 card).
    using TemplateType = int;

    // Page-type bits of the cover pages.
    static constexpr int CoverPageTypes = 3919;

    ETProductType productType() const { return m_productType; }
    int pageType() const { return m_pageType; }
    ComboBoxPurpose comboBoxPurpose() const { return m_comboPurpose; }
    QComboBox *subCategoryBox() const { return m_subCategoryBox; }
    TemplateType templateType() const { return m_templateType; }
    QString currentSubCategory() const { return m_currentSubCategory; }
    ETPhotoFunTemplate *currentTemplate() const { return m_currentTemplate; }

    virtual void changePageType(int pageType) = 0;
    // The tab's combo box, not owned; its choices go to activeSubCategoryChanged.
    virtual void setSubCategoryBox(QComboBox *box);
    virtual ETPhotoFunTemplateListModel *model() const = 0;

    // Shows or hides the page buttons for the current editor and page type.
    void updatePageButtons();

signals:
    void countFilterChanged(int count);
    void bindingTypeChanged(int binding);
    void configSelected(const ETPhotoFunTemplateConfig &config);
    void templateSelected(ETPhotoFunTemplate *photoFunTemplate);
    // True while a template is current: the page buttons may be used.
    void templatesForPagesDisabled(bool enabled);
    void templatesForTopPages(bool visible);
    void templatesForBottomPages(bool visible);
    void templatesForLeftPages(bool visible);
    void templatesForRightPages(bool visible);
    void templatesForAllPages(bool visible);

public slots:
    virtual void setComboBoxPurpose(ETPhotoFunTemplateSelectionController::ComboBoxPurpose purpose);
    virtual void setProductType(const ETProductType &productType);
    virtual void setPageType(int pageType);
    virtual void activeSubCategoryChanged(const QString &text);
    virtual void aboutToShow(int index) = 0;
    virtual void setTheme(const ETTheme &theme);
    virtual void programModeChanged();
    void setTemplateType(int templateType);
    void activated(const QModelIndex &index);
    void currentChanged(const QModelIndex &current, const QModelIndex &previous);
    void setTemplateOnTopPages();
    void setTemplateOnBottomPages();
    void setTemplateOnLeftPages();
    void setTemplateOnRightPages();
    void setTemplateOnAllPages();

protected:
    ETPhotoFunTemplateSelectionController();

    // The current template onto the inner pages the strategy selects, through the current
    // editor; nothing without one.
    void applyToPages(int strategy);

    ETProductType m_productType = ETProductType(ETProductType::UnknownCode);
    int m_pageType = 0;
    ComboBoxPurpose m_comboPurpose = ImageCountPurpose;
    QPointer<QComboBox> m_subCategoryBox;
    TemplateType m_templateType = 0;
    QString m_currentSubCategory;
    ETPhotoFunTemplate *m_currentTemplate = nullptr;
};
