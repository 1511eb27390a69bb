#pragma once

#include "document/etcommand.h"
#include "document/etmemento.h"

#include <QCoreApplication>

// A change of the page list, as the difference of two page-list mementos: the restored set
// and order of pages first, then a command for every removed, modified and added page.
// Undo and redo end with the stacking of every page as its memento has it. With reset
// view the current screen shows its first spread before and after undo and redo, so that
// it keeps no page that went away.
class ETCommandModifyPageListModel : public ETCommandMacro
{
    Q_DECLARE_TR_FUNCTIONS(ETCommandModifyPageListModel)

public:
    ETCommandModifyPageListModel(const QString &text, const ETMementoPtr &before, const ETMementoPtr &after);

    void undo() override;
    void redo() override;
    int type() const override;
    ETMementoList mementos() const override;

    bool resetsView() const { return m_resetView; }
    void setResetView(bool reset) { m_resetView = reset; }

private:
    ETMementoPtr m_before;
    ETMementoPtr m_after;
    bool m_resetView = true;
};

// The set and order of pages of a page-list memento; empty when a memento is missing or
// the two are equal.
class ETCommandSetPageListModel : public ETCommand
{
public:
    ETCommandSetPageListModel(const QString &text, const ETMementoPtr &before, const ETMementoPtr &after);

    void undo() override;
    void redo() override;
    ETPhotoFunPage *page(bool after) const override;
    bool isEmpty() override;
    ETPhotoFunArea *areaBefore() const override;
    ETPhotoFunArea *areaAfter() const override;
    ETPhotoFunPage *pageBefore() const override;
    ETPhotoFunPage *pageAfter() const override;
    int type() const override;
    ETMementoList mementos() const override;

private:
    ETMementoPtr m_before;
    ETMementoPtr m_after;
};

// A change of the whole document: its product type and theme, then its page list.
class ETCommandModifyModel : public ETCommandMacro
{
public:
    ETCommandModifyModel(const QString &text, const ETMementoPtr &before, const ETMementoPtr &after, bool resetView);

    int type() const override;
};

// The product type and theme of a document memento, restored by the document base (the
// kinds' own fields stay).
class ETCommandSetModel : public ETCommand
{
public:
    ETCommandSetModel(const QString &text, const ETMementoPtr &before, const ETMementoPtr &after);

    void undo() override;
    void redo() override;
    ETPhotoFunPage *page(bool after) const override;
    ETPhotoFunArea *areaBefore() const override;
    ETPhotoFunArea *areaAfter() const override;
    // The first page of the memento's page list; null for an empty one.
    ETPhotoFunPage *pageBefore() const override;
    ETPhotoFunPage *pageAfter() const override;
    int type() const override;
    ETMementoList mementos() const override;

private:
    ETMementoPtr m_before;
    ETMementoPtr m_after;
};
