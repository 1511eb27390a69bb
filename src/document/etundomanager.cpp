/*
 * Keeps the undo history by passing each call on to one command queue, and finds the pictures that
 * history refers to. A changing call alters the queue first and signals second, so a listener
 * already reads the new state. A macro is a begin and an end command pushed around others, and the
 * two have to be pushed as a pair.
 */
#include "document/etundomanager.h"

#include "document/etcommandarea.h"
#include "document/etmementoarea.h"
#include "document/etmementomodel.h"
#include "document/etmementopage.h"
#include "document/etphotofunarea.h"

namespace {

// Adds the pictures of the snapshot and of everything it holds; each snapshot once.
void undoManagerCollectPictures(const ETMemento *memento, QSet<const ETMemento *> *seen, QSet<ETImage *> *pictures)
{
    // Null is let through, so callers can hand over a missing background or page list unchecked.
    if (!memento || seen->contains(memento))
        return;
    seen->insert(memento);
    // Containers pass the walk on to what they hold, and only area mementos add pictures. A
    // memento type without a branch here adds nothing.
    if (const auto *model = dynamic_cast<const ETMementoModel *>(memento)) {
        undoManagerCollectPictures(model->pageList().get(), seen, pictures);
    } else if (const auto *pageList = dynamic_cast<const ETMementoPageListModel *>(memento)) {
        for (const ETMementoPtr &page : pageList->pages())
            undoManagerCollectPictures(page.get(), seen, pictures);
    } else if (const auto *bundle = dynamic_cast<const ETMementoPageBundle *>(memento)) {
        for (const ETMementoPtr &page : bundle->pages())
            undoManagerCollectPictures(page.get(), seen, pictures);
    } else if (const auto *page = dynamic_cast<const ETMementoPage *>(memento)) {
        undoManagerCollectPictures(page->background().get(), seen, pictures);
        for (const ETMementoPtr &area : page->areas())
            undoManagerCollectPictures(area.get(), seen, pictures);
    } else if (const auto *area = dynamic_cast<const ETMementoArea *>(memento)) {
        // An area taken off its page comes back with the picture it holds.
        if (const ETPhotoFunArea *held = area->area(); held && held->image())
            pictures->insert(held->image());
        // The picture in the memento may differ from the one the area holds now: taken with A and
        // since changed to B, both are added.
        ETImage *picture = nullptr;
        if (const auto *image = dynamic_cast<const ETMementoImage *>(area))
            picture = image->image();
        else if (const auto *background = dynamic_cast<const ETMementoImageBackground *>(area))
            picture = background->image();
        if (picture)
            pictures->insert(picture);
    }
}

void undoManagerCollectCommandPictures(const ETCommand *command, QSet<const ETMemento *> *seen,
                                       QSet<ETImage *> *pictures)
{
    if (!command)
        return;
    for (const ETMementoPtr &memento : command->mementos())
        undoManagerCollectPictures(memento.get(), seen, pictures);
    // A macro's commands are walked with the same two sets, to whatever depth macros are nested.
    if (const auto *macro = dynamic_cast<const ETCommandMacro *>(command)) {
        for (const ETCommandPtr &sub : macro->commands())
            undoManagerCollectCommandPictures(sub.get(), seen, pictures);
    }
}

} // namespace

ETUndoManager *ETUndoManager::instance()
{
    // It is never deleted, so it outlasts static objects destroyed at exit.
    static ETUndoManager *s_instance = new ETUndoManager;
    return s_instance;
}

void ETUndoManager::push(ETCommand *command)
{
    m_queue.push(command);
    emit queueChanged();
}

void ETUndoManager::beginMacro(const QString &text)
{
    push(new ETCommandMacroBegin(QStringLiteral("Macro begin: %1").arg(text)));
}

void ETUndoManager::endMacro(const QString &text)
{
    push(new ETCommandMacroEnd(QStringLiteral("Macro end: %1").arg(text)));
}

// A caller that changes several areas in one step opens the macro itself and passes false for the
// bracket, as the calendar dialog does.
void ETUndoManager::pushModifyArea(const QString &text, const ETMementoPtr &before, const ETMementoPtr &after,
                                   bool bracket)
{
    if (bracket)
        beginMacro(text);
    push(new ETCommandModifyArea(text, before, after));
    if (bracket)
        endMacro(text);
}

QSet<ETImage *> ETUndoManager::reachablePictures() const
{
    QSet<const ETMemento *> seen;
    QSet<ETImage *> pictures;
    for (const ETCommandPtr &command : m_queue.commands())
        undoManagerCollectCommandPictures(command.get(), &seen, &pictures);
    return pictures;
}

void ETUndoManager::clear()
{
    m_queue.clear();
    emit queueChanged();
}

bool ETUndoManager::undo()
{
    const bool done = m_queue.undo();
    // The signal goes out even when the queue had nothing to undo and false is returned, so it
    // does not prove a change.
    emit queueChanged();
    return done;
}

bool ETUndoManager::redo()
{
    const bool done = m_queue.redo();
    emit queueChanged();
    return done;
}
