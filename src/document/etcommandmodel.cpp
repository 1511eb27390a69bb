/*
 * Turns the difference between two snapshots of a document or page list into a macro of smaller
 * commands. A document change sets the base fields first and then runs a nested page-list change;
 * that one sets the list itself and goes on with commands for single pages from etcommandpage.
 * Pages are matched by the page object their mementos refer to, not by position. After the
 * children have run, the stacking of areas is restored from the snapshot of the direction taken,
 * as adding and removing areas disturbs it.
 */
#include "document/etcommandmodel.h"

#include "document/etcommandpage.h"
#include "document/etmementomodel.h"
#include "document/etmementopage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpagelistmodel.h"
#include "templates/etcurrenteditor.h"

namespace {

// The screen of the current program mode shows its first spread.
void resetCurrentView()
{
    // Without a current editor there is nothing to reset, and undo and redo carry on.
    if (ETCurrentEditor *editor = ETCurrentEditor::current())
        editor->showFirstPage();
}

// Gives null at whichever step fails: a memento of another kind, no page list, an empty list, or a
// first entry that is no page memento.
ETPhotoFunPage *firstPageOf(const ETMementoPtr &model)
{
    const auto *memento = dynamic_cast<const ETMementoModel *>(model.get());
    const ETMementoPageListModel *pageList = memento ? memento->pageList().get() : nullptr;
    if (!pageList || pageList->pages().isEmpty())
        return nullptr;
    const auto *page = dynamic_cast<const ETMementoPage *>(pageList->pages().first().get());
    return page ? page->page() : nullptr;
}

// Casting a null memento gives null, so a missing or foreign one leaves the page list untouched.
void applyPageListMemento(const ETMementoPtr &memento)
{
    const auto *pageList = dynamic_cast<const ETMementoPageListModel *>(memento.get());
    if (ETPhotoFunPageListModel *model = pageList ? pageList->model() : nullptr)
        model->applyMemento(pageList);
}

void applyModelMemento(const ETMementoPtr &memento)
{
    const auto *snapshot = dynamic_cast<const ETMementoModel *>(memento.get());
    // The document base: product type and theme, also for the kinds.
    if (ETPhotoFunModel *model = snapshot ? snapshot->model() : nullptr)
        model->ETPhotoFunModel::applyMemento(snapshot);
}

} // namespace

ETCommandModifyPageListModel::ETCommandModifyPageListModel(const QString &text, const ETMementoPtr &before,
                                                           const ETMementoPtr &after)
    : ETCommandMacro(text)
    , m_before(before)
    , m_after(after)
{
    // Added ahead of the checks below, so this child is present even when a memento is missing;
    // its own isEmpty() is then true.
    addCommand(new ETCommandSetPageListModel(QStringLiteral("Setze PageListmodel"), before, after));
    const auto *b = dynamic_cast<const ETMementoPageListModel *>(before.get());
    const auto *a = dynamic_cast<const ETMementoPageListModel *>(after.get());
    if (!b || !a)
        return;
    ETMementoList remaining = a->pages();
    // Counts the entries of the before list from 0, skipped ones included, and runs on into the
    // second loop: with three entries before, that loop starts numbering at 3.
    int k = 0;
    for (const ETMementoPtr &memento : b->pages()) {
        const int place = k++;
        const auto *page = dynamic_cast<const ETMementoPage *>(memento.get());
        if (!page)
            continue;
        // The lookup goes by page object, so a page that merely moved within the list is still
        // found; its new position is the matter of the set command above.
        const ETMementoPtr counterpart = remaining.findPageMemento(page->page());
        if (!counterpart) {
            addCommand(new ETCommandRemovePage(tr("Seite löschen %1").arg(place), memento));
        } else if (!memento->equals(counterpart.get())) {
            addCommand(new ETCommandModifyPage(tr("Seite ändern %1").arg(place), memento, counterpart));
            remaining.removeAll(counterpart);
        }
    }
    for (const ETMementoPtr &memento : std::as_const(remaining)) {
        const int place = k++;
        if (memento && memento->isPage())
            addCommand(new ETCommandNewPage(tr("Seite hinzufügen %1").arg(place), memento));
    }
}

void ETCommandModifyPageListModel::undo()
{
    // Done before the children run, while the page list is still in its old state, and again at
    // the end, when the first spread may be a different one.
    if (m_resetView)
        resetCurrentView();
    ETCommandMacro::undo();
    // Runs after all children, because they add and remove areas and would otherwise upset the
    // order just set. It covers the pages of the snapshot, including those without a command of
    // their own.
    if (const auto *pageList = dynamic_cast<const ETMementoPageListModel *>(m_before.get()))
        restorePageStacking(pageList->pages());
    if (m_resetView)
        resetCurrentView();
}

void ETCommandModifyPageListModel::redo()
{
    if (m_resetView)
        resetCurrentView();
    ETCommandMacro::redo();
    // Same as in undo(), but with the stacking of the after snapshot.
    if (const auto *pageList = dynamic_cast<const ETMementoPageListModel *>(m_after.get()))
        restorePageStacking(pageList->pages());
    if (m_resetView)
        resetCurrentView();
}

int ETCommandModifyPageListModel::type() const
{
    return ModifyPageListModelType;
}

ETMementoList ETCommandModifyPageListModel::mementos() const
{
    return {m_before, m_after};
}

ETCommandSetPageListModel::ETCommandSetPageListModel(const QString &text, const ETMementoPtr &before,
                                                     const ETMementoPtr &after)
    : ETCommand(text)
    , m_before(before)
    , m_after(after)
{
}

// Both directions apply a full page-list memento, so neither depends on what the other did.
void ETCommandSetPageListModel::undo()
{
    applyPageListMemento(m_before);
}

void ETCommandSetPageListModel::redo()
{
    applyPageListMemento(m_after);
}

// A change of the list belongs to no single page, so all page and area lookups of this command
// give null.
ETPhotoFunPage *ETCommandSetPageListModel::page(bool) const
{
    return nullptr;
}

bool ETCommandSetPageListModel::isEmpty()
{
    // The null tests guard the equals() call, which needs m_before.
    return !m_before || !m_after || m_before->equals(m_after.get());
}

ETPhotoFunArea *ETCommandSetPageListModel::areaBefore() const
{
    return nullptr;
}

ETPhotoFunArea *ETCommandSetPageListModel::areaAfter() const
{
    return nullptr;
}

ETPhotoFunPage *ETCommandSetPageListModel::pageBefore() const
{
    return nullptr;
}

ETPhotoFunPage *ETCommandSetPageListModel::pageAfter() const
{
    return nullptr;
}

int ETCommandSetPageListModel::type() const
{
    return SetPageListModelType;
}

ETMementoList ETCommandSetPageListModel::mementos() const
{
    return {m_before, m_after};
}

ETCommandModifyModel::ETCommandModifyModel(const QString &text, const ETMementoPtr &before, const ETMementoPtr &after,
                                           bool resetView)
    : ETCommandMacro(text)
{
    // The base fields come before the page list, so on redo the child that sets them is added
    // ahead of those that touch pages.
    addCommand(new ETCommandSetModel(QStringLiteral("Model setzen"), before, after));
    const auto *b = dynamic_cast<const ETMementoModel *>(before.get());
    const auto *a = dynamic_cast<const ETMementoModel *>(after.get());
    // A missing or foreign document memento passes null on; the nested command then holds just its
    // set command, which counts as empty.
    auto pageList = std::make_shared<ETCommandModifyPageListModel>(QStringLiteral("PageListModel setzen"),
                                                                   b ? b->pageList() : nullptr,
                                                                   a ? a->pageList() : nullptr);
    // The nested command resets the view by default, so the caller's choice has to be handed on
    // here. It is read when undo or redo runs, not during construction.
    pageList->setResetView(resetView);
    addCommand(pageList);
}

int ETCommandModifyModel::type() const
{
    return ModifyModelType;
}

ETCommandSetModel::ETCommandSetModel(const QString &text, const ETMementoPtr &before, const ETMementoPtr &after)
    : ETCommand(text)
    , m_before(before)
    , m_after(after)
{
}

void ETCommandSetModel::undo()
{
    applyModelMemento(m_before);
}

void ETCommandSetModel::redo()
{
    applyModelMemento(m_after);
}

ETPhotoFunPage *ETCommandSetModel::page(bool) const
{
    return nullptr;
}

ETPhotoFunArea *ETCommandSetModel::areaBefore() const
{
    return nullptr;
}

ETPhotoFunArea *ETCommandSetModel::areaAfter() const
{
    return nullptr;
}

// Unlike the page-list command, this one names a page: the first of the snapshot, or null if there
// is none.
ETPhotoFunPage *ETCommandSetModel::pageBefore() const
{
    return firstPageOf(m_before);
}

ETPhotoFunPage *ETCommandSetModel::pageAfter() const
{
    return firstPageOf(m_after);
}

int ETCommandSetModel::type() const
{
    return SetModelType;
}

ETMementoList ETCommandSetModel::mementos() const
{
    return {m_before, m_after};
}
