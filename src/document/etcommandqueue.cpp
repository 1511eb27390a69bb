/*
 * Keeps executed commands in one flat list, with macro begin marks dividing it into the groups
 * that undo and redo move by. m_current is the index of the last command in effect, -1 for none,
 * and what lies behind it can be redone. A group reaches from its begin to the next begin, so
 * commands pushed after a macro's end are undone with it. Pushing only records; it does not run
 * the command.
 */
#include "document/etcommandqueue.h"

#include <QDebug>

namespace {

// Below -1, which stands for the state before the first command, so it matches no reachable
// position.
constexpr int queueSavePointLost = -2;

bool isSavePoint(const ETCommandPtr &command)
{
    return dynamic_cast<const ETCommandSave *>(command.get()) != nullptr;
}

} // namespace

ETCommandQueue::ETCommandQueue(QObject *parent)
    : QObject(parent)
{
}

ETCommandQueue::~ETCommandQueue() = default;

void ETCommandQueue::push(ETCommand *command)
{
    push(ETCommandPtr(command));
}

void ETCommandQueue::push(const ETCommandPtr &command)
{
    if (!command)
        return;
    if (command->isMacroBegin()) {
        // The outermost begin is held back until a non-empty command follows; nested begins just
        // raise the depth.
        if (m_depth++ == 0)
            m_pendingBegin = command;
        return;
    }
    if (command->isMacroEnd()) {
        if (m_depth == 0)
            return;
        if (--m_depth > 0)
            return;
        // Still pending means nothing was stored since the begin, so the whole macro vanishes
        // without a trace.
        if (m_pendingBegin) {
            m_pendingBegin.reset();
            return;
        }
        store(command);
        return;
    }
    if (command->isEmpty())
        return;
    if (m_pendingBegin)
        store(std::exchange(m_pendingBegin, nullptr));
    store(command);
}

void ETCommandQueue::store(const ETCommandPtr &command)
{
    // Checked before the cut: with the save point at 5 and m_current at 2, the saved state lies in
    // the part about to be dropped.
    if (m_savePoint > m_current)
        m_savePoint = queueSavePointLost;
    while (m_commands.size() > m_current + 1)
        m_commands.removeLast();
    m_commands.append(command);
    ++m_current;
    if (isSavePoint(command))
        m_savePoint = m_current;
}

bool ETCommandQueue::undo()
{
    if (m_current == -1) {
        qWarning() << "Kein Undo möglich";
        return false;
    }
    // Each command is held while it runs, whatever it does to the queue.
    ETCommandPtr command = m_commands.at(m_current--);
    command->undoIfNotEmpty();
    while (m_current != -1 && !m_commands.at(m_current)->isMacroBegin()) {
        command = m_commands.at(m_current--);
        command->undoIfNotEmpty();
    }
    // Steps over the group's begin. For begin, X, end, begin, Y, end, undo goes from 5 to 2.
    if (m_current != -1 && m_commands.at(m_current)->isMacroBegin())
        --m_current;
    return true;
}

bool ETCommandQueue::redo()
{
    if (m_current + 1 >= m_commands.size()) {
        qWarning() << "Kein Redo möglich";
        return false;
    }
    ++m_current;
    int begins = 0;
    for (;;) {
        const ETCommandPtr command = m_commands.at(m_current);
        // The second begin belongs to the next group, so step back and stop; from -1 the same list
        // ends at 2.
        if (command->isMacroBegin() && ++begins == 2) {
            --m_current;
            break;
        }
        if (!command->isMacroBegin())
            command->redoIfNotEmpty();
        if (m_current == m_commands.size() - 1)
            break;
        ++m_current;
    }
    return true;
}

bool ETCommandQueue::isClean() const
{
    if (m_savePoint == queueSavePointLost)
        return false;
    // Clean if nothing but save commands lies between both positions, in either direction: save
    // point 2 and m_current 4 check entries 3 and 4.
    const int from = std::min(m_current, m_savePoint) + 1;
    const int to = std::max(m_current, m_savePoint);
    for (int i = from; i <= to; ++i) {
        if (!isSavePoint(m_commands.at(i)))
            return false;
    }
    return true;
}

void ETCommandQueue::clear()
{
    m_commands.clear();
    m_current = -1;
    m_depth = 0;
    m_pendingBegin.reset();
    // Equal to m_current, so a cleared queue is clean.
    m_savePoint = -1;
}

ETPhotoFunPage *ETCommandQueue::redoPage() const
{
    for (qsizetype i = m_current + 1; i < m_commands.size(); ++i) {
        // Begin marks are passed over to reach the first command that redo would run.
        if (!m_commands.at(i)->isMacroBegin())
            return m_commands.at(i)->pageBefore();
    }
    return nullptr;
}

ETPhotoFunPage *ETCommandQueue::undoPage() const
{
    return m_current >= 0 ? m_commands.at(m_current)->pageAfter() : nullptr;
}

ETPhotoFunArea *ETCommandQueue::redoArea() const
{
    return m_current + 1 < m_commands.size() ? m_commands.at(m_current + 1)->areaBefore() : nullptr;
}

ETPhotoFunArea *ETCommandQueue::undoArea() const
{
    return m_current >= 0 ? m_commands.at(m_current)->areaAfter() : nullptr;
}
