#pragma once

#include "document/etcommandqueue.h"
#include "document/etmemento.h"

#include <QObject>
#include <QSet>
#include <QString>

class ETImage;
class ETPhotoFunArea;
class ETPhotoFunPage;

// The program's single undo history: a thin front of the command queue that adds macro
// brackets, a shortcut for area changes and the signal queueChanged() after every changing
// call (once per call), on which the editor refreshes its undo and redo actions.
class ETUndoManager : public QObject
{
    Q_OBJECT

public:
    // The one manager, created on first use and kept until the process ends.
    static ETUndoManager *instance();

    // The queue takes the command over.
    void push(ETCommand *command);
    void beginMacro(const QString &text);
    void endMacro(const QString &text);
    // One area command (before and after mementos), bracketed in a macro of its own when
    // asked; with the bracket that is three changes, so three signals.
    void pushModifyArea(const QString &text, const ETMementoPtr &before, const ETMementoPtr &after, bool bracket);
    void clear();
    bool canUndo() const { return m_queue.canUndo(); }
    bool canRedo() const { return m_queue.canRedo(); }
    bool undo();
    bool redo();

    // After an undo: the page and area the undone step concerned.
    ETPhotoFunPage *undoPage() const { return m_queue.redoPage(); }
    ETPhotoFunArea *undoArea() const { return m_queue.redoArea(); }
    // After a redo: the page and area the redone step concerned.
    ETPhotoFunPage *redoPage() const { return m_queue.undoPage(); }
    ETPhotoFunArea *redoArea() const { return m_queue.undoArea(); }

    // The editors ask it whether the document changed since the last save point.
    const ETCommandQueue &commandQueue() const { return m_queue; }

    // The pictures that undo or redo can bring back into a document: those of the recorded
    // snapshots and of the areas they hold, done and undone steps alike.
    QSet<ETImage *> reachablePictures() const;

signals:
    void queueChanged();

private:
    ETUndoManager() = default;

    ETCommandQueue m_queue;
};
