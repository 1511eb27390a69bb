#include "document/etundomanager.h"

#include "document/etcommandarea.h"

ETUndoManager *ETUndoManager::instance()
{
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

void ETUndoManager::pushModifyArea(const QString &text, const ETMementoPtr &before, const ETMementoPtr &after,
                                   bool bracket)
{
    if (bracket)
        beginMacro(text);
    push(new ETCommandModifyArea(text, before, after));
    if (bracket)
        endMacro(text);
}

void ETUndoManager::clear()
{
    m_queue.clear();
    emit queueChanged();
}

bool ETUndoManager::undo()
{
    const bool done = m_queue.undo();
    emit queueChanged();
    return done;
}

bool ETUndoManager::redo()
{
    const bool done = m_queue.redo();
    emit queueChanged();
    return done;
}
