#pragma once

#include "ui/etphotofuntemplateselectioncontroller.h"

// The calendar-grid tab: the grids of calendars, recoloured with the colour schema chosen
// in the tab's schema box.
class ETPhotoFunTemplateSelectionControllerCalendariums : public ETPhotoFunTemplateSelectionController
{
    Q_OBJECT

public:
    static ETPhotoFunTemplateSelectionControllerCalendariums *instance();
    // Test-only: the next instance() makes a new controller with a new model.
    static void resetForTests();

    ETPhotoFunTemplateListModel *model() const override { return m_model; }
    void changePageType(int pageType) override { setPageType(pageType); }
    // The tab's colour-schema box, set by the left side; not owned.
    void setColorSchemaBox(QComboBox *box) { m_colorSchemaBox = box; }
    QComboBox *colorSchemaBox() const { return m_colorSchemaBox; }

public slots:
    void setPageType(int pageType) override;
    void activeSchemaChanged(int row);
    void aboutToShow(int index) override;

private:
    ETPhotoFunTemplateSelectionControllerCalendariums();
    ~ETPhotoFunTemplateSelectionControllerCalendariums() override;

    ETPhotoFunTemplateListModel *m_model;
    QPointer<QComboBox> m_colorSchemaBox;
};
