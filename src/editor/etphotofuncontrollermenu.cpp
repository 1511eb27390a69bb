// The menu the editor shows on an area.
#include "editor/etphotofuncontroller.h"

#include "browse/etfiltercontroller.h"
#include "catalog/etproducttype.h"
#include "document/etcommandarea.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelist.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontrollerpreview.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "items/etimage.h"
#include "ui/etleftsidecontroller.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>

namespace {

// Whole-page contents of a theme (content types 4 and 16 to 256).
constexpr int contextMenuThemeContentTypes = 500;
// Areas lying wholly or partly on a page.
constexpr int contextMenuVisibleOverlap = 7;

// Shared by all editors of the process. It stays null until setContextMenuRunner() fills it, and
// showContextMenu() then calls it in place of QMenu::exec(). It gets the finished menu and returns
// the chosen action, or null for none.
ETPhotoFunController::ContextMenuRunner contextMenuRunner = nullptr;

// An entry that runs the editor slot of the signature (as SLOT() writes it) when chosen.
QAction *contextMenuSlotEntry(QMenu *menu, const QString &text, QObject *receiver, const char *slot,
                              const QKeySequence &shortcut = QKeySequence())
{
    QAction *action = menu->addAction(text);
    // A default QKeySequence is empty, so entries called without a shortcut show none.
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // The text form of connect() is checked only at run time: the slot must be written with SLOT()
    // and be a slot of the receiver, otherwise Qt prints a warning and the entry does nothing.
    QObject::connect(action, SIGNAL(triggered()), receiver, slot);
    // The slot's name without the "1" that SLOT() puts in front, for whoever reads the menu.
    action->setProperty("editorSlot", QByteArray(slot + 1));
    return action;
}

// The rotate entries work on pictures and, with the frame, on any area that may be turned.
void contextMenuAddRotation(QMenu *menu, ETPhotoFunController *editor, bool pictureShown, bool frameTurns)
{
    // The two pairs are independent. A filled picture in a frame that may not turn gets only the
    // first pair, an empty frame that may turn only the second, a filled one that may turn all
    // four entries.
    if (pictureShown) {
        contextMenuSlotEntry(menu, ETPhotoFunController::tr("Bild im Uhrzeigersinn drehen"), editor,
                             SLOT(hardRotateCW()), QKeySequence(QStringLiteral("Ctrl+R")));
        contextMenuSlotEntry(menu, ETPhotoFunController::tr("Bild gegen den Uhrzeigersinn drehen"), editor,
                             SLOT(hardRotateCCW()), QKeySequence(QStringLiteral("Ctrl+L")));
    }
    if (frameTurns) {
        contextMenuSlotEntry(menu, ETPhotoFunController::tr("Bild + Rahmen im Uhrzeigersinn drehen"), editor,
                             SLOT(rotateCW()), QKeySequence(QStringLiteral("R")));
        contextMenuSlotEntry(menu, ETPhotoFunController::tr("Bild + Rahmen gegen den Uhrzeigersinn drehen"), editor,
                             SLOT(rotateCCW()), QKeySequence(QStringLiteral("L")));
    }
}

// Area snapshots leave the correction flag out of their comparison, so a switch of the flag
// alone would look like no change and be dropped from the history; this command is kept.
class ContextMenuCorrectionCommand : public ETCommandModifyArea
{
public:
    using ETCommandModifyArea::ETCommandModifyArea;

    bool isEmpty() override { return false; }
};

// The entry has no slot. Choosing it flips only its own check mark; contextMenuChosen() switches
// the flag of the area.
QAction *contextMenuCheckable(QMenu *menu, const QString &text, bool checked)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

// Fills the menu from the active area, its page and the visible pages. Entries with a slot act on
// their own; those that need the area or a comparison afterwards are returned, so that
// contextMenuChosen() can recognise them by pointer. Without an active area only the entries at
// the end can appear.
ETPhotoFunController::ContextMenuEntries ETPhotoFunController::buildContextMenu(QMenu *menu)
{
    ContextMenuEntries entries;
    ETPhotoFunArea *area = activeArea();
    ETPhotoFunPage *page = activePage();
    // qobject_cast turns a null area into null, so without an area both pointers are null and both
    // "filled" flags false.
    auto *image = qobject_cast<ETPhotoFunImage *>(area);
    auto *background = qobject_cast<ETPhotoFunImageBackground *>(area);
    const bool imageFilled = image && image->image();
    const bool backgroundFilled = background && background->image();
    const ETPhotoFunPageList visible(visiblePages());
    const bool backgroundsOffered = imageBackgroundsOffered();

    if (area) {
        const bool frameTurns = area->isRotatable();
        contextMenuAddRotation(menu, this, imageFilled || backgroundFilled, frameTurns);
        if (imageFilled || frameTurns)
            menu->addSeparator();

        // Kept in a variable because the separator below is wanted as soon as one of the two
        // stacking entries was added.
        const bool forward = area->canPullUp();
        if (forward)
            contextMenuSlotEntry(menu, tr("weiter in den Vordergrund"), this, SLOT(pullUp()));
        if (area->canPushDown())
            contextMenuSlotEntry(menu, tr("weiter in den Hintergrund"), this, SLOT(pushDown()));
        if (forward || area->canPushDown())
            menu->addSeparator();

        // Only an empty picture frame offers its own removal here; a filled one gets the entry
        // below that runs clearArea().
        if (!imageFilled && area->isDeletable() && area->inherits("ETPhotoFunImage"))
            contextMenuSlotEntry(menu, tr("Bereich löschen"), this, SLOT(clearOrDeleteArea()));

        // Needs at least two image areas by this count; with a single one the entry is left out.
        if (page && page->visibleAreas(contextMenuVisibleOverlap).countImageAreas(nullptr, false) > 1)
            contextMenuSlotEntry(menu, tr("Alle Bilder auf dieser Seite löschen..."), this,
                                 SLOT(clearContentOnThisPage()));

        if (imageFilled) {
            contextMenuSlotEntry(menu, tr("Bild löschen"), this, SLOT(clearArea()),
                                 QKeySequence(QKeySequence::Delete));
            contextMenuSlotEntry(menu, tr("Bild im Rahmen zentrieren"), this, SLOT(centerContent()));
            contextMenuSlotEntry(menu, tr("Rahmenfüllend zoomen"), this, SLOT(optiFillContent()));
            menu->addSeparator();
            if (backgroundsOffered) {
                // The page the picture lies on decides here, not the active page. Without such a
                // page the entry is shown but disabled.
                ETPhotoFunPage *framePage = image->position().page();
                entries.pageBackground = menu->addAction(tr("Als Hintergrund auf dieser Seite"));
                entries.pageBackground->setEnabled(framePage && framePage->canTakeImageBackground());
                // Without a document the editor's own product type decides.
                const ETProductType type = model() ? model()->productType() : productType();
                if (!type.isSimplex() && !type.isOnePage()) {
                    entries.spreadBackground = menu->addAction(tr("Als Hintergrund auf Doppelseite"));
                    // Both outer pages must accept the background. With two visible pages these
                    // are 0 and 1, with one page both indexes are 0. The count is tested first,
                    // since an empty list has no page 0 and would ask for page -1.
                    entries.spreadBackground->setEnabled(visible.count() > 0
                                                         && visible.at(0)->canTakeImageBackground()
                                                         && visible.at(visible.count() - 1)->canTakeImageBackground());
                }
            }
        }

        // A picture background on a visible page is enough by itself. A background that is merely
        // not white counts only where picture backgrounds are offered.
        if (visible.anyPageHasImageBackground() || (backgroundsOffered && !visible.allBackgroundsWhite()))
            contextMenuSlotEntry(menu, tr("Hintergründe entfernen"), this, SLOT(removeImageBackgroundOnVisiblePages()));

        if (imageFilled) {
            menu->addSeparator();
            entries.correction = contextMenuCheckable(menu, tr("Automatische Bildkorrektur"), image->autoCorrection());
            // Editing is offered only while the picture has no effects set.
            if (image->effects() == 0)
                contextMenuSlotEntry(menu, tr("Bild Bearbeiten..."), this, SLOT(editContent()));
            if (image->isResizable() && frameTurns && image->image())
                contextMenuSlotEntry(menu, tr("Rahmen bearbeiten..."), this, SLOT(editBorder()));
            menu->addSeparator();
            entries.find = menu->addAction(tr("In Auswahl finden"));
            entries.similar = menu->addAction(tr("Ähnliche finden..."));
            menu->addSeparator();
        }

        // An empty background gets these entries too, so contextMenuChosen() tests for a picture
        // before it searches. There is no entry for similar pictures here.
        if (background) {
            menu->addSeparator();
            entries.correction = contextMenuCheckable(menu, tr("Automatische Bildkorrektur"),
                                                      background->autoCorrection());
            contextMenuSlotEntry(menu, tr("Bearbeiten..."), this, SLOT(editContent()));
            menu->addSeparator();
            entries.find = menu->addAction(tr("In Auswahl finden"));
        }

        if (auto *grid = qobject_cast<ETPhotoFunCalendarium *>(area)) {
            QAction *properties = menu->addAction(tr("Eigenschaften"));
            // With the calendar as receiver, Qt drops the connection should the calendar be
            // deleted first.
            connect(properties, &QAction::triggered, grid, &ETPhotoFunCalendarium::EditCalendarium);
        }
    }

    // Added with or without an area. showContextMenu() offers the choice to optionsMenuTriggered()
    // before any other handling.
    fillOptionsMenu(menu);

    // If a cover is among the visible pages, the entry appears only when the theme's
    // noCoverAtStartup() is true.
    if (visible.anyPageHasTemplateOfType(contextMenuThemeContentTypes)
        && (!visible.anyPageIsCover() || theme().noCoverAtStartup()))
        contextMenuSlotEntry(menu, tr("Inhalt entfernen..."), this, SLOT(removeThemeFullPageContentOnVisiblePages()));
    return entries;
}

// Carries out the returned entries that have no slot. The area is fetched anew because, with
// QMenu::exec(), the slot of a chosen entry has already run by now and may have changed the active
// area.
void ETPhotoFunController::contextMenuChosen(QAction *action, const ContextMenuEntries &entries)
{
    // A null action must not reach the comparisons, where it would equal any entry that is null.
    if (!action)
        return;
    ETPhotoFunArea *area = activeArea();
    auto *image = qobject_cast<ETPhotoFunImage *>(area);
    auto *background = qobject_cast<ETPhotoFunImageBackground *>(area);
    if (action == entries.correction && (image || background)) {
        // A switch of the correction is an edit like any other: one undo step.
        const ETMementoPtr before = area->createMemento();
        // The new state comes from the area's flag, not from the check mark of the entry. The
        // first snapshot has to be taken before this switch and the second after it.
        if (image)
            image->setAutoCorrection(!image->autoCorrection());
        if (background)
            background->setAutoCorrection(!background->autoCorrection());
        area->notifyChange();
        const QString text = tr("Automatische Bildkorrektur");
        ETUndoManager *undo = ETUndoManager::instance();
        undo->beginMacro(text);
        undo->push(new ContextMenuCorrectionCommand(text, before, area->createMemento()));
        undo->endMacro(text);
    } else if ((action == entries.pageBackground || action == entries.spreadBackground) && image) {
        // The last argument is true only for the double page entry.
        setImageBackground(image->position().page(), image, action == entries.spreadBackground);
    } else if (action == entries.find && area && area->image()) {
        // Going through the area serves pictures and backgrounds alike.
        ETLeftSideController::instance()->showItemInDirectory(area->image()->originalImage());
    } else if (action == entries.similar && image && image->image()) {
        ETFilterController::instance()->run(image->image()->originalImage());
    }
}

// The runner stays in force for all later menus; passing nullptr brings back the real one.
void ETPhotoFunController::setContextMenuRunner(ContextMenuRunner runner)
{
    contextMenuRunner = runner;
}

// Builds the menu, runs it and hands the choice on. The menu lives on the stack and owns its
// actions, so the entries are valid only inside this call.
void ETPhotoFunController::showContextMenu(QContextMenuEvent *event, QWidget *widget)
{
    QMenu menu(widget);
    menu.setMouseTracking(true);
    const ContextMenuEntries entries = buildContextMenu(&menu);
    // The menu opens at the mouse pointer and not at the event's position, which is why a null
    // event is accepted.
    QAction *chosen = contextMenuRunner ? contextMenuRunner(&menu) : menu.exec(QCursor::pos());
    if (chosen && !optionsMenuTriggered(chosen))
        contextMenuChosen(chosen, entries);
    if (event)
        event->accept();
}

// Built on the first call and reused afterwards, so the spread index and the saved cache budget
// outlive a single preview.
ETPhotoFunControllerPreview *ETPhotoFunController::previewController()
{
    if (!m_previewController) {
        m_previewController = new ETPhotoFunControllerPreview(this);
        // Deleted with the editor.
        m_previewController->setParent(this);
    }
    return m_previewController;
}

void ETPhotoFunController::showPreview()
{
    // The preview opens at the active page, so one is guessed first if none is set.
    if (!activePage())
        guessActivePageAndArea();
    const int index = doublePageModel()->doublePageIndexOfPage(activePage());
    // A page found on no spread, reported as a negative index, opens the first spread. Passed on
    // unchanged, the number would be refused by gotoPage().
    previewController()->show(doublePageModel(), qMax(0, index));
}
