#pragma once

#include "editor/etphotofundoublepagelistmodel.h"
#include "editor/etphotofunpreviewarea.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

class ETPhotoFunController;
class ETPhotoFunDoublePage;
class QModelIndex;
class QWidget;

// The page turning of the editor's full-screen preview: which spread of the product is
// shown, the navigation buttons' states, and the image cache's full-size budget, which is
// raised while the preview is open and emptied on every page change so that memory holds
// only the spread on screen. Closing the preview takes the editor to the spread shown last.
// The frame with the painting area and the buttons is built anew for every show.
class ETPhotoFunControllerPreview : public QObject
{
    Q_OBJECT

public:
    // The full-size budget while the preview is open, in KB.
    static constexpr int PreviewCacheBudget = 409600;

    explicit ETPhotoFunControllerPreview(ETPhotoFunController *editor);
    ~ETPhotoFunControllerPreview() override;

    // Opens the preview full screen on the spread.
    void show(ETPhotoFunDoublePageListModel *spreads, int index);

    ETPhotoFunDoublePageListModel *doublePageModel() const { return m_doublePageModel; }
    int index() const { return m_index; }
    int savedCacheBudget() const { return m_savedCacheBudget; }
    // The frame of the running preview; null when none is open.
    QWidget *frame() const { return m_frame; }

    ETPhotoFunPreviewArea *previewArea() const { return m_previewArea; }
    // The painting area registers itself here and unregisters when it goes.
    void setPreviewArea(ETPhotoFunPreviewArea *area) { m_previewArea = area; }

    QAbstractButton *closeButton() const { return m_closeButton; }
    void setCloseButton(QAbstractButton *button) { m_closeButton = button; }
    void setFirstPageButton(QWidget *button) { m_firstPageButton = button; }
    void setLastPageButton(QWidget *button) { m_lastPageButton = button; }
    void setPreviousPageButton(QWidget *button) { m_previousPageButton = button; }
    void setNextPageButton(QWidget *button) { m_nextPageButton = button; }

signals:
    void currentPosition(int index);

public slots:
    void doublePageDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void doublePageDataChanged(int first, int last);
    void doublePageDataChanged(const ETPhotoFunDoublePage &doublePage);
    void gotoNextPage();
    void gotoFirstPage();
    void gotoLastPage();
    void gotoPreviousPage();
    // Out-of-range numbers change nothing but the emptied full-size cache.
    void gotoPage(int index);
    void emitCurrentPosition();

private:
    int doublePageCount() const;
    void showIndex(int index);
    void updateButtons();

    QPointer<QAbstractButton> m_closeButton;
    ETPhotoFunPreviewArea *m_previewArea = nullptr;
    QPointer<ETPhotoFunDoublePageListModel> m_doublePageModel;
    int m_index = 0;
    int m_savedCacheBudget = 0;
    QPointer<QWidget> m_firstPageButton;
    QPointer<QWidget> m_lastPageButton;
    QPointer<QWidget> m_previousPageButton;
    QPointer<QWidget> m_nextPageButton;
    QPointer<QWidget> m_frame;
};
