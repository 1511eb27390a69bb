#pragma once

#include "editor/etphotofuncontroller.h"
#include "templates/etphotofuntemplatelist.h"

#include <QPointer>

// The editor of calendars: the calendar settings, the spread strip hidden for the year
// calendar, no new areas on a clamp-bound cover and no removal of calendar grids.
class ETPhotoFunControllerCalendar : public ETPhotoFunController
{
    Q_OBJECT
public:
    // The control group of the calendar's spread strip.
    static constexpr int SpreadStripGroup = 21;
    // The year calendar, shown without a spread strip.
    static constexpr int YearCalendarType = 113;
    static constexpr int SpreadStripHeight = 105;

    static ETPhotoFunControllerCalendar *instance();
    void createModel() override;
    int keyAccountTypeBit() const override;
    // Shows the left side's template tabs of the kind.
    void resetSelection() override;
    // True also without an active page.
    bool isInnerPageActive() const override;
    // Only a calendar from the basket is taken; it becomes the edited document.
    void openItem(ETAbstractItem *item) override;
    void activateFirstPage() override;
    // "Hilfsraster" and "Vorschau...".
    void fillOptionsMenu(QMenu *menu) override;
    bool optionsMenuTriggered(QAction *action) override;
    // New areas need an editable page that is no clamp-bound cover; removal buttons as in
    // the base, but never for a calendar grid.
    void updatePageControls() override;
    ETPhotoFunTemplateList templates(const QString &category, const ETTheme &theme) const;

public slots:
    // The calendar's start, in the modal settings dialog.
    void showSettingsDialog();
    void twoClickFotoBook();
    void changeTemplateByDoubleClick(ETPhotoFunTemplate *photoFunTemplate) override;
    // Calendars keep their binding; the attempt is still one undo step.
    void setBindingType(const QString &bindingName);
    // The year calendar hides the spread strip, every other type shows it.
    void initProductType(const ETProductType &type);

private:
    ETPhotoFunControllerCalendar();

    QPointer<QAction> m_gridAction;
};
