/*
 * Decides whether pictures whose files came late may still go where they were meant to. The
 * constructor takes mementos of the pages in question and joins a list of waiting placements.
 * mayPlace() compares those mementos with the pages as they are now, looks for later rivals in the
 * list, and leaves it. The list and the order counter are shared by all placements and have no
 * lock, so placements belong on one thread.
 */
#include "editor/etlateplacement.h"

#include "core/etlogging.h"
#include "document/etmementopage.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "items/etimage.h"
#include "ui/etrequestercontroller.h"

#include <QDebug>

namespace {

// The list owns nothing. Each placement takes itself out in its destructor at the latest, so no
// pointer in it outlives its object.
QList<ETLatePlacement *> &latePlacementsWaiting()
{
    static QList<ETLatePlacement *> waiting;
    return waiting;
}

// Counted up once per placement; the higher number is the later choice.
quint64 s_latePlacementOrder = 0;

const ETMementoPage *latePlacementPageMemento(const ETMementoPtr &memento)
{
    return dynamic_cast<const ETMementoPage *>(memento.get());
}

} // namespace

ETLatePlacement::ETLatePlacement(ETPhotoFunPageListModel *pages, ETPhotoFunPage *startPage,
                                 ETPhotoFunArea *startFrame, qsizetype pictures, Reach reach)
    : m_pages(pages)
    , m_startFrame(startFrame)
    , m_hadStartFrame(startFrame != nullptr)
    , m_reach(reach)
    , m_order(++s_latePlacementOrder)
{
    // If the start page is missing or not in the list, nothing is kept. reachNow() then finds no
    // pages, and the placement is left out.
    const int start = pages && startPage ? pages->indexOf(startPage) : -1;
    if (start >= 0) {
        const QList<ETPhotoFunPage *> all = pages->pages();
        const qsizetype end = reach == Reach::Page ? start + 1 : all.size();
        // A book of many pages and a drop of a few pictures: the pages past those the number
        // fills are never looked at again, so no memento of them is made.
        qsizetype taken = 0;
        for (qsizetype row = start; row < end; ++row) {
            m_kept.append(all.at(row)->createMemento());
            // With 3 pictures and 2 empty frames on each page, the count goes 2, then 4, and the
            // loop ends with two pages kept.
            taken += takes(all.at(row), row == start);
            if (pictures >= 0 && taken >= pictures)
                break;
        }
        // False when the loop stopped early: two pages kept from row 0 of ten give 2, not 10.
        m_keptToTheEnd = start + m_kept.size() == end;
    }
    // This needs the kept pages filled above. Other placements only compare these page pointers
    // and never follow them, so a page deleted meanwhile does no harm here.
    m_watched = reachThen(pictures);
    latePlacementsWaiting().append(this);
}

ETLatePlacement::~ETLatePlacement()
{
    stopWaiting();
}

int ETLatePlacement::waiting()
{
    return int(latePlacementsWaiting().size());
}

void ETLatePlacement::stopWaiting()
{
    // Called from mayPlace() and again from the destructor; the flag makes the second call do
    // nothing.
    if (!m_waiting)
        return;
    m_waiting = false;
    latePlacementsWaiting().removeOne(this);
}

bool ETLatePlacement::mayPlace(const QList<ETImage *> &pictures, const ETPhotoFunPageListModel *now)
{
    const Verdict verdict = pictures.isEmpty() ? Verdict::Place : this->verdict(pictures.size(), now);
    stopWaiting();
    // A product that is gone returns false here, before the message is put together.
    if (verdict != Verdict::LeftOut)
        return verdict == Verdict::Place;
    QStringList names;
    for (const ETImage *picture : pictures)
        names << picture->customerFileName();
    qCInfo(lumoEditor).noquote() << "pictures that came late were not placed, their pages changed meanwhile:"
                                 << names.join(QStringLiteral(", "));
    ETRequesterController::instance()->warnPicturesNotPlaced(names);
    return false;
}

ETLatePlacement::Verdict ETLatePlacement::verdict(qsizetype pictures, const ETPhotoFunPageListModel *now) const
{
    // The guarded pointer turns null when the page list is destroyed. This test has to come first,
    // as reachNow() uses the list unchecked.
    if (!m_pages || m_pages != now)
        return Verdict::ProductGone;
    const QList<const ETPhotoFunPage *> reach = reachNow(pictures);
    if (reach.isEmpty())
        return Verdict::LeftOut;
    // A later choice for the same pages, still on its way, is the one that counts.
    for (const ETLatePlacement *later : std::as_const(latePlacementsWaiting())) {
        // Drops 1 and 2 wait for the same page. If 1 arrives first, it gives way to 2; if 2
        // arrives first, it skips 1 because of the lower order.
        if (later == this || later->m_order < m_order || later->m_pages != m_pages)
            continue;
        for (const ETPhotoFunPage *page : later->m_watched) {
            if (reach.contains(page))
                return Verdict::LeftOut;
        }
    }
    return Verdict::Place;
}

QList<const ETPhotoFunPage *> ETLatePlacement::reachNow(qsizetype pictures) const
{
    const QList<ETPhotoFunPage *> all = m_pages->pages();
    const ETMementoPage *first = m_kept.isEmpty() ? nullptr : latePlacementPageMemento(m_kept.first());
    const int start = first && first->page() ? m_pages->indexOf(first->page()) : -1;
    if (start < 0)
        return {};
    // The guarded pointer is null both when no frame was given and when the frame has been
    // deleted. Only the remembered flag tells the two apart.
    if (m_hadStartFrame && (!m_startFrame || !first->page()->containsArea(m_startFrame)))
        return {};
    QList<const ETPhotoFunPage *> reach;
    qsizetype taken = 0;
    for (qsizetype i = 0; i < m_kept.size(); ++i) {
        const ETMementoPage *then = latePlacementPageMemento(m_kept.at(i));
        ETPhotoFunPage *page = then ? then->page() : nullptr;
        // Rows are counted from where the start page is now. Pages added before it do not matter,
        // but one added, removed or moved between the kept pages does.
        if (!page || start + i >= all.size() || all.at(start + i) != page)
            return {};
        const ETMementoPtr now = page->createMemento();
        const ETMementoPage *pageNow = latePlacementPageMemento(now);
        if (!pageNow || !then->sameState(*pageNow))
            return {};
        reach.append(page);
        taken += takes(page, i == 0);
        // Pages beyond this one may have changed freely. With 4 pictures and room for 3 and 2, the
        // count goes 3, 5 and two pages are checked.
        if (taken >= pictures)
            return reach;
    }
    // More pictures came than were told: the pages after the kept ones were not kept, so
    // none of them can be told unchanged.
    if (!m_keptToTheEnd)
        return {};
    // The pictures reach the end: pages added there meanwhile would be filled too.
    if (m_reach == Reach::Frames && start + m_kept.size() != all.size())
        return {};
    return reach;
}

// The constructor's counterpart to reachNow(): it checks nothing for changes, because the mementos
// have only just been taken.
QList<const ETPhotoFunPage *> ETLatePlacement::reachThen(qsizetype pictures) const
{
    QList<const ETPhotoFunPage *> reach;
    qsizetype taken = 0;
    for (qsizetype i = 0; i < m_kept.size(); ++i) {
        const ETMementoPage *then = latePlacementPageMemento(m_kept.at(i));
        const ETPhotoFunPage *page = then ? then->page() : nullptr;
        if (!page)
            continue;
        reach.append(page);
        taken += takes(page, i == 0);
        if (pictures >= 0 && taken >= pictures)
            break;
    }
    return reach;
}

int ETLatePlacement::takes(const ETPhotoFunPage *page, bool startPage) const
{
    const ETPhotoFunArea *from = startPage ? m_startFrame.data() : nullptr;
    // An empty start frame is already in the count. A filled one with two empty frames after it
    // gives 2 + 1 = 3.
    const int empty = page->countImageAreas(from, true);
    // The start frame takes the first picture also when it holds one.
    return from && !from->isEmptyImageFrame() ? empty + 1 : empty;
}
