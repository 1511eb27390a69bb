#include "editor/etphotofuncontroller.h"

#include "app/etapplicationcontroller.h"
#include "app/etprogrammode.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etundomanager.h"
#include "core/etplatformindependent.h"
#include "editor/etphotofunpagelistmodel.h"
#include "items/etimagelist.h"
#include "ui/etleftsidecontroller.h"

#include <QDebug>
#include <QUrl>

namespace {

// Pictures, texts, calendar grids and image backgrounds can be active.
constexpr int controllerSelectableTypes = 46;
// A page's first area of these is selected with it.
constexpr int controllerFirstAreaTypes = 14;

} // namespace

ETPhotoFunController::ETPhotoFunController(int capabilityWord, int templateKindMask, ETPhotoFunModel *document)
    : ETController(capabilityWord | 3)
    , m_model(document)
    , m_templateKindMask(templateKindMask)
{
    ETApplicationController::addQuitHandler(this);
    for (int kind : {1, 4, 8, 256}) {
        if (templateKindMask & kind)
            ETPhotoFunEditorTarget::setForKind(kind, this);
    }
}

bool ETPhotoFunController::isOnePage() const
{
    return productType().isOnePage();
}

bool ETPhotoFunController::isSimplex() const
{
    return productType().isSimplex();
}

bool ETPhotoFunController::isHorizontal() const
{
    return m_model ? m_model->pageListModel()->isHorizontal() : true;
}

void ETPhotoFunController::setTemplateOnAllPages(ETPhotoFunTemplate *photoFunTemplate, bool, int strategy)
{
    if (!m_model || !photoFunTemplate)
        return;
    ETPhotoFunPage *start = activePage();
    if (!start || !m_model->pageListModel()->containsPage(start))
        start = m_model->pageListModel()->pageAt(0);
    if (!start)
        return;
    ETUndoManager::instance()->beginMacro(tr("Einfügen "));
    m_model->pageListModel()->setPageTemplate(photoFunTemplate, start, strategy,
                                              ETPhotoFunPageListModel::RecordPerPage);
    ETUndoManager::instance()->endMacro(tr("Einfügen"));
}

namespace {

void controllerOpenWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qWarning().noquote() << "ETPhotoFunController: keine Web-Adresse, nicht geöffnet:" << url.toDisplayString();
        return;
    }
    ETPlatformIndependent::instance()->openUrl(url);
}

} // namespace

void ETPhotoFunController::downloadMoreBackgrounds()
{
    controllerOpenWebAddress(theme().backgroundDownloadUrl());
}

void ETPhotoFunController::downloadMoreContent()
{
    controllerOpenWebAddress(theme().contentDownloadUrl());
}

void ETPhotoFunController::resetSelection()
{
    m_doublePage = 0;
    m_activePage = nullptr;
    m_activeArea = nullptr;
}

bool ETPhotoFunController::isInnerPageActive() const
{
    return false;
}

void ETPhotoFunController::setModel(ETPhotoFunModel *document)
{
    ETPhotoFunModel *previous = m_model;
    m_model = document;
    if (previous != document)
        releaseModel(previous);
    emit modelChanged();
    if (m_model)
        emit productTypeChanged(m_model->productType());
}

void ETPhotoFunController::setTheme(const ETTheme &theme)
{
    m_theme = theme;
    if (m_model)
        m_model->setThemeId(theme.id());
    emit themeChanged(theme);
}

ETTheme ETPhotoFunController::theme() const
{
    return m_theme;
}

void ETPhotoFunController::setTemplate(ETPhotoFunTemplate *photoFunTemplate, bool, ETPhotoFunPage *)
{
    if (!m_model)
        return;
    m_model->setTemplate(photoFunTemplate);
    emit modelChanged();
}

void ETPhotoFunController::activateFirstPage()
{
    m_doublePage = 0;
}

void ETPhotoFunController::gotoDoublePage(int index)
{
    m_doublePage = index;
}

ETProductType ETPhotoFunController::productType() const
{
    return m_model ? m_model->productType() : ETController::productType();
}

ETPhotoFunArea *ETPhotoFunController::activeArea() const
{
    return m_activeArea && m_activeArea->parentPage() ? m_activeArea.data() : nullptr;
}

ETPhotoFunPage *ETPhotoFunController::activePage() const
{
    return m_activePage;
}

void ETPhotoFunController::findImageUse(ETImage *photo)
{
    if (!m_model || !photo)
        return;
    QList<std::pair<ETPhotoFunPage *, ETPhotoFunArea *>> uses;
    for (ETPhotoFunPage *page : m_model->pages()) {
        if (ETPhotoFunArea *area = page->areas().findImageArea(photo))
            uses.append({page, area});
    }
    if (uses.isEmpty()) {
        qDebug() << "Bild befindet sich nicht im Buch";
        return;
    }
    const QList<ETPhotoFunPage *> pages = m_model->pages();
    const qsizetype active = pages.indexOf(activePage());
    auto target = uses.first();
    for (const auto &use : std::as_const(uses)) {
        if (pages.indexOf(use.first) > active) {
            target = use;
            break;
        }
    }
    setActivePageAndArea(target.first, target.second, true);
}

void ETPhotoFunController::addList(const ETOrderableItemList &items)
{
    const ETImageList photos = ETImageList::copyItems(items);
    if (!m_model || photos.isEmpty())
        return;
    const QList<ETPhotoFunPage *> pages = m_model->pages();
    ETPhotoFunArea *startArea = activeArea();
    if (startArea && !startArea->isOfType(ETPhotoFunArea::ImageType))
        startArea = nullptr;
    ETPhotoFunPage *startPage = startArea ? startArea->parentPage() : activePage();
    qsizetype first = startPage ? pages.indexOf(startPage) : 0;
    if (first < 0)
        first = 0;
    ETUndoManager *undo = ETUndoManager::instance();
    undo->beginMacro(tr("Hinzufügen"));
    int placed = 0;
    for (qsizetype i = first; i < pages.size() && placed < photos.size(); ++i)
        placed += pages.at(i)->insertImages(this, photos, i == first ? startArea : nullptr, false, placed, false);
    undo->endMacro(tr("Hinzufügen"));
}

void ETPhotoFunController::setActivePageAndArea(ETPhotoFunPage *page, ETPhotoFunArea *area, bool)
{
    if (!page && !area)
        return;
    if (area && !area->isOfType(controllerSelectableTypes))
        area = nullptr;
    if (!page && !area) {
        qDebug() << "ETPhotoFunController::setActivePageAndArea Area und page sind NULL.";
        return;
    }
    if (!page)
        page = area->parentPage();
    if (!area && page) {
        const ETPhotoFunAreaList candidates = page->pageBundle().areasOfType(controllerFirstAreaTypes);
        area = candidates.size() > 0 ? candidates.first() : nullptr;
    }
    if (page != m_activePage) {
        ETPhotoFunPage *previous = m_activePage;
        m_activePage = page;
        emit activePageChanged(page, previous);
    }
    if (area != m_activeArea) {
        ETPhotoFunArea *previous = m_activeArea;
        m_activeArea = area;
        emit activeAreaChanged(area, previous);
    }
}

void ETPhotoFunController::aboutToQuit()
{
}

void ETPhotoFunController::modeActivated(bool)
{
}

bool ETPhotoFunController::activePageIsInner() const
{
    const ETPhotoFunPage *page = activePage();
    return !page || !page->isCover();
}

void ETPhotoFunController::openItem(ETAbstractItem *)
{
}

void ETPhotoFunController::fillOptionsMenu(QMenu *)
{
}

bool ETPhotoFunController::optionsMenuTriggered(QAction *)
{
    return false;
}

bool ETPhotoFunController::renderNiceSurrounding() const
{
    return true;
}

void ETPhotoFunController::updatePageControls()
{
}
