/*
 * Edits the look of a document's calendar grids, with one tab for each layout type found, and
 * writes the result back as one undo step. A tab builds its controls from the render flags of a
 * representative grid. Its apply() reads them back by the same flag bits, so constructor and
 * apply() have to change together. On OK the grids are collected anew, matched to a tab by layout
 * type, and recorded with a memento before and after the change.
 */
#include "editor/etphotofuncalendariumdialog.h"

#include "calendar/etcalendariumcellinformationtablemodel.h"
#include "catalog/ethumanreadable.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"
#include "editor/etcalendariumcellinformationtableview.h"
#include "ui/etcoloredit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The month spelling takes one of the three bits 0x10, 0x20 and 0x40.
constexpr int kDialogMonthBits = 0x70;
// The year spelling takes bit 1 or bit 2.
constexpr int kDialogYearBits = 0x3;
// Any one of these bits is enough to bring up the grid line controls, and the table too.
constexpr int kDialogDayBits = 0x1E00;

} // namespace

ETPhotoFunCalendariumDialogTab::ETPhotoFunCalendariumDialogTab(const ETCalendariumParameters &parameters,
                                                               QWidget *parent)
    : QWidget(parent)
    , m_parameters(parameters)
{
    // The flags decide which controls exist. Later code tests the optional ones for null, or asks
    // for the same bits again before using them.
    const int flags = parameters.renderFlags();
    auto *layout = new QVBoxLayout(this);

    if (flags & (kDialogDayBits | kDialogMonthBits)) {
        auto *group = new QGroupBox(tr("Tabelle"), this);
        auto *groupLayout = new QVBoxLayout(group);
        groupLayout->setContentsMargins(10, 10, 10, 10);
        groupLayout->setSpacing(5);
        m_cellTable = new ETCalendariumCellInformationTableView(group);
        // The view does not own its model, so it is made the model's parent.
        m_cellTable->setModel(new ETCalendariumCellInformationTableModel(parameters, m_cellTable));
        m_cellTable->setColumnWidth(0, 500);
        groupLayout->addWidget(m_cellTable);
        auto *hint = new QLabel(
            tr("Stellen Sie bitte die Farben und Schriftarten für die Zelltypen, die in der Kopfzeile genannt werden"),
            group);
        hint->setWordWrap(true);
        groupLayout->addWidget(hint);
        m_transparent = new QCheckBox(tr("Alle Hintergründe transparent"), group);
        groupLayout->addWidget(m_transparent);
        layout->addWidget(group);
    }

    if (flags & (kDialogMonthBits | kDialogYearBits)) {
        auto *group = new QGroupBox(tr("Schreibweisen"), this);
        auto *groupLayout = new QVBoxLayout(group);
        groupLayout->setContentsMargins(10, 10, 10, 10);
        groupLayout->setSpacing(5);
        if (flags & kDialogMonthBits) {
            m_month = new QComboBox(group);
            m_month->addItems({tr("Monat als Zahl (1, 2, 3, ...)"), tr("Monat in Kurzform (Jan, Feb, ...)"),
                               tr("Monat ausgeschrieben (Januar, Februar, ...")});
            const int month = flags & kDialogMonthBits;
            // The index has to match the order of monthBits in apply(). 0x20 gives 1 and 0x40
            // gives 2; 0x10, or a mix such as 0x30, gives 0.
            m_month->setCurrentIndex(month == 0x20 ? 1 : month == 0x40 ? 2 : 0);
            groupLayout->addWidget(m_month);
        }
        if (flags & kDialogYearBits) {
            m_year = new QComboBox(group);
            m_year->addItems({tr("Jahr in Kurzform ('07, '08, ...)"), tr("Jahr ausgeschrieben (2007, 2008, ...")});
            // Only the value 1 selects the long form; 2 and 3 both show the short one.
            m_year->setCurrentIndex((flags & kDialogYearBits) == 1 ? 1 : 0);
            groupLayout->addWidget(m_year);
        }
        layout->addWidget(group);
    }

    auto *group = new QGroupBox(tr("Hintergrund"), this);
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(5);
    if (flags & kDialogDayBits) {
        m_grid = new QCheckBox(tr("Gitternetz anzeigen"), group);
        m_grid->setChecked(parameters.gridShown());
        grid->addWidget(m_grid, 0, 0, 1, 2);
        m_gridColorLabel = new QLabel(tr("Farbe der Gitterlinien:"), group);
        grid->addWidget(m_gridColorLabel, 1, 0);
        m_gridColor = new ETColorEdit(group);
        m_gridColor->setColor(parameters.colors().gridColor());
        grid->addWidget(m_gridColor, 1, 1);
        const auto enableGridColour = [this](bool on) {
            m_gridColor->setEnabled(on);
            m_gridColorLabel->setEnabled(on);
        };
        // toggled reports changes only, so the state at the start has to be set by hand.
        enableGridColour(m_grid->isChecked());
        connect(m_grid, &QCheckBox::toggled, this, enableGridColour);
    }
    grid->addWidget(new QLabel(tr("Umrandungsfarbe:"), group), 2, 0);
    m_outlineColor = new ETColorEdit(group);
    m_outlineColor->setColor(parameters.colors().outlineColor());
    grid->addWidget(m_outlineColor, 2, 1);
    grid->addWidget(new QLabel(tr("Hintergrundfarbe:"), group), 3, 0);
    m_backgroundColor = new ETColorEdit(group);
    m_backgroundColor->setColor(parameters.colors().backgroundColor());
    grid->addWidget(m_backgroundColor, 3, 1);
    layout->addWidget(group);
    layout->addStretch(1);

    // An invalid colour means the grid has none set. That is remembered here because the edit
    // shows some colour regardless, and apply() must not mistake it for a choice.
    m_outlineColorUnset = !parameters.colors().outlineColor().isValid();
    m_backgroundColorUnset = !parameters.colors().backgroundColor().isValid();
    // Connected only after setColor() has filled the edits, so that filling them cannot pass for a
    // choice by the user.
    connect(m_outlineColor, &ETColorEdit::colorChanged, this, [this] { m_outlineColorUnset = false; });
    connect(m_backgroundColor, &ETColorEdit::colorChanged, this, [this] { m_backgroundColorUnset = false; });
    // The grid colour edit exists only for layouts with day bits.
    if (m_gridColor) {
        m_gridColorUnset = !parameters.colors().gridColor().isValid();
        connect(m_gridColor, &ETColorEdit::colorChanged, this, [this] { m_gridColorUnset = false; });
    }
}

// Works on a copy of the target and leaves the tab alone, so one tab can serve any number of grids
// in turn.
ETCalendariumParameters ETPhotoFunCalendariumDialogTab::apply(const ETCalendariumParameters &target) const
{
    ETCalendariumParameters result = target;
    const int own = m_parameters.renderFlags();
    // Only the spelling this tab shows is replaced; the target's other flags stay.
    int flags = target.renderFlags();
    if (own & kDialogMonthBits) {
        static constexpr int monthBits[] = {0x10, 0x20, 0x40};
        const int entry = m_month ? m_month->currentIndex() : -1;
        // The old month bits are cleared before the new one is set. Flags 0x1221 with the third
        // entry become 0x1201, then 0x1241. An entry out of range falls back to 0x10.
        flags = (flags & ~kDialogMonthBits) | (entry >= 0 && entry < 3 ? monthBits[entry] : 0x10);
    }
    // Here too both bits are cleared first: 0x41 with the short form becomes 0x40, then 0x42.
    if (own & kDialogYearBits)
        flags = (flags & ~kDialogYearBits) | (m_year && m_year->currentIndex() == 1 ? 1 : 2);
    result.setRenderFlags(flags);
    if (own & kDialogDayBits) {
        // No null test is needed: the constructor built both grid controls for these same bits.
        result.layout().setGridShown(m_grid->isChecked());
        if (!m_gridColorUnset)
            result.colors().setGridColor(m_gridColor->color());
    }
    // An edit that only shows white for a missing colour leaves the target's colour.
    if (!m_outlineColorUnset)
        result.colors().setOutlineColor(m_outlineColor->color());
    // The check box wins over the colour edit, and over its unset state too. The colour it writes
    // is valid but has alpha 0, which is not the same as no colour.
    if (m_transparent && m_transparent->isChecked())
        result.colors().setBackgroundColor(QColor(0, 0, 0, 0));
    else if (!m_backgroundColorUnset)
        result.colors().setBackgroundColor(m_backgroundColor->color());
    return result;
}

// Lists the calendar areas in page order and, within a page, in area order; the constructor relies
// on this for its "first grid". An area without a page or page list yields just itself, and null
// yields an empty list.
QList<ETPhotoFunCalendarium *> ETPhotoFunCalendariumDialog::documentCalendarAreas(ETPhotoFunCalendarium *area)
{
    QList<ETPhotoFunCalendarium *> areas;
    const ETPhotoFunPage *page = area ? area->parentPage() : nullptr;
    const ETPhotoFunPageListModel *pages = page ? page->model() : nullptr;
    if (!pages)
        return area ? QList<ETPhotoFunCalendarium *>{area} : areas;
    for (ETPhotoFunPage *each : pages->pages()) {
        for (qsizetype i = 0; i < each->areas().size(); ++i) {
            ETPhotoFunArea *candidate = each->areas().at(i);
            // The area type is what makes the static cast below valid.
            if (candidate->areaType() == ETPhotoFunArea::CalendariumType)
                areas.append(static_cast<ETPhotoFunCalendarium *>(candidate));
        }
    }
    return areas;
}

ETPhotoFunCalendariumDialog::ETPhotoFunCalendariumDialog(ETPhotoFunCalendarium *area)
    : ETTabDialog(nullptr, QString(), tr("OK"), ETTabDialog::SameTypeCheckBox)
    , m_area(area)
{
    setWindowTitle(tr("Kalender Einstellungen"));
    const QList<ETPhotoFunCalendarium *> areas = documentCalendarAreas(area);
    // Each layout type is shown with the settings of its first grid on the edited page, or
    // else of its first grid in the document.
    QMap<int, ETPhotoFunCalendarium *> representatives;
    for (ETPhotoFunCalendarium *each : areas) {
        const int type = each->parameters().layoutType();
        // The reference points into the map, and a type seen for the first time starts as null.
        // Assigning through it fills the entry without a second look-up.
        ETPhotoFunCalendarium *&representative = representatives[type];
        const bool onPage = each->parentPage() == area->parentPage();
        // Say pages 1 and 3 both have grids of one type and page 3 is edited. The grid on page 1
        // is taken first, then replaced by the first on page 3, which later ones no longer
        // displace.
        if (!representative || (onPage && representative->parentPage() != area->parentPage()))
            representative = each;
    }
    // The map is sorted by key, so the tabs come in ascending order of layout type.
    for (auto it = representatives.cbegin(); it != representatives.cend(); ++it) {
        auto *tab = new ETPhotoFunCalendariumDialogTab(it.value()->parameters(), this);
        m_tabs.insert(it.key(), tab);
        addTab(tab, ETHumanReadable::instance()->calendarLayoutName(it.key()));
    }
    resize(700, 700);
}

void ETPhotoFunCalendariumDialog::okPressed()
{
    QList<ETPhotoFunCalendarium *> candidates = documentCalendarAreas(m_area);
    // Unless the box is ticked, only grids on the edited page are changed. In both cases each grid
    // takes the settings of its own type's tab, not those of the visible one.
    if (!applyToSameType()) {
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [this](const ETPhotoFunCalendarium *candidate) {
                                            return candidate->parentPage() != m_area->parentPage();
                                        }),
                         candidates.end());
    }
    // One undo step covers every grid the dialog changes.
    const QString text = QStringLiteral("Calender Editor");
    ETUndoManager *undo = ETUndoManager::instance();
    // Nothing may leave the function between this and endMacro(), or the history would keep an
    // open macro.
    undo->beginMacro(text);
    for (ETPhotoFunCalendarium *candidate : std::as_const(candidates)) {
        const ETPhotoFunCalendariumDialogTab *tab = m_tabs.value(candidate->parameters().layoutType());
        // A layout type that got no tab when the dialog was built is left as it is.
        if (!tab)
            continue;
        // Taken before setParameters(), as it is the state that undo returns to.
        const ETMementoPtr before = candidate->createMemento();
        candidate->setParameters(tab->apply(candidate->parameters()), true);
        // No bracket of its own, because the macro opened above already encloses every change.
        undo->pushModifyArea(text, before, candidate->createMemento(), false);
    }
    undo->endMacro(text);
    ETTabDialog::okPressed();
}
