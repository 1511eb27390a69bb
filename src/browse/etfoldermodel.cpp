#include "browse/etfoldermodel.h"

#include "core/etevent.h"
#include "core/etlogging.h"

#include <QBrush>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a folder's watch reports: folders made, removed or moved in it.
constexpr uint32_t kFolderWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

std::function<void(const QString &)> &folderModelDiskHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// The order of the desktop's file managers: numbers by value, capitals like small letters;
// names that compare equal so keep the order of their characters, so that every reader of a
// folder sorts its names the same way.
QCollator folderModelCollator()
{
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

bool folderModelNameLess(const QCollator &collator, const QString &a, const QString &b)
{
    const int order = collator.compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

void folderModelSort(QStringList &names, const QCollator &collator)
{
    std::sort(names.begin(), names.end(),
              [&collator](const QString &a, const QString &b) { return folderModelNameLess(collator, a, b); });
}

QString folderModelChildPath(const QString &parent, const QString &name)
{
    return parent.endsWith(QLatin1Char('/')) ? parent + name : parent + QLatin1Char('/') + name;
}

QString folderModelWithSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

struct ETFolderModel::Node
{
    QString name;
    QString path;
    Node *parent = nullptr;
    int row = 0;
    // The number of the youngest read that found it.
    quint64 seen = 0;
    std::vector<std::unique_ptr<Node>> children;
    // A read of it has answered: it knows its folders.
    bool answered = false;
    // Its links that lead to folders, as the last read found them.
    QStringList links;
    int watch = -1;
};

// A read of a folder, posted in up to two parts: the folders at once, and after them the
// links that lead to folders, which are followed one by one (a link to a share that does not
// answer holds up the links only).
struct ETFolderModel::Answer
{
    QString path;
    bool found = false;
    // Why the path is no folder, in the system's words.
    QString failure;
    // The first part of the read; the last one is complete.
    bool first = true;
    bool complete = true;
    // Sorted; once complete with the links that lead to folders.
    QStringList folders;
    // The links not yet followed, or once complete those that lead to folders.
    QStringList links;
    int watch = -1;
};

// What the model shares with its reading threads: the way back to it, which its destructor
// closes, and the watch of the folders, which the last of them closes.
class ETFolderModel::Mailbox
{
public:
    explicit Mailbox(ETFolderModel *model)
        : m_model(model)
        , m_watchFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
    }
    ~Mailbox()
    {
        if (m_watchFd >= 0)
            ::close(m_watchFd);
    }
    Mailbox(const Mailbox &) = delete;
    Mailbox &operator=(const Mailbox &) = delete;

    int watchFd() const { return m_watchFd; }
    // On the reading thread: the path is looked up to set the watch.
    int watch(const QString &path) const
    {
        return m_watchFd < 0 ? -1 : inotify_add_watch(m_watchFd, QFile::encodeName(path).constData(), kFolderWatchMask);
    }
    void post(Answer answer);
    void close()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_model = nullptr;
    }

private:
    std::mutex m_mutex;
    ETFolderModel *m_model;
    const int m_watchFd;
};

class ETFolderModel::AnswerEvent : public ETEvent
{
public:
    static int eventType()
    {
        static const int type = QEvent::registerEventType();
        return type;
    }
    explicit AnswerEvent(Answer answer)
        : ETEvent(eventType())
        , m_answer(std::move(answer))
    {
    }
    Answer &answer() { return m_answer; }

private:
    Answer m_answer;
};

void ETFolderModel::Mailbox::post(Answer answer)
{
    // Held while posting, so that the model cannot go in between; it is never held while the
    // disk is asked.
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_model)
        (new AnswerEvent(std::move(answer)))->post(m_model);
}

void ETFolderModel::setDiskHook(std::function<void(const QString &path)> hook)
{
    folderModelDiskHook() = std::move(hook);
}

ETFolderModel::ETFolderModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_mailbox(std::make_shared<Mailbox>(this))
    , m_root(std::make_unique<Node>())
    , m_collator(folderModelCollator())
{
    const QFileIconProvider icons;
    m_folderIcon = icons.icon(QAbstractFileIconProvider::Folder);
    m_driveIcon = icons.icon(QAbstractFileIconProvider::Drive);
    m_root->name = QDir::rootPath();
    m_root->path = QDir::rootPath();
    m_nodes.insert(m_root->path, m_root.get());
    if (m_mailbox->watchFd() >= 0) {
        m_watchNotifier = new QSocketNotifier(m_mailbox->watchFd(), QSocketNotifier::Read, this);
        connect(m_watchNotifier, &QSocketNotifier::activated, this, &ETFolderModel::readWatchEvents);
    } else {
        qCWarning(lumoBrowse, "folders are not watched for changes: %s", qPrintable(qt_error_string(errno)));
    }
    startRead(m_root->path);
}

ETFolderModel::~ETFolderModel()
{
    // Reads still under way answer nobody; the watch ends with the last of them.
    m_mailbox->close();
    delete m_watchNotifier;
}

void ETFolderModel::readOnWorker(const std::shared_ptr<Mailbox> &mailbox, const QString &path,
                                 const std::function<void(const QString &)> &hook)
{
    if (hook)
        hook(path);
    Answer answer;
    answer.path = path;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        answer.failure = qt_error_string(errno);
    else if (!S_ISDIR(status.st_mode))
        answer.failure = qt_error_string(ENOTDIR);
    answer.found = answer.failure.isEmpty();
    if (answer.found) {
        // The kind of each entry comes from the listing itself: a mount point in the folder is
        // not asked, so a share that does not answer holds up nothing here.
        QDirIterator entries(path, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        for (int taken = 0; entries.hasNext(); ++taken) {
            if (taken == kMaxEntries) {
                qCWarning(lumoBrowse, "folder %s: only its first %d entries are shown", qPrintable(path), kMaxEntries);
                break;
            }
            const QFileInfo entry = entries.nextFileInfo();
            if (entry.isSymLink())
                answer.links.append(entry.fileName());
            else if (entry.isDir())
                answer.folders.append(entry.fileName());
        }
        answer.watch = mailbox->watch(path);
    }
    const QCollator collator = folderModelCollator();
    folderModelSort(answer.folders, collator);
    answer.complete = answer.links.isEmpty();
    const QStringList links = answer.links;
    mailbox->post(answer);
    if (links.isEmpty())
        return;
    answer.first = false;
    answer.complete = true;
    answer.links.clear();
    for (const QString &link : links) {
        const QString target = folderModelChildPath(path, link);
        if (hook)
            hook(target);
        if (QFileInfo(target).isDir())
            answer.links.append(link);
    }
    answer.folders += answer.links;
    folderModelSort(answer.folders, collator);
    mailbox->post(answer);
}

void ETFolderModel::startRead(const QString &path)
{
    if (m_reading.contains(path)) {
        m_readAgain.insert(path);
        return;
    }
    try {
        std::thread(readOnWorker, m_mailbox, path, folderModelDiskHook()).detach();
    } catch (const std::system_error &error) {
        qCWarning(lumoBrowse, "folder %s is not read: %s", qPrintable(path), error.what());
        return;
    }
    const quint64 number = ++m_reads;
    m_reading.insert(path, number);
    m_unanswered.insert(path);
    QTimer::singleShot(kPatienceMs, this, [this, path, number] { showWaiting(path, number); });
}

void ETFolderModel::showWaiting(const QString &path, quint64 number)
{
    if (!m_unanswered.contains(path) || m_reading.value(path) != number)
        return;
    m_waiting.insert(path);
    rowChanged(path, {Qt::ForegroundRole, Qt::ToolTipRole});
}

bool ETFolderModel::event(QEvent *event)
{
    if (event->type() != AnswerEvent::eventType())
        return QAbstractItemModel::event(event);
    takeAnswer(ETEvent::received<AnswerEvent>(event)->answer());
    return true;
}

void ETFolderModel::takeAnswer(Answer &answer)
{
    const QString path = answer.path;
    if (answer.first) {
        if (!answer.found)
            qCInfo(lumoBrowse, "folder %s cannot be opened: %s", qPrintable(path), qPrintable(answer.failure));
        m_unanswered.remove(path);
        if (m_waiting.remove(path))
            rowChanged(path, {Qt::ForegroundRole, Qt::ToolTipRole});
        if (m_revealing.remove(path) && answer.found) {
            addPlace(path);
            ensureNode(path, m_reading.value(path));
        }
    }
    Node *node = m_nodes.value(path);
    if (node) {
        if (answer.watch >= 0 && answer.watch != node->watch) {
            unwatch(node);
            node->watch = answer.watch;
            m_watches.insert(answer.watch, path);
        }
        QStringList names = answer.folders;
        if (answer.complete) {
            node->links = answer.links;
        } else {
            // Links that led to folders before stay until they are followed again.
            for (const QString &link : std::as_const(node->links)) {
                if (answer.links.contains(link))
                    names.append(link);
            }
            folderModelSort(names, m_collator);
        }
        names.removeIf([this, node](const QString &name) { return !accepts(folderModelChildPath(node->path, name)); });
        node->answered = true;
        setChildren(node, names, m_reading.value(path));
        // The tree learns so that a folder without folders has nothing to open.
        if (node->children.empty())
            rowChanged(path, {});
    } else if (answer.watch >= 0 && !m_watches.contains(answer.watch)) {
        inotify_rm_watch(m_mailbox->watchFd(), answer.watch);
    }
    if (answer.complete) {
        m_reading.remove(path);
        if (m_readAgain.remove(path))
            startRead(path);
    }
    if (answer.first)
        emit folderRead(path, answer.found);
}

QModelIndex ETFolderModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, m_root.get()) : QModelIndex();
    const Node *node = nodeOf(parent);
    if (!node || parent.column() != 0 || row >= int(node->children.size()))
        return QModelIndex();
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex ETFolderModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeOf(child);
    return node && node->parent ? indexFor(node->parent) : QModelIndex();
}

int ETFolderModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return 1;
    const Node *node = nodeOf(parent);
    return node && parent.column() == 0 ? int(node->children.size()) : 0;
}

int ETFolderModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool ETFolderModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return true;
    const Node *node = nodeOf(parent);
    // A folder not yet read may hold folders.
    return node && parent.column() == 0 && (!node->answered || !node->children.empty());
}

bool ETFolderModel::canFetchMore(const QModelIndex &parent) const
{
    const Node *node = nodeOf(parent);
    return node && !node->answered && !m_reading.contains(node->path);
}

void ETFolderModel::fetchMore(const QModelIndex &parent)
{
    if (const Node *node = nodeOf(parent))
        startRead(node->path);
}

QVariant ETFolderModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    if (!node)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return node->name;
    case Qt::DecorationRole:
        return node == m_root.get() ? m_driveIcon : m_folderIcon;
    case Qt::ToolTipRole:
        // A name too long for the tree is shortened there; the tip names the whole folder.
        if (m_waiting.contains(node->path))
            return QDir::toNativeSeparators(node->path) + QLatin1Char('\n') + tr("Noch nicht verfügbar");
        return QDir::toNativeSeparators(node->path);
    case Qt::FontRole:
        if (m_bold.contains(node->path)) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return QVariant();
    case Qt::ForegroundRole:
        if (m_waiting.contains(node->path))
            return QBrush(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
        return QVariant();
    case PathRole:
        return node->path;
    default:
        return QVariant();
    }
}

Qt::ItemFlags ETFolderModel::flags(const QModelIndex &index) const
{
    if (!nodeOf(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList ETFolderModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData *ETFolderModel::mimeData(const QModelIndexList &indexes) const
{
    QList<QUrl> urls;
    for (const QModelIndex &index : indexes) {
        if (const Node *node = nodeOf(index))
            urls.append(QUrl::fromLocalFile(node->path));
    }
    auto *mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

QString ETFolderModel::filePath(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node ? node->path : QString();
}

QModelIndex ETFolderModel::indexOf(const QString &path) const
{
    const Node *node = m_nodes.value(QDir::cleanPath(path));
    return node ? indexFor(node) : QModelIndex();
}

bool ETFolderModel::addPlace(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    for (const QString &place : std::as_const(m_places)) {
        if (clean == place || clean.startsWith(folderModelWithSlash(place)))
            return false;
    }
    m_places.append(clean);
    // Folders read before may hold more to show now: inside the place and on the way to it.
    QStringList again;
    for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it) {
        const QString &folder = it.key();
        if (!it.value()->answered || m_reading.contains(folder))
            continue;
        if (folder == clean || folder.startsWith(folderModelWithSlash(clean)) || clean.startsWith(folderModelWithSlash(folder)))
            again.append(folder);
    }
    for (const QString &folder : std::as_const(again))
        startRead(folder);
    return true;
}

void ETFolderModel::read(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (m_nodes.contains(clean))
        startRead(clean);
}

void ETFolderModel::reveal(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    m_revealing.insert(clean);
    startRead(clean);
}

void ETFolderModel::setBold(const QSet<QString> &bold)
{
    const QSet<QString> changed = (bold - m_bold) + (m_bold - bold);
    m_bold = bold;
    for (const QString &path : changed)
        rowChanged(path, {Qt::FontRole});
}

void ETFolderModel::rowChanged(const QString &path, const QList<int> &roles)
{
    if (const Node *node = m_nodes.value(path)) {
        const QModelIndex index = indexFor(node);
        emit dataChanged(index, index, roles);
    }
}

ETFolderModel::Node *ETFolderModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<Node *>(index.internalPointer());
}

QModelIndex ETFolderModel::indexFor(const Node *node) const
{
    return createIndex(node->row, 0, const_cast<Node *>(node));
}

bool ETFolderModel::accepts(const QString &path) const
{
    const bool hidden = path.section(QLatin1Char('/'), -1).startsWith(QLatin1Char('.'));
    for (const QString &place : m_places) {
        // The place itself or a folder on the way to it, hidden or not.
        if (path == place || place.startsWith(folderModelWithSlash(path)))
            return true;
        if (!hidden && path.startsWith(folderModelWithSlash(place)))
            return true;
    }
    return false;
}

bool ETFolderModel::folderLess(const QString &a, const QString &b) const
{
    return folderModelNameLess(m_collator, a, b);
}

ETFolderModel::Node *ETFolderModel::ensureNode(const QString &path, quint64 number)
{
    Node *node = m_root.get();
    for (const QString &name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (Node *child = m_nodes.value(folderModelChildPath(node->path, name))) {
            node = child;
            continue;
        }
        const int row = insertRow(node, name);
        beginInsertRows(indexFor(node), row, row);
        Node *parent = node;
        node = newChild(parent, name, number);
        parent->children.insert(parent->children.begin() + row, std::unique_ptr<Node>(node));
        renumber(parent, row);
        endInsertRows();
    }
    return node;
}

int ETFolderModel::insertRow(const Node *parent, const QString &name) const
{
    const auto at = std::lower_bound(parent->children.cbegin(), parent->children.cend(), name,
                                     [this](const std::unique_ptr<Node> &child, const QString &other) {
                                         return folderLess(child->name, other);
                                     });
    return int(at - parent->children.cbegin());
}

ETFolderModel::Node *ETFolderModel::newChild(Node *parent, const QString &name, quint64 number)
{
    auto *node = new Node;
    node->name = name;
    node->path = folderModelChildPath(parent->path, name);
    node->parent = parent;
    node->seen = number;
    m_nodes.insert(node->path, node);
    return node;
}

void ETFolderModel::renumber(Node *parent, int from)
{
    for (size_t i = size_t(from); i < parent->children.size(); ++i)
        parent->children[i]->row = int(i);
}

void ETFolderModel::setChildren(Node *node, const QStringList &names, quint64 number)
{
    auto &children = node->children;
    const QModelIndex parent = indexFor(node);
    const QSet<QString> wanted(names.cbegin(), names.cend());
    // A folder found by a younger read (the way to a folder looked up meanwhile) stays.
    const auto stays = [&wanted, number](const std::unique_ptr<Node> &child) {
        return wanted.contains(child->name) || child->seen > number;
    };
    // The folders gone, a run of neighbours at a time.
    for (int last = int(children.size()) - 1; last >= 0; --last) {
        if (stays(children[size_t(last)]))
            continue;
        int first = last;
        while (first > 0 && !stays(children[size_t(first - 1)]))
            --first;
        beginRemoveRows(parent, first, last);
        for (int row = first; row <= last; ++row)
            forget(children[size_t(row)].get());
        children.erase(children.begin() + first, children.begin() + last + 1);
        renumber(node, first);
        endRemoveRows();
        last = first;
    }
    QSet<QString> held;
    for (const auto &child : children) {
        held.insert(child->name);
        child->seen = std::max(child->seen, number);
    }
    // The new ones, each run of them that goes between the same two held folders at once.
    for (qsizetype next = 0; next < names.size();) {
        if (held.contains(names.at(next))) {
            ++next;
            continue;
        }
        const int row = insertRow(node, names.at(next));
        qsizetype end = next + 1;
        while (end < names.size() && !held.contains(names.at(end))
               && (size_t(row) == children.size() || folderLess(names.at(end), children[size_t(row)]->name)))
            ++end;
        beginInsertRows(parent, row, row + int(end - next) - 1);
        std::vector<std::unique_ptr<Node>> run;
        for (qsizetype i = next; i < end; ++i)
            run.emplace_back(newChild(node, names.at(i), number));
        children.insert(children.begin() + row, std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
        renumber(node, row);
        endInsertRows();
        next = end;
    }
}

void ETFolderModel::forget(Node *node)
{
    for (const auto &child : node->children)
        forget(child.get());
    unwatch(node);
    m_nodes.remove(node->path);
    m_waiting.remove(node->path);
}

void ETFolderModel::unwatch(Node *node)
{
    if (node->watch < 0)
        return;
    m_watches.remove(node->watch, node->path);
    // Two paths may lead to one folder, which has one watch.
    if (!m_watches.contains(node->watch))
        inotify_rm_watch(m_mailbox->watchFd(), node->watch);
    node->watch = -1;
}

void ETFolderModel::readWatchEvents()
{
    alignas(inotify_event) char buffer[16 * 1024];
    QSet<QString> changed;
    bool overflow = false;
    for (;;) {
        const ssize_t size = ::read(m_mailbox->watchFd(), buffer, sizeof buffer);
        if (size < 0 && errno == EINTR)
            continue;
        if (size <= 0)
            break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= size;) {
            const auto *watchEvent = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + watchEvent->len);
            if (watchEvent->mask & IN_Q_OVERFLOW) {
                overflow = true;
            } else if (watchEvent->mask & IN_IGNORED) {
                // The folder is gone, and its watch with it.
                for (const QString &path : m_watches.values(watchEvent->wd)) {
                    if (Node *node = m_nodes.value(path))
                        node->watch = -1;
                }
                m_watches.remove(watchEvent->wd);
            } else if (watchEvent->mask & IN_ISDIR) {
                for (const QString &path : m_watches.values(watchEvent->wd))
                    changed.insert(path);
            }
        }
    }
    if (overflow) {
        // Too many changes at once to tell them apart: every watched folder is read again.
        for (const QString &path : std::as_const(m_watches))
            changed.insert(path);
    }
    for (const QString &path : std::as_const(changed))
        startRead(path);
}
