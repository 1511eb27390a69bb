#include "editor/etphotofunpagesublistmodel.h"

#include "document/etphotofunpagelistmodel.h"

#include <algorithm>

ETPhotoFunPageSubListModel::ETPhotoFunPageSubListModel(ETPhotoFunPageListModel *source)
{
    setSourceModel(source);
}

void ETPhotoFunPageSubListModel::setSourceModel(ETPhotoFunPageListModel *source)
{
    beginResetModel();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_first = -1;
    m_last = -1;
    m_pending = 0;
    if (source) {
        connect(source, &QAbstractItemModel::dataChanged, this, &ETPhotoFunPageSubListModel::pageDataChanged);
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                &ETPhotoFunPageSubListModel::pageDataAboutToBeInserted);
        connect(source, &QAbstractItemModel::rowsInserted, this, &ETPhotoFunPageSubListModel::pageDataInserted);
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                &ETPhotoFunPageSubListModel::pageDataAboutToBeRemoved);
        connect(source, &QAbstractItemModel::rowsRemoved, this, &ETPhotoFunPageSubListModel::pageDataRemoved);
        // A source that starts afresh leaves no valid window; the editor sets a new one.
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            const int maxRow = sourceCount() - 1;
            m_last = std::min(m_last, maxRow);
            if (m_first > m_last)
                m_first = m_last = -1;
            m_pending = 0;
            endResetModel();
        });
    }
    endResetModel();
}

int ETPhotoFunPageSubListModel::windowSize(int first, int last)
{
    return first >= 0 && last >= first ? last - first + 1 : 0;
}

int ETPhotoFunPageSubListModel::count() const
{
    return windowSize(m_first, m_last);
}

int ETPhotoFunPageSubListModel::sourceCount() const
{
    return m_source ? m_source->rowCount() : 0;
}

int ETPhotoFunPageSubListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ETPhotoFunPageSubListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count() || !m_source)
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::DecorationRole)
        return QVariant();
    return m_source->data(m_source->index(sourceRowAt(index.row()), 0), role);
}

ETPhotoFunPage *ETPhotoFunPageSubListModel::pageAt(int row) const
{
    if (!m_source || row < 0 || row >= count())
        return nullptr;
    return m_source->pageAt(m_first + row);
}

ETPhotoFunPage *ETPhotoFunPageSubListModel::firstPage() const
{
    return pageAt(0);
}

ETPhotoFunPage *ETPhotoFunPageSubListModel::lastPage() const
{
    return count() >= 2 ? pageAt(count() - 1) : nullptr;
}

QList<ETPhotoFunPage *> ETPhotoFunPageSubListModel::pages() const
{
    QList<ETPhotoFunPage *> result;
    for (int row = 0; row < count(); ++row)
        result.append(pageAt(row));
    return result;
}

int ETPhotoFunPageSubListModel::rowOf(const ETPhotoFunPage *page) const
{
    const int row = sourceRowOf(page);
    if (row < 0 || count() == 0 || row < m_first || row > m_last)
        return -1;
    return row - m_first;
}

int ETPhotoFunPageSubListModel::sourceRowOf(const ETPhotoFunPage *page) const
{
    return m_source && page ? m_source->indexOf(page) : -1;
}

int ETPhotoFunPageSubListModel::sourceRowAt(int row) const
{
    return sourceRowOf(pageAt(row));
}

bool ETPhotoFunPageSubListModel::isHorizontal() const
{
    return m_source ? m_source->isHorizontal() : true;
}

void ETPhotoFunPageSubListModel::setRange(int newFirst, int newLast)
{
    // The window never reaches past the source: what lies outside is cut off, and an empty
    // range leaves the window unset.
    const int maxRow = sourceCount() - 1;
    newFirst = std::max(newFirst, 0);
    newLast = std::min(newLast, maxRow);
    if (newLast < newFirst) {
        newFirst = -1;
        newLast = -1;
    }

    // The front: rows join or leave before the present first row.
    const int before = count();
    const int afterFront = windowSize(newFirst, m_last);
    if (m_first < 0 || afterFront == before) {
        m_first = newFirst;
    } else if (afterFront > before) {
        beginInsertRows(QModelIndex(), 0, afterFront - before - 1);
        m_first = newFirst;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), 0, before - afterFront - 1);
        m_first = newFirst;
        endRemoveRows();
    }

    // The end: rows join or leave after the present last row.
    const int n = count();
    const int m = windowSize(newFirst, newLast);
    if (n < m) {
        beginInsertRows(QModelIndex(), n, m - 1);
        m_last = newLast;
        endInsertRows();
    } else if (m < n) {
        beginRemoveRows(QModelIndex(), m, n - 1);
        m_last = newLast;
        endRemoveRows();
    } else {
        m_last = newLast;
    }
}

void ETPhotoFunPageSubListModel::setRangeByPages(const ETPhotoFunPage *pageA, const ETPhotoFunPage *pageB)
{
    int a = sourceRowOf(pageA);
    int b = sourceRowOf(pageB);
    if (a < 0)
        a = 0;
    if (b < 0)
        b = m_source ? m_source->pageCount(true, true) - 1 : -1;
    setRange(std::min(a, b), std::max(a, b));
}

void ETPhotoFunPageSubListModel::pagesChanged(const ETPhotoFunPage *pageA, const ETPhotoFunPage *pageB)
{
    int a = rowOf(pageA);
    int b = rowOf(pageB);
    if (a < 0)
        a = b;
    if (b < 0)
        b = a;
    if (a < 0)
        return;
    emit dataChanged(index(std::min(a, b)), index(std::max(a, b)));
}

bool ETPhotoFunPageSubListModel::mapRange(int a, int b, int *from, int *to) const
{
    if (a > b)
        std::swap(a, b);
    if (count() == 0 || (a < m_first && b < m_first) || (a > m_last && b > m_last))
        return false;
    *from = std::max(a - m_first, 0);
    *to = std::min(b, m_last) - m_first;
    return true;
}

void ETPhotoFunPageSubListModel::pageDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    int from = 0;
    int to = 0;
    // A change outside the window concerns none of its rows.
    if (mapRange(topLeft.row(), bottomRight.row(), &from, &to))
        emit dataChanged(index(from), index(to));
}

void ETPhotoFunPageSubListModel::pageDataAboutToBeInserted(const QModelIndex &parent, int first, int last)
{
    m_pending = 0;
    int from = 0;
    int to = 0;
    if (parent.isValid() || !mapRange(first, last, &from, &to))
        return;
    m_pending = 1;
    m_pendingFrom = from;
    m_pendingTo = to;
    beginInsertRows(QModelIndex(), from, to);
}

void ETPhotoFunPageSubListModel::pageDataInserted(const QModelIndex &parent, int, int)
{
    if (parent.isValid() || m_pending != 1)
        return;
    m_pending = 0;
    // The window starts at the same source row and takes the announced rows in; the rows
    // behind them now show other pages.
    m_last += m_pendingTo - m_pendingFrom + 1;
    m_last = std::min(m_last, sourceCount() - 1);
    endInsertRows();
    if (m_pendingTo + 1 < count())
        emit dataChanged(index(m_pendingTo + 1), index(count() - 1));
}

void ETPhotoFunPageSubListModel::pageDataAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    m_pending = 0;
    if (parent.isValid())
        return;
    if (first > last)
        std::swap(first, last);
    const int removed = last - first + 1;
    int from = 0;
    int to = 0;
    if (!mapRange(first, last, &from, &to)) {
        // Rows before the window: it keeps its pages, which now stand further up.
        if (count() > 0 && last < m_first) {
            m_first -= removed;
            m_last -= removed;
        }
        return;
    }
    m_pending = 2;
    m_pendingFrom = from;
    m_pendingTo = to;
    beginRemoveRows(QModelIndex(), from, to);
    // The bounds are reduced before the source removes the rows, so that the window keeps
    // the pages that stay.
    const int remaining = count() - (to - from + 1);
    if (remaining <= 0) {
        m_first = -1;
        m_last = -1;
    } else {
        m_first = std::min(m_first, first);
        m_last = m_first + remaining - 1;
    }
}

void ETPhotoFunPageSubListModel::pageDataRemoved(const QModelIndex &parent, int, int)
{
    if (parent.isValid() || m_pending != 2)
        return;
    m_pending = 0;
    endRemoveRows();
}
