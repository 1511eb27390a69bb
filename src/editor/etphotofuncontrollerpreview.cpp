/*
 * Runs the full-screen preview over a model of spreads. show() notes the cache budget, has the
 * frame built, watches the model and goes to the wanted spread. The paging slots check their range
 * and end in showIndex(), which stores the index, repaints and refreshes the buttons. Changes in
 * the model cause a repaint only if they touch the spread on screen.
 */
#include "editor/etphotofuncontrollerpreview.h"

#include "browse/etfullscreencontroller.h"
#include "document/etphotofundoublepage.h"
#include "editor/etphotofuncontroller.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "editor/etphotofunfactorypreview.h"
#include "editor/etphotofunpreviewarea.h"
#include "items/etimagecache.h"

#include <QAbstractButton>
#include <QFrame>
#include <QModelIndex>
#include <QWidget>

// The editor is the connection's context, so Qt drops the lambda when the editor is destroyed.
// With a null editor the preview works without moving one.
ETPhotoFunControllerPreview::ETPhotoFunControllerPreview(ETPhotoFunController *editor)
{
    if (editor)
        connect(this, &ETPhotoFunControllerPreview::currentPosition, editor,
                [editor](int index) { editor->gotoDoublePage(index); });
}

ETPhotoFunControllerPreview::~ETPhotoFunControllerPreview()
{
    // The frame is created without a parent, so it is deleted here. The QPointer is null if it has
    // gone already.
    if (m_frame)
        delete m_frame.data();
}

void ETPhotoFunControllerPreview::show(ETPhotoFunDoublePageListModel *spreads, int index)
{
    ETImageCache *cache = ETImageCache::instance();
    // A preview still open has raised the budget already; the one from before it is kept.
    if (!m_previewArea)
        m_savedCacheBudget = cache->maxCost(ETImageCacheFullRes);
    cache->setMaxCost(ETImageCacheFullRes, PreviewCacheBudget);

    // Otherwise changes in the previous model would still trigger repaints.
    if (m_doublePageModel && m_doublePageModel != spreads)
        disconnect(m_doublePageModel, nullptr, this, nullptr);
    m_doublePageModel = spreads;
    m_index = index;

    QWidget *frame = ETPhotoFunFactoryPreview::instance()->createPreviewWidget(nullptr, this);
    m_frame = frame;
    // UniqueConnection keeps a single connection when the same model is shown again.
    if (spreads)
        connect(spreads, &QAbstractItemModel::dataChanged, this,
                qOverload<const QModelIndex &, const QModelIndex &>(&ETPhotoFunControllerPreview::doublePageDataChanged),
                Qt::UniqueConnection);
    gotoPage(index);
    ETFullScreenController::instance()->showWidgetFullScreen(frame, m_closeButton);
}

int ETPhotoFunControllerPreview::doublePageCount() const
{
    // A missing or deleted model counts as empty, so gotoPage() then refuses every index.
    return m_doublePageModel ? m_doublePageModel->doublePageCount(true) : 0;
}

void ETPhotoFunControllerPreview::showIndex(int index)
{
    m_index = index;
    if (m_previewArea)
        m_previewArea->update();
    updateButtons();
}

void ETPhotoFunControllerPreview::gotoPage(int index)
{
    ETImageCache::instance()->clear(ETImageCacheFullRes);
    if (index < 0 || index >= doublePageCount())
        return;
    showIndex(index);
}

void ETPhotoFunControllerPreview::gotoFirstPage()
{
    ETImageCache::instance()->clear(ETImageCacheFullRes);
    if (doublePageCount() <= 0)
        return;
    showIndex(0);
}

void ETPhotoFunControllerPreview::gotoLastPage()
{
    // With no spreads this asks for -1, which gotoPage() refuses.
    gotoPage(doublePageCount() - 1);
}

void ETPhotoFunControllerPreview::gotoNextPage()
{
    if (m_index < doublePageCount() - 1 && m_previewArea)
        gotoPage(m_index + 1);
}

void ETPhotoFunControllerPreview::gotoPreviousPage()
{
    if (m_index > 0)
        gotoPage(m_index - 1);
}

// With five spreads, index 0 disables first and previous, index 4 disables last and next. A single
// spread disables all four.
void ETPhotoFunControllerPreview::updateButtons()
{
    const int last = doublePageCount() - 1;
    if (m_firstPageButton)
        m_firstPageButton->setEnabled(m_index != 0);
    if (m_previousPageButton)
        m_previousPageButton->setEnabled(m_index != 0);
    if (m_lastPageButton)
        m_lastPageButton->setEnabled(m_index != last);
    if (m_nextPageButton)
        m_nextPageButton->setEnabled(m_index != last);
}

void ETPhotoFunControllerPreview::emitCurrentPosition()
{
    emit currentPosition(m_index);
}

void ETPhotoFunControllerPreview::doublePageDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    doublePageDataChanged(topLeft.row(), bottomRight.row());
}

void ETPhotoFunControllerPreview::doublePageDataChanged(int first, int last)
{
    if (!m_doublePageModel || !m_previewArea)
        return;
    for (int i = first; i <= last; ++i) {
        // The row is turned into a spread and back into an index, and that index is compared. One
        // hit is enough, as the repaint covers the whole area.
        if (m_doublePageModel->indexOfDoublePage(m_doublePageModel->doublePageAt(i)) == m_index) {
            m_previewArea->update();
            return;
        }
    }
}

void ETPhotoFunControllerPreview::doublePageDataChanged(const ETPhotoFunDoublePage &doublePage)
{
    if (m_doublePageModel && m_previewArea && m_doublePageModel->indexOfDoublePage(doublePage) == m_index)
        m_previewArea->update();
}
