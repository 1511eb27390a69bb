#pragma once

#include "document/etcommand.h"

#include <QList>
#include <QObject>

// The undo history of the photo-product editor: one flat list of commands with a position
// between the done and the undone ones, and the nesting depth of macro brackets. A user
// action is a begin bracket, its commands and an end bracket; nested brackets collapse
// into the outermost pair, and undo and redo move over whole macros.
//
// An empty macro leaves no trace: the outermost begin bracket is kept back until the first
// command that is stored, so it neither cuts off the undone commands nor stays behind. An
// end bracket without a begin is ignored. The document counts as unchanged only at the
// latest save point (with nothing but save points between), or with nothing recorded.
class ETCommandQueue : public QObject
{
    Q_OBJECT

public:
    explicit ETCommandQueue(QObject *parent = nullptr);
    ~ETCommandQueue() override;

    // Records a command that has already been carried out; the queue takes it over.
    void push(ETCommand *command);
    void push(const ETCommandPtr &command);
    // Undoes one macro; false, with a log line, when nothing is done.
    bool undo();
    // Redoes one macro; false, with a log line, when nothing is undone.
    bool redo();
    bool canUndo() const { return m_current != -1; }
    bool canRedo() const { return m_current + 1 < m_commands.size(); }
    bool isClean() const;
    void clear();

    // The page and area to show after an undo (redoPage, redoArea) or a redo (undoPage,
    // undoArea); null when there is no such command.
    ETPhotoFunPage *redoPage() const;
    ETPhotoFunPage *undoPage() const;
    ETPhotoFunArea *redoArea() const;
    ETPhotoFunArea *undoArea() const;

    QList<ETCommandPtr> commands() const { return m_commands; }
    int current() const { return m_current; }
    int depth() const { return m_depth; }

private:
    void store(const ETCommandPtr &command);

    QList<ETCommandPtr> m_commands;
    int m_current = -1;
    int m_depth = 0;
    // The outermost begin bracket until the macro stores its first command.
    ETCommandPtr m_pendingBegin;
    // Index of the latest save point; -1 before any (the state at the start), -2 once a
    // push has cut it off.
    int m_savePoint = -1;
};
