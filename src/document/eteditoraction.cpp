/*
 * Runs a user command as one macro: execute() checks isValid(), opens the bracket at the undo
 * manager, calls the subclass's perform() and closes the bracket. Given its element, each
 * perform() takes a memento, switches on the kind, takes a second memento and pushes a command
 * made of both. The page and bundle variants do not test their page again in perform(), so they
 * need the check that execute() makes first.
 */
#include "document/eteditoraction.h"

#include "document/etcommandpage.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"

ETEditorAction::ETEditorAction(const QString &description)
    : m_description(description)
{
}

ETEditorAction::~ETEditorAction() = default;

void ETEditorAction::execute()
{
    // Tested before the bracket opens, so an invalid action does not reach the undo manager at
    // all.
    if (!isValid())
        return;
    ETUndoManager *undo = ETUndoManager::instance();
    undo->beginMacro(m_description);
    perform();
    undo->endMacro(m_description);
}

bool ETEditorAction::isValid() const
{
    return true;
}

ETEditorActionModifyArea::ETEditorActionModifyArea(ETPhotoFunArea *area, int kind)
    : ETEditorAction(QStringLiteral("Einfache Manipulation an einer Area"))
    , m_area(area)
    , m_kind(kind)
{
}

void ETEditorActionModifyArea::perform()
{
    // This class keeps the base isValid(), which accepts everything, so a null area is caught
    // here; the macro is open by then and closes without a command.
    if (!m_area)
        return;
    const ETMementoPtr before = m_area->createMemento();
    switch (m_kind) {
    case RotateClockwise:
        m_area->rotateClockwise();
        break;
    case RotateCounterClockwise:
        m_area->rotateCounterClockwise();
        break;
    case RotateContentClockwise:
        m_area->rotateContentClockwise();
        break;
    case RotateContentCounterClockwise:
        m_area->rotateContentCounterClockwise();
        break;
    case ClearContent:
        m_area->clearContent();
        break;
    case ZoomIn:
        m_area->zoomIn();
        break;
    case ZoomOut:
        m_area->zoomOut();
        break;
    case CenterContent:
        m_area->centerContent();
        break;
    case OptiFillContent:
        m_area->optiFillContent();
        break;
    case EditContent:
        m_area->editContent();
        break;
    case EditBorder:
        m_area->editBorder();
        break;
    default:
        break;
    }
    ETUndoManager::instance()->pushModifyArea(description(), before, m_area->createMemento(), true);
}

ETEditorActionModifyPage::ETEditorActionModifyPage(ETPhotoFunPage *page, int kind)
    : ETEditorAction(QStringLiteral("Aktion auf ganze Seite"))
    , m_page(page)
    , m_kind(kind)
{
}

void ETEditorActionModifyPage::perform()
{
    const ETMementoPtr before = m_page->createMemento();
    // A page may have no model: the two adding kinds then leave m_createdArea null, and the
    // command is pushed all the same.
    ETPhotoFunPageListModel *model = m_page->model();
    switch (m_kind) {
    case AddImageArea:
        m_createdArea = model ? model->appendImageArea(m_geometry) : nullptr;
        break;
    case AddTextArea:
        m_createdArea = model ? model->appendTextArea(m_geometry) : nullptr;
        break;
    case ClearPageContent:
        m_page->clearContent();
        break;
    default:
        break;
    }
    ETUndoManager::instance()->push(new ETCommandModifyPage(description(), before, m_page->createMemento()));
}

bool ETEditorActionModifyPage::isValid() const
{
    return m_page != nullptr;
}

ETEditorActionModifyPageBundle::ETEditorActionModifyPageBundle(int kind)
    : ETEditorAction(QStringLiteral("Aktion auf Seitenbündel"))
    , m_kind(kind)
{
}

void ETEditorActionModifyPageBundle::perform()
{
    // The same pages before and after, whatever the change does to the bundle.
    const ETPhotoFunPageBundle bundle = m_page->pageBundle();
    const ETMementoPtr before = bundle.createMemento();
    switch (m_kind) {
    case PullUp:
        m_page->bringForward(m_movedArea);
        break;
    case PushDown:
        m_page->sendBackward(m_movedArea);
        break;
    case SetImageBackground:
        m_page->setImageBackground(m_image, m_wholeBundle, m_autoCorrection);
        break;
    case SetImageBackgroundFromArea:
        m_page->setImageBackgroundFromArea(m_targetArea, m_wholeBundle);
        break;
    case RemoveArea:
        m_page->deleteArea(m_targetArea, false);
        break;
    default:
        break;
    }
    ETUndoManager::instance()->push(new ETCommandModifyPageBundle(description(), before, bundle.createMemento()));
}

bool ETEditorActionModifyPageBundle::isValid() const
{
    if (!m_page)
        return false;
    // Each kind asks for just the pointer its branch in perform() hands on; RemoveArea also asks
    // the area whether it may be deleted.
    switch (m_kind) {
    case PullUp:
    case PushDown:
        return m_movedArea != nullptr;
    case SetImageBackground:
        return m_image != nullptr;
    case SetImageBackgroundFromArea:
        return m_targetArea != nullptr;
    case RemoveArea:
        return m_targetArea && m_targetArea->isDeletable();
    default:
        // Stricter than the page action, where an unknown kind still runs and changes nothing:
        // here it is refused before a macro opens.
        return false;
    }
}
