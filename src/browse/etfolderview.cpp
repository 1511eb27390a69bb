#include "browse/etfolderview.h"

#include "browse/etfoldermodel.h"
#include "core/etnamealias.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The folder and every folder above it, up to the root; above an alias, those of the folder
// it leads to.
void addWithAncestors(QSet<QString> &folders, const QString &folder)
{
    QString path = QDir::cleanPath(folder);
    while (!path.isEmpty() && !folders.contains(path)) {
        folders.insert(path);
        const QString parent = ETNameAlias::parentOf(path);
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

std::function<ETFolderView::Machine()> &folderViewMachineHook()
{
    static std::function<ETFolderView::Machine()> hook;
    return hook;
}

// The kernel's own table: it lists also the mounts of the desktop (phones, cameras) that
// report no size. It is the kernel's and answers at once, whatever the mounts do.
QByteArray folderViewMountTable()
{
    if (folderViewMachineHook())
        return folderViewMachineHook()().mountTable;
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    return mounts.open(QIODevice::ReadOnly) ? mounts.read(ETFolderView::kMaxMountTableBytes) : QByteArray();
}

// One mount a line: device, mount point, type, options. Calls back with each mount point
// (decoded) and its type.
template<class Take> void folderViewEachMount(const QByteArray &mountTable, Take take)
{
    const QList<QByteArray> lines = mountTable.split('\n');
    for (qsizetype i = 0; i < lines.size() && i < ETFolderView::kMaxMounts; ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() >= 3)
            take(QDir::cleanPath(QFile::decodeName(decodeMountField(fields.at(1)))), fields.at(2));
    }
}

} // namespace

void ETFolderView::setMachineHook(std::function<Machine()> hook)
{
    folderViewMachineHook() = std::move(hook);
}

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

    // The aliases of names that are gone are removed once a run, away from the window's
    // thread: the tree makes new ones as it reads folders.
    ETNameAlias::tidyInBackground();
    // The places of a customer's pictures: his home, where removable media appear, and the
    // other mounted disks and shares, as the computer's drives. Taken by name: a place is
    // looked at when it is opened, and a share that does not answer then holds up only that.
    // The folders where removable media appear are places while they are there: a system
    // without "/run/media" shows no way to it.
    m_model->addPlace(QDir::homePath());
    const QStringList media = folderViewMachineHook()
                                  ? folderViewMachineHook()().mediaFolders
                                  : QStringList{QStringLiteral("/media"), QStringLiteral("/mnt"), QStringLiteral("/run/media")};
    for (const QString &folder : media)
        m_model->addPlaceWhileFound(folder);
    readMountTable();
    // The kernel marks its table as changed at every mount and unmount.
    const int mountTable = folderViewMachineHook() ? -1 : ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    if (mountTable >= 0) {
        auto *mounts = new QSocketNotifier(mountTable, QSocketNotifier::Exception, this);
        connect(mounts, &QSocketNotifier::activated, this, &ETFolderView::readMountTable);
        connect(mounts, &QObject::destroyed, [mountTable] { ::close(mountTable); });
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
    // Before the selection model, which moves the selection off rows about to go.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ETFolderView::rowsGoing);
    connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this, &ETFolderView::holdRows);
    m_tree->setModel(m_model);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ETFolderView::restoreRows);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ETFolderView::restoreRows);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ETFolderView::rowsGone);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &ETFolderView::restoreRows);

    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &ETFolderView::currentChanged);
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);
    connect(m_model, &ETFolderModel::folderRead, this, &ETFolderView::folderRead);
    connect(m_model, &ETFolderModel::folderUnmounted, this, &ETFolderView::unmounted);
    connect(m_model, &ETFolderModel::folderNamed, this, [this](const QString &, const QString &to) {
        if (selectedPath() == to)
            currentChanged(m_tree->currentIndex());
    });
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
        if (ETFolderModel::isWithin(path, folder))
            return false;
    }
    return true;
}

QStringList ETFolderView::picturePlaces(const QByteArray &mountTable)
{
    QStringList places;
    QSet<QString> taken;
    folderViewEachMount(mountTable, [&places, &taken](const QString &mountPoint, const QByteArray &type) {
        if (isPicturePlace(mountPoint, type) && !taken.contains(mountPoint)) {
            taken.insert(mountPoint);
            places.append(mountPoint);
        }
    });
    return places;
}

QStringList ETFolderView::mountPoints(const QByteArray &mountTable)
{
    QStringList points;
    QSet<QString> taken;
    folderViewEachMount(mountTable, [&points, &taken](const QString &mountPoint, const QByteArray &) {
        if (mountPoint.startsWith(QLatin1Char('/')) && !taken.contains(mountPoint)) {
            taken.insert(mountPoint);
            points.append(mountPoint);
        }
    });
    return points;
}

void ETFolderView::readMountTable()
{
    const QByteArray table = folderViewMountTable();
    for (const QString &place : picturePlaces(table))
        m_model->addPlace(place);
    const QStringList listed = mountPoints(table);
    const QSet<QString> points(listed.cbegin(), listed.cend());
    m_automounts = automountPoints(table);
    const bool first = !m_mountsRead;
    m_mountsRead = true;
    if (first) {
        m_mountPoints = points;
        return;
    }
    // A disk mounted or unmounted changes what its mount point holds without a word to the
    // watches of its folders (a bind mount says nothing at all).
    const QSet<QString> gone = m_mountPoints - points;
    const QSet<QString> come = points - m_mountPoints;
    m_mountPoints = points;
    for (const QString &point : gone)
        unmounted(point);
    for (const QString &point : come)
        m_model->read(point);
}

QStringList ETFolderView::automountPoints(const QByteArray &mountTable)
{
    QStringList points;
    folderViewEachMount(mountTable, [&points](const QString &mountPoint, const QByteArray &type) {
        if (type == "autofs" && mountPoint.startsWith(QLatin1Char('/')) && !points.contains(mountPoint))
            points.append(mountPoint);
    });
    return points;
}

bool ETFolderView::isKeptByAutomounter(const QString &path) const
{
    return std::any_of(m_automounts.cbegin(), m_automounts.cend(),
                       [&path](const QString &point) { return ETFolderModel::isWithin(path, point); });
}

void ETFolderView::unmounted(const QString &path)
{
    // A share an automounter mounted and let expire because nobody used it: the automounter
    // keeps its place and mounts it again as soon as it is read. Its folders are as they were
    // for the customer; reading them now would only mount it again.
    if (isKeptByAutomounter(path))
        return;
    m_model->read(path);
    diskRemoved(path);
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
        if (path.isEmpty())
            continue;
        const QString wanted = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
        // The program's own folder of aliases is no folder of the customer's (a folder an
        // earlier version remembered); the alias of a folder is, where its folder is shown.
        const QString aliases = ETNameAlias::folder();
        if (!aliases.isEmpty() && ETFolderModel::isWithin(wanted, aliases) && !ETNameAlias::originOf(wanted).isValid())
            continue;
        m_wanted.append(wanted);
    }
    m_expandWanted = expand;
    if (m_wanted.isEmpty())
        return false;
    m_model->reveal(m_wanted.constFirst(), true);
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
                m_model->reveal(m_wanted.constFirst(), true);
        }
    }
    // The read that found its pictures is awaited when one follows.
    if (found && path == m_reporting && path == selectedPath()
        && (m_model->hasPictures(path) || !m_model->isReading(path))) {
        m_reporting.clear();
        report(path);
    }
    if (!found && path == m_reporting) {
        m_reporting.clear();
        emit nodeUnavailable(path, tr("Der Ordner %1 konnte nicht geöffnet werden. Bitte prüfen Sie, ob das Laufwerk "
                                      "oder die Netzwerkfreigabe noch verbunden ist.")
                                       .arg(shownPath(path)));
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

void ETFolderView::report(const QString &path)
{
    // What of the folder the list leaves out (past the entry bound, names it cannot open) it
    // says itself.
    if (!m_model->listing(path).failure.isEmpty()) {
        emit nodeUnavailable(path, tr("Der Ordner %1 kann nicht gelesen werden.").arg(shownPath(path)));
        return;
    }
    emit nodeSelected(path);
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

bool ETFolderView::takePictures(const QString &path, ETFolderEntries::Pictures *pictures)
{
    return m_model->takePictures(path, pictures);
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
    // The selection model moves the selection off a folder that goes: that is no choice.
    if (!m_selectionGoing.isEmpty())
        return;
    if (path == m_answered) {
        report(path);
        return;
    }
    // The tree's own choice of a row (when it gets the focus) while a folder is on its way.
    if (!m_wanted.isEmpty())
        return;
    // A name that is no valid UTF-8 is opened through its alias: only when none could be made
    // is there nothing to open.
    const ETFolderModel::Listing listing = m_model->listing(path);
    if (!listing.named) {
        if (listing.aliasFolderError != 0) {
            // Tried again once the folder that holds it is read again: when the alias can be
            // made now, the folder keeps its row and is opened (folderNamed).
            m_model->read(path);
            emit nodeUnavailable(path, tr("Der Ordner %1 kann nicht geöffnet werden: Sein Name enthält ungültige "
                                          "Zeichen, und der Ordner %2, über den das Programm solche Ordner öffnet, "
                                          "kann nicht benutzt werden (%3).")
                                           .arg(shownPath(path), QDir::toNativeSeparators(ETNameAlias::folder()),
                                                ETNameAlias::folderProblem(listing.aliasFolderError)));
            return;
        }
        emit nodeUnavailable(path, tr("Der Ordner %1 kann nicht geöffnet werden, weil sein Name ungültige Zeichen "
                                      "enthält. Bitte benennen Sie ihn um.")
                                       .arg(shownPath(path)));
        return;
    }
    // The folder is reported once it has answered, with its pictures: a share that does not
    // answer is not listed on the window's thread. Until then the list does not show the
    // pictures of the folder chosen before as if they were its own, and says why.
    m_reporting = path;
    m_toldWaiting.clear();
    m_model->read(path, true);
    QTimer::singleShot(ETFolderModel::patience(), this, [this, path] { tellWaiting(path, 0); });
}

void ETFolderView::tellWaiting(const QString &path, qint64 seen)
{
    if (path != m_reporting)
        return;
    // A folder whose reader moves on is being read (a big one, a slow disk); one whose reader
    // has looked at nothing since the last look waits for a disk that does not answer.
    const qint64 progress = m_model->readProgress(path);
    const QString told = progress > seen ? tr("Der Ordner %1 wird gelesen...").arg(shownPath(path))
                                         : tr("Der Ordner %1 ist noch nicht verfügbar.").arg(shownPath(path));
    if (told != m_toldWaiting) {
        m_toldWaiting = told;
        emit nodeUnavailable(path, told);
    }
    QTimer::singleShot(ETFolderModel::patience(), this,
                       [this, path, progress = std::max(progress, seen)] { tellWaiting(path, progress); });
}

void ETFolderView::rowsGoing(const QModelIndex &parent, int first, int last)
{
    const QModelIndex current = m_tree->currentIndex();
    for (QModelIndex row = current; row.isValid(); row = row.parent()) {
        if (row.parent() == parent && row.row() >= first && row.row() <= last) {
            m_selectionGoing = m_model->filePath(current);
            m_selectionGoingShown = shownPath(m_selectionGoing);
            return;
        }
    }
}

void ETFolderView::rowsGone()
{
    if (m_selectionGoing.isEmpty())
        return;
    const QString path = std::exchange(m_selectionGoing, QString());
    dropSelection(path, tr("Der Ordner %1 wurde entfernt.").arg(m_selectionGoingShown));
}

void ETFolderView::diskRemoved(const QString &path)
{
    const QString selected = selectedPath();
    // Told where the tree shows them: a folder below an alias is on the disk of the folder the
    // alias leads to.
    const QString shown = m_model->shownPath(selected);
    const QString gone = m_model->shownPath(path);
    if (selected.isEmpty() || !ETFolderModel::isWithin(shown, gone))
        return;
    dropSelection(selected, tr("Der Datenträger mit dem Ordner %1 wurde entfernt.").arg(QDir::toNativeSeparators(shown)));
}

QString ETFolderView::shownPath(const QString &path) const
{
    return QDir::toNativeSeparators(m_model->shownPath(path));
}

void ETFolderView::dropSelection(const QString &path, const QString &notice)
{
    // No other folder takes its place unasked: the customer chooses the next one.
    m_tree->selectionModel()->clear();
    m_reporting.clear();
    emit nodeUnavailable(path, notice);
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
        addWithAncestors(bold, photo->customerFolder());
    }
    m_model->setBold(bold);
}
