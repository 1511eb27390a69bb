#include "browse/etfolderview.h"

#include "items/etimage.h"
#include "items/etitemregistry.h"

#include <QCursor>
#include <QDir>
#include <QFileIconProvider>
#include <QFile>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

// The file system's folders a customer keeps pictures in, with bold for the folders in the
// set. Shown are the folders inside the places (home, the mount points of removable media
// and whatever folder was selected on request) and the folders on the way to them; the
// system's own folders and the temporary folders of other programs stay out of the tree.
class ETFolderViewModel : public QSortFilterProxyModel
{
public:
    explicit ETFolderViewModel(QObject *parent)
        : QSortFilterProxyModel(parent)
    {
        // The file system model sorts; the filter depends on the places alone.
        setDynamicSortFilter(false);
    }

    QFileSystemModel *files() const { return static_cast<QFileSystemModel *>(sourceModel()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // A name too long for the tree is shortened there; the tip names the whole folder.
        if (role == Qt::ToolTipRole && index.isValid() && index.column() == 0)
            return QDir::toNativeSeparators(files()->filePath(mapToSource(index)));
        if (role != Qt::FontRole || !index.isValid() || index.column() != 0)
            return QSortFilterProxyModel::data(index, role);
        if (!m_bold.contains(files()->filePath(mapToSource(index))))
            return QSortFilterProxyModel::data(index, role);
        QFont font;
        font.setBold(true);
        return font;
    }

    bool isBold(const QString &path) const { return m_bold.contains(path); }

    // Takes the new set and repaints the folders whose state changed.
    void setBold(const QSet<QString> &bold)
    {
        const QSet<QString> changed = (bold - m_bold) + (m_bold - bold);
        m_bold = bold;
        for (const QString &path : changed) {
            const QModelIndex index = mapFromSource(files()->index(path));
            if (index.isValid())
                emit dataChanged(index, index, {Qt::FontRole});
        }
    }

    // A folder below which the tree shows everything; false when it is shown already.
    bool addPlace(const QString &path)
    {
        const QString clean = QDir::cleanPath(path);
        for (const QString &place : std::as_const(m_places)) {
            if (clean == place || clean.startsWith(withSlash(place)))
                return false;
        }
        m_places.append(clean);
        invalidateRowsFilter();
        return true;
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        const QString path = QDir::cleanPath(files()->filePath(files()->index(sourceRow, 0, sourceParent)));
        for (const QString &place : m_places) {
            // The place itself, a folder inside it, or a folder on the way to it.
            if (path == place || path.startsWith(withSlash(place)) || place.startsWith(withSlash(path)))
                return true;
        }
        return false;
    }

private:
    static QString withSlash(const QString &path)
    {
        return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    }

    QSet<QString> m_bold;
    QStringList m_places;
};

namespace {

// The file system model asks for the icon and type of every entry it reads, files too,
// and the standard provider looks into each file to learn its type: in a big folder on the
// way to home that is most of the start's time. The tree shows folders only.
class ETFolderViewIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo &info) const override
    {
        return info.isDir() ? QFileIconProvider::icon(info) : QIcon();
    }

    QString type(const QFileInfo &info) const override
    {
        return info.isDir() ? QFileIconProvider::type(info) : QString();
    }
};

// Shared by every tree and never destroyed: the model's reader thread asks it while it runs.
QFileIconProvider *folderViewIconProvider()
{
    static QFileIconProvider *provider = new ETFolderViewIconProvider;
    return provider;
}

// The folder and every folder above it, up to the root.
void addWithAncestors(QSet<QString> &folders, const QString &folder)
{
    QString path = QDir::cleanPath(folder);
    while (!path.isEmpty() && !folders.contains(path)) {
        folders.insert(path);
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
}

// A field of the kernel's mount table, where blank, tab, newline and backslash stand as octal
// escapes ("\\040"). One pass: anything that is no such escape stays as it stands.
QByteArray decodeMountField(const QByteArray &field)
{
    const auto digit = [&field](qsizetype at, char highest) {
        return at < field.size() && field.at(at) >= '0' && field.at(at) <= highest;
    };
    QByteArray decoded;
    decoded.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && digit(i + 1, '3') && digit(i + 2, '7') && digit(i + 3, '7')) {
            decoded.append(char(((field.at(i + 1) - '0') << 6) | ((field.at(i + 2) - '0') << 3) | (field.at(i + 3) - '0')));
            i += 3;
            continue;
        }
        decoded.append(field.at(i));
    }
    return decoded;
}

} // namespace

ETFolderView::ETFolderView(QWidget *parent)
    : QWidget(parent)
    , m_files(new QFileSystemModel(this))
    , m_model(new ETFolderViewModel(this))
    , m_tree(new QTreeView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *strip = new QWidget(this);
    strip->setFixedHeight(5);
    strip->setAutoFillBackground(true);
    QPalette white = strip->palette();
    white.setColor(QPalette::Window, Qt::white);
    strip->setPalette(white);
    layout->addWidget(strip);
    layout->addWidget(m_tree);

    m_files->setReadOnly(true);
    m_files->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // No look into the files: the tree names folders only. The option goes to the
    // provider, so the provider comes first.
    m_files->setIconProvider(folderViewIconProvider());
    m_files->setOption(QFileSystemModel::DontUseCustomDirectoryIcons);
    m_files->setRootPath(QDir::rootPath());
    m_model->setSourceModel(m_files);

    // The places of a customer's pictures: his home, where removable media appear, and the
    // other mounted disks and shares, as the computer's drives.
    m_model->addPlace(QDir::homePath());
    for (const QString &media : {QStringLiteral("/media"), QStringLiteral("/mnt"), QStringLiteral("/run/media")}) {
        if (QFileInfo(media).isDir())
            m_model->addPlace(media);
    }
    // The kernel's own table: it lists also the mounts of the desktop (phones, cameras) that
    // report no size and that the volume list of Qt leaves out.
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (mounts.open(QIODevice::ReadOnly)) {
        for (const QString &place : picturePlaces(mounts.read(kMaxMountTableBytes))) {
            if (QFileInfo(place).isDir())
                m_model->addPlace(place);
        }
    } else {
        for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
            if (volume.isValid() && isPicturePlace(volume.rootPath(), volume.fileSystemType())
                && QFileInfo(volume.rootPath()).isDir())
                m_model->addPlace(volume.rootPath());
        }
    }

    // Folders that other programs make or remove while the customer looks at the tree must
    // not move the row under the mouse. The row is noted before the tree itself hears of a
    // change (it forgets its rows when some are about to go), and put back after it has
    // laid them out anew.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, &ETFolderView::holdRows);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ETFolderView::holdRows);
    connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this, &ETFolderView::holdRows);
    m_tree->setModel(m_model);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ETFolderView::restoreRows);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ETFolderView::restoreRows);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &ETFolderView::restoreRows);
    m_tree->setHeaderHidden(true);
    // Pixel steps, so that the rows can be held in place when folders come and go above them.
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setUniformRowHeights(true);
    // Long names keep their beginning and their end, where names of the same start differ
    // ("Urlaub 2023", the side folder of a project "…_qpb-Dateien").
    m_tree->setTextElideMode(Qt::ElideMiddle);

    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &ETFolderView::currentChanged);
    connect(m_files, &QFileSystemModel::directoryLoaded, this, &ETFolderView::directoryLoaded);
    ETItemRegistry *registry = ETItemRegistry::instance();
    connect(registry, &ETItemRegistry::newImageMapped, this, &ETFolderView::newImageMapped);
    // Photos registered before the tree was made are watched as well.
    for (ETAbstractItem *item : registry->allItems()) {
        if (auto *photo = qobject_cast<ETImage *>(item))
            connect(photo, &ETAbstractItem::itemChanged, this, &ETFolderView::itemChanged, Qt::UniqueConnection);
    }
    updateBoldFolders();
}

ETFolderView::~ETFolderView() = default;

bool ETFolderView::isPicturePlace(const QString &mountPoint, const QByteArray &fileSystemType)
{
    // File systems of the kernel and of memory, which hold no customer's pictures.
    static const QSet<QByteArray> pseudo{
        "autofs", "binfmt_misc", "bpf", "cgroup", "cgroup2", "configfs", "debugfs", "devpts", "devtmpfs",
        "efivarfs", "fusectl", "hugetlbfs", "mqueue", "nsfs", "overlay", "proc", "pstore", "ramfs", "rpc_pipefs",
        "securityfs", "squashfs", "sysfs", "tmpfs", "tracefs"};
    // The system's own folders and the stores of package managers, with everything below.
    static const QStringList systemTrees{
        QStringLiteral("/bin"), QStringLiteral("/boot"), QStringLiteral("/dev"), QStringLiteral("/efi"),
        QStringLiteral("/etc"), QStringLiteral("/gnu"), QStringLiteral("/lib"), QStringLiteral("/lib32"),
        QStringLiteral("/lib64"), QStringLiteral("/libx32"), QStringLiteral("/nix"), QStringLiteral("/proc"),
        QStringLiteral("/root"), QStringLiteral("/run"), QStringLiteral("/sbin"), QStringLiteral("/snap"),
        QStringLiteral("/sys"), QStringLiteral("/usr"), QStringLiteral("/var")};
    // Folders of the system themselves; a disk or share mounted below them is the customer's.
    static const QStringList systemFolders{QStringLiteral("/opt"), QStringLiteral("/tmp")};
    // Phones and cameras that the desktop mounts for a user, and removable media.
    static const QRegularExpression desktopMounts(QStringLiteral("^/run/(media(/.*)?|user/\\d+/gvfs)$"));
    const QString path = QDir::cleanPath(mountPoint);
    if (!path.startsWith(QLatin1Char('/')) || path == QDir::rootPath() || pseudo.contains(fileSystemType))
        return false;
    // Hidden folders are no place of a customer's (the mounts of running programs in "/tmp").
    if (path.contains(QLatin1String("/.")))
        return false;
    if (desktopMounts.match(path).hasMatch())
        return true;
    if (systemFolders.contains(path))
        return false;
    for (const QString &folder : systemTrees) {
        if (path == folder || path.startsWith(folder + QLatin1Char('/')))
            return false;
    }
    return true;
}

QStringList ETFolderView::picturePlaces(const QByteArray &mountTable)
{
    // One mount a line: device, mount point, type, options.
    QStringList places;
    QSet<QString> taken;
    const QList<QByteArray> lines = mountTable.split('\n');
    for (qsizetype i = 0; i < lines.size() && i < kMaxMounts; ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 3)
            continue;
        const QString mountPoint = QDir::cleanPath(QString::fromLocal8Bit(decodeMountField(fields.at(1))));
        if (isPicturePlace(mountPoint, fields.at(2)) && !taken.contains(mountPoint)) {
            taken.insert(mountPoint);
            places.append(mountPoint);
        }
    }
    return places;
}

bool ETFolderView::selectPath(const QString &path, bool expand)
{
    const QFileInfo folder(QDir::fromNativeSeparators(path));
    if (path.isEmpty() || !folder.isDir())
        return false;
    const QString absolute = QDir::cleanPath(folder.absoluteFilePath());
    // A folder outside the places is shown from now on, with the way to it.
    m_model->addPlace(absolute);
    const QModelIndex index = m_model->mapFromSource(m_files->index(absolute));
    if (!index.isValid())
        return false;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        m_tree->expand(parent);
    if (expand)
        m_tree->expand(index);
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index, QAbstractItemView::PositionAtTop);
    m_pendingPath = absolute;
    return true;
}

void ETFolderView::holdRows()
{
    if (m_heldRow.isValid())
        return;
    // The row under the mouse, else the first one shown.
    const QPoint mouse = m_tree->viewport()->mapFromGlobal(QCursor::pos());
    QModelIndex anchor = m_tree->viewport()->rect().contains(mouse) ? m_tree->indexAt(mouse) : QModelIndex();
    if (!anchor.isValid())
        anchor = m_tree->indexAt(QPoint(1, 1));
    if (!anchor.isValid())
        return;
    m_heldRow = anchor;
    m_heldTop = m_tree->visualRect(anchor).top();
}

void ETFolderView::restoreRows()
{
    const QPersistentModelIndex anchor = m_heldRow;
    m_heldRow = QPersistentModelIndex();
    if (!anchor.isValid() || !m_pendingPath.isEmpty())
        return;
    const int moved = m_tree->visualRect(anchor).top() - m_heldTop;
    if (moved != 0)
        m_tree->verticalScrollBar()->setValue(m_tree->verticalScrollBar()->value() + moved);
}

QString ETFolderView::selectedPath() const
{
    const QModelIndex current = m_tree->currentIndex();
    return current.isValid() ? m_files->filePath(m_model->mapToSource(current)) : QString();
}

bool ETFolderView::isBold(const QString &path) const
{
    return m_model->isBold(QDir::cleanPath(QDir::fromNativeSeparators(path)));
}

void ETFolderView::currentChanged(const QModelIndex &current)
{
    if (current.isValid())
        emit nodeSelected(m_files->filePath(m_model->mapToSource(current)));
}

void ETFolderView::directoryLoaded(const QString &path)
{
    if (m_pendingPath.isEmpty())
        return;
    // Rows read above the selection move it; once its own folder is read it stays.
    const QModelIndex index = m_model->mapFromSource(m_files->index(m_pendingPath));
    if (index.isValid())
        m_tree->scrollTo(index, QAbstractItemView::PositionAtTop);
    if (path == m_pendingPath || path == QFileInfo(m_pendingPath).path())
        m_pendingPath.clear();
}

void ETFolderView::newImageMapped(const QFileInfo &, ETImage *photo)
{
    if (photo)
        connect(photo, &ETAbstractItem::itemChanged, this, &ETFolderView::itemChanged, Qt::UniqueConnection);
}

void ETFolderView::itemChanged(ETAbstractItem *item)
{
    if (qobject_cast<ETImage *>(item))
        scheduleBoldUpdate();
}

void ETFolderView::scheduleBoldUpdate()
{
    // A document placing many pictures changes many counts at once: one update for all.
    if (m_boldUpdateScheduled)
        return;
    m_boldUpdateScheduled = true;
    QTimer::singleShot(0, this, &ETFolderView::updateBoldFolders);
}

void ETFolderView::updateBoldFolders()
{
    m_boldUpdateScheduled = false;
    QSet<QString> bold;
    for (ETAbstractItem *item : ETItemRegistry::instance()->allItems()) {
        auto *photo = qobject_cast<ETImage *>(item);
        if (!photo || photo->usageCount() <= 0)
            continue;
        // The folder of the customer's own file, not of a pool copy.
        addWithAncestors(bold, photo->originalFileInfo().absolutePath());
    }
    m_model->setBold(bold);
}
