#include "browse/etimagelistview.h"

#include "browse/etfiltercontroller.h"
#include "browse/etimagelistdelegate.h"
#include "browse/etimagelistmodel.h"
#include "core/etconfigeditor.h"
#include "document/etphotofunpage.h"
#include "items/etfolderpicturesreader.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etitemregistry.h"
#include "items/etphotolooks.h"
#include "items/etwindowpicturewait.h"
#include "ui/etcontroller.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etrequestercontroller.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {

const QString s_uriListType = QStringLiteral("text/uri-list");

// Position values of the upper and lower page of a stacked spread.
constexpr int kUpperPagePosition = 16;
constexpr int kLowerPagePosition = 32;
// Capability bits of the current screen controller.
constexpr int kFindsImageUse = 2;
constexpr int kTakesImageBackgrounds = 256;

bool takesBackgroundPicture(const ETPhotoFunPage *page)
{
    return page && page->canTakeImageBackground();
}

} // namespace

ETImageListView::ETImageListView(QWidget *parent, int options)
    : QListView(parent)
    , m_options(options)
    , m_notice(new QLabel(this))
{
    // Inside the frame, above the pictures; a path may hold anything, so it is plain text.
    m_notice->setObjectName(QStringLiteral("listNotice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setMargin(6);
    m_notice->hide();
    setViewMode(QListView::IconMode);
    setIconSize(QSize(70, 70));
    setMovement(QListView::Snap);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setResizeMode(QListView::Adjust);
    setGridSize(QSize(80, 80));
    setSpacing(5);
    if (acceptsDrops()) {
        setAcceptDrops(true);
        setDropIndicatorShown(true);
    }
    setItemDelegate(new ETImageListDelegate(this));
}

ETImageListModel *ETImageListView::imageListModel() const
{
    return qobject_cast<ETImageListModel *>(model());
}

void ETImageListView::setModel(QAbstractItemModel *model)
{
    disconnect(m_noticeConnection);
    QListView::setModel(model);
    auto *list = qobject_cast<ETImageListModel *>(model);
    if (list)
        m_noticeConnection = connect(list, &ETImageListModel::noticeChanged, this, &ETImageListView::showNotice);
    showNotice(list ? list->notice() : QString());
}

QString ETImageListView::shownNotice() const
{
    return m_notice->isHidden() ? QString() : m_noticeText;
}

void ETImageListView::showNotice(const QString &notice)
{
    m_noticeText = notice;
    m_notice->setText(breakableText(notice));
    m_notice->setVisible(!notice.isEmpty());
    placeNotice();
}

QString ETImageListView::breakableText(const QString &text)
{
    // The label wraps at blanks only: a long name or path without one would run past the
    // panel's edge. A run of more characters than this may break after any of them.
    constexpr qsizetype kLongestUnbroken = 24;
    const QChar mayBreak(0x200b);
    QString breakable;
    breakable.reserve(text.size() * 2);
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        for (qsizetype i = start; i < end; ++i) {
            breakable.append(text.at(i));
            if (end - start > kLongestUnbroken && !text.at(i).isHighSurrogate())
                breakable.append(mayBreak);
        }
        if (end < text.size())
            breakable.append(text.at(end));
        start = end + 1;
    }
    return breakable;
}

void ETImageListView::placeNotice()
{
    const int frame = frameWidth();
    const int width = std::max(0, this->width() - 2 * frame);
    const int height = m_notice->isHidden() ? 0 : m_notice->heightForWidth(width);
    m_notice->setGeometry(frame, frame, width, height);
    if (viewportMargins().top() != height)
        setViewportMargins(0, height, 0, 0);
}

void ETImageListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    placeNotice();
}

void ETImageListView::setDropsAllowed(bool allowed)
{
    if (allowed)
        m_options |= 1;
    else
        m_options &= ~1;
}

bool ETImageListView::acceptsDrops() const
{
    if (const ETImageListModel *list = imageListModel())
        return list->options() & ETImageListModel::AcceptsDrops;
    return m_options & 1;
}

void ETImageListView::iconsResized(const QSize &size)
{
    setIconSize(size);
    setGridSize(size + QSize(10, 10));
}

void ETImageListView::removeSelectedImages()
{
    if (ETImageListModel *list = imageListModel())
        list->removeImages(list->imagesAt(selectedIndexes()));
}

void ETImageListView::startDrag(Qt::DropActions supportedActions)
{
    ETImageListModel *list = imageListModel();
    if (!list)
        return;
    if (!(list->options() & ETImageListModel::DragMoves)) {
        QListView::startDrag(supportedActions);
        return;
    }
    const ETImageList photos = list->imagesAt(selectedIndexes());
    if (photos.isEmpty())
        return;
    QList<int> uses;
    for (ETImage *photo : photos)
        uses.append(photo->usageCount());
    auto *drag = new QDrag(this);
    drag->setMimeData(photos.toMimeData());
    // Copy is the default, so that a file manager never moves the customer's files away;
    // either way the photos leave this list.
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    finishDrag(photos, result, uses);
}

void ETImageListView::finishDrag(const ETImageList &photos, Qt::DropAction result, const QList<int> &usesBefore)
{
    ETImageListModel *list = imageListModel();
    if (!list || (result != Qt::CopyAction && result != Qt::MoveAction))
        return;
    ETImageList placed;
    for (int i = 0; i < photos.size() && i < usesBefore.size(); ++i) {
        if (photos.at(i)->usageCount() > usesBefore.at(i))
            placed.append(photos.at(i));
    }
    list->removeImages(placed.isEmpty() ? photos : placed);
}

void ETImageListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsDrops() || !event->mimeData()->hasFormat(s_uriListType))
        return;
    ETImageListModel *list = imageListModel();
    if (!list)
        return;
    // A drag that carries a picture the list holds is refused. Asked of the registry, not of
    // the disk: what a dragged folder holds is read only once it is dropped, away from the
    // window's thread, and the pictures of it the list holds already are left out then.
    for (const QString &path : droppedPaths(event->mimeData())) {
        ETImage *photo = ETItemRegistry::instance()->imageAt(QFileInfo(path));
        if (photo && list->indexOf(photo).isValid())
            return;
    }
    event->acceptProposedAction();
}

QStringList ETImageListView::droppedPaths(const QMimeData *data)
{
    QStringList paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath()));
    }
    return paths;
}

void ETImageListView::dragMoveEvent(QDragMoveEvent *event)
{
    // Whatever was accepted on entering stays accepted anywhere over the grid.
    if (acceptsDrops() && imageListModel() && event->mimeData()->hasFormat(s_uriListType))
        event->acceptProposedAction();
}

void ETImageListView::dropEvent(QDropEvent *event)
{
    if (!acceptsDrops())
        return;
    // What the drop holds is read away from the window's thread (a folder of many pictures, a
    // share that does not answer); the pictures join the list when the answer comes.
    const QStringList paths = droppedPaths(event->mimeData());
    if (!paths.isEmpty()) {
        if (!m_dropReader) {
            m_dropReader = new ETFolderPicturesReader(this);
            connect(m_dropReader, &ETFolderPicturesReader::picturesRead, this, &ETImageListView::dropRead);
        }
        m_dropReader->read(paths, ETFolderPicturesReader::Dropped);
    }
    event->acceptProposedAction();
}

void ETImageListView::dropRead(quint64 request, const QList<ETFolderEntries::Pictures> &pictures)
{
    // Each drop is read on a thread of its own: a later one may answer first, but its
    // pictures join the list after those dropped before.
    m_dropAnswers.insert(request, pictures);
    for (auto next = m_dropAnswers.begin(); next != m_dropAnswers.end() && next.key() == m_nextDrop;
         next = m_dropAnswers.begin()) {
        const QList<ETFolderEntries::Pictures> answer = std::move(next.value());
        m_dropAnswers.erase(next);
        ++m_nextDrop;
        takeDrop(answer);
    }
}

void ETImageListView::takeDrop(const QList<ETFolderEntries::Pictures> &pictures)
{
    ETImageList dropped;
    for (const ETFolderEntries::Pictures &found : pictures) {
        for (const QString &path : found.files) {
            ETImage *photo = ETItemRegistry::imageForListedFile(path);
            // Queues the thumbnail, so that the list shows it soon.
            photo->thumbnail(2);
            dropped.append(photo);
        }
    }
    if (dropped.isEmpty())
        return;
    const ETImageList sorted = dropped.sorted(false);
    if (ETImageListModel *list = imageListModel())
        list->addImages(sorted);
    // The folder the customer dragged from as he knows it: also for a picture that already
    // reads its pool copy, or one opened through the alias of its name.
    emit lastDraggedDirectory(sorted.first()->customerFolder());
}

void ETImageListView::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(createContextMenu(event->pos()));
    menu->exec(event->globalPos());
}

QMenu *ETImageListView::createContextMenu(const QPoint &position)
{
    auto *menu = new QMenu(this);
    ETImageListModel *list = imageListModel();
    if (!list)
        return menu;
    const bool collection = acceptsDrops();
    const QModelIndex index = indexAt(position);
    ETImage *photo = index.isValid() ? list->images().value(index.row()) : nullptr;
    ETController *controller = ETModeSwitchboard::instance()->currentController();
    const int features = controller ? controller->features() : 0;

    if (!collection)
        menu->addAction(tr("Verzeichnis Aktualisieren"), list, &ETImageListModel::reloadLastLoadedDirectory);
    menu->addAction(tr("Sortieren nach Dateiname"), list, &ETImageListModel::sortByName);
    menu->addAction(tr("Sortieren nach Aufnahmezeitpunkt"), list, &ETImageListModel::sortByDate);
    menu->addAction(tr("Nach Farben sortieren..."), this, &ETImageListView::colourSorterRequested);
    if (collection || !photo)
        return menu;

    menu->addSeparator();
    menu->addAction(tr("Information über das Bild"), this, [this, photo] { showImageInformation(photo); });
    menu->addAction(tr("Ähnliche finden..."), this, [photo] { ETFilterController::instance()->run(photo); });
    if (features & kFindsImageUse) {
        QAction *usage = menu->addAction(tr("Verwendung des Bildes finden"), this, [photo] {
            if (ETController *current = ETModeSwitchboard::instance()->currentController())
                current->findImageUse(photo);
        });
        usage->setEnabled(photo->usageCount() > 0);
    }
    if (features & kTakesImageBackgrounds)
        addBackgroundEntries(menu, photo);
    return menu;
}

void ETImageListView::addBackgroundEntries(QMenu *menu, ETImage *photo)
{
    ETController *controller = ETModeSwitchboard::instance()->currentController();
    const QList<ETPhotoFunPage *> pages = controller->pages();
    if (pages.isEmpty())
        return;
    const bool autoCorrection = ETConfigEditor::instance()->defaultOptimization;
    auto assign = [photo, autoCorrection](ETPhotoFunPage *page, bool wholeSpread) {
        return [photo, autoCorrection, page, wholeSpread] {
            if (ETController *current = ETModeSwitchboard::instance()->currentController())
                current->setImageBackground(page, photo, wholeSpread, autoCorrection);
        };
    };
    QList<std::pair<QString, std::function<void()>>> entries;
    ETPhotoFunPage *first = pages.first();
    ETPhotoFunPage *last = pages.last();
    if (pages.size() == 1) {
        if (takesBackgroundPicture(first))
            entries.append({tr("Als Hintergrund"), assign(first, false)});
    } else {
        const bool firstTakes = takesBackgroundPicture(first);
        const bool lastTakes = takesBackgroundPicture(last);
        if (firstTakes) {
            const QString side = first->pagePosition() == kUpperPagePosition ? tr("oben") : tr("links");
            entries.append({tr("Als Hintergrund") + QLatin1Char(' ') + side, assign(first, false)});
        }
        if (lastTakes) {
            const QString side = last->pagePosition() == kLowerPagePosition ? tr("unten") : tr("rechts");
            entries.append({tr("Als Hintergrund") + QLatin1Char(' ') + side, assign(last, false)});
        }
        if (firstTakes && lastTakes)
            entries.append({tr("Als Hintergrund beide Seiten"), assign(first, true)});
    }
    if (entries.isEmpty())
        return;
    menu->addSeparator();
    for (const auto &[text, act] : std::as_const(entries))
        menu->addAction(text, this, act);
}

void ETImageListView::showImageInformation(ETImage *photo)
{
    if (!photo)
        return;
    // Shown once the facts are known; they are read away from the window's thread.
    ETPhotoLooks::instance()->whenFactsKnown(photo, this, [this, photo] {
        ETRequesterController::instance()->showMessageBox(
            tr("Information"), ETImageListModel::informationText(photo), ETRequesterController::Information,
            ETRequesterController::Ok, ETRequesterController::NoButton, ETRequesterController::NoButton, this);
    });
}

bool ETImageListView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        const auto *help = static_cast<QHelpEvent *>(event);
        showInformationTip(indexAt(help->pos()), help->globalPos());
        return true;
    }
    case QEvent::MouseMove:
        if (m_tipIndex.isValid() && indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()) != m_tipIndex)
            m_tipIndex = QPersistentModelIndex();
        break;
    case QEvent::Leave:
        m_tipIndex = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void ETImageListView::showInformationTip(const QModelIndex &index, const QPoint &globalPosition)
{
    auto *photo = index.data(ETImageListModel::ImageRole).value<ETImage *>();
    m_tipIndex = photo ? QPersistentModelIndex(index) : QPersistentModelIndex();
    if (!photo) {
        QToolTip::hideText();
        return;
    }
    // A picture that does not come for now says why at once: its facts wait with it.
    if (ETImageCache::instance()->doesNotAnswer(photo)) {
        QToolTip::showText(globalPosition,
                           ETWindowPictureWait::waitLine({photo->customerFileName(), photo->pictureFile()}),
                           viewport(), visualRect(index));
        return;
    }
    const QPersistentModelIndex shown(index);
    ETPhotoLooks::instance()->whenFactsKnown(photo, this, [this, photo, shown, globalPosition] {
        if (!shown.isValid() || shown != m_tipIndex)
            return;
        QToolTip::showText(globalPosition, ETImageListModel::informationText(photo), viewport(), visualRect(shown));
    });
}
