/*
 * Shows a template list model as an icon grid and offers two ways to use it besides plain
 * selection. Dropped templates are decoded and handed to the model, provided drops were switched
 * on and the payload is decodable, a condition the drag and drop handlers share. A right click
 * finds the template under the cursor, createContextMenu decides whether it gets a menu and stores
 * a strategy number in each entry, and applyMenuChoice passes that number to the editor that is
 * current once the menu has closed.
 */
#include "ui/etphotofuntemplatelistview.h"

#include "templates/etphotofuneditortarget.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelist.h"
#include "templates/etphotofuntemplatelistmodel.h"
#include "ui/ettemplatelistdelegate.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>

namespace {
// Content types of theme contents and of foreground masks.
constexpr int templateViewThemeContentTypes = 0x1f4;
// Compared for equality, not as a bit: 2 is not contained in 0x1f4, so foreground masks need a
// test of their own.
constexpr int templateViewForegroundMask = 2;
constexpr int templateViewNormalPage = 16;
} // namespace

ETPhotoFunTemplateListView::ETPhotoFunTemplateListView(QWidget *parent)
    : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setIconSize(QSize(200, 150));
    setSpacing(8);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setResizeMode(QListView::Adjust);
    setAcceptDrops(false);
    setItemDelegate(new ETTemplateListDelegate(this));
}

ETPhotoFunTemplateListModel *ETPhotoFunTemplateListView::templateModel() const
{
    // Null without a model and also for a model of another class, so callers check the result.
    return qobject_cast<ETPhotoFunTemplateListModel *>(model());
}

void ETPhotoFunTemplateListView::enableDrops()
{
    m_dropsEnabled = true;
    setDropIndicatorShown(true);
    setAcceptDrops(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void ETPhotoFunTemplateListView::resizeIcons()
{
    // The size hint of the first row serves for the whole grid. Without a model the size stays
    // invalid and replaces the 200 by 150 set in the constructor.
    QSize size;
    if (model())
        size = model()->index(0, 0).data(Qt::SizeHintRole).toSize();
    setIconSize(size);
}

void ETPhotoFunTemplateListView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    // The reset rebuilds the view from the model at each show and drops the selection and the
    // current index.
    reset();
}

void ETPhotoFunTemplateListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_dropsEnabled && ETPhotoFunTemplateList::canDecode(event->mimeData()))
        event->acceptProposedAction();
}

void ETPhotoFunTemplateListView::dragMoveEvent(QDragMoveEvent *event)
{
    // Refusal is explicit because Qt can deliver a move event that still carries the acceptance of
    // the previous one.
    if (m_dropsEnabled && ETPhotoFunTemplateList::canDecode(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ETPhotoFunTemplateListView::dropEvent(QDropEvent *event)
{
    if (!m_dropsEnabled || !ETPhotoFunTemplateList::canDecode(event->mimeData()))
        return;
    const ETPhotoFunTemplateList list = ETPhotoFunTemplateList::fromMimeData(event->mimeData());
    if (!list.isEmpty()) {
        if (ETPhotoFunTemplateListModel *m = templateModel())
            m->addTemplates(list);
    }
    event->acceptProposedAction();
}

QMenu *ETPhotoFunTemplateListView::createContextMenu(ETPhotoFunTemplate *photoFunTemplate)
{
    if (!photoFunTemplate)
        return nullptr;
    // A background type of 16 fails on the first test (16 & 0x1f4 is 16) and one of 2 on the
    // second; a page type passes as soon as it contains bit 16, whatever other bits it has.
    if (photoFunTemplate->backgroundType() & templateViewThemeContentTypes
        || photoFunTemplate->backgroundType() == templateViewForegroundMask
        || !(photoFunTemplate->pageType() & templateViewNormalPage))
        return nullptr;
    const ETPhotoFunEditorTarget *editor = ETPhotoFunEditorTarget::current();
    if (!editor || editor->isOnePage())
        return nullptr;

    auto *menu = new QMenu(this);
    auto addEntry = [menu](const QString &text, int strategy) { menu->addAction(text)->setData(strategy); };
    // Spreads side by side give the strategies 4, 5 and 3, spreads one above the other 6, 7 and 3,
    // and a product without spreads only 3.
    if (editor->hasSpreads()) {
        if (editor->isHorizontal()) {
            addEntry(tr("Auf alle linken Innenseiten"), 4);
            addEntry(tr("Auf alle rechten Innenseiten"), 5);
        } else {
            addEntry(tr("Auf alle oberen Innenseiten"), 6);
            addEntry(tr("Auf alle unteren Innenseiten"), 7);
        }
    }
    addEntry(tr("Auf alle Innenseiten"), 3);
    return menu;
}

void ETPhotoFunTemplateListView::applyMenuChoice(ETPhotoFunTemplate *photoFunTemplate, const QAction *chosen)
{
    if (!chosen || !photoFunTemplate)
        return;
    // The editor may have changed while the menu was open.
    if (ETPhotoFunEditorTarget *editor = ETPhotoFunEditorTarget::current())
        editor->setTemplateOnAllPages(photoFunTemplate, false, chosen->data().toInt());
}

void ETPhotoFunTemplateListView::contextMenuEvent(QContextMenuEvent *event)
{
    const ETPhotoFunTemplateListModel *m = templateModel();
    ETPhotoFunTemplate *photoFunTemplate = m ? m->templateAt(indexAt(event->pos())) : nullptr;
    QMenu *menu = createContextMenu(photoFunTemplate);
    if (!menu)
        return;
    const QAction *chosen = menu->exec(QCursor::pos());
    applyMenuChoice(photoFunTemplate, chosen);
    // Deleted only after the choice was applied, because the chosen action belongs to the menu.
    delete menu;
}
