#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

class ETPhotoFunPage;
class ETPhotoFunPageListModel;

// A window of consecutive rows of a page list model, shown as a list of its own: window row
// r is the source's row first + r. The editor moves the window to the pages of the current
// spread; the pages view shows and edits exactly those pages. Changes of the source that
// reach into the window are passed on as changes of window rows.
class ETPhotoFunPageSubListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ETPhotoFunPageSubListModel(ETPhotoFunPageListModel *source);

    ETPhotoFunPageListModel *sourceModel() const { return m_source; }
    // Looks through the model from now on; the window starts unset (empty).
    void setSourceModel(ETPhotoFunPageListModel *source);

    // The window's bounds in source rows; -1 when unset.
    int first() const { return m_first; }
    int last() const { return m_last; }
    int count() const;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The source's picture and name of the page in the window row.
    QVariant data(const QModelIndex &index, int role) const override;

    // Null outside the window.
    ETPhotoFunPage *pageAt(int row) const;
    ETPhotoFunPage *firstPage() const;
    // The window's last page when it holds two or more; null otherwise.
    ETPhotoFunPage *lastPage() const;
    QList<ETPhotoFunPage *> pages() const;
    // The page's window row; -1 outside the window.
    int rowOf(const ETPhotoFunPage *page) const;
    int sourceRowOf(const ETPhotoFunPage *page) const;
    int sourceRowAt(int row) const;
    bool isHorizontal() const;

    // Moves the window, announcing the rows that leave and join it at the front and at the
    // end. Bounds are kept within the source's rows; an empty range empties the window.
    void setRange(int newFirst, int newLast);
    void setFirst(int row) { setRange(row, m_last); }
    void setLast(int row) { setRange(m_first, row); }
    // The window from the one page to the other, in whichever order they stand; a first page
    // outside the source counts as row 0, a second one as the source's last row.
    void setRangeByPages(const ETPhotoFunPage *pageA, const ETPhotoFunPage *pageB);
    // The window rows of the two pages changed.
    void pagesChanged(const ETPhotoFunPage *pageA, const ETPhotoFunPage *pageB);

public slots:
    void pageDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void pageDataAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void pageDataInserted(const QModelIndex &parent, int first, int last);
    void pageDataAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void pageDataRemoved(const QModelIndex &parent, int first, int last);

private:
    static int windowSize(int first, int last);
    // The window rows that the source rows a to b reach; false when they miss the window.
    bool mapRange(int a, int b, int *from, int *to) const;
    int sourceCount() const;

    QPointer<ETPhotoFunPageListModel> m_source;
    int m_first = -1;
    int m_last = -1;
    // The announcement begun by the source's last about-to signal: 0 none, 1 insertion,
    // 2 removal; the window rows it concerns.
    int m_pending = 0;
    int m_pendingFrom = -1;
    int m_pendingTo = -1;
};
