/*
 * Draws the controller's current spread afresh on each paint event; the page model and index are
 * read from the controller every time, so the widget holds no page state that could go stale. The
 * constructor registers the widget with the controller, and the destructor compares against that
 * registration to decide whether the cache budget is its to return. The controller sits in a
 * QPointer, so painting and destruction both test whether it still exists.
 */
#include "editor/etphotofunpreviewarea.h"

#include "catalog/etproducttype.h"
#include "core/etconfigmemory.h"
#include "document/etphotofundoublepage.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpagerenderer.h"
#include "document/etphotofunrenderhints.h"
#include "editor/etphotofuncontrollerpreview.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "items/etimagecache.h"
#include "items/etimagecachethread.h"
#include "ui/etfactory.h"

#include <QPainter>

namespace {

// Pictures at full resolution where the memory settings allow it.
constexpr int previewAreaHighResolution = 32;

} // namespace

ETPhotoFunPreviewArea::ETPhotoFunPreviewArea(QWidget *parent, ETPhotoFunControllerPreview *controller)
    : QWidget(parent)
    , m_controller(controller)
{
    ETFactory::setGradientBackground(this, QPointF(1000, 0), QPointF(0, 0));
    // A newer area takes over the registration here, which is how the destructor of the older one
    // can tell that it is no longer current.
    if (controller)
        controller->setPreviewArea(this);
}

ETPhotoFunPreviewArea::~ETPhotoFunPreviewArea()
{
    // Only the area the controller shows gives the budget back; a frame replaced by a newer
    // preview leaves it to that one.
    if (m_controller && m_controller->previewArea() == this) {
        ETImageCache::instance()->setMaxCost(ETImageCacheFullRes, m_controller->savedCacheBudget());
        cancelQueuedImageJobs(ETImageCacheFullRes);
        m_controller->setPreviewArea(nullptr);
    }
}

void ETPhotoFunPreviewArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_controller || !m_controller->doublePageModel())
        return;
    const int flags = ETConfigMemory::instance()->useHighResolution ? previewAreaHighResolution : 0;
    const ETPhotoFunRenderHints hints{};
    const ETPhotoFunDoublePage spread = m_controller->doublePageModel()->doublePageAt(m_controller->index());
    ETPhotoFunPage *right = spread.rightPage();
    // A spread without a right page, or a right page without a model, takes the double-page
    // branch, since the product type cannot be asked.
    if (right && right->model() && right->model()->productType().isSimplex())
        ETPhotoFunPageRenderer::paintFitted(m_pageOptions, &painter, right, size(), hints, flags);
    else
        ETPhotoFunPageRenderer::paintDoublePageFitted(m_doublePageOptions, &painter, spread, size(), hints, flags);
    painter.end();
}
