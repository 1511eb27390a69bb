/*
 * Builds macros of area commands from page snapshots. A changed page is compared area by area,
 * while a page that came or went gets one command for each of its area mementos. Area commands
 * alone do not settle the order, since a new area goes on top and a removed one returns at a fixed
 * index, so the macros finish by restoring the areas' order from the snapshot. A bundle change
 * compares several pages and nests a page change for those that differ.
 */
#include "document/etcommandpage.h"

#include "core/etlogging.h"
#include "document/etcommandarea.h"
#include "document/etmementoarea.h"
#include "document/etmementopage.h"
#include "document/etphotofunpage.h"

#include <QDebug>

namespace {

// Null for a missing memento or one of another kind; the constructors then add no children.
const ETMementoPage *asPageMemento(const ETMementoPtr &memento)
{
    return dynamic_cast<const ETMementoPage *>(memento.get());
}

} // namespace

ETCommandModifyPage::ETCommandModifyPage(const QString &text, const ETMementoPtr &before, const ETMementoPtr &after)
    : ETCommandMacro(text)
    , m_before(before)
    , m_after(after)
{
    const ETMementoPage *b = asPageMemento(before);
    const ETMementoPage *a = asPageMemento(after);
    if (!b || !a)
        return;
    // The background has its own memento and is compared apart from the areas() lists, so it can
    // be modified but is never added or removed.
    if (!b->background()->equals(a->background().get()))
        addCommand(new ETCommandModifyArea(QStringLiteral("Hintergrund anpassen"), b->background(), a->background()));
    // A working copy from which matched areas are struck off; what is left at the end is new. With
    // A and B before and B and C after, A gets a remove command, B a modify command if it changed,
    // and C a new command.
    ETMementoList remaining = a->areas();
    for (const ETMementoPtr &memento : b->areas()) {
        const auto *area = dynamic_cast<const ETMementoArea *>(memento.get());
        if (!area)
            continue;
        const qsizetype found = remaining.findAreaMemento(area->area());
        // The size of the list means not found. The at() below would be out of range with it, so
        // this case has to leave the loop round first.
        if (found == remaining.size()) {
            // The -1 appends on undo; the proper place comes from restoreAreaOrder() in undo().
            addCommand(new ETCommandRemoveArea(QStringLiteral("Bereich löschen"), memento, -1));
            continue;
        }
        auto modified = std::make_shared<ETCommandModifyArea>(QStringLiteral("Bereich anpassen"), memento,
                                                              remaining.at(found));
        // Equal mementos make the command empty, and it is left out of the macro.
        if (!modified->isEmpty())
            addCommand(modified);
        // Struck off even when nothing changed, otherwise an unchanged area would be added again
        // as new in the loop below.
        remaining.removeAt(found);
    }
    for (const ETMementoPtr &memento : std::as_const(remaining)) {
        if (memento)
            addCommand(new ETCommandNewArea(QStringLiteral("neuer Bereich"), memento));
    }
}

void ETCommandModifyPage::undo()
{
    ETCommandMacro::undo();
    const ETMementoPage *before = asPageMemento(m_before);
    if (ETPhotoFunPage *page = before ? before->page() : nullptr) {
        // No child command carries the page type, so it is set here, even when the macro has no
        // children.
        page->setPageType(before->pageType());
        // Comes after the children, since the order can be restored only once the areas of the
        // snapshot are back on the page.
        page->restoreAreaOrder(before->areas());
    }
}

void ETCommandModifyPage::redo()
{
    ETCommandMacro::redo();
    const ETMementoPage *after = asPageMemento(m_after);
    if (ETPhotoFunPage *page = after ? after->page() : nullptr) {
        page->setPageType(after->pageType());
        page->restoreAreaOrder(after->areas());
    }
}

int ETCommandModifyPage::type() const
{
    return ModifyPageType;
}

ETMementoList ETCommandModifyPage::mementos() const
{
    return {m_before, m_after};
}

// Holds area commands and nothing for the page's place in the list, which
// ETCommandSetPageListModel handles.
ETCommandNewPage::ETCommandNewPage(const QString &text, const ETMementoPtr &page)
    : ETCommandMacro(text)
    , m_page(page)
{
    const ETMementoPage *memento = asPageMemento(page);
    if (!memento)
        return;
    for (const ETMementoPtr &area : memento->areas()) {
        if (area && area->isArea())
            addCommand(new ETCommandNewArea(QStringLiteral("Area hinzufügen"), area));
    }
}

void ETCommandNewPage::redo()
{
    ETCommandMacro::redo();
    const ETMementoPage *memento = asPageMemento(m_page);
    // The children add areas on top in turn; this brings them into the order of the snapshot.
    if (ETPhotoFunPage *page = memento ? memento->page() : nullptr)
        page->restoreAreaOrder(memento->areas());
}

// Decided by the memento alone: a page without areas has no children here but still counts as a
// change.
bool ETCommandNewPage::isEmpty()
{
    return !m_page;
}

int ETCommandNewPage::type() const
{
    return NewPageType;
}

ETMementoList ETCommandNewPage::mementos() const
{
    return {m_page};
}

ETCommandRemovePage::ETCommandRemovePage(const QString &text, const ETMementoPtr &page)
    : ETCommandMacro(text)
    , m_page(page)
{
    const ETMementoPage *memento = asPageMemento(page);
    if (!memento)
        return;
    for (const ETMementoPtr &area : memento->areas()) {
        if (area && area->isArea())
            addCommand(new ETCommandRemoveArea(QStringLiteral("Area löschen"), area, 1));
    }
}

// The children reinsert the areas by index, so the order of the snapshot is set after they have
// all run.
void ETCommandRemovePage::undo()
{
    ETCommandMacro::undo();
    const ETMementoPage *memento = asPageMemento(m_page);
    if (ETPhotoFunPage *page = memento ? memento->page() : nullptr)
        page->restoreAreaOrder(memento->areas());
}

bool ETCommandRemovePage::isEmpty()
{
    return !m_page;
}

int ETCommandRemovePage::type() const
{
    return RemovePageType;
}

ETMementoList ETCommandRemovePage::mementos() const
{
    return {m_page};
}

// Entries that are no page mementos, or whose page is null, are skipped. The page-list command and
// the bundle command both finish with this call.
void restorePageStacking(const ETMementoList &pages)
{
    for (const ETMementoPtr &memento : pages) {
        const ETMementoPage *pageMemento = asPageMemento(memento);
        if (ETPhotoFunPage *page = pageMemento ? pageMemento->page() : nullptr)
            page->restoreAreaOrder(pageMemento->areas());
    }
}

ETCommandModifyPageBundle::ETCommandModifyPageBundle(const QString &text, const ETMementoPtr &before,
                                                     const ETMementoPtr &after)
    : ETCommandMacro(text)
    , m_before(before)
    , m_after(after)
{
    const auto *b = dynamic_cast<const ETMementoPageBundle *>(before.get());
    const auto *a = dynamic_cast<const ETMementoPageBundle *>(after.get());
    if (!b || !a)
        return;
    // Stays complete during the loop, as nothing is struck off: a page found in the after snapshot
    // alone gets no command.
    const ETMementoList afterPages = a->pages();
    int k = 0;
    for (const ETMementoPtr &memento : b->pages()) {
        // Counted before the skips, so numbers match the places in the bundle: if the second of
        // three pages is skipped, the third is still 2.
        const int place = k++;
        const ETMementoPage *page = asPageMemento(memento);
        if (!page)
            continue;
        const ETMementoPtr counterpart = afterPages.findPageMemento(page->page());
        // Both snapshots are taken of the same bundle; a page without a counterpart is left out.
        if (!counterpart) {
            qCDebug(lumoDocument) << "ETCommandModifyPageBundle: no snapshot after the change for page" << place;
            continue;
        }
        if (!memento->equals(counterpart.get()))
            addCommand(new ETCommandModifyPage(tr("Seite ändern %1").arg(place), memento, counterpart));
    }
}

void ETCommandModifyPageBundle::undo()
{
    ETCommandMacro::undo();
    // Includes pages that got no command because their mementos were equal.
    if (const auto *bundle = dynamic_cast<const ETMementoPageBundle *>(m_before.get()))
        restorePageStacking(bundle->pages());
}

void ETCommandModifyPageBundle::redo()
{
    ETCommandMacro::redo();
    if (const auto *bundle = dynamic_cast<const ETMementoPageBundle *>(m_after.get()))
        restorePageStacking(bundle->pages());
}

int ETCommandModifyPageBundle::type() const
{
    return ModifyPageBundleType;
}

ETMementoList ETCommandModifyPageBundle::mementos() const
{
    return {m_before, m_after};
}
