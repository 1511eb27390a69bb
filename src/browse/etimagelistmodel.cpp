/*
 * Keeps the photos of one thumbnail list and serves them to the views as thumbnails, tool tips and
 * drag data. A folder is read in the background, made into photos in slices and then shown in one
 * go; files and photos given directly are shown at once. Both ways end in replaceContent(). Three
 * numbers keep late work from overwriting newer content: m_request for the folder read awaited,
 * m_takes for the slices under way, m_changes for a sort that waits for capture times. m_rows maps
 * each photo to its row in m_images, so the two change together.
 */
#include "browse/etimagelistmodel.h"

#include "core/etapplicationconfig.h"
#include "core/etnamealias.h"
#include "core/etplatformindependent.h"
#include "items/etfolderpicturesreader.h"
#include "items/etimage.h"
#include "items/etimageloader.h"
#include "items/etitemregistry.h"
#include "items/etphotolooks.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

const QString s_uriList = QStringLiteral("text/uri-list");
constexpr int s_requestedThumbnailSide = 70;
// The pictures of a folder's listing made photos in one turn of the window's event loop: some
// tens of milliseconds.
constexpr qsizetype s_takenAtOnce = 500;

// One badge for all lists; tried again while it is missing.
QImage &badgeStore()
{
    static QImage badge;
    return badge;
}

} // namespace

ETImageListModel::ETImageListModel(int options)
    : m_options(options)
{
    qRegisterMetaType<ETImage *>("ETImage *");
}

ETImageListModel::~ETImageListModel() = default;

void ETImageListModel::requestThumbnail(ETImage *photo)
{
    // Mode 2 answers at once and queues the load of the thumbnail class, which a 70 by 70
    // request asks for; the answer itself is not needed here, so it is not scaled either.
    static_assert(s_requestedThumbnailSide < 200);
    photo->thumbnail(2);
}

void ETImageListModel::loadDirectory(const QString &path)
{
    // Read away from the window's thread; the list is filled when the answer comes. The
    // pictures of another folder do not stay meanwhile as if they were this one's.
    if (path != m_lastDirectory)
        replaceContent({});
    // Reloading the folder already shown leaves its rows in place until the answer replaces them.
    m_lastDirectory = path;
    if (!m_reader) {
        m_reader = new ETFolderPicturesReader(this);
        connect(m_reader, &ETFolderPicturesReader::picturesRead, this, &ETImageListModel::picturesRead);
    }
    m_request = m_reader->read({path});
}

void ETImageListModel::picturesRead(quint64 request, const QList<ETFolderEntries::Pictures> &pictures)
{
    // Only the answer to the latest request: the customer may have moved on meanwhile.
    if (request != m_request || pictures.size() != 1)
        return;
    m_request = 0;
    takePictures(pictures.constFirst());
}

void ETImageListModel::showFolder(const ETFolderEntries::Pictures &pictures)
{
    // A read of its own still under way is overtaken.
    m_request = 0;
    takePictures(pictures);
}

void ETImageListModel::takePictures(const ETFolderEntries::Pictures &pictures)
{
    // A sort by date still waiting belongs to the old list; if it ran now, its replaceContent()
    // would throw away the folder being taken.
    ++m_changes;
    m_taking = pictures;
    m_taken.clear();
    m_taken.reserve(pictures.files.size());
    // The new number also makes a slice still queued for an earlier folder return without doing
    // anything.
    takeSlice(++m_takes);
}

// Makes photos of up to s_takenAtOnce files and queues itself for the rest: 1200 files go in turns
// of 500, 500 and 200. The list is touched only after the last slice. An empty folder passes
// straight through, empties the list and is still reported as loaded.
void ETImageListModel::takeSlice(quint64 take)
{
    if (take != m_takes || !m_taking)
        return;
    const QStringList &files = m_taking->files;
    const qsizetype end = std::min(files.size(), m_taken.size() + s_takenAtOnce);
    for (qsizetype i = m_taken.size(); i < end; ++i) {
        // Listed as files just now: the registry does not ask the disk again.
        ETImage *photo = ETItemRegistry::imageForListedFile(files.at(i));
        requestThumbnail(photo);
        // One photo per file, without gaps: the size of m_taken is where the next slice goes on.
        m_taken.append(photo);
    }
    if (end < files.size()) {
        // Queued, so that input and painting get their turn between two slices; with the model as
        // context, the call is dropped if the model is destroyed first.
        QMetaObject::invokeMethod(this, [this, take] { takeSlice(take); }, Qt::QueuedConnection);
        return;
    }
    // Both members are emptied before replaceContent(), which would otherwise take this folder for
    // one still under way. The reference `files` points into m_taking and must not be used from
    // here on.
    const ETFolderEntries::Pictures pictures = *std::exchange(m_taking, std::nullopt);
    const ETImageList found = std::exchange(m_taken, {});
    // showFolder() comes here without loadDirectory(), so the folder is noted here for a later
    // reload.
    m_lastDirectory = pictures.folder;
    setNotice(folderNotice(pictures));
    replaceContent(found);
    emit directoryLoaded(pictures.folder);
}

// Gives one line for each thing the customer does not get to see, and an empty text when there is
// none. A limit of 0 means that it was not reached.
QString ETImageListModel::folderNotice(const ETFolderEntries::Pictures &pictures)
{
    QStringList lines;
    if (pictures.cutAt > 0) {
        // One call of arg(), so that a "%1" in the path stays text.
        lines << tr("Der Ordner %1 hat mehr als %2 Einträge: Es werden nur die Ordner und Bilder unter den ersten %2 "
                    "gezeigt.")
                     .arg(QDir::toNativeSeparators(ETNameAlias::shownPath(pictures.folder)),
                          QString::number(pictures.cutAt));
    }
    if (pictures.mostFiles > 0) {
        lines << tr("Der Ordner %1 hat mehr als %2 Bilder: Es werden nur %2 davon gezeigt.")
                     .arg(QDir::toNativeSeparators(ETNameAlias::shownPath(pictures.folder)),
                          QString::number(pictures.mostFiles));
    }
    // The four cases combine one or several names with the cause: when the alias folder failed,
    // its problem is named; otherwise the customer is asked to rename the pictures.
    const QStringList &names = pictures.unopened;
    if (names.size() == 1 && pictures.aliasFolderError != 0) {
        lines << tr("Das Bild „%1“ wird nicht angezeigt: Sein Name enthält ungültige Zeichen, und der Ordner %2, über "
                    "den das Programm solche Bilder öffnet, kann nicht benutzt werden (%3).")
                     .arg(names.constFirst(), QDir::toNativeSeparators(ETNameAlias::folder()),
                          ETNameAlias::folderProblem(pictures.aliasFolderError));
    } else if (names.size() > 1 && pictures.aliasFolderError != 0) {
        lines << tr("%1 Bilder werden nicht angezeigt (etwa „%2“): Ihre Namen enthalten ungültige Zeichen, und der "
                    "Ordner %3, über den das Programm solche Bilder öffnet, kann nicht benutzt werden (%4).")
                     .arg(QString::number(names.size()), names.constFirst(),
                          QDir::toNativeSeparators(ETNameAlias::folder()),
                          ETNameAlias::folderProblem(pictures.aliasFolderError));
    } else if (names.size() == 1) {
        lines << tr("Das Bild „%1“ wird nicht angezeigt, weil sein Name ungültige Zeichen enthält. Bitte benennen "
                    "Sie es um.")
                     .arg(names.constFirst());
    } else if (names.size() > 1) {
        lines << tr("%1 Bilder werden nicht angezeigt, weil ihre Namen ungültige Zeichen enthalten (etwa „%2“). "
                    "Bitte benennen Sie sie um.")
                     .arg(QString::number(names.size()), names.constFirst());
    }
    return lines.join(QLatin1Char('\n'));
}

void ETImageListModel::setFiles(const QStringList &paths)
{
    ETImageList found;
    for (const QString &path : paths) {
        const QFileInfo file(path);
        // The suffix is checked first because it needs only the name, while exists() asks the
        // disk. Paths that fail either check are left out without a notice.
        if (!ETImageLoader::canLoad(file.suffix()) || !file.exists())
            continue;
        ETImage *photo = ETItemRegistry::imageForFile(file);
        if (!photo)
            continue;
        requestThumbnail(photo);
        found.append(photo);
    }
    // The answer to a folder read still under way must not replace these files. m_lastDirectory
    // stays, so a reload goes back to that folder.
    m_request = 0;
    setNotice(QString());
    replaceContent(found);
}

void ETImageListModel::setImages(const ETImageList &photos)
{
    m_request = 0;
    setNotice(QString());
    replaceContent(photos);
}

void ETImageListModel::showUnavailable(const QString &notice)
{
    // Without a last folder, reloadLastLoadedDirectory() does nothing.
    m_lastDirectory.clear();
    m_request = 0;
    setNotice(notice);
    replaceContent({});
}

void ETImageListModel::setNotice(const QString &notice)
{
    if (notice == m_notice)
        return;
    m_notice = notice;
    emit noticeChanged(m_notice);
}

void ETImageListModel::addImage(ETImage *photo)
{
    addImages(ETImageList{photo});
}

void ETImageListModel::addImages(const ETImageList &photos)
{
    // Nothing new keeps the views as they are: their selection, a sorter's order.
    if (std::none_of(photos.cbegin(), photos.cend(), [this](ETImage *photo) { return photo && !m_rows.contains(photo); }))
        return;
    beginResetModel();
    appendNew(photos);
    endResetModel();
}

// Must run between beginResetModel() and endResetModel(), as it announces no rows itself. Null and
// photos already listed are skipped, so each photo has exactly one row: A, B, A gives A row 0 and
// B row 1. Returns whether anything was added.
bool ETImageListModel::appendNew(const ETImageList &photos)
{
    bool appended = false;
    for (ETImage *photo : photos) {
        if (!photo || m_rows.contains(photo))
            continue;
        if (!appended)
            ++m_changes;
        // Taken before the append, the size is the row the photo is about to get.
        m_rows.insert(photo, int(m_images.size()));
        m_images.append(photo);
        connect(photo, &ETImage::imageDataChanged, this, &ETImageListModel::imageDataChanged, Qt::UniqueConnection);
        connect(photo, &ETAbstractItem::itemChanged, this, &ETImageListModel::itemChanged, Qt::UniqueConnection);
        appended = true;
    }
    return appended;
}

// Undoes the connections made by appendNew(); a photo that has left the list would otherwise keep
// calling slots that look for its row in vain.
void ETImageListModel::unwatch(ETImage *photo)
{
    if (!photo)
        return;
    disconnect(photo, &ETImage::imageDataChanged, this, &ETImageListModel::imageDataChanged);
    disconnect(photo, &ETAbstractItem::itemChanged, this, &ETImageListModel::itemChanged);
}

void ETImageListModel::removeImages(const ETImageList &photos)
{
    if (photos.isEmpty())
        return;
    const QSet<ETImage *> gone(photos.cbegin(), photos.cend());
    ++m_changes;
    beginResetModel();
    for (ETImage *photo : gone)
        unwatch(photo);
    m_images.removeIf([&gone](ETImage *photo) { return gone.contains(photo); });
    // Each removal moves the rows behind it, so all are numbered anew: when A goes from A, B, C, B
    // moves from 1 to 0.
    m_rows.clear();
    for (int row = 0; row < m_images.size(); ++row)
        m_rows.insert(m_images.at(row), row);
    endResetModel();
}

// Exchanges the whole list in one model reset. `photos` must not be m_images itself, which is
// cleared before appendNew() reads it; the sorts pass a new list. A folder read still awaited is
// not cancelled here: callers that overrule it set m_request to 0.
void ETImageListModel::replaceContent(const ETImageList &photos)
{
    // A folder still being taken would overwrite what the list shows now.
    if (m_taking) {
        m_taking.reset();
        m_taken.clear();
        // The slice already queued carries the old number and gives up.
        ++m_takes;
    }
    ++m_changes;
    beginResetModel();
    for (ETImage *photo : std::as_const(m_images))
        unwatch(photo);
    m_images.clear();
    m_rows.clear();
    appendNew(photos);
    endResetModel();
}

// The photos come in list order, not in the order of the indexes, and each once: indexes for rows
// 5, 2 and 2 give the photos of rows 2 and 5. Rows outside the list are ignored.
ETImageList ETImageListModel::imagesAt(const QModelIndexList &indexes) const
{
    QSet<int> rows;
    for (const QModelIndex &index : indexes) {
        if (index.row() >= 0 && index.row() < m_images.size())
            rows.insert(index.row());
    }
    QSet<ETImage *> wanted;
    for (int row : std::as_const(rows))
        wanted.insert(m_images.at(row));
    ETImageList result;
    for (ETImage *photo : m_images) {
        // remove() is true only the first time, which keeps a photo from being returned twice.
        if (wanted.remove(photo))
            result.append(photo);
    }
    return result;
}

QModelIndex ETImageListModel::indexOf(ETImage *photo) const
{
    const auto row = m_rows.constFind(photo);
    return row == m_rows.cend() ? QModelIndex() : index(*row);
}

QItemSelection ETImageListModel::selectAll() const
{
    if (m_images.isEmpty())
        return QItemSelection();
    return QItemSelection(index(0), index(int(m_images.size()) - 1));
}

QString ETImageListModel::informationText(ETImage *photo)
{
    QSize size;
    QDateTime captured;
    if (!photo || !photo->knownFacts(&size, &captured))
        return QString();
    // The file name is the first argument though it stands on the second line. All values go into
    // one arg(), so a "%2" in a file name stays text.
    return tr("Abmessungen: %2 x %3\nDateiname: %1\nBild aufgenommen am: %4")
        .arg(photo->customerFileName(), QString::number(size.width()), QString::number(size.height()),
             ETApplicationConfig::instance()->locale().toString(captured, QLocale::ShortFormat));
}

QImage ETImageListModel::usedImageBadge()
{
    // A reference to the shared image: once loaded here, it serves all lists. While it is null,
    // decoratedThumbnail() draws a red line instead.
    QImage &badge = badgeStore();
    if (badge.isNull() && ETImageLoader::canLoad(QStringLiteral("png"))) {
        const QString file =
            ETPlatformIndependent::instance()->resolvePath(QStringLiteral("icons/shared/image_in_fotobook.png"));
        // Asked at every paint while missing: only a file that is there is read.
        if (QFileInfo(file).isFile())
            badge = ETImageLoader::load(QFileInfo(file), QStringLiteral("png"));
    }
    return badge;
}

int ETImageListModel::rowCount(const QModelIndex &) const
{
    return int(m_images.size());
}

QVariant ETImageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_images.size())
        return QVariant();
    ETImage *photo = m_images.at(index.row());
    switch (role) {
    case Qt::DecorationRole:
        return decoratedThumbnail(photo);
    case Qt::ToolTipRole: {
        // The view asks for the facts not known yet (ETImageListView).
        const QString text = informationText(photo);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::SizeHintRole:
        return m_iconSize;
    case ImageRole:
        return QVariant::fromValue(photo);
    default:
        return QVariant();
    }
}

QStringList ETImageListModel::mimeTypes() const
{
    return {s_uriList};
}

QMimeData *ETImageListModel::mimeData(const QModelIndexList &indexes) const
{
    return imagesAt(indexes).toMimeData();
}

Qt::ItemFlags ETImageListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractListModel::flags(index);
    if (!index.isValid())
        return result;
    // Only a picture takes a drop through this flag; for an invalid index, as in the empty space
    // of a view, the base class's answer stands.
    result |= Qt::ItemIsDropEnabled;
    if (m_options & DragEnabled)
        result |= Qt::ItemIsDragEnabled;
    return result;
}

void ETImageListModel::resizeIcons(int size)
{
    m_iconSize = QSize(size, size);
    // Announced before the reset, so that directly connected views know the new size when they ask
    // for size hints and thumbnails again. The photos stay the same, so m_changes is left alone
    // and a waiting sort stays valid.
    emit iconsResized(m_iconSize);
    beginResetModel();
    endResetModel();
}

void ETImageListModel::reloadLastLoadedDirectory()
{
    if (!m_lastDirectory.isEmpty())
        loadDirectory(m_lastDirectory);
}

void ETImageListModel::sortByName()
{
    // sorted(false) orders by name, sorted(true) by date. replaceContent() raises m_changes, which
    // drops a sort by date still waiting.
    replaceContent(m_images.sorted(false));
}

void ETImageListModel::sortByDate()
{
    // The capture times not known yet are read away from the window's thread; the list is
    // sorted once they are, unless it has changed or been sorted otherwise meanwhile.
    const quint64 sort = ++m_changes;
    ETPhotoLooks::instance()->whenFactsKnown(m_images, this, [this, sort] {
        // If the request raised m_changes from 7 to 8 and a photo was added meanwhile, it is 9 now
        // and the sort is dropped.
        if (sort == m_changes)
            replaceContent(m_images.sorted(true));
    });
}

void ETImageListModel::itemChanged(ETAbstractItem *item)
{
    auto *photo = qobject_cast<ETImage *>(item);
    if (!photo)
        return;
    // A photo may report a change without being in the list; its index is then invalid and no view
    // is told.
    const QModelIndex index = indexOf(photo);
    if (index.isValid())
        emit dataChanged(index, index);
}

// Any size that arrives repaints the cell; this is how a thumbnail queued by requestThumbnail()
// comes into view.
void ETImageListModel::imageDataChanged(ETImage *photo, ETImageCacheSizeDescription)
{
    itemChanged(photo);
}

QImage ETImageListModel::decoratedThumbnail(ETImage *photo) const
{
    QImage thumbnail;
    if (photo->isBroken()) {
        thumbnail = ETAbstractItem::brokenImageIcon().scaled(m_iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        thumbnail = photo->scaledImageEx(m_iconSize, Qt::SmoothTransformation, Qt::KeepAspectRatio, 2, 0, nullptr);
    }
    // There is nothing to mark on a photo not in use, and a null image cannot be painted on.
    if (photo->usageCount() <= 0 || thumbnail.isNull())
        return thumbnail;
    const QImage badge = usedImageBadge();
    // A badge as wide as the cell would hide the picture: one 24 pixels wide is left out at icon
    // size 24 and drawn at 25.
    if (!badge.isNull() && badge.width() >= m_iconSize.width())
        return thumbnail;
    // QPainter cannot draw on an indexed image, and a mono one has no room for the badge's
    // colours.
    if (thumbnail.format() == QImage::Format_Indexed8 || thumbnail.format() == QImage::Format_Mono)
        thumbnail = thumbnail.convertToFormat(QImage::Format_RGB32);
    // Painting detaches the image from any data it shares, so the mark goes into this copy and not
    // into the photo's own thumbnail.
    QPainter painter(&thumbnail);
    if (badge.isNull()) {
        painter.setPen(Qt::red);
        painter.drawLine(20, 0, 0, 20);
    } else {
        painter.drawImage(0, 0, badge);
    }
    return thumbnail;
}
