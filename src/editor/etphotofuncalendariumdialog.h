#pragma once

#include "calendar/etcalendariumparameters.h"
#include "ui/ettabdialog.h"

#include <QMap>
#include <QWidget>

class ETCalendariumCellInformationTableView;
class ETColorEdit;
class ETPhotoFunCalendarium;
class QCheckBox;
class QComboBox;
class QLabel;

// The settings of one layout type in the calendar detail dialog: the cell formatting table,
// the spelling of month and year, grid lines and the area's outline and background. Which
// groups it shows follows the render flags of the area it was built from.
class ETPhotoFunCalendariumDialogTab : public QWidget
{
    Q_OBJECT

public:
    ETPhotoFunCalendariumDialogTab(const ETCalendariumParameters &parameters, QWidget *parent = nullptr);

    // The target's parameters with this tab's spelling, grid and colours. Flags the tab
    // does not show stay as the target has them.
    ETCalendariumParameters apply(const ETCalendariumParameters &target) const;

    const ETCalendariumParameters &parameters() const { return m_parameters; }
    ETCalendariumCellInformationTableView *cellTable() const { return m_cellTable; }
    QComboBox *monthBox() const { return m_month; }
    QComboBox *yearBox() const { return m_year; }
    QCheckBox *gridBox() const { return m_grid; }
    ETColorEdit *gridColorEdit() const { return m_gridColor; }
    ETColorEdit *outlineColorEdit() const { return m_outlineColor; }
    ETColorEdit *backgroundColorEdit() const { return m_backgroundColor; }
    QCheckBox *transparentBox() const { return m_transparent; }

private:
    ETCalendariumParameters m_parameters;
    ETCalendariumCellInformationTableView *m_cellTable = nullptr;
    QComboBox *m_month = nullptr;
    QComboBox *m_year = nullptr;
    QCheckBox *m_grid = nullptr;
    QLabel *m_gridColorLabel = nullptr;
    ETColorEdit *m_gridColor = nullptr;
    ETColorEdit *m_outlineColor = nullptr;
    ETColorEdit *m_backgroundColor = nullptr;
    QCheckBox *m_transparent = nullptr;
    // Colours the area had none of, whose edits show white until the user picks one.
    bool m_gridColorUnset = false;
    bool m_outlineColorUnset = false;
    bool m_backgroundColorUnset = false;
};

// "Kalender Einstellungen" for every kind of calendar grid of a document at once: a tab per
// layout type among the document's calendar areas. OK applies each tab to the calendar
// areas of its type on the edited area's page, or in the whole document when the
// same-type box is checked, as one undo step.
class ETPhotoFunCalendariumDialog : public ETTabDialog
{
    Q_OBJECT

public:
    explicit ETPhotoFunCalendariumDialog(ETPhotoFunCalendarium *area);

    ETPhotoFunCalendariumDialogTab *tab(int layoutType) const { return m_tabs.value(layoutType); }
    QList<int> layoutTypes() const { return m_tabs.keys(); }

    // The calendar areas of the area's document, page by page.
    static QList<ETPhotoFunCalendarium *> documentCalendarAreas(ETPhotoFunCalendarium *area);

public slots:
    void okPressed() override;

private:
    ETPhotoFunCalendarium *m_area;
    QMap<int, ETPhotoFunCalendariumDialogTab *> m_tabs;
};
