/*
 * Runs the photo book editor and keeps its page count and binding boxes in step with the edited
 * book. Signals of the document and of the base lead to the methods that refill or reselect the
 * boxes, and choices in the boxes come back as undoable changes to the book. Because the boxes
 * listen to one particular document, each change of document must go through setModel(), which
 * moves the connections. The box methods do nothing while there is no book or no box has been
 * placed.
 */
#include "editor/etphotofuncontrollerfotobook.h"

#include "autobook/etautobookbuilder.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpagelistmodel.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "editor/etphotofunkindrules.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etmodeswitchboard.h"

#include <QAction>
#include <QDebug>
#include <QMenu>

ETPhotoFunControllerFotoBook::ETPhotoFunControllerFotoBook()
    : ETPhotoFunController(969, 4, new ETPhotoFunModelFotoBook)
{
    // Direct connections run in the order they were made, so the boxes are refilled before the
    // layout and background types are announced.
    connect(this, &ETPhotoFunController::productTypeChanged, this,
            &ETPhotoFunControllerFotoBook::initPageAdjustCombobox);
    connect(this, &ETPhotoFunController::productTypeChanged, this,
            &ETPhotoFunController::emitLayoutAndBackgroundPageTypeChanged);
    // The first book was handed to the base constructor, where the setModel() of this class cannot
    // be reached, so its signals are connected here.
    connectDocument(model());
}

ETPhotoFunControllerFotoBook *ETPhotoFunControllerFotoBook::instance()
{
    static ETPhotoFunControllerFotoBook *s_instance = new ETPhotoFunControllerFotoBook;
    return s_instance;
}

void ETPhotoFunControllerFotoBook::createModel()
{
    auto *document = new ETPhotoFunModelFotoBook;
    if (ETPhotoFunModel *current = model()) {
        document->setProductType(current->productType());
        document->initTheme(current->theme());
    }
    document->reset();
    setModel(document);
}

void ETPhotoFunControllerFotoBook::connectDocument(ETPhotoFunModel *document)
{
    if (!document)
        return;
    connect(document, &ETPhotoFunModel::themeChanged, this, &ETPhotoFunControllerFotoBook::initPageAdjustCombobox);
    connect(document->pageListModel(), &ETPhotoFunPageListModel::numOfPagesChanged, this,
            &ETPhotoFunControllerFotoBook::updatePageAdjustCombobox);
    if (auto *book = qobject_cast<ETPhotoFunModelFotoBook *>(document))
        connect(book, &ETPhotoFunModelFotoBook::normalPageCountChanged, this,
                &ETPhotoFunControllerFotoBook::keepSpreadInRange);
}

void ETPhotoFunControllerFotoBook::disconnectDocument(ETPhotoFunModel *document)
{
    if (!document)
        return;
    // Mirrors connectDocument() line by line; a connection added there needs its counterpart here.
    // A book held by the basket outlives its time in the editor and would otherwise go on driving
    // the boxes, and a book set twice would call each slot twice.
    disconnect(document, &ETPhotoFunModel::themeChanged, this, &ETPhotoFunControllerFotoBook::initPageAdjustCombobox);
    disconnect(document->pageListModel(), &ETPhotoFunPageListModel::numOfPagesChanged, this,
               &ETPhotoFunControllerFotoBook::updatePageAdjustCombobox);
    if (auto *book = qobject_cast<ETPhotoFunModelFotoBook *>(document))
        disconnect(book, &ETPhotoFunModelFotoBook::normalPageCountChanged, this,
                   &ETPhotoFunControllerFotoBook::keepSpreadInRange);
}

void ETPhotoFunControllerFotoBook::keepSpreadInRange()
{
    // Spreads count from 0. If spread 12 is shown and 10 double pages remain, last is 9 and the
    // editor moves there. With no double pages last is -1, and the lower bound makes the target 0.
    const int last = doublePageModel()->doublePageCount() - 1;
    if (currentDoublePage() > last)
        gotoDoublePage(std::max(0, last));
    updatePageAdjustCombobox();
}

void ETPhotoFunControllerFotoBook::setModel(ETPhotoFunModel *document)
{
    // The previous book may be freed by the base.
    disconnectDocument(model());
    // The document may be null, as when the basket frees the product on show. The calls that
    // follow then return early and leave the boxes as they are.
    ETPhotoFunController::setModel(document);
    connectDocument(model());
    initPageAdjustCombobox();
    updatePageAdjustCombobox();
}

bool ETPhotoFunControllerFotoBook::hasBoxes()
{
    return !controlGroup(PageCountGroup)->widgets.widgets().isEmpty()
        || !controlGroup(BindingGroup)->widgets.widgets().isEmpty();
}

void ETPhotoFunControllerFotoBook::initPageAdjustCombobox()
{
    auto *book = qobject_cast<ETPhotoFunModelFotoBook *>(model());
    if (!book || !hasBoxes())
        return;
    // The labels are set without a current text; the call after it selects the entry by index from
    // the book's real page count.
    setComboItems(PageCountGroup, book->pageCountLabels(), QString());
    updatePageAdjustCombobox();
    // The theme's bindings may leave out the book's own (the small book's foil under the
    // normal theme): the box still names the binding the book has, and with that one entry
    // alone it offers no choice.
    QStringList bindings = book->relatedBindingNames(theme().bindings());
    const QString current = book->productType().bindingName();
    // For example, a theme offering A and B for a book bound as C gives the list C, A, B with C
    // selected. A book of unknown type adds no entry of its own.
    if (book->productType().code() != ETProductType::UnknownCode && !bindings.contains(current))
        bindings.prepend(current);
    setComboItems(BindingGroup, bindings, current);
}

void ETPhotoFunControllerFotoBook::updatePageAdjustCombobox()
{
    auto *book = qobject_cast<ETPhotoFunModelFotoBook *>(model());
    if (!book || !hasBoxes())
        return;
    setComboIndex(PageCountGroup, book->pageCountIndex(book->pageListModel()->normalPageCount()));
}

void ETPhotoFunControllerFotoBook::setPagesToComboboxValue(int index)
{
    auto *book = qobject_cast<ETPhotoFunModelFotoBook *>(model());
    // A combo box reports index -1 when it has no current entry, which is no page count to apply.
    if (!book || index < 0)
        return;
    ETPhotoFunKindRules::recordModelChange(book, tr("Seitenanzahl ändern"), [this, book, index] {
        // Unforced, so pages with content go only with the user's consent. A result of 0 reports
        // to the undo recording that nothing changed.
        return changePageCount(book->pageCountForIndex(index), false) != 0;
    });
}

int ETPhotoFunControllerFotoBook::changePageCount(int count, bool force)
{
    auto *book = qobject_cast<ETPhotoFunModelFotoBook *>(model());
    if (!book)
        return 0;
    // Remembered before the change, since the book's page count signal can reach
    // keepSpreadInRange() and move the editor meanwhile. Afterwards the old spread is limited to
    // what exists: spread 15 with 11 double pages left becomes 10.
    const int spread = currentDoublePage();
    // The flag is inverted: the model is told whether to ask, so force = true passes false.
    const int changed = book->setNormalPageCount(count, !force);
    gotoDoublePage(std::max(0, std::min(spread, doublePageModel()->doublePageCount() - 1)));
    // Also needed when the user declined, as the box then still shows the count that was picked.
    updatePageAdjustCombobox();
    return changed;
}

void ETPhotoFunControllerFotoBook::setBindingType(const QString &bindingName)
{
    auto *book = qobject_cast<ETPhotoFunModelFotoBook *>(model());
    if (!book)
        return;
    const bool converted = ETPhotoFunKindRules::recordModelChange(book, tr("Bindung wechseln"), [book, &bindingName] {
        return book->convertToBinding(bindingName);
    });
    if (!converted)
        setComboText(BindingGroup, model()->productType().bindingName());
    emitLayoutAndBackgroundPageTypeChanged();
    updatePageControls();
}

void ETPhotoFunControllerFotoBook::modeActivated(bool active)
{
    // Boxes placed after the last setModel() have not been filled yet, because hasBoxes() was
    // false at that time. Activation catches up on this.
    if (active)
        initPageAdjustCombobox();
}

void ETPhotoFunControllerFotoBook::twoClickFotoBook()
{
    if (!model())
        return;
    // The book is rebuilt underneath the editor: no other mode may take over meanwhile.
    ETModeSwitchboard *shell = ETModeSwitchboard::instance();
    // From here to the release at the end there must be no early return, or mode changes would
    // stay blocked. That is why the model is tested first.
    shell->setModeChangeAllowed(false);
    {
        // The inner block ends the builder's life before the page types are announced and mode
        // changes are allowed again.
        ETAutoBookBuilder builder;
        builder.build(model()->productType());
    }
    emitLayoutAndBackgroundPageTypeChanged();
    shell->setModeChangeAllowed(true);
}

void ETPhotoFunControllerFotoBook::resetSelection()
{
    ETPhotoFunController::resetSelection();
    ETLeftSideController::instance()->setupPhotoBookTabs();
}

bool ETPhotoFunControllerFotoBook::isInnerPageActive() const
{
    return activePageIsInner();
}

void ETPhotoFunControllerFotoBook::openItem(ETAbstractItem *item)
{
    ETPhotoFunKindRules::openItemOfKind(this, item, "ETItemFotoBook");
}

void ETPhotoFunControllerFotoBook::activateFirstPage()
{
    gotoDoublePage(0);
}

void ETPhotoFunControllerFotoBook::fillOptionsMenu(QMenu *menu)
{
    if (!menu)
        return;
    // Kept so that optionsMenuTriggered() can recognise the entry; the other two entries are
    // connected directly to their slots.
    m_gridAction = ETPhotoFunKindRules::addGridEntry(menu, isGridEnabled());
    menu->addAction(tr("Vorschau..."), this, &ETController::showPreview);
    // Started once the menu has closed: the assistant runs a dialog of its own.
    menu->addAction(tr("Assistent..."), this, &ETPhotoFunControllerFotoBook::twoClickFotoBook, Qt::QueuedConnection);
}

bool ETPhotoFunControllerFotoBook::optionsMenuTriggered(QAction *action)
{
    // A null action is refused first, because it would equal m_gridAction once the menu's entry
    // has been destroyed.
    if (!action || action != m_gridAction)
        return false;
    setGridEnabled(action->isChecked());
    return true;
}

ETPhotoFunTemplateList ETPhotoFunControllerFotoBook::templates(const QString &category, const ETTheme &theme) const
{
    return ETPhotoFunKindRules::templatesFor(this, category, theme);
}

void ETPhotoFunControllerFotoBook::changeTemplateByDoubleClick(ETPhotoFunTemplate *photoFunTemplate)
{
    ETPhotoFunKindRules::changeTemplateByDoubleClick(this, photoFunTemplate, ETPhotoFunKindRules::BookTargets);
}

ETProductType ETPhotoFunControllerFotoBook::currentBookTypeFor(int coverPageTypes, int orientation,
                                                              const ETProductType &current)
{
    return ETPhotoFunModelFotoBook::bookTypeForCover(coverPageTypes, orientation, current);
}

int ETPhotoFunControllerFotoBook::keyAccountTypeBit() const
{
    // The order controller bit for books, not to be confused with template kind 8, which stands
    // for gifts.
    return 8;
}
