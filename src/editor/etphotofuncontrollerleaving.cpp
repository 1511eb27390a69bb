// Leaving an editor and handing its product to the basket.
#include "editor/etphotofuncontroller.h"

#include "catalog/etproductabstract.h"
#include "core/etsafefile.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"
#include "editor/etphotofundialogfactory.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etitemcalendar.h"
#include "items/etitemcard.h"
#include "items/etitemfotobook.h"
#include "items/etitemgift.h"
#include "order/etordergroup.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etprogrammode.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etordercontroller.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Template kind bits of the four editors.
constexpr int leavingCardKind = 1;
constexpr int leavingBookKind = 4;
constexpr int leavingGiftKind = 8;
constexpr int leavingCalendarKind = 256;

// The basket's copy of a designed product, made unique in the pool.
const char leavingBasketFileName[] = "fotobookitem.qpb";

// The document a product item is freeing while an editor still shows it; it must not be
// released a second time.
const ETPhotoFunModel *leavingDocumentFreedByItem = nullptr;

// The product item of the editor's kind around the document; none when the document is not
// of that kind.
ETItemPrintFun *leavingCreateItem(int templateKindMask, ETPhotoFunModel *document)
{
    if (templateKindMask & leavingBookKind) {
        if (auto *book = qobject_cast<ETPhotoFunModelFotoBook *>(document))
            return new ETItemFotoBook(book);
    } else if (templateKindMask & leavingCalendarKind) {
        if (auto *calendar = qobject_cast<ETPhotoFunModelCalendar *>(document))
            return new ETItemCalendar(calendar);
    } else if (templateKindMask & leavingGiftKind) {
        if (auto *gift = qobject_cast<ETPhotoFunModelGift *>(document))
            return new ETItemGift(gift);
    } else if (templateKindMask & leavingCardKind) {
        if (auto *card = qobject_cast<ETPhotoFunModelCard *>(document))
            return new ETItemCard(card);
    }
    return nullptr;
}

// Whether the page has a picture frame without a picture.
bool leavingHasEmptyFrame(const ETPhotoFunPage *page)
{
    return page && page->countImageAreas(nullptr, true) > 0;
}

} // namespace

bool ETPhotoFunController::mayLeaveTo(ETProgramMode *target)
{
    if (!ETController::mayLeaveTo(target))
        return false;
    ETPhotoFunModel *document = model();
    const bool orderTarget = isOrderMode(target);

    if (document && (templateKindMask() & leavingCalendarKind) && orderTarget) {
        // A calendar going to the basket with an empty frame on its cover sheet.
        const ETPhotoFunPageListModel *pages = document->pageListModel();
        if (document->numberOfPages() > 1 && leavingHasEmptyFrame(pages->pageAt(1))
            && !ETRequesterController::instance()->askEmptyCalendarCover()) {
            gotoDoublePage(0);
            return false;
        }
    }
    if (document && (templateKindMask() & leavingGiftKind) && !isNoMode(target) && document->numberOfPages() > 0
        && leavingHasEmptyFrame(document->pageListModel()->pageAt(0))) {
        // A gift with an empty frame cannot be ordered: it stays as it is, untouched. Quitting
        // is asked about like any other product, or its changes would end with the program.
        if (orderTarget)
            ETRequesterController::instance()->warnEmptyImageFrames();
        return true;
    }

    if (document && !leaveProduct(target))
        return false;
    // An editor entered from here has arranged the tabs of its own kind already.
    if (!target || !qobject_cast<ETPhotoFunController *>(target->controller()))
        ETLeftSideController::instance()->removeTemplateTabs();
    return true;
}

bool ETPhotoFunController::leaveProduct(ETProgramMode *target)
{
    ETPhotoFunModel *document = model();
    ETRequesterController *requester = ETRequesterController::instance();
    // Arrow-key moves still being gathered count as a change.
    finishKeyMoves();
    // A document read from an older file is kept nowhere as a project until it is saved.
    const bool modified = !ETUndoManager::instance()->commandQueue().isClean() || document->needsFileName();
    const QString ownFile = document->fileInfo().filePath();
    const bool saved = (!ownFile.isEmpty() && QFileInfo::exists(ownFile) && !document->needsFileName())
        || (templateKindMask() == leavingGiftKind);
    // Cards and gifts are saved like books and calendars, so their changes are asked about
    // in the same way.
    const bool ask = modified;

    // Only an expired theme lets the user go on without the product in the basket; after
    // any other failure of the hand-over the product stays in the editor.
    const auto handOver = [this, document] {
        const bool expired = document->theme().isExpired();
        return putIntoBasket() || expired;
    };

    bool proceed = true;
    bool save = false;
    bool cart = false;
    if (isNoMode(target)) {
        if (!ask) {
            document->reset();
            return true;
        }
        save = requester->askSaveChanges(proceed);
    } else if (isOrderMode(target)) {
        if (!ask)
            return handOver();
        cart = true;
        save = requester->askSaveChanges(proceed);
    } else if (ask) {
        proceed = ETPhotoFunDialogFactory::instance()->finishEditing(&cart, &save, false, modified, saved, true);
        // Neither saved nor in the basket, the changes would be gone: asked once more.
        if (proceed && !save && !cart)
            proceed = requester->askDiscardChanges();
    } else {
        cart = requester->askPutProductInBasket(proceed);
    }
    if (!proceed)
        return false;

    // A save the user cancelled or that failed keeps the work in the editor.
    if (save && !savePhotoFunProductAs())
        return false;
    if (cart)
        return handOver();
    document->reset();
    return true;
}

void ETPhotoFunController::addToCart()
{
    putIntoBasket();
}

bool ETPhotoFunController::putIntoBasket()
{
    ETPhotoFunModel *document = model();
    if (!document)
        return false;
    finishKeyMoves();
    ETRequesterController *requester = ETRequesterController::instance();
    const ETTheme theme = document->theme();
    if (theme.isExpired()) {
        requester->warnThemeBookExpired(theme);
        return false;
    }

    // The basket's copy: the document keeps its own file and its save point.
    const QFileInfo copy =
        ETImageDiskHandlingPool::instance()->uniqueFileInfo(QString::fromLatin1(leavingBasketFileName));
    ETWriteFailure failure;
    if (!document->saveCopy(copy, &failure)) {
        // The customer ended it himself: nothing goes to the basket, and nothing is told.
        if (document->saveWasCancelled())
            return false;
        // A full disk is named as such, with the file that did not fit.
        if (failure.diskFull)
            requester->warnWriteFailed(failure);
        else
            requester->warnFileNotCreated(copy.absoluteFilePath());
        return false;
    }
    ETItemPrintFun *item = leavingCreateItem(templateKindMask(), document);
    if (!item) {
        qWarning("ETPhotoFunController::addToCart: the document is not of the editor's kind");
        return false;
    }
    // From now on the item holds the document.
    document->setParent(item);

    int typeBit = keyAccountTypeBit();
    if (templateKindMask() & leavingGiftKind) {
        if (const ETProductAbstract *product = item->product())
            typeBit = int(product->keyAccountType());
    }
    ETOrderController *orderController = ETOrderGroup::instance()->orderController(typeBit);
    ETOrderableItemList items;
    items.append(item);
    if (!orderController || !orderController->addItems(items)) {
        // The refused item gives the document back; the editor keeps it.
        item->takeModel();
        delete item;
        return false;
    }
    // When the basket frees the product while this editor still shows it, the editor lets
    // go of it.
    connect(document, &ETPhotoFunModel::aboutToBeFreed, this, [this, document] {
        if (model() != document)
            return;
        leavingDocumentFreedByItem = document;
        setModel(nullptr);
        leavingDocumentFreedByItem = nullptr;
    });
    return true;
}

bool ETPhotoFunController::isHeldByBasket(const ETPhotoFunModel *document)
{
    return document && qobject_cast<const ETItemPrintFun *>(document->parent());
}

void ETPhotoFunController::releaseModel(ETPhotoFunModel *previous)
{
    // A document set again before its deletion came stays.
    if (ETPhotoFunModel *current = model())
        QCoreApplication::removePostedEvents(current, QEvent::DeferredDelete);
    if (!previous || previous == leavingDocumentFreedByItem)
        return;
    // The undo history holds snapshots of the document's pages and areas: it goes with the
    // document it was recorded on.
    ETUndoManager::instance()->clear();
    if (isHeldByBasket(previous))
        return;
    // Later, so that views and connections still pointing at it can let go first.
    previous->deleteLater();
}
