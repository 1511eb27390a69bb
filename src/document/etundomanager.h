#pragma once

#include <QObject>

// The program's single undo history. The document layer's command queue is not part of
// this class yet: for now it holds no commands, so nothing can be undone or redone.
class ETUndoManager : public QObject
{
    Q_OBJECT

public:
    // The one manager, created on first use and kept until the process ends.
    static ETUndoManager *instance();

    bool canUndo() const { return false; }
    bool canRedo() const { return false; }

    // Empties the history; announces the change in every case.
    void clear();

signals:
    void queueChanged();

private:
    ETUndoManager() = default;
};
