#pragma once

#include "document/etcommand.h"
#include "document/etmemento.h"

#include <QCoreApplication>

class ETMementoPage;

// A change of one page, as the difference of two page mementos: the background when it
// changed, removed areas, modified areas and new areas. Undo and redo also set the page
// type of their memento and give the page's areas the memento's order and stacking.
class ETCommandModifyPage : public ETCommandMacro
{
public:
    ETCommandModifyPage(const QString &text, const ETMementoPtr &before, const ETMementoPtr &after);

    void undo() override;
    void redo() override;
    int type() const override;
    ETMementoList mementos() const override;

private:
    ETMementoPtr m_before;
    ETMementoPtr m_after;
};

// A page that came into the page list: its areas are added on redo, in the memento's
// order, and taken off on undo.
class ETCommandNewPage : public ETCommandMacro
{
public:
    ETCommandNewPage(const QString &text, const ETMementoPtr &page);

    void redo() override;
    bool isEmpty() override;
    int type() const override;
    ETMementoList mementos() const override;

private:
    ETMementoPtr m_page;
};

// A page that left the page list: undo puts its areas back in the memento's order and
// stacking.
class ETCommandRemovePage : public ETCommandMacro
{
public:
    ETCommandRemovePage(const QString &text, const ETMementoPtr &page);

    void undo() override;
    bool isEmpty() override;
    int type() const override;
    ETMementoList mementos() const override;

private:
    ETMementoPtr m_page;
};

// A change of the pages of one bundle: a page command for every page whose memento
// changed, numbered by its place in the bundle. Undo and redo end with the stacking of
// every page of the bundle as their memento has it.
class ETCommandModifyPageBundle : public ETCommandMacro
{
    Q_DECLARE_TR_FUNCTIONS(ETCommandModifyPageBundle)

public:
    ETCommandModifyPageBundle(const QString &text, const ETMementoPtr &before, const ETMementoPtr &after);

    void undo() override;
    void redo() override;
    int type() const override;
    ETMementoList mementos() const override;

private:
    ETMementoPtr m_before;
    ETMementoPtr m_after;
};

// Gives every page of a list of page mementos the areas' order and stacking of its memento.
void restorePageStacking(const ETMementoList &pages);
