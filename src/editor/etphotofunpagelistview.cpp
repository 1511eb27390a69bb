/*
 * Shows a product as one unwrapped strip of icons, with either single pages or spreads as rows
 * depending on the model set. The context menu takes its entries from the current editor, whose
 * slots do the work. A drag is let in on entering, then each move is judged by the row under the
 * pointer, with the model deciding for anything but a dragged spread.
 */
#include "editor/etphotofunpagelistview.h"

#include "document/etphotofunarealist.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "editor/etphotofuncontroller.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "ui/etmodeswitchboard.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QMenu>
#include <QMimeData>

namespace {

// Editors whose strip inserts and removes spreads.
constexpr int pageListViewSpreadEditing = 512;

// The page carries a content of several pages that began on the page before it.
bool pageListViewContinuesContent(const ETPhotoFunPage *page)
{
    // One shared content type is enough, so the first match ends the search.
    for (int contentType : {4, 16, 32, 64, 128, 256}) {
        if (page->sharesTemplateWithPreviousPage(contentType))
            return true;
    }
    return false;
}

} // namespace

ETPhotoFunPageListView::ETPhotoFunPageListView(QWidget *parent)
    : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Must follow setMovement, because static movement also turns dragging off.
    setDragEnabled(true);
    // A static list switches drops off on its viewport, which is where they arrive.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setResizeMode(QListView::Adjust);
    setWrapping(false);
}

void ETPhotoFunPageListView::fillContextMenu(QMenu *menu, ETController *controller)
{
    auto *editor = qobject_cast<ETPhotoFunController *>(controller);
    // Tests a single bit: features of 513 pass, 511 give 0 and leave the menu empty. An editor of
    // another kind, or none, also adds nothing.
    if (!menu || !editor || !(editor->features() & pageListViewSpreadEditing))
        return;
    ETPhotoFunPage *page = editor->activePage();
    // Without an active page only the removal entry appears.
    if (page && !pageListViewContinuesContent(page))
        menu->addAction(tr("Neue Doppelseite einfügen"), editor, &ETPhotoFunController::moveEmptyDoublePagesToFront);
    menu->addAction(tr("Doppelseite entfernen"), editor, &ETPhotoFunController::clearDoublePageAndMoveToEnd);
}

void ETPhotoFunPageListView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!indexAt(event->pos()).isValid())
        return;
    QMenu menu(this);
    // The entries go by the editor's active page; the row clicked only decides whether a menu
    // opens.
    fillContextMenu(&menu, ETModeSwitchboard::instance()->currentController());
    menu.exec(QCursor::pos());
}

void ETPhotoFunPageListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(ETPhotoFunDoublePageListModel::mimeType())) {
        QListView::dragEnterEvent(event);
        return;
    }
    // Whether pictures or templates may go where the pointer is decides each move.
    event->accept();
}

void ETPhotoFunPageListView::dragMoveEvent(QDragMoveEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(ETPhotoFunDoublePageListModel::mimeType())) {
        // Between items the base class is not asked, so a spread can only be dropped on a row.
        if (index.isValid())
            QListView::dragMoveEvent(event);
        else
            event->ignore();
        return;
    }
    bool accepted = false;
    if (index.isValid()) {
        // The row means a page or a spread depending on the model; with another model the drag
        // stays refused.
        if (auto *pages = qobject_cast<ETPhotoFunPageListModel *>(model()))
            accepted = pages->canDropOnPage(index.row(), data, ETPhotoFunAreaList());
        else if (auto *spreads = qobject_cast<ETPhotoFunDoublePageListModel *>(model()))
            accepted = spreads->canDropOnDoublePage(index.row(), data);
    }
    // A refusal holds for this position only, as the next move is judged afresh.
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}
