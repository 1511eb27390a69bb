#pragma once

#include "document/etmemento.h"

#include <QList>
#include <QPointer>
#include <QtGlobal>

class ETImage;
class ETPhotoFunArea;
class ETPhotoFunPage;
class ETPhotoFunPageListModel;

// A placement of pictures that waits for their files (a drop, an added list, a paste) keeps
// the pages it may fill as the customer left them when he acted: the page it starts on and
// those after it, to the end of the product or, where the number of pictures is known, to
// the last page that number reaches. Once the pictures have come, they are placed
// only where that still holds: the pages their number reaches (the start frame and the empty
// frames after it, page by page) are the same pages in the same order, each as it was, the
// start frame still on its page, and no placement the customer asked for later waits for any
// of them. Otherwise the placement is left out and the customer told; a product no longer
// edited takes nothing and says nothing.
class ETLatePlacement
{
public:
    // What the pictures may fill: the frames from the start frame on, or the start page alone
    // (a drop beside every frame, which makes one on the page).
    enum class Reach { Frames, Page };

    // The start frame, when given, lies on the start page. `pictures` is how many pictures
    // come, when known now.
    ETLatePlacement(ETPhotoFunPageListModel *pages, ETPhotoFunPage *startPage, ETPhotoFunArea *startFrame,
                    qsizetype pictures = -1, Reach reach = Reach::Frames);
    ~ETLatePlacement();
    ETLatePlacement(const ETLatePlacement &) = delete;
    ETLatePlacement &operator=(const ETLatePlacement &) = delete;

    // Whether the pictures come in time to be placed into `now`, the pages the editor shows
    // now; when not, the customer has been told (unless that is another product). Asked once:
    // the placement waits no longer either way. No pictures: nothing to leave out.
    bool mayPlace(const QList<ETImage *> &pictures, const ETPhotoFunPageListModel *now);

    // The placements still waiting (test-only).
    static int waiting();

private:
    enum class Verdict { Place, LeftOut, ProductGone };
    Verdict verdict(qsizetype pictures, const ETPhotoFunPageListModel *now) const;
    // The kept pages the number of pictures reaches, counted as the pages stand now; empty
    // when one of them is no longer as it was.
    QList<const ETPhotoFunPage *> reachNow(qsizetype pictures) const;
    // The kept pages the number of pictures reached when the customer acted; all of them
    // when the number is not known.
    QList<const ETPhotoFunPage *> reachThen(qsizetype pictures) const;
    // How many pictures the page takes on the way: the start frame and the empty frames
    // after it on the start page, the empty frames on the pages after it.
    int takes(const ETPhotoFunPage *page, bool startPage) const;
    void stopWaiting();

    QPointer<ETPhotoFunPageListModel> m_pages;
    // The page mementos of the start page and those after it that the pictures may fill, in
    // page-list order; whether they run to the end of what the placement may fill.
    ETMementoList m_kept;
    bool m_keptToTheEnd = true;
    QPointer<ETPhotoFunArea> m_startFrame;
    bool m_hadStartFrame = false;
    Reach m_reach = Reach::Frames;
    // When the customer acted, among the placements that wait; what he may have chosen
    // anew by a later one.
    quint64 m_order = 0;
    QList<const ETPhotoFunPage *> m_watched;
    bool m_waiting = true;
};
