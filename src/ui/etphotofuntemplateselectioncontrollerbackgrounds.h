#pragma once

#include "ui/etphotofuntemplateselectioncontrollersubcategories.h"

class QTabWidget;

// The backgrounds tab: "Hintergrund" templates of the editor's kind, narrowed by sub-category and
// colour.
class ETPhotoFunTemplateSelectionControllerBackgrounds : public ETPhotoFunTemplateSelectionControllerSubCategories
{
    Q_OBJECT

public:
    static ETPhotoFunTemplateSelectionControllerBackgrounds *instance();
    // Test-only: the next instance() makes a new controller with a new model.
    static void resetForTests();

    // The left side's tab widget, whose tab 2 shows this tab's title; not owned.
    void setTabWidget(QTabWidget *tabs);
    QString tabTitle() const { return m_tabTitle; }

public slots:
    void downloadMoreBackgrounds();

protected:
    QStringList subCategories(int pageType) const override;
    QString text(const char *source) const override { return tr(source); }
    void setTabTitle(const QString &title) override;

private:
    ETPhotoFunTemplateSelectionControllerBackgrounds();

    QPointer<QTabWidget> m_tabs;
    QString m_tabTitle;
};
