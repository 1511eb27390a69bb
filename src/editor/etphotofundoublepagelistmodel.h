#pragma once

#include "document/etphotofundoublepage.h"
#include "document/etphotofunrenderoptions.h"
#include "editor/etphotofundoublepagecacheentry.h"

#include <QAbstractListModel>
#include <QImage>
#include <QPointer>

#include <memory>
#include <vector>

class ETImage;
class ETPhotoFunPageListModel;
class ETPhotoFunTemplate;
class QItemSelectionModel;

// The pages of a product as a list of spreads: one row per spread with a small picture and
// a label, spreads dragged as "photoservice/doublepage", pictures and templates dropped on
// a spread, and the reorderings of whole spreads. The pages stay in the page list model;
// this model only knows which pages form which spread and forwards its changes as spread
// rows.
class ETPhotoFunDoublePageListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Spreads up to this index keep a picture.
    static constexpr int CacheSize = 56;

    explicit ETPhotoFunDoublePageListModel(ETPhotoFunPageListModel *pageListModel);

    static QString mimeType() { return ETPhotoFunDoublePage::mimeType(); }

    ETPhotoFunPageListModel *pageListModel() const { return m_pageListModel; }
    void setPageListModel(ETPhotoFunPageListModel *pageListModel);
    void setSelectionModel(QItemSelectionModel *selectionModel);

    int doublePageCount(bool includeCovers = true) const;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;

    // A spread without pages outside the list.
    ETPhotoFunDoublePage doublePageAt(int index) const;
    ETPhotoFunPage *leftPageAt(int index) const;
    ETPhotoFunPage *rightPageAt(int index) const;
    ETPhotoFunPage *spinePageAt(int index) const;
    // The spread of a page row; -1 outside the page list.
    int doublePageIndexOfRow(int row) const;
    int doublePageIndexOfPage(const ETPhotoFunPage *page) const;
    int indexOfDoublePage(const ETPhotoFunDoublePage &doublePage) const;
    ETPhotoFunDoublePage doublePageOfPage(const ETPhotoFunPage *page) const;
    QString label(int index) const;

    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;

    // The up-to-date picture of the spread; null outside the cache.
    QImage *getFromPixmapCache(int index);
    bool isCacheDirty(int index) const;

    void swapDoublePages(int first, int second);
    // Brings the nearest empty normal spread behind the index forward to it, adding pages
    // when none is left and the customer agrees. Whether an empty spread was found;
    // declined tells whether the customer said no to more pages.
    bool moveEmptyDoublePageTo(int index, bool *declined = nullptr);
    // Clears the spread's pages and moves the spread behind the filled ones.
    void clearDoublePageAndMoveBack(int index);
    bool canDropOnDoublePage(int row, const QMimeData *data) const;
    // The spreads of the data go in front of the target (behind it when they came from
    // before it), as one undo step.
    bool dropDoublePages(int row, const QMimeData *data);
    bool dropImages(int row, const QList<ETImage *> &pictures);
    // Reads what the data names away from the window's thread and drops its pictures on the
    // spread of the row, found again when they come, as one undo step.
    void dropWhenRead(int row, const QMimeData *data, const QString &macro);
    // The row of the spread that holds one of the pages (the left one asked first) while it
    // is in the page list; -1 when neither is.
    int droppedSpreadRow(const ETPhotoFunPage *left, const ETPhotoFunPage *right) const;
    bool dropTemplates(int row, const QList<ETPhotoFunTemplate *> &templates);

public slots:
    void pageDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void pagesAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void pagesInserted(const QModelIndex &parent, int first, int last);
    void pagesAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void pagesRemoved(const QModelIndex &parent, int first, int last);

private:
    void renderCacheEntry(int index);
    void invalidate(int first, int last);
    void markAllDirty();
    // The first normal spread without content from the last one down to index + 1; -1.
    int findEmptyDoublePageBehind(int index) const;

    ETPhotoFunPageListModel *m_pageListModel = nullptr;
    QPointer<QItemSelectionModel> m_selectionModel;
    std::vector<std::unique_ptr<ETPhotoFunDoublePageCacheEntry>> m_cache;
    ETPhotoFunRenderOptions m_doublePageRenderOptions;
    ETPhotoFunRenderOptions m_pageRenderOptions;
    // A change announced as a reset because its spread rows were not a valid range.
    bool m_resetting = false;
    // Pages are being inserted or removed: the spreads start afresh.
    bool m_changing = false;
};
