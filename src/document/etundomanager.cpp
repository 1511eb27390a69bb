#include "document/etundomanager.h"

ETUndoManager *ETUndoManager::instance()
{
    static ETUndoManager *s_instance = new ETUndoManager;
    return s_instance;
}

void ETUndoManager::clear()
{
    emit queueChanged();
}
