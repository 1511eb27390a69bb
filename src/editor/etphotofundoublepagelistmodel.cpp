/*
 * Groups the flat page list of a product into spreads and offers them to views as rows with a name
 * and a small picture. Signals from the page list either mark the affected picture slots dirty or
 * restart the model; a dirty slot is painted again when a view next asks for its picture. Row
 * arithmetic differs for lists with a spine, whose first spread takes three pages. Dropped
 * spreads, pictures and templates are turned into calls on the page list, grouped for undo. The
 * functions that insert or clear a spread work by swapping neighbours, so the other spreads keep
 * their order.
 */
#include "editor/etphotofundoublepagelistmodel.h"

#include "catalog/etproducttype.h"
#include "document/etcommandmodel.h"
#include "document/etmementosubject.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "document/etphotofunpagerenderer.h"
#include "document/etundomanager.h"
#include "editor/etlateplacement.h"
#include "items/etdroppedpictures.h"
#include "items/etimagelist.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelist.h"
#include "templates/ettheme.h"
#include "ui/etrequestercontroller.h"

#include <QColor>
#include <QDataStream>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QtDebug>

#include <memory>

namespace {

// Product categories of the pages.
constexpr int spreadCategoryFotoBook = 1;
constexpr int spreadCategoryCalendar = 2;
constexpr int spreadCategoryGift = 4;

// A missing page does not count as an empty one here, so callers test the pointer separately.
bool spreadIsEmptyPage(const ETPhotoFunPage *page)
{
    return page && page->pageType() == ETPhotoFunPageProperties::EmptyPage;
}

} // namespace

ETPhotoFunDoublePageListModel::ETPhotoFunDoublePageListModel(ETPhotoFunPageListModel *pageListModel)
{
    // These slots are a starting stock, not a limit: getFromPixmapCache() adds more when a product
    // has more spreads.
    m_cache.reserve(CacheSize);
    for (int i = 0; i < CacheSize; ++i)
        m_cache.push_back(std::make_unique<ETPhotoFunDoublePageCacheEntry>());
    setPageListModel(pageListModel);
}

void ETPhotoFunDoublePageListModel::setPageListModel(ETPhotoFunPageListModel *pageListModel)
{
    // The reset brackets the change of the pointer, because the row count is computed from the
    // page list and changes with it at once.
    beginResetModel();
    // Without this, a replaced list that lives on would keep marking and resetting spreads that no
    // longer come from it.
    if (m_pageListModel)
        disconnect(m_pageListModel, nullptr, this, nullptr);
    m_pageListModel = pageListModel;
    if (m_pageListModel) {
        connect(m_pageListModel, &QAbstractItemModel::dataChanged, this, &ETPhotoFunDoublePageListModel::pageDataChanged);
        connect(m_pageListModel, &QAbstractItemModel::rowsAboutToBeInserted, this,
                &ETPhotoFunDoublePageListModel::pagesAboutToBeInserted);
        connect(m_pageListModel, &QAbstractItemModel::rowsInserted, this, &ETPhotoFunDoublePageListModel::pagesInserted);
        connect(m_pageListModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                &ETPhotoFunDoublePageListModel::pagesAboutToBeRemoved);
        connect(m_pageListModel, &QAbstractItemModel::rowsRemoved, this, &ETPhotoFunDoublePageListModel::pagesRemoved);
        // A page list that starts afresh or reorders its pages makes the spreads start afresh.
        connect(m_pageListModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            // The flag pairs each beginResetModel() with one endResetModel(): a second
            // announcement before the reset is finished opens nothing, and a modelReset without an
            // announcement only marks the pictures dirty.
            if (!m_resetting) {
                m_resetting = true;
                beginResetModel();
            }
        });
        connect(m_pageListModel, &QAbstractItemModel::modelReset, this, [this] {
            markAllDirty();
            if (m_resetting) {
                m_resetting = false;
                endResetModel();
            }
        });
        // A new layout keeps the number of pages, so the rows can stay and it is enough to report
        // them all as changed.
        connect(m_pageListModel, &QAbstractItemModel::layoutChanged, this, [this] {
            markAllDirty();
            if (rowCount() > 0)
                emit dataChanged(index(0), index(rowCount() - 1));
        });
        // The list is already being destroyed when this arrives, so it is not called any more.
        // Clearing the pointer inside the reset makes the row count 0 for the views.
        connect(m_pageListModel, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_pageListModel = nullptr;
            endResetModel();
        });
    }
    // The slots must be dirty before the reset ends, since views ask for their pictures again then
    // and would otherwise get those of the old list.
    markAllDirty();
    endResetModel();
}

void ETPhotoFunDoublePageListModel::setSelectionModel(QItemSelectionModel *selectionModel)
{
    m_selectionModel = selectionModel;
}

// With a spine the first three pages form one spread and every further pair another: 7 pages give
// 7 / 2 = 3 spreads. Fewer than two pages still give one. Without a spine an odd last page gets a
// spread of its own, so 5 pages give (5 + 1) / 2 = 3.
int ETPhotoFunDoublePageListModel::doublePageCount(bool includeCovers) const
{
    if (!m_pageListModel)
        return 0;
    const int pages = m_pageListModel->pageCount(includeCovers, true);
    if (pages <= 0)
        return 0;
    if (m_pageListModel->hasSpine())
        return qMax(1, pages / 2);
    return (pages + 1) / 2;
}

int ETPhotoFunDoublePageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : doublePageCount(true);
}

// An index out of range or a missing page list gives an empty spread, so callers can ask without
// checking first and then test the pages they get.
ETPhotoFunDoublePage ETPhotoFunDoublePageListModel::doublePageAt(int index) const
{
    if (!m_pageListModel || index < 0 || index >= doublePageCount(true))
        return ETPhotoFunDoublePage();
    if (m_pageListModel->hasSpine()) {
        // The spine lies in row 1 between the two cover pages, so the first spread takes rows 0
        // and 2 as its sides and row 1 as its spine.
        if (index == 0)
            return ETPhotoFunDoublePage(m_pageListModel->pageAt(0), m_pageListModel->pageAt(2),
                                        m_pageListModel->pageAt(1));
        // The three rows of the first spread shift the later ones by one: spread 1 has rows 3 and
        // 4, spread 2 rows 5 and 6.
        return ETPhotoFunDoublePage(m_pageListModel->pageAt(2 * index + 1), m_pageListModel->pageAt(2 * index + 2));
    }
    return ETPhotoFunDoublePage(m_pageListModel->pageAt(2 * index), m_pageListModel->pageAt(2 * index + 1));
}

ETPhotoFunPage *ETPhotoFunDoublePageListModel::leftPageAt(int index) const
{
    return doublePageAt(index).leftPage();
}

ETPhotoFunPage *ETPhotoFunDoublePageListModel::rightPageAt(int index) const
{
    return doublePageAt(index).rightPage();
}

ETPhotoFunPage *ETPhotoFunDoublePageListModel::spinePageAt(int index) const
{
    return doublePageAt(index).spinePage();
}

// The inverse of the row arithmetic in doublePageAt(); the two must be changed together. With a
// spine, rows 0 to 2 give spread 0, rows 3 and 4 give (3 - 1) / 2 = (4 - 1) / 2 = 1, and row 5
// gives 2. Without one, rows 4 and 5 both give 2. Rows outside the list give -1.
int ETPhotoFunDoublePageListModel::doublePageIndexOfRow(int row) const
{
    if (!m_pageListModel || row < 0 || row >= m_pageListModel->rowCount())
        return -1;
    if (m_pageListModel->hasSpine() && row > 1)
        return (row - 1) / 2;
    return row / 2;
}

int ETPhotoFunDoublePageListModel::doublePageIndexOfPage(const ETPhotoFunPage *page) const
{
    if (!m_pageListModel || !page)
        return -1;
    return doublePageIndexOfRow(m_pageListModel->indexOf(page));
}

// The spread is identified by its left page alone, so one without a left page gives -1 even when
// it has a right page.
int ETPhotoFunDoublePageListModel::indexOfDoublePage(const ETPhotoFunDoublePage &doublePage) const
{
    return doublePageIndexOfPage(doublePage.leftPage());
}

ETPhotoFunDoublePage ETPhotoFunDoublePageListModel::doublePageOfPage(const ETPhotoFunPage *page) const
{
    return doublePageAt(doublePageIndexOfPage(page));
}

QString ETPhotoFunDoublePageListModel::label(int index) const
{
    const ETPhotoFunDoublePage spread = doublePageAt(index);
    ETPhotoFunPage *left = spread.leftPage();
    ETPhotoFunPage *right = spread.rightPage();
    if (!m_pageListModel)
        return QString();
    // The left page decides the category and the right one stands in when there is no left page;
    // with neither, the category is 0 and the name ends up as "Leer".
    const int category = left ? left->productCategory() : (right ? right->productCategory() : 0);
    if (category == spreadCategoryFotoBook) {
        QString leftName;
        QString rightName;
        // Row of the last page that is not empty, the right one taking precedence. It stays 0 when
        // both sides are empty or missing.
        int lastRow = 0;
        if (left && !spreadIsEmptyPage(left)) {
            leftName = m_pageListModel->pageName(left);
            lastRow = m_pageListModel->indexOf(left);
        }
        if (right && !spreadIsEmptyPage(right)) {
            rightName = m_pageListModel->pageName(right);
            lastRow = m_pageListModel->indexOf(right);
        }
        // Rows 0 to 2 are named after the left page alone. A spread with two empty sides also ends
        // here, with an empty name, because lastRow is still 0.
        if (lastRow < 3)
            return leftName;
        // Both names are joined only when each has more than one character. A single character on
        // one side beside a name on the other falls through to "Leer".
        if (leftName.size() > 1 && rightName.size() > 1)
            return leftName + QStringLiteral(" + ") + rightName;
        if (leftName.isEmpty() && rightName.size() > 1)
            return rightName;
        if (!leftName.isEmpty() && rightName.isEmpty())
            return leftName;
        return tr("Leer");
    }
    // Outside the photo book the right page decides: a calendar spread carries its name, and an
    // empty calendar page gives no text at all.
    if (right) {
        if (category == spreadCategoryCalendar)
            return spreadIsEmptyPage(right) ? QString() : m_pageListModel->pageName(right);
        return tr("Leer");
    }
    return category == spreadCategoryGift ? tr("Geschenk") : tr("Leer");
}

QVariant ETPhotoFunDoublePageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= doublePageCount(true))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return label(index.row());
    case Qt::DecorationRole: {
        // Reading the picture may paint the slot or add new ones, which changes the cache but not
        // the rows; hence the cast in a const function.
        QImage *image = const_cast<ETPhotoFunDoublePageListModel *>(this)->getFromPixmapCache(index.row());
        if (!image) {
            qWarning().noquote()
                << QStringLiteral("ETPhotoFunDoublePageListModel::data konnte doublepage %1 nicht im cache finden.")
                       .arg(index.row());
            return QImage();
        }
        // QImage shares its pixels until one side writes. Detaching makes the deep copy here, so
        // the caller's picture is independent of the slot, which is painted again in place.
        QImage copy = *image;
        copy.detach();
        return copy;
    }
    case Qt::BackgroundRole:
        return QColor(Qt::white);
    // The pictures are 120 x 60, so the hint leaves 20 pixels of height beside them.
    case Qt::SizeHintRole:
        return QSize(120, 80);
    default:
        return QVariant();
    }
}

Qt::ItemFlags ETPhotoFunDoublePageListModel::flags(const QModelIndex &index) const
{
    // Every spread can be chosen in the strip; only whole inner spreads move.
    const Qt::ItemFlags selectable = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!index.isValid() || !m_pageListModel)
        return selectable;
    const ETPhotoFunDoublePage spread = doublePageAt(index.row());
    if (spread.isCoverDoublePage() || spread.containsEmptyPage())
        return selectable;
    // A spread with a content background of the theme moves only if the document's theme allows
    // it; without a document it stays where it is.
    if (spread.hasBackgroundTemplate(ETPhotoFunBackground::ThemeContentMask)) {
        const ETPhotoFunModel *document = m_pageListModel->document();
        if (!document || !document->theme().isMovable())
            return selectable;
    }
    return selectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList ETPhotoFunDoublePageListModel::mimeTypes() const
{
    return {mimeType()};
}

// The drag data is the plain sequence of row numbers as qint32, without a count; dropDoublePages()
// reads to the end of the bytes, so both sides must keep the same type. The caller owns the
// returned object.
QMimeData *ETPhotoFunDoublePageListModel::mimeData(const QModelIndexList &indexes) const
{
    auto *data = new QMimeData;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QModelIndex &index : indexes) {
        if (index.isValid())
            stream << qint32(index.row());
    }
    data->setData(mimeType(), bytes);
    return data;
}

Qt::DropActions ETPhotoFunDoublePageListModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

bool ETPhotoFunDoublePageListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                                 const QModelIndex &parent)
{
    // For a drop onto an item Qt passes that item as the parent and -1 as row and column, so the
    // target is taken from the parent. A drop beside the items keeps its own row and is refused
    // below if that is negative.
    if (parent.isValid()) {
        row = parent.row();
        column = parent.column();
    }
    if (!data || column > 0 || row < 0 || row >= doublePageCount(true))
        return false;
    if (action == Qt::IgnoreAction)
        return true;
    bool result = false;
    const QString macro = QStringLiteral("Drag'n drop");
    const bool droppable = canDropOnDoublePage(row, data);
    const bool pictures = !ETDroppedPictures::names(data).isEmpty();
    // Photos of the program's own lists whose facts are known are at hand; any other name is
    // looked at first.
    const std::optional<ETImageList> registered = pictures ? ETDroppedPictures::atHand(data) : std::nullopt;
    if (droppable && pictures && !registered) {
        // Nothing is taken yet: a move must not take the files from their source.
        dropWhenRead(row, data, macro);
    } else if (droppable) {
        // The macro makes one undo step of whatever the drop does, for instance a template put on
        // both pages. It has to be closed with the same name on every path.
        ETUndoManager *undo = ETUndoManager::instance();
        undo->beginMacro(macro);
        if (data->hasFormat(mimeType()))
            result = dropDoublePages(row, data);
        if (registered)
            result = dropImages(row, *registered);
        if (ETPhotoFunTemplateList::canDecode(data)) {
            const ETPhotoFunTemplateList templates = ETPhotoFunTemplateList::fromMimeData(data);
            result = dropTemplates(row, templates.templates());
        }
        undo->endMacro(macro);
    }
    // The target is selected even when the drop was refused or still waits for its pictures. The
    // row is checked again because the drop may have changed the number of spreads.
    if (m_selectionModel && row < rowCount())
        m_selectionModel->setCurrentIndex(index(row), QItemSelectionModel::ClearAndSelect);
    return result;
}

bool ETPhotoFunDoublePageListModel::canDropOnDoublePage(int row, const QMimeData *data) const
{
    if (row < 0 || row >= doublePageCount(true))
        return false;
    return doublePageAt(row).canDrop(data);
}

bool ETPhotoFunDoublePageListModel::dropDoublePages(int row, const QMimeData *data)
{
    if (!m_pageListModel || !data || row < 0 || row >= doublePageCount(true))
        return false;
    // The target is held by its pages, not by its row: each moved source can shift it, so its
    // position is looked up again for every source.
    const ETPhotoFunDoublePage target = doublePageAt(row);
    if (target.hasBackgroundTemplate(ETPhotoFunBackground::ThemeContentMask))
        return false;

    // The sources are read as spreads of the order before the drop, so that several
    // dragged spreads keep their pages together.
    QList<ETPhotoFunDoublePage> sources;
    QList<int> sourceIndexes;
    QDataStream stream(data->data(mimeType()));
    while (!stream.atEnd()) {
        qint32 source = 0;
        stream >> source;
        if (stream.status() != QDataStream::Ok)
            break;
        // Skips rows out of range, the target itself and repeated rows, so that each spread is
        // moved at most once.
        if (source < 0 || source >= doublePageCount(true) || source == row || sourceIndexes.contains(source))
            continue;
        const ETPhotoFunDoublePage spread = doublePageAt(source);
        if (!spread.isNormal() && (spread.isCoverDoublePage() || spread.containsEmptyPage()))
            continue;
        sources << spread;
        sourceIndexes << source;
    }
    if (sources.isEmpty())
        return false;

    // The snapshots before and after the moves turn the whole set into one command, however many
    // pages were moved.
    const ETMementoPtr before = m_pageListModel->createMemento();
    for (int i = 0; i < sources.size(); ++i) {
        const int source = sourceIndexes.at(i);
        int position = m_pageListModel->indexOf(target.leftPage());
        // A source from before the target goes behind the target's last page, one from after it
        // goes in front of its left page. Dragging spread 1 onto 3 therefore puts it after 3,
        // dragging 4 onto 2 puts it before 2.
        if (row >= source) {
            ETPhotoFunPage *last = target.rightPage() ? target.rightPage() : target.leftPage();
            position = m_pageListModel->indexOf(last) + 1;
        }
        for (ETPhotoFunPage *page : {sources.at(i).leftPage(), sources.at(i).spinePage(), sources.at(i).rightPage()}) {
            if (!page)
                continue;
            m_pageListModel->movePage(position, page);
            // Moving a page can shift the rows around it, so the next position is derived from
            // where the page really ended up; this keeps left page, spine and right page together.
            position = m_pageListModel->indexOf(page) + 1;
        }
    }
    const ETMementoPtr after = m_pageListModel->createMemento();
    ETUndoManager::instance()->push(new ETCommandModifyPageListModel(tr("Doppelseiten vertauschen"), before, after));
    markAllDirty();
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
    return true;
}

// The left page is asked first, and the first page that accepts the pictures gets all of them. Its
// result is final: the right page is not tried after the left one accepted but placed nothing.
bool ETPhotoFunDoublePageListModel::dropImages(int row, const QList<ETImage *> &pictures)
{
    if (!m_pageListModel || pictures.isEmpty())
        return false;
    const ETPhotoFunDoublePage spread = doublePageAt(row);
    for (ETPhotoFunPage *page : {spread.leftPage(), spread.rightPage()}) {
        // Asked of the photos themselves: drag data of them would look at every file again.
        if (!page || !page->canAcceptImages(pictures, ETPhotoFunAreaList()))
            continue;
        return m_pageListModel->dropImagesOnPage(page, pictures, ETPhotoFunAreaList());
    }
    return false;
}

void ETPhotoFunDoublePageListModel::dropWhenRead(int row, const QMimeData *data, const QString &macro)
{
    // The spread is found again by its pages when the pictures come: rows move as
    // pages come and go, and a spread whose pages left the document takes nothing. Its empty
    // frames take them only as long as the customer has not changed its pages meanwhile.
    const ETMementoRef<ETPhotoFunPage> left(leftPageAt(row), false);
    const ETMementoRef<ETPhotoFunPage> right(rightPageAt(row), false);
    // The names are taken now, while the drag data is at hand. Their picture count is passed on
    // only without folders among them; otherwise -1 takes its place.
    const ETDroppedPictures::Names names = ETDroppedPictures::names(data);
    const auto late = std::make_shared<ETLatePlacement>(m_pageListModel, left.get() ? left.get() : right.get(),
                                                        nullptr, names.folders == 0 ? names.pictures : -1);
    ETDroppedPictures::read(data, this, [this, left, right, macro, late](const ETImageList &pictures) {
        // The checks run when the pictures arrive, not at the drop, since the document may have
        // changed in between. The macro is opened here because dropMimeData() opens none for this
        // path.
        if (!late->mayPlace(pictures, m_pageListModel))
            return;
        const int now = droppedSpreadRow(left.get(), right.get());
        if (now < 0 || pictures.isEmpty())
            return;
        ETUndoManager *undo = ETUndoManager::instance();
        undo->beginMacro(macro);
        dropImages(now, pictures);
        undo->endMacro(macro);
    });
}

// Either page is enough to find the spread, the left one first; if the left page was removed, the
// right one still leads to the row. With both gone the answer is -1 and the drop is abandoned.
int ETPhotoFunDoublePageListModel::droppedSpreadRow(const ETPhotoFunPage *left, const ETPhotoFunPage *right) const
{
    if (!m_pageListModel)
        return -1;
    for (const ETPhotoFunPage *page : {left, right}) {
        if (page && m_pageListModel->indexOf(page) >= 0)
            return doublePageIndexOfPage(page);
    }
    return -1;
}

bool ETPhotoFunDoublePageListModel::dropTemplates(int row, const QList<ETPhotoFunTemplate *> &templates)
{
    if (!m_pageListModel || templates.isEmpty())
        return false;
    const ETPhotoFunDoublePage spread = doublePageAt(row);
    ETPhotoFunTemplateList list;
    for (ETPhotoFunTemplate *photoFunTemplate : templates)
        list.append(photoFunTemplate);
    // The first template decides for the whole list: a content background of the theme goes to the
    // left page alone, anything else is offered to both sides.
    const bool contentOnly = templates.first()->backgroundType() & ETPhotoFunBackground::ThemeContentMask;
    QList<ETPhotoFunPage *> targets{spread.leftPage()};
    if (!contentOnly)
        targets << spread.rightPage();
    bool accepted = false;
    for (ETPhotoFunPage *page : targets) {
        if (!page)
            continue;
        // Each page gets a fresh offer, freed at the end of its turn. A page that refuses is
        // passed over without stopping the other, so the result is true as soon as one page took
        // the templates.
        std::unique_ptr<QMimeData> offer(list.toMimeData());
        if (offer && !m_pageListModel->canDropOnPage(m_pageListModel->indexOf(page), offer.get(), ETPhotoFunAreaList()))
            continue;
        m_pageListModel->dropTemplates(page, list);
        accepted = true;
    }
    return accepted;
}

// The picture stays owned by the cache. Slots are held by pointer, so adding more does not move
// the existing pictures. New slots start dirty and are therefore painted on their first request.
// An index that is negative or beyond both the spreads and the slots gives null and a log line.
QImage *ETPhotoFunDoublePageListModel::getFromPixmapCache(int index)
{
    // The cache follows the spread count, so long products keep their pictures too.
    if (index >= 0 && index < doublePageCount(true)) {
        while (int(m_cache.size()) <= index)
            m_cache.push_back(std::make_unique<ETPhotoFunDoublePageCacheEntry>());
    }
    if (index < 0 || index >= int(m_cache.size()) || !m_cache[index]) {
        qWarning().noquote()
            << QStringLiteral("ETPhotoFunDoublePageListModel::getFromPixmapCache konnte doublepage %1 nicht im cache finden.")
                   .arg(index);
        return nullptr;
    }
    if (m_cache[index]->isDirty())
        renderCacheEntry(index);
    return &m_cache[index]->image();
}

// A spread without a slot counts as dirty, since it would have to be painted before it can be
// shown.
bool ETPhotoFunDoublePageListModel::isCacheDirty(int index) const
{
    return index < 0 || index >= int(m_cache.size()) || m_cache[index]->isDirty();
}

// Expects an index with an existing slot; it does no check of its own, getFromPixmapCache() has
// done it.
void ETPhotoFunDoublePageListModel::renderCacheEntry(int index)
{
    ETPhotoFunDoublePageCacheEntry *entry = m_cache[index].get();
    const ETPhotoFunDoublePage spread = doublePageAt(index);
    const ETPhotoFunRenderHints hints;
    const int flags = ETPhotoFunPageRenderer::ScreenPainting;
    QImage &image = entry->image();
    // The slot is reused, and a new QImage has undefined pixels, so everything is painted over
    // white first.
    image.fill(Qt::white);
    ETPhotoFunPage *right = spread.rightPage();
    // For simplex products the right page alone fills the picture; other products show the whole
    // spread.
    if (right && right->model() && right->model()->productType().isSimplex())
        ETPhotoFunPageRenderer::paintToImage(m_pageRenderOptions, &image, right, hints, flags);
    else
        ETPhotoFunPageRenderer::paintDoublePageToImage(m_doublePageRenderOptions, &image, spread, hints, flags);
    entry->setDirty(false);
}

// Takes the ends in either order and ignores the call if one is negative. Spreads without a slot
// need no mark, because a new slot starts dirty. The signal is cut to the existing rows: 2 to 9
// with five spreads reports 2 to 4.
void ETPhotoFunDoublePageListModel::invalidate(int first, int last)
{
    if (first < 0 || last < 0)
        return;
    if (first > last)
        qSwap(first, last);
    for (int i = first; i <= last; ++i) {
        if (i < int(m_cache.size()))
            m_cache[i]->setDirty(true);
    }
    const int count = rowCount();
    if (first < count)
        emit dataChanged(index(first), index(qMin(last, count - 1)));
}

void ETPhotoFunDoublePageListModel::markAllDirty()
{
    for (auto &entry : m_cache)
        entry->setDirty(true);
}

void ETPhotoFunDoublePageListModel::pageDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!m_pageListModel)
        return;
    const int first = doublePageIndexOfRow(topLeft.row());
    const int last = doublePageIndexOfRow(bottomRight.row());
    // An end that belongs to no spread is replaced by the other one; if both are unknown,
    // invalidate() does nothing. With a spine, page rows 2 to 5 repaint spreads 0 to 2.
    invalidate(first < 0 ? last : first, last < 0 ? first : last);
}

void ETPhotoFunDoublePageListModel::pagesAboutToBeInserted(const QModelIndex &, int, int)
{
    // Inserting pages shifts every following page to the other side of its spread, so no
    // spread row stays what it was: the spreads start afresh.
    if (!m_changing) {
        // Remembers the open reset, so that further announcements do not open a second one and
        // pagesInserted() closes exactly this one.
        m_changing = true;
        beginResetModel();
    }
}

void ETPhotoFunDoublePageListModel::pagesInserted(const QModelIndex &, int, int)
{
    markAllDirty();
    if (m_changing) {
        m_changing = false;
        endResetModel();
    }
}

void ETPhotoFunDoublePageListModel::pagesAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    // Removing pages shifts the following ones just as inserting does, so it shares the reset and
    // its flag.
    pagesAboutToBeInserted(parent, first, last);
}

void ETPhotoFunDoublePageListModel::pagesRemoved(const QModelIndex &parent, int first, int last)
{
    pagesInserted(parent, first, last);
}

// Exchanges the pages side by side; a side is left alone unless both spreads have it, and spine
// pages stay where they are. The repaint covers the whole range between the two spreads.
void ETPhotoFunDoublePageListModel::swapDoublePages(int first, int second)
{
    if (!m_pageListModel || first == second)
        return;
    const ETPhotoFunDoublePage a = doublePageAt(first);
    const ETPhotoFunDoublePage b = doublePageAt(second);
    if (a.leftPage() && b.leftPage())
        m_pageListModel->swapPages(a.leftPage(), b.leftPage());
    if (a.rightPage() && b.rightPage())
        m_pageListModel->swapPages(a.rightPage(), b.rightPage());
    invalidate(qMin(first, second), qMax(first, second));
}

int ETPhotoFunDoublePageListModel::findEmptyDoublePageBehind(int index) const
{
    if (index < 0)
        return -1;
    // Searches from the end, so the last empty spread is used first; the spread at the index
    // itself is not considered.
    for (int i = doublePageCount(true) - 1; i > index; --i) {
        const ETPhotoFunDoublePage spread = doublePageAt(i);
        if (spread.isNormal() && !spread.hasContent())
            return i;
    }
    return -1;
}

bool ETPhotoFunDoublePageListModel::moveEmptyDoublePageTo(int index, bool *declined)
{
    if (declined)
        *declined = false;
    if (!m_pageListModel || index < 0)
        return false;
    int empty = findEmptyDoublePageBehind(index);
    // More pages are offered only when no empty spread is left and the product can still grow. The
    // search is repeated after adding them. With a false result, declined tells a refusal by the
    // user from a product without room.
    if (empty < 0 && m_pageListModel->canAddPages()) {
        if (ETRequesterController::instance()->askAddMorePages()) {
            m_pageListModel->addMissingPages();
            empty = findEmptyDoublePageBehind(index);
        } else if (declined) {
            *declined = true;
        }
    }
    if (empty < 0)
        return false;
    // The empty spread travels forward by swaps with its neighbour, which keeps the others in
    // order. From 5 to 2 it swaps 5 with 4, 4 with 3 and 3 with 2; the former spreads 2, 3 and 4
    // are then 3, 4 and 5. A spread that is not normal is never swapped and ends the travel.
    for (int b = empty; b > index; --b) {
        if (!doublePageAt(b).isNormal() || !doublePageAt(b - 1).isNormal())
            break;
        swapDoublePages(b, b - 1);
    }
    return true;
}

void ETPhotoFunDoublePageListModel::clearDoublePageAndMoveBack(int index)
{
    if (!m_pageListModel)
        return;
    const ETPhotoFunDoublePage spread = doublePageAt(index);
    for (ETPhotoFunPage *page : {spread.leftPage(), spread.spinePage(), spread.rightPage()}) {
        if (page)
            page->clearDesign();
    }
    invalidate(index, index);
    // Other spreads are emptied in place, since their position in the product is fixed here.
    if (!spread.isNormal())
        return;
    // Limits the travel to the last filled spread, so the cleared one is not swapped pointlessly
    // through empty spreads at the end.
    auto filledAfter = [this](int from) {
        for (int j = from + 1; j < doublePageCount(true); ++j) {
            const ETPhotoFunDoublePage other = doublePageAt(j);
            if (other.isNormal() && other.hasContent())
                return true;
        }
        return false;
    };
    int i = index;
    // The cleared spread moves back past the filled ones: with 1 cleared, 2 and 3 filled and 4
    // empty, it swaps with 2 and then with 3 and stops there. It also stops before a spread that
    // is not normal.
    while (i + 1 < doublePageCount(true) && filledAfter(i) && doublePageAt(i + 1).isNormal()) {
        swapDoublePages(i, i + 1);
        ++i;
    }
}
