#include "browse/etfolderview.h"

#include "items/etimage.h"
#include "items/etimagedata.h"
#include "items/etitemregistry.h"
#include "items/etmetadataentry.h"

#include <QDir>
#include <QFileSystemModel>
#include <QFont>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

// The file system's folders with bold for the folders in the set.
class ETFolderViewModel : public QIdentityProxyModel
{
public:
    explicit ETFolderViewModel(QObject *parent)
        : QIdentityProxyModel(parent)
    {
    }

    QFileSystemModel *files() const { return static_cast<QFileSystemModel *>(sourceModel()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::FontRole || !index.isValid() || index.column() != 0)
            return QIdentityProxyModel::data(index, role);
        if (!m_bold.contains(files()->filePath(mapToSource(index))))
            return QIdentityProxyModel::data(index, role);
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

private:
    QSet<QString> m_bold;
};

namespace {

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
    // No look into the files: the tree names folders only.
    m_files->setOption(QFileSystemModel::DontUseCustomDirectoryIcons);
    m_files->setRootPath(QDir::rootPath());
    m_model->setSourceModel(m_files);

    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setUniformRowHeights(true);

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

bool ETFolderView::selectPath(const QString &path, bool expand)
{
    const QFileInfo folder(QDir::fromNativeSeparators(path));
    if (path.isEmpty() || !folder.isDir())
        return false;
    const QString absolute = QDir::cleanPath(folder.absoluteFilePath());
    const QModelIndex index = m_model->mapFromSource(m_files->index(absolute));
    if (!index.isValid())
        return false;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        m_tree->expand(parent);
    if (expand)
        m_tree->expand(index);
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
    m_pendingPath = absolute;
    return true;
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
        m_tree->scrollTo(index);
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
        addWithAncestors(bold, photo->imageData()->metaDataEntry()->fileInfo().absolutePath());
    }
    m_model->setBold(bold);
}
