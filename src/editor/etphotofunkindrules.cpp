/*
 * Decides which templates an editor may offer, onto which pages a chosen one goes, and how such
 * changes reach the undo history. A double click first settles the target pages, then asks about
 * content that would be covered, and only then opens an undo macro in which the page list model
 * does the work. The functions keep no state of their own: they act on the editor, menu or
 * document passed in and on the shared undo manager, template registry and requester.
 */
#include "editor/etphotofunkindrules.h"

#include "document/etcommandmodel.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontroller.h"
#include "items/etitemprintfun.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelist.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etrequestercontroller.h"

#include <QAction>
#include <QMenu>

namespace {

// Pictures, texts and calendar grids: the first of them becomes active after a change.
constexpr int kindRulesFirstAreaTypes = 14;
// The small book type that takes no layout of five pictures or more.
constexpr int kindRulesSmallBookType = 9;
constexpr int kindRulesMostPicturesOnSmallBook = 4;
// Template flag: one undo record per page.
constexpr int kindRulesRecordPerPage = 8;

// A valid total size or a single area definition is enough to make a template a layout. One with
// neither counts as a pure background, which skips the orientation and picture checks and may also
// go onto a back cover.
bool kindRulesIsLayout(const ETPhotoFunTemplate *photoFunTemplate)
{
    return photoFunTemplate->totalSize().isValid() || !photoFunTemplate->areaDefinitions().isEmpty();
}

// EveryTarget is answered before the page is looked at, so neither an empty page nor
// canSetPageTemplate can refuse it. For the other targets the page's position and type are checked
// first, and the page list has the last word.
bool kindRulesPageTakes(const ETPhotoFunPageListModel *pages, ETPhotoFunTemplate *photoFunTemplate,
                        ETPhotoFunPage *page, ETPhotoFunKindRules::TemplateTargets targets)
{
    if (targets == ETPhotoFunKindRules::EveryTarget)
        return true;
    if (targets == ETPhotoFunKindRules::LowerTargets && page->pagePosition() != ETPhotoFunPageListModel::BottomPage)
        return false;
    if (page->pageType() & ETPhotoFunPageProperties::EmptyPage)
        return false;
    if ((page->pageType() & ETPhotoFunPageProperties::BackCover) && kindRulesIsLayout(photoFunTemplate))
        return false;
    return pages->canSetPageTemplate(photoFunTemplate, page, ETPhotoFunPageListModel::TemplateStrategy,
                                     kindRulesRecordPerPage);
}

// Whether one of the n pages from the page's row on shows something the content would
// overwrite.
bool kindRulesFollowingPagesFilled(const ETPhotoFunPageListModel *pages, const ETPhotoFunPage *page, int count)
{
    // A page that is not in the list gives row -1, so the loop does not start and nothing counts
    // as filled. For row 4 and a count of 3 it looks at rows 4, 5 and 6, or fewer if the list ends
    // earlier.
    const int first = pages->indexOf(page);
    for (int row = first; row >= 0 && row < first + count && row < pages->rowCount(); ++row) {
        const ETPhotoFunPage *candidate = pages->pageAt(row);
        if (!candidate->areas().hasNoContent() || candidate->hasTemplateOfType(ETPhotoFunBackground::ThemeContentMask))
            return true;
    }
    return false;
}

} // namespace

ETPhotoFunTemplateList ETPhotoFunKindRules::fittingTemplates(const ETPhotoFunTemplateList &templates,
                                                            const ETProductType &productType)
{
    ETPhotoFunTemplateList fitting;
    const int orientation = productType.orientation();
    for (ETPhotoFunTemplate *candidate : templates) {
        if (!kindRulesIsLayout(candidate)) {
            fitting.append(candidate);
            continue;
        }
        if (candidate->orientation() != orientation)
            continue;
        if (productType.code() == kindRulesSmallBookType && candidate->imageAreaCount() > kindRulesMostPicturesOnSmallBook)
            continue;
        fitting.append(candidate);
    }
    return fitting;
}

ETPhotoFunTemplateList ETPhotoFunKindRules::templatesFor(const ETPhotoFunController *editor, const QString &category,
                                                        const ETTheme &theme)
{
    if (!editor)
        return {};
    const ETPhotoFunTemplateList all =
        ETPhotoFunTemplateRegistry::instance()->templatesFor(category, editor->templateKindMask(), theme);
    return fittingTemplates(all, editor->productType());
}

void ETPhotoFunKindRules::changeTemplateByDoubleClick(ETPhotoFunController *editor,
                                                      ETPhotoFunTemplate *photoFunTemplate, TemplateTargets targets)
{
    if (!editor || !editor->model() || !photoFunTemplate)
        return;
    ETPhotoFunPageListModel *pages = editor->model()->pageListModel();
    // Two results are worked out here: targetPages receive the template, while page is the one
    // used for the overwrite question and for choosing the active area afterwards. With a front
    // cover they differ, since its whole bundle becomes the target but page stays the cover
    // itself.
    ETPhotoFunPage *page = nullptr;
    QList<ETPhotoFunPage *> targetPages;
    if (ETPhotoFunArea *area = editor->activeArea()) {
        page = area->position().page();
        if (!page)
            page = area->parentPage();
        if (!page)
            return;
        targetPages = (page->pageType() & ETPhotoFunPageProperties::FrontCover) ? page->pageBundle().pages()
                                                                                 : QList<ETPhotoFunPage *>{page};
    } else {
        targetPages = editor->visiblePages();
        if (targetPages.isEmpty())
            return;
        page = targetPages.first();
    }
    // Asked before the macro is opened, so a declined question leaves no entry in the undo
    // history. A template that reports 0 pages is treated as covering one, so that the page itself
    // is still checked.
    if ((photoFunTemplate->backgroundType() & ETPhotoFunBackground::ThemeContentMask) && !page->isCover()) {
        const int count = std::max(photoFunTemplate->numberOfPages(), 1);
        if (kindRulesFollowingPagesFilled(pages, page, count)
            && !ETRequesterController::instance()->askOverwriteFollowingPages(count))
            return;
    }
    ETUndoManager *undo = ETUndoManager::instance();
    const QString text = ETPhotoFunController::tr("Layout wechseln");
    undo->beginMacro(text);
    // A page that does not take the template is passed over and the others still get it. The
    // records made for the single pages fall inside the macro and are therefore undone together.
    for (ETPhotoFunPage *target : std::as_const(targetPages)) {
        if (kindRulesPageTakes(pages, photoFunTemplate, target, targets))
            pages->setPageTemplate(photoFunTemplate, target, ETPhotoFunPageListModel::TemplateStrategy,
                                   kindRulesRecordPerPage);
    }
    undo->endMacro(text);
    const ETPhotoFunAreaList areas = page->areasOfType(kindRulesFirstAreaTypes);
    // A frame of the new layout counts, empty as it is.
    if (!areas.isEmpty())
        editor->setActivePageAndArea(page, areas.first(), true);
}

bool ETPhotoFunKindRules::openItemOfKind(ETPhotoFunController *editor, ETAbstractItem *item, const char *itemClass)
{
    if (!editor || !item || !item->inherits(itemClass))
        return false;
    ETController::beginUpdate();
    editor->resetSelection();
    ETController::endUpdate();
    // The item keeps owning its document, so that the editor never frees it; the editor
    // shows it.
    auto *printFun = qobject_cast<ETItemPrintFun *>(item);
    ETPhotoFunModel *document = printFun ? printFun->model() : nullptr;
    if (document && !document->parent())
        document->setParent(printFun);
    // Reopening the document that is already being edited skips setModel, but the view still
    // returns to the first spread below.
    if (document && document != editor->model())
        editor->setModel(document);
    editor->gotoDoublePage(0);
    return true;
}

QAction *ETPhotoFunKindRules::addGridEntry(QMenu *menu, bool ticked)
{
    if (!menu)
        return nullptr;
    QAction *grid = menu->addAction(ETPhotoFunController::tr("Hilfsraster"));
    grid->setCheckable(true);
    // Set before the caller receives the action, so a handler the caller then connects to its
    // toggled signal is not run by this initial state.
    grid->setChecked(ticked);
    return grid;
}

bool ETPhotoFunKindRules::recordModelChange(ETPhotoFunModel *document, const QString &text,
                                            const std::function<bool()> &change)
{
    if (!document)
        return false;
    // The macro is opened before the first snapshot, so undo commands pushed by the change itself
    // join the same step. The second snapshot must follow the change and the first must precede
    // it, as the two are what the command has to tell the old state from the new. Without a
    // document the change is not run at all.
    ETUndoManager *undo = ETUndoManager::instance();
    undo->beginMacro(text);
    const ETMementoPtr before = document->createMemento();
    const bool changed = change();
    const ETMementoPtr after = document->createMemento();
    undo->push(new ETCommandModifyModel(text, before, after, true));
    undo->endMacro(text);
    return changed;
}
