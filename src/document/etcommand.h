#pragma once

#include "document/etmemento.h"

#include <QList>
#include <QString>

#include <memory>

class ETCommand;
class ETPhotoFunArea;
class ETPhotoFunPage;

// Commands are shared: the queue and the macros that hold them free them when the last
// holder lets go.
using ETCommandPtr = std::shared_ptr<ETCommand>;

// One undoable change of a photo-product document, recorded after it was made: the
// mementos taken before and after it, or the element added or removed. Its text is a fixed
// German string that shows in debug dumps.
class ETCommand
{
public:
    // Type codes (ETCommandType); bits, so that masks ask for several kinds.
    enum Type {
        MacroType = 1,
        MacroBeginType = 2,
        MacroEndType = 4,
        ModifyAreaType = 8,
        RemoveAreaType = 32,
        ModifyPageType = 64,
        NewPageType = 128,
        RemovePageType = 256,
        NewAreaType = 512,
        ModifyPageBundleType = 1024,
        ModifyPageListModelType = 2048,
        ModifyModelType = 4096,
        SetModelType = 8192,
        SetPageListModelType = 16384,
    };

    explicit ETCommand(const QString &text);
    ETCommand(const ETCommand &) = delete;
    ETCommand &operator=(const ETCommand &) = delete;
    virtual ~ETCommand();

    QString text() const { return m_text; }

    virtual void undo() = 0;
    virtual void redo() = 0;
    // The page the change touched, after (true) or before it.
    virtual ETPhotoFunPage *page(bool after) const = 0;
    // True when the command changes nothing and need not be kept.
    virtual bool isEmpty();
    // One debug line: the first `indent` of seven blanks, then the text.
    virtual void dump(int indent) const;
    virtual ETPhotoFunArea *areaBefore() const = 0;
    virtual ETPhotoFunArea *areaAfter() const = 0;
    virtual ETPhotoFunPage *pageBefore() const = 0;
    virtual ETPhotoFunPage *pageAfter() const = 0;
    virtual int type() const;
    virtual bool isType(int mask) const;
    virtual bool isMacroBegin() const;
    virtual bool isMacroEnd() const;
    // The snapshots the command restores from on undo and redo, without those of its
    // sub-commands; none in the base.
    virtual ETMementoList mementos() const;

    void undoIfNotEmpty();
    void redoIfNotEmpty();

private:
    QString m_text;
};

// A command made of sub-commands: undone last to first, redone first to last. Empty
// sub-commands are dropped whenever its emptiness is asked.
class ETCommandMacro : public ETCommand
{
public:
    ETCommandMacro(const QString &text, const QList<ETCommandPtr> &commands = {});

    void undo() override;
    void redo() override;
    // After: the first sub-command's page after; before: the last one's page before.
    ETPhotoFunPage *page(bool after) const override;
    bool isEmpty() override;
    ETPhotoFunArea *areaBefore() const override;
    ETPhotoFunArea *areaAfter() const override;
    ETPhotoFunPage *pageBefore() const override;
    ETPhotoFunPage *pageAfter() const override;

    QList<ETCommandPtr> commands() const { return m_commands; }

protected:
    void addCommand(ETCommand *command);
    void addCommand(const ETCommandPtr &command);

private:
    QList<ETCommandPtr> m_commands;
};

// A save point: the queue position that matches the saved file.
class ETCommandSave : public ETCommand
{
public:
    explicit ETCommandSave(const QString &text = QStringLiteral("save"));

    void undo() override;
    void redo() override;
    ETPhotoFunPage *page(bool after) const override;
    ETPhotoFunArea *areaBefore() const override;
    ETPhotoFunArea *areaAfter() const override;
    ETPhotoFunPage *pageBefore() const override;
    ETPhotoFunPage *pageAfter() const override;
};

// The brackets around the commands of one user action. They do nothing, are never empty
// and answer no page or area.
class ETCommandMacroBegin : public ETCommand
{
public:
    explicit ETCommandMacroBegin(const QString &text);

    void undo() override;
    void redo() override;
    ETPhotoFunPage *page(bool after) const override;
    ETPhotoFunArea *areaBefore() const override;
    ETPhotoFunArea *areaAfter() const override;
    ETPhotoFunPage *pageBefore() const override;
    ETPhotoFunPage *pageAfter() const override;
    int type() const override;
};

class ETCommandMacroEnd : public ETCommand
{
public:
    explicit ETCommandMacroEnd(const QString &text);

    void undo() override;
    void redo() override;
    ETPhotoFunPage *page(bool after) const override;
    ETPhotoFunArea *areaBefore() const override;
    ETPhotoFunArea *areaAfter() const override;
    ETPhotoFunPage *pageBefore() const override;
    ETPhotoFunPage *pageAfter() const override;
    int type() const override;
};
