#include "browse/etfolderview.h"

#include "browse/etfoldermodel.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "ui/etrequestercontroller.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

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
    , m_model(new ETFolderModel(this))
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

    // The places of a customer's pictures: his home, where removable media appear, and the
    // other mounted disks and shares, as the computer's drives. Taken by name: a place is
    // looked at when it is opened, and a share that does not answer then holds up only that.
    m_model->addPlace(QDir::homePath());
    for (const QString &media : {QStringLiteral("/media"), QStringLiteral("/mnt"), QStringLiteral("/run/media")})
        m_model->addPlace(media);
    // The kernel's own table: it lists also the mounts of the desktop (phones, cameras) that
    // report no size. It is the kernel's and answers at once, whatever the mounts do.
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (mounts.open(QIODevice::ReadOnly)) {
        for (const QString &place : picturePlaces(mounts.read(kMaxMountTableBytes)))
            m_model->addPlace(place);
    }

    m_tree->setHeaderHidden(true);
    // Pixel steps, so that the rows can be held in place when folders come and go above them.
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Before the model: the tree takes the height of its rows when it lays them all out, and
    // it does that again only when the model says its rows were laid out anew.
    m_tree->setUniformRowHeights(true);
    // Long names keep their beginning and their end, where names of the same start differ
    // ("Urlaub 2023", the side folder of a project "…_qpb-Dateien").
    m_tree->setTextElideMode(Qt::ElideMiddle);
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

    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &ETFolderView::currentChanged);
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);
    connect(m_model, &ETFolderModel::folderRead, this, &ETFolderView::folderRead);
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
    return request({path}, expand, false);
}

bool ETFolderView::selectFirstFolder(const QStringList &paths, bool expand)
{
    return request(paths, expand, true);
}

bool ETFolderView::request(const QStringList &paths, bool expand, bool start)
{
    m_wanted.clear();
    m_wantedStart = start;
    for (const QString &path : paths) {
        // An absolute path of its own: nothing is asked of the disk here.
        if (!path.isEmpty())
            m_wanted.append(QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath()));
    }
    m_expandWanted = expand;
    if (m_wanted.isEmpty())
        return false;
    m_model->reveal(m_wanted.constFirst());
    return true;
}

void ETFolderView::folderRead(const QString &path, bool found)
{
    if (!m_wanted.isEmpty() && path == m_wanted.constFirst()) {
        if (found) {
            m_wanted.clear();
            select(path);
        } else {
            m_wanted.removeFirst();
            if (!m_wanted.isEmpty())
                m_model->reveal(m_wanted.constFirst());
        }
    }
    if (found && path == m_reporting && path == selectedPath()) {
        m_reporting.clear();
        emit nodeSelected(path);
    }
    if (!found && path == m_reporting) {
        m_reporting.clear();
        // The box waits for the customer: shown once the tree has taken the answer.
        QTimer::singleShot(0, this, [path] { ETRequesterController::instance()->warnFolderUnavailable(path); });
    }
    if (m_pendingPath.isEmpty())
        return;
    // Rows read above the selection move it; once its own folder is read it stays.
    const QModelIndex pending = m_model->indexOf(m_pendingPath);
    if (pending.isValid())
        m_tree->scrollTo(pending, QAbstractItemView::PositionAtTop);
    if (path == m_pendingPath || path == QFileInfo(m_pendingPath).path())
        m_pendingPath.clear();
}

void ETFolderView::select(const QString &path)
{
    const QModelIndex index = m_model->indexOf(path);
    if (!index.isValid())
        return;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        m_tree->expand(parent);
    if (m_expandWanted)
        m_tree->expand(index);
    m_answered = path;
    m_reportingStart = m_wantedStart;
    m_tree->setCurrentIndex(index);
    m_answered.clear();
    m_reportingStart = false;
    m_tree->scrollTo(index, QAbstractItemView::PositionAtTop);
    m_pendingPath = path;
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
    return m_model->filePath(m_tree->currentIndex());
}

bool ETFolderView::isBold(const QString &path) const
{
    return m_model->isBold(QDir::cleanPath(QDir::fromNativeSeparators(path)));
}

bool ETFolderView::eventFilter(QObject *watched, QEvent *event)
{
    // The customer's own choice: a selection still waiting for its look-up gives way.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
        m_wanted.clear();
    return QWidget::eventFilter(watched, event);
}

void ETFolderView::currentChanged(const QModelIndex &current)
{
    const QString path = m_model->filePath(current);
    m_reporting.clear();
    if (path.isEmpty())
        return;
    if (path == m_answered) {
        emit nodeSelected(path);
        return;
    }
    // The tree's own choice of a row (when it gets the focus) while a folder is on its way.
    if (!m_wanted.isEmpty())
        return;
    // The folder is reported once it has answered: a share that does not answer is not
    // listed on the window's thread.
    m_reporting = path;
    m_model->read(path);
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
