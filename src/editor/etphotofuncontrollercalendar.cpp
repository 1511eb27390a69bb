/*
 * Runs the calendar editor on top of the shared photo product controller. New documents inherit
 * product type and theme from the current one and enter through setModel(). A product type change
 * arrives as a signal and sets the height of the spread strip, while updatePageControls() works
 * out from the active page and area which buttons can be used. Item, template and undo handling is
 * passed to ETPhotoFunKindRules, which the photo book controller calls as well.
 */
#include "editor/etphotofuncontrollercalendar.h"

#include "document/etphotofunarea.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "editor/etphotofuncalendariumschemadialog.h"
#include "editor/etphotofunkindrules.h"
#include "ui/etleftsidecontroller.h"

#include <QAction>
#include <QMenu>

namespace {

// The control groups of the new-area and the area-removal buttons.
constexpr int calendarNewAreaGroup = 19;
constexpr int calendarRemoveAreaGroup = 20;

} // namespace

ETPhotoFunControllerCalendar::ETPhotoFunControllerCalendar()
    : ETPhotoFunController(457, 256, new ETPhotoFunModelCalendar)
{
    // The base constructor has finished by now, so a type change signalled while it ran does not
    // reach initProductType().
    connect(this, &ETPhotoFunController::productTypeChanged, this, &ETPhotoFunControllerCalendar::initProductType);
}

ETPhotoFunControllerCalendar *ETPhotoFunControllerCalendar::instance()
{
    static ETPhotoFunControllerCalendar *s_instance = new ETPhotoFunControllerCalendar;
    return s_instance;
}

void ETPhotoFunControllerCalendar::createModel()
{
    auto *document = new ETPhotoFunModelCalendar;
    // Type and theme are copied while the old document is still the editor's; after setModel()
    // below, model() no longer returns it. Without a current document the new one keeps its own
    // defaults.
    if (ETPhotoFunModel *current = model()) {
        document->setProductType(current->productType());
        document->initTheme(current->theme());
    }
    document->reset();
    setModel(document);
}

void ETPhotoFunControllerCalendar::resetSelection()
{
    ETPhotoFunController::resetSelection();
    ETLeftSideController::instance()->setupCalendarTabs();
}

bool ETPhotoFunControllerCalendar::isInnerPageActive() const
{
    return activePageIsInner();
}

void ETPhotoFunControllerCalendar::openItem(ETAbstractItem *item)
{
    ETPhotoFunKindRules::openItemOfKind(this, item, "ETItemCalendar");
}

void ETPhotoFunControllerCalendar::activateFirstPage()
{
    gotoDoublePage(0);
}

void ETPhotoFunControllerCalendar::fillOptionsMenu(QMenu *menu)
{
    if (!menu)
        return;
    m_gridAction = ETPhotoFunKindRules::addGridEntry(menu, isGridEnabled());
    menu->addAction(tr("Vorschau..."), this, &ETController::showPreview);
}

bool ETPhotoFunControllerCalendar::optionsMenuTriggered(QAction *action)
{
    // The null test matters: m_gridAction turns null when its action is destroyed, and a null
    // action would then compare equal and be dereferenced below. The preview entry has its own
    // connection and yields false here.
    if (!action || action != m_gridAction)
        return false;
    setGridEnabled(action->isChecked());
    return true;
}

void ETPhotoFunControllerCalendar::updatePageControls()
{
    const ETPhotoFunPage *page = activePage();
    const ETPhotoFunModel *document = model();
    const bool coverFixed = page && page->isCover() && document && document->binding() == 1;
    const bool editable = page && !page->isLocked();
    setEnabled(calendarNewAreaGroup, !coverFixed && editable);

    const ETPhotoFunArea *area = activeArea();
    // Removal is decided in three steps. An area on an editable page that is not a fixed cover
    // qualifies. Failing that, an inner page still qualifies if a visible page has a theme content
    // template, even when the active page is locked or no area is active.
    bool removable = !coverFixed && editable && area && area->parentPage();
    if (!removable && activePageIsInner()) {
        for (const ETPhotoFunPage *visible : visiblePages()) {
            if (visible->hasTemplateOfType(ETPhotoFunBackground::ThemeContentMask))
                removable = true;
        }
    }
    // This test has to stay last, because it overrides both ways of qualifying above: an active
    // calendar grid disables the buttons even if the theme content rule had enabled them.
    if (removable && area && area->isOfType(ETPhotoFunArea::CalendariumType))
        removable = false;
    setEnabled(calendarRemoveAreaGroup, removable);
}

ETPhotoFunTemplateList ETPhotoFunControllerCalendar::templates(const QString &category, const ETTheme &theme) const
{
    return ETPhotoFunKindRules::templatesFor(this, category, theme);
}

void ETPhotoFunControllerCalendar::showSettingsDialog()
{
    if (!model())
        return;
    ETPhotoFunCalendariumSchemaDialog dialog(model());
    dialog.exec();
}

void ETPhotoFunControllerCalendar::twoClickFotoBook()
{
}

void ETPhotoFunControllerCalendar::changeTemplateByDoubleClick(ETPhotoFunTemplate *photoFunTemplate)
{
    ETPhotoFunKindRules::changeTemplateByDoubleClick(this, photoFunTemplate, ETPhotoFunKindRules::BookTargets);
}

void ETPhotoFunControllerCalendar::setBindingType(const QString &bindingName)
{
    auto *calendar = qobject_cast<ETPhotoFunModelCalendar *>(model());
    if (!calendar)
        return;
    // The lambda holds bindingName by reference, so it must run before this method returns.
    ETPhotoFunKindRules::recordModelChange(calendar, tr("Bindung wechseln"), [calendar, &bindingName] {
        return calendar->convertToBinding(bindingName);
    });
    emitLayoutAndBackgroundPageTypeChanged();
}

void ETPhotoFunControllerCalendar::initProductType(const ETProductType &type)
{
    setFixedHeight(SpreadStripGroup, type.code() == YearCalendarType ? 0 : SpreadStripHeight);
}

int ETPhotoFunControllerCalendar::keyAccountTypeBit() const
{
    // Selects the order controller in putIntoBasket(). It is a different set of bits from the
    // template kinds, where calendars have 256 and 4 means books.
    return 4;
}
