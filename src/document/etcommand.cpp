/*
 * Holds the shared behaviour of undoable commands, the macro that groups them, and the marker
 * commands that change nothing. Callers go through undoIfNotEmpty and redoIfNotEmpty, which ask
 * isEmpty first; a macro passes the same calls on to its sub-commands, so nested macros work
 * alike. Kinds are told apart by the bit that type() returns, and the begin and end markers
 * override only that to be recognised.
 */
#include "document/etcommand.h"

#include "core/etlogging.h"

#include <QDebug>

#include <algorithm>

ETCommand::ETCommand(const QString &text)
    : m_text(text)
{
}

ETCommand::~ETCommand() = default;

bool ETCommand::isEmpty()
{
    return false;
}

void ETCommand::dump(int indent) const
{
    // Clamping matters for negative values: left() would return all seven blanks for them.
    qCDebug(lumoDocument).noquote() << QString(7, QLatin1Char(' ')).left(std::clamp(indent, 0, 7)) + m_text;
}

int ETCommand::type() const
{
    // The default for commands that do not override it, here both ETCommandMacro and
    // ETCommandSave.
    return MacroType;
}

bool ETCommand::isType(int mask) const
{
    // A mask of 10 asks for MacroBeginType or ModifyAreaType; a type of 8 matches it, a type of 4
    // does not.
    return (mask & type()) > 0;
}

bool ETCommand::isMacroBegin() const
{
    return isType(MacroBeginType);
}

bool ETCommand::isMacroEnd() const
{
    return isType(MacroEndType);
}

ETMementoList ETCommand::mementos() const
{
    return {};
}

void ETCommand::undoIfNotEmpty()
{
    if (!isEmpty())
        undo();
}

void ETCommand::redoIfNotEmpty()
{
    if (!isEmpty())
        redo();
}

ETCommandMacro::ETCommandMacro(const QString &text, const QList<ETCommandPtr> &commands)
    : ETCommand(text)
    , m_commands(commands)
{
}

void ETCommandMacro::undo()
{
    // Later changes may build on earlier ones, so they have to be taken back first.
    for (qsizetype i = m_commands.size() - 1; i >= 0; --i)
        m_commands.at(i)->undoIfNotEmpty();
}

void ETCommandMacro::redo()
{
    for (const ETCommandPtr &command : std::as_const(m_commands))
        command->redoIfNotEmpty();
}

ETPhotoFunPage *ETCommandMacro::page(bool after) const
{
    // Asking isEmpty may have dropped the last sub-command, and first() and last() need a
    // non-empty list.
    if (m_commands.isEmpty())
        return nullptr;
    return after ? m_commands.first()->page(true) : m_commands.last()->page(false);
}

bool ETCommandMacro::isEmpty()
{
    // Asking has a side effect: empty sub-commands are removed for good, at every nesting level,
    // since each nested macro prunes itself when asked.
    m_commands.removeIf([](const ETCommandPtr &command) { return command->isEmpty(); });
    return m_commands.isEmpty();
}

ETPhotoFunArea *ETCommandMacro::areaBefore() const
{
    return m_commands.isEmpty() ? nullptr : m_commands.first()->areaBefore();
}

ETPhotoFunArea *ETCommandMacro::areaAfter() const
{
    return m_commands.isEmpty() ? nullptr : m_commands.last()->areaAfter();
}

ETPhotoFunPage *ETCommandMacro::pageBefore() const
{
    return m_commands.isEmpty() ? nullptr : m_commands.first()->pageBefore();
}

ETPhotoFunPage *ETCommandMacro::pageAfter() const
{
    return m_commands.isEmpty() ? nullptr : m_commands.last()->pageAfter();
}

void ETCommandMacro::addCommand(ETCommand *command)
{
    // The macro takes ownership here, so the pointer must not already belong to another shared
    // pointer; use the other overload for that.
    m_commands.append(ETCommandPtr(command));
}

void ETCommandMacro::addCommand(const ETCommandPtr &command)
{
    m_commands.append(command);
}

// Undo and redo pass over a save point without effect; isEmpty stays false, so a macro does not
// prune it.
ETCommandSave::ETCommandSave(const QString &text)
    : ETCommand(text)
{
}

void ETCommandSave::undo()
{
}

void ETCommandSave::redo()
{
}

ETPhotoFunPage *ETCommandSave::page(bool) const
{
    return nullptr;
}

ETPhotoFunArea *ETCommandSave::areaBefore() const
{
    return nullptr;
}

ETPhotoFunArea *ETCommandSave::areaAfter() const
{
    return nullptr;
}

ETPhotoFunPage *ETCommandSave::pageBefore() const
{
    return nullptr;
}

ETPhotoFunPage *ETCommandSave::pageAfter() const
{
    return nullptr;
}

ETCommandMacroBegin::ETCommandMacroBegin(const QString &text)
    : ETCommand(text)
{
}

void ETCommandMacroBegin::undo()
{
}

void ETCommandMacroBegin::redo()
{
}

ETPhotoFunPage *ETCommandMacroBegin::page(bool) const
{
    return nullptr;
}

ETPhotoFunArea *ETCommandMacroBegin::areaBefore() const
{
    return nullptr;
}

ETPhotoFunArea *ETCommandMacroBegin::areaAfter() const
{
    return nullptr;
}

ETPhotoFunPage *ETCommandMacroBegin::pageBefore() const
{
    return nullptr;
}

ETPhotoFunPage *ETCommandMacroBegin::pageAfter() const
{
    return nullptr;
}

int ETCommandMacroBegin::type() const
{
    return MacroBeginType;
}

ETCommandMacroEnd::ETCommandMacroEnd(const QString &text)
    : ETCommand(text)
{
}

void ETCommandMacroEnd::undo()
{
}

void ETCommandMacroEnd::redo()
{
}

ETPhotoFunPage *ETCommandMacroEnd::page(bool) const
{
    return nullptr;
}

ETPhotoFunArea *ETCommandMacroEnd::areaBefore() const
{
    return nullptr;
}

ETPhotoFunArea *ETCommandMacroEnd::areaAfter() const
{
    return nullptr;
}

ETPhotoFunPage *ETCommandMacroEnd::pageBefore() const
{
    return nullptr;
}

ETPhotoFunPage *ETCommandMacroEnd::pageAfter() const
{
    return nullptr;
}

int ETCommandMacroEnd::type() const
{
    return MacroEndType;
}
