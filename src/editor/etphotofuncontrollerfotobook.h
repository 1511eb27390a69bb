#pragma once

#include "editor/etphotofuncontroller.h"
#include "templates/etphotofuntemplatelist.h"

#include <QPointer>

// The editor of photo books: besides the base it offers the page count in steps of 8, the
// binding, the grid and preview entries of the options menu, and names the book type a
// cover template asks for.
class ETPhotoFunControllerFotoBook : public ETPhotoFunController
{
    Q_OBJECT
public:
    // The control groups of the page-count and the binding box.
    static constexpr int PageCountGroup = 26;
    static constexpr int BindingGroup = 28;

    static ETPhotoFunControllerFotoBook *instance();
    void createModel() override;
    // Base, then the page-count and binding boxes follow the new book.
    void setModel(ETPhotoFunModel *document) override;
    int keyAccountTypeBit() const override;
    // Shows the left side's template tabs of the kind.
    void resetSelection() override;
    // True also without an active page.
    bool isInnerPageActive() const override;
    // Only a photo book from the basket is taken; it becomes the edited document.
    void openItem(ETAbstractItem *item) override;
    void activateFirstPage() override;
    // "Hilfsraster", "Vorschau..." and "Assistent...".
    void fillOptionsMenu(QMenu *menu) override;
    bool optionsMenuTriggered(QAction *action) override;
    // The category's templates for the kind and theme that suit the book's orientation.
    ETPhotoFunTemplateList templates(const QString &category, const ETTheme &theme) const;

    // Sets the book's number of normal pages (pages with content go only when forced or the
    // user agrees) and stays on the current spread, or on the last one when it is gone. The
    // real change in normal pages.
    int changePageCount(int count, bool force);
    // The book type a cover template of those page types asks for in the orientation; the
    // unknown type for any other mask. A book whose type already takes full covers keeps
    // its type for a full-cover template.
    static ETProductType currentBookTypeFor(int coverPageTypes, int orientation,
                                            const ETProductType &current = ETProductType());

public slots:
    // The page-count and binding boxes show the book when the editor comes up.
    void modeActivated(bool active) override;
    // The automatic photo book fills the edited book; mode changes wait until it is done.
    void twoClickFotoBook();
    void changeTemplateByDoubleClick(ETPhotoFunTemplate *photoFunTemplate) override;
    // Fills the page-count box with the counts the product allows and the binding box with
    // the bindings of the size the theme offers, each showing the current one.
    void initPageAdjustCombobox();
    // The page-count box shows the current count.
    void updatePageAdjustCombobox();
    // The count of the box entry, as one undo step.
    void setPagesToComboboxValue(int index);
    // The book in the same size with the named binding, as one undo step; the binding box
    // snaps back when the book stays as it was.
    void setBindingType(const QString &bindingName);
    // After the book's page count changed elsewhere (a conversion): the shown spread stays
    // one the book has.
    void keepSpreadInRange();

private:
    ETPhotoFunControllerFotoBook();
    void connectDocument(ETPhotoFunModel *document);
    void disconnectDocument(ETPhotoFunModel *document);
    // The mode factory has placed the page-count or the binding box.
    bool hasBoxes();

    QPointer<QAction> m_gridAction;
};
