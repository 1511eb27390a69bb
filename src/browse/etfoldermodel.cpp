#include "browse/etfoldermodel.h"

#include "core/etevent.h"
#include "core/etlogging.h"
#include "core/etnamealias.h"
#include "core/etnamefilter.h"
#include "items/etfolderpicturesreader.h"
#include "items/etimagelist.h"
#include "items/etimageloader.h"

#include <QBrush>
#include <QDir>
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
#include <atomic>
#include <cerrno>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a folder's watch reports: folders made, removed or moved in it (and, unasked, the
// unmount of its disk).
constexpr uint32_t kFolderWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

std::function<int(const QString &)> &folderModelDiskHook()
{
    static std::function<int(const QString &)> hook;
    return hook;
}

int &folderModelPatience()
{
    static int patience = ETFolderModel::kPatienceMs;
    return patience;
}

std::pair<QString, int> &folderModelEntryLimit()
{
    static std::pair<QString, int> limit;
    return limit;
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

// Folders by name; two of one name (two spellings that decode alike) by their paths.
template<class Entry> bool folderModelEntryLess(const QCollator &collator, const Entry &a, const Entry &b)
{
    return a.name != b.name ? folderModelNameLess(collator, a.name, b.name) : a.path < b.path;
}

template<class Entries> void folderModelSort(Entries &entries, const QCollator &collator)
{
    std::sort(entries.begin(), entries.end(),
              [&collator](const auto &a, const auto &b) { return folderModelEntryLess(collator, a, b); });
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

bool ETFolderModel::isWithin(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folderModelWithSlash(folder));
}

struct ETFolderModel::Node
{
    QString name;
    QString path;
    // Where it is shown: the path through the names of the rows down to it, which is its path
    // but below an alias. The places and the hidden folders are told by it.
    QString shown;
    Node *parent = nullptr;
    int row = 0;
    // The number of the youngest read that found it.
    quint64 seen = 0;
    std::vector<std::unique_ptr<Node>> children;
    // A read of it has answered: it knows its folders.
    bool answered = false;
    // What its last read found, with that read's number: its folders (sorted), its links (their
    // names by their paths), and the paths of those that lead to folders as their last look-up
    // found them.
    quint64 listed = 0;
    QList<Entry> folders;
    QHash<QString, QString> links;
    QSet<QString> linkFolders;
    Listing listing;
    int watch = -1;
};

// A folder to read (or to look up as a place while it is found), or a link to follow.
struct ETFolderModel::Job
{
    enum Kind { Folder, Link };
    Kind kind = Folder;
    // The folder, or the path of the link.
    QString path;
    // A link: the folder it is in and its name.
    QString folder;
    QString link;
    // A place while it is found: the folder it appears in is watched as well.
    bool lookForPlace = false;
    // The wildcards of the pictures to find in the folder besides its folders; empty: none.
    QStringList pictures;
    int maxEntries = ETFolderModel::kMaxEntries;
    quint64 ticket = 0;
    // Counted up by the reader for every entry it has looked at, so that a folder that is
    // being read is told from one that does not answer.
    std::shared_ptr<std::atomic<qint64>> progress;
};

struct ETFolderModel::Answer
{
    Job job;
    // The folder is one; the link leads to a folder.
    bool found = false;
    // Why the path is no folder, in the system's words.
    QString failure;
    // Sorted.
    QList<Entry> folders;
    QList<Entry> links;
    // Folders whose names are no valid UTF-8 and that have no alias, decoded.
    QStringList unnamedFolders;
    Listing listing;
    // The pictures of the folder, when they were asked for.
    std::optional<ETFolderEntries::Pictures> pictures;
    // The rows down to the folder, for a folder looked up.
    QList<Entry> way;
    int watch = -1;
    int placeWatch = -1;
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
    int watch(const QByteArray &path) const
    {
        return m_watchFd < 0 ? -1 : inotify_add_watch(m_watchFd, path.constData(), kFolderWatchMask);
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
        ETEvent::post<AnswerEvent>(m_model, std::move(answer));
}

void ETFolderModel::setDiskHook(std::function<int(const QString &path)> hook)
{
    folderModelDiskHook() = std::move(hook);
}

void ETFolderModel::setPatienceForTests(int ms)
{
    folderModelPatience() = ms > 0 ? ms : kPatienceMs;
}

void ETFolderModel::setEntryLimitForTests(const QString &folder, int maxEntries)
{
    folderModelEntryLimit() = {QDir::cleanPath(folder), maxEntries};
}

int ETFolderModel::patience()
{
    return folderModelPatience();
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
    m_root->shown = QDir::rootPath();
    m_nodes.insert(m_root->path, m_root.get());
    if (m_mailbox->watchFd() >= 0) {
        m_watchNotifier = new QSocketNotifier(m_mailbox->watchFd(), QSocketNotifier::Read, this);
        connect(m_watchNotifier, &QSocketNotifier::activated, this, &ETFolderModel::readWatchEvents);
    } else {
        qCWarning(lumoBrowse, "folders are not watched for changes: %s", qPrintable(qt_error_string(errno)));
    }
    startRead(m_root->path, Priority::Customer);
}

ETFolderModel::~ETFolderModel()
{
    // Reads still under way answer nobody; the watch ends with the last of them.
    m_mailbox->close();
    delete m_watchNotifier;
}

void ETFolderModel::runJob(const std::shared_ptr<Mailbox> &mailbox, const Job &job,
                           const std::function<int(const QString &)> &hook)
{
    const int injected = hook ? hook(job.path) : 0;
    Answer answer;
    answer.job = job;
    const QByteArray native = QFile::encodeName(job.path);
    if (job.lookForPlace) {
        // Before the look-up, so that the place cannot appear unseen in between.
        answer.placeWatch = mailbox->watch(QFile::encodeName(QFileInfo(job.path).path()));
    }
    struct stat status {};
    if (::stat(native.constData(), &status) != 0)
        answer.failure = qt_error_string(errno);
    else if (!S_ISDIR(status.st_mode))
        answer.failure = qt_error_string(ENOTDIR);
    answer.found = answer.failure.isEmpty();
    if (job.kind == Job::Link) {
        answer.found = answer.found && injected == 0;
    } else if (answer.found) {
        // Before the listing, so that a folder made meanwhile is not missed.
        answer.watch = mailbox->watch(native);
        listOnWorker(answer, injected, job.maxEntries);
        answer.way = wayTo(job.path);
    }
    mailbox->post(std::move(answer));
}

void ETFolderModel::listOnWorker(Answer &answer, int injected, int maxEntries)
{
    const QString &path = answer.job.path;
    // Pictures only when they are asked for: the files of a folder are mostly many, and the
    // names of those not taken are not even decoded.
    const ETNameFilter pictures(answer.job.pictures);
    if (injected != 0) {
        answer.listing.failure = qt_error_string(injected);
        if (!answer.job.pictures.isEmpty()) {
            answer.pictures.emplace();
            answer.pictures->folder = path;
            answer.pictures->error = injected;
        }
        return;
    }
    std::atomic<qint64> *progress = answer.job.progress.get();
    ETFolderEntries::Request request;
    request.maxEntries = maxEntries;
    request.maxFolders = kMaxEntries;
    request.maxFiles = int(ETImageList::MostPictures);
    request.files = &pictures;
    request.progress = progress;
    const ETFolderEntries folder = ETFolderEntries::read(path, request);
    if (folder.error() != 0)
        answer.listing.failure = qt_error_string(folder.error());
    if (folder.isCut())
        qCWarning(lumoBrowse, "folder %s: only its first %d entries are shown", qPrintable(path), maxEntries);
    if (folder.hasMoreFolders())
        qCWarning(lumoBrowse, "folder %s: only %d of its folders are shown", qPrintable(path), kMaxEntries);
    for (const ETFolderEntries::Entry &entry : folder.entries()) {
        if (entry.kind != ETFolderEntries::Folder && entry.kind != ETFolderEntries::Link)
            continue;
        // A name that is no valid UTF-8 is opened through its alias.
        int aliasFolderError = 0;
        const QString opened = ETNameAlias::pathOf(path, entry.bytes, &aliasFolderError);
        if (!opened.isEmpty()) {
            (entry.kind == ETFolderEntries::Folder ? answer.folders : answer.links).append({entry.name, opened});
        } else if (entry.kind == ETFolderEntries::Folder) {
            answer.unnamedFolders.append(entry.name);
            if (aliasFolderError != 0)
                answer.listing.aliasFolderError = aliasFolderError;
        }
    }
    folderModelSort(answer.folders, folderModelCollator());
    if (!answer.job.pictures.isEmpty())
        answer.pictures = folder.pictures(pictures, progress);
}

QList<ETFolderModel::Entry> ETFolderModel::wayTo(const QString &path)
{
    // An alias is made in a folder that is there already, so the way up ends at the root;
    // bounded all the same, by the most folders a path can pass.
    constexpr int kMostSteps = 4096;
    QList<Entry> way;
    QString at = QDir::cleanPath(path);
    for (int step = 0; at != QDir::rootPath() && step < kMostSteps; ++step) {
        way.prepend({at.section(QLatin1Char('/'), -1), at});
        const QString up = ETNameAlias::parentOf(at);
        if (up == at)
            break;
        at = up;
    }
    return way;
}

void ETFolderModel::startRead(const QString &path, Priority priority, bool lookForPlace, bool pictures)
{
    const bool customer = priority == Priority::Customer;
    // Its path names another folder or none. Where the folder of the aliases was the cause,
    // the customer's asking reads the folder that holds it again, which tries the alias again.
    if (const Node *node = m_nodes.value(path); node && !node->listing.named) {
        if (customer && node->listing.aliasFolderError != 0 && node->parent)
            startRead(node->parent->path, Priority::Customer);
        return;
    }
    if (m_reading.contains(path)) {
        ReadAgain &again = m_readAgain[path];
        again.customer = again.customer || customer;
        again.pictures = again.pictures || pictures;
        return;
    }
    if (m_queuedReads.contains(path)) {
        const auto queued = std::find_if(m_queue.begin(), m_queue.end(), [&path](const Job &job) {
            return job.kind == Job::Folder && job.path == path;
        });
        if (pictures)
            queued->pictures = ETImageLoader::nameFilters();
        if (!customer)
            return;
        // The customer waits for it: it goes ahead of the tree's own reads.
        Job job = *queued;
        m_queue.erase(queued);
        m_queuedReads.remove(path);
        submit(job, priority);
        return;
    }
    Job job;
    job.path = path;
    job.lookForPlace = lookForPlace;
    if (pictures)
        job.pictures = ETImageLoader::nameFilters();
    submit(job, priority);
}

void ETFolderModel::startFollow(const QString &folder, const Entry &link)
{
    // A link that does not answer is asked once: the later reads of its folder go on without it.
    if (m_following.contains(link.path))
        return;
    Job job;
    job.kind = Job::Link;
    job.path = link.path;
    job.folder = folder;
    job.link = link.name;
    m_following.insert(link.path);
    submit(job, Priority::Background);
}

void ETFolderModel::submit(Job job, Priority priority)
{
    if (priority == Priority::Background && m_active.size() >= kMaxReaders) {
        if (job.kind == Job::Folder)
            m_queuedReads.insert(job.path);
        m_queue.push_back(job);
        return;
    }
    launch(job);
}

bool ETFolderModel::launch(Job &job)
{
    job.ticket = ++m_tickets;
    if (job.kind == Job::Folder) {
        // One count for the reads of a folder that follow one another, so that a watcher sees
        // it grow as long as the folder is being read.
        std::shared_ptr<std::atomic<qint64>> &progress = m_progress[job.path];
        if (!progress)
            progress = std::make_shared<std::atomic<qint64>>(0);
        job.progress = progress;
    }
    const auto &[limited, limit] = folderModelEntryLimit();
    // A read for the pictures looks further: a folder of many pictures holds few folders.
    const int most = job.pictures.isEmpty() ? kMaxEntries : ETFolderPicturesReader::kMaxEntries;
    job.maxEntries = !limited.isEmpty() && job.path == limited ? limit : most;
    try {
        std::thread(runJob, m_mailbox, job, folderModelDiskHook()).detach();
    } catch (const std::system_error &error) {
        qCWarning(lumoBrowse, "folder %s is not read: %s", qPrintable(job.path), error.what());
        if (job.kind == Job::Link)
            m_following.remove(job.path);
        return false;
    }
    m_active.insert(job.ticket);
    quint64 number = 0;
    if (job.kind == Job::Folder) {
        number = ++m_reads;
        m_reading.insert(job.path, number);
        m_unanswered.insert(job.path);
    }
    QTimer::singleShot(patience(), this, [this, ticket = job.ticket, path = job.path, number] {
        patienceOver(ticket, path, number, 0);
    });
    return true;
}

void ETFolderModel::startQueued()
{
    while (m_active.size() < kMaxReaders && !m_queue.empty()) {
        Job job = m_queue.front();
        m_queue.pop_front();
        if (job.kind == Job::Folder)
            m_queuedReads.remove(job.path);
        launch(job);
    }
}

void ETFolderModel::patienceOver(quint64 ticket, const QString &path, quint64 number, qint64 seen)
{
    // A reader that has not answered by now may wait for a disk that never answers: it gives
    // its place to the next.
    if (m_active.remove(ticket))
        startQueued();
    if (number == 0 || !m_unanswered.contains(path) || m_reading.value(path) != number)
        return;
    // A big folder on a disk that answers is being read: it is looked at again later.
    const qint64 progress = readProgress(path);
    if (progress > seen) {
        QTimer::singleShot(patience(), this, [this, ticket, path, number, progress] {
            patienceOver(ticket, path, number, progress);
        });
        return;
    }
    if (m_waiting.contains(path))
        return;
    m_waiting.insert(path);
    rowChanged(path, {Qt::ForegroundRole, Qt::ToolTipRole});
}

qint64 ETFolderModel::readProgress(const QString &path) const
{
    const std::shared_ptr<std::atomic<qint64>> progress = m_progress.value(QDir::cleanPath(path));
    return progress ? progress->load(std::memory_order_relaxed) : -1;
}

bool ETFolderModel::takePictures(const QString &path, ETFolderEntries::Pictures *pictures)
{
    const auto found = m_pictures.find(QDir::cleanPath(path));
    if (found == m_pictures.end())
        return false;
    *pictures = std::move(*found);
    m_pictures.erase(found);
    return true;
}

bool ETFolderModel::hasPictures(const QString &path) const
{
    return m_pictures.contains(QDir::cleanPath(path));
}

bool ETFolderModel::isReading(const QString &path) const
{
    const QString clean = QDir::cleanPath(path);
    return m_reading.contains(clean) || m_queuedReads.contains(clean);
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
    if (m_active.remove(answer.job.ticket))
        startQueued();
    if (answer.job.kind == Job::Link)
        takeLink(answer);
    else
        takeListing(answer);
}

void ETFolderModel::takeListing(Answer &answer)
{
    const QString path = answer.job.path;
    const quint64 number = m_reading.value(path);
    // A folder where removable media may appear is mostly not there.
    if (!answer.found && !m_placesWhileFound.contains(path))
        qCInfo(lumoBrowse, "folder %s cannot be opened: %s", qPrintable(path), qPrintable(answer.failure));
    else if (!answer.listing.failure.isEmpty())
        qCInfo(lumoBrowse, "folder %s cannot be listed: %s", qPrintable(path), qPrintable(answer.listing.failure));
    m_unanswered.remove(path);
    if (m_waiting.remove(path))
        rowChanged(path, {Qt::ForegroundRole, Qt::ToolTipRole});
    if (answer.placeWatch >= 0 && !m_placeWatches.contains(answer.placeWatch, path))
        m_placeWatches.insert(answer.placeWatch, path);
    if (m_placesWhileFound.contains(path)) {
        if (answer.found)
            addPlace(path);
        else
            removePlace(path);
    }
    if (m_revealing.remove(path) && answer.found) {
        // An alias is a place where the folder it leads to is shown.
        QStringList names;
        for (const Entry &step : std::as_const(answer.way))
            names.append(step.name);
        addPlace(QLatin1Char('/') + names.join(QLatin1Char('/')));
        ensureNode(answer.way, number);
    }
    Node *node = m_nodes.value(path);
    if (node) {
        if (answer.watch >= 0 && answer.watch != node->watch) {
            unwatch(node);
            node->watch = answer.watch;
            m_watches.insert(answer.watch, path);
        }
        // A folder without an alias is shown under its decoded name, where a folder of that
        // very name, which the program opens, goes first.
        QSet<QString> names;
        for (const Entry &folder : std::as_const(answer.folders))
            names.insert(folder.name);
        QStringList unnamed;
        node->folders = answer.folders;
        for (const QString &name : std::as_const(answer.unnamedFolders)) {
            if (names.contains(name))
                continue;
            names.insert(name);
            unnamed.append(name);
            node->folders.append({name, folderModelChildPath(path, name)});
        }
        // The reader sorted the folders; those shown without an alias join them in order.
        if (!unnamed.isEmpty())
            folderModelSort(node->folders, m_collator);
        node->listed = number;
        node->links.clear();
        for (const Entry &link : std::as_const(answer.links))
            node->links.insert(link.path, link.name);
        // Links that led to folders before stay until they are followed again.
        node->linkFolders.intersect(QSet<QString>(node->links.keyBegin(), node->links.keyEnd()));
        node->listing = answer.listing;
        node->answered = true;
        showListing(node);
        for (const QString &name : std::as_const(unnamed)) {
            if (Node *child = m_nodes.value(folderModelChildPath(path, name))) {
                // Its path opens nothing: it is shown, not read.
                child->listing.named = false;
                child->listing.aliasFolderError = answer.listing.aliasFolderError;
                child->answered = true;
                rowChanged(child->path, {});
            }
        }
        for (const Entry &link : std::as_const(answer.links))
            startFollow(path, link);
    } else if (answer.watch >= 0 && !watchInUse(answer.watch)) {
        inotify_rm_watch(m_mailbox->watchFd(), answer.watch);
    }
    // Only the latest list of a folder's pictures is kept, until it is taken.
    if (answer.pictures && answer.found) {
        m_pictures.clear();
        m_pictures.insert(path, std::move(*answer.pictures));
    }
    m_reading.remove(path);
    if (m_readAgain.contains(path)) {
        const ReadAgain again = m_readAgain.take(path);
        startRead(path, again.customer ? Priority::Customer : Priority::Background, false, again.pictures);
    }
    if (!isReading(path))
        m_progress.remove(path);
    emit folderRead(path, answer.found);
}

void ETFolderModel::takeLink(const Answer &answer)
{
    m_following.remove(answer.job.path);
    Node *node = m_nodes.value(answer.job.folder);
    // The link or its folder went away meanwhile.
    if (!node || !node->links.contains(answer.job.path))
        return;
    const bool known = node->linkFolders.contains(answer.job.path);
    if (known == answer.found)
        return;
    if (answer.found)
        node->linkFolders.insert(answer.job.path);
    else
        node->linkFolders.remove(answer.job.path);
    showListing(node);
}

void ETFolderModel::showListing(Node *node)
{
    // The folders are in order already; the links that lead to folders, mostly few, go in
    // between them. A folder of many folders is not sorted again on the window's thread.
    QList<Entry> links;
    for (const QString &link : std::as_const(node->linkFolders))
        links.append({node->links.value(link), link});
    QList<Entry> entries;
    if (links.isEmpty()) {
        entries = node->folders;
    } else {
        folderModelSort(links, m_collator);
        entries.reserve(node->folders.size() + links.size());
        std::merge(node->folders.cbegin(), node->folders.cend(), links.cbegin(), links.cend(),
                   std::back_inserter(entries),
                   [this](const Entry &a, const Entry &b) { return folderModelEntryLess(m_collator, a, b); });
    }
    entries.removeIf([this, node](const Entry &entry) { return !accepts(folderModelChildPath(node->shown, entry.name)); });
    setChildren(node, entries, node->listed);
    // The tree learns so that a folder without folders has nothing to open.
    if (node->children.empty())
        rowChanged(node->path, {});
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
    return node && !node->answered && !m_reading.contains(node->path) && !m_queuedReads.contains(node->path);
}

void ETFolderModel::fetchMore(const QModelIndex &parent)
{
    if (const Node *node = nodeOf(parent))
        startRead(node->path, Priority::Customer);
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
            return QDir::toNativeSeparators(node->shown) + QLatin1Char('\n') + tr("Noch nicht verfügbar");
        return QDir::toNativeSeparators(node->shown);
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

QString ETFolderModel::shownPath(const QString &path) const
{
    const Node *node = m_nodes.value(QDir::cleanPath(path));
    return node ? node->shown : path;
}

ETFolderModel::Listing ETFolderModel::listing(const QString &path) const
{
    const Node *node = m_nodes.value(QDir::cleanPath(path));
    return node ? node->listing : Listing();
}

bool ETFolderModel::addPlace(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    for (const QString &place : std::as_const(m_places)) {
        if (isWithin(clean, place))
            return false;
    }
    m_places.append(clean);
    readWays(clean);
    return true;
}

void ETFolderModel::removePlace(const QString &path)
{
    if (m_places.removeAll(path) > 0)
        readWays(path);
}

void ETFolderModel::readWays(const QString &place)
{
    // Folders read before may hold more or less to show now: inside the place and on the way
    // to it.
    QStringList again;
    for (const Node *node : std::as_const(m_nodes)) {
        if (!node->answered && !m_reading.contains(node->path))
            continue;
        if (isWithin(node->shown, place) || isWithin(place, node->shown))
            again.append(node->path);
    }
    for (const QString &folder : std::as_const(again))
        startRead(folder, Priority::Background);
}

void ETFolderModel::addPlaceWhileFound(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    m_placesWhileFound.insert(clean);
    startRead(clean, Priority::Background, true);
}

void ETFolderModel::read(const QString &path, bool pictures)
{
    const QString clean = QDir::cleanPath(path);
    if (m_nodes.contains(clean))
        startRead(clean, Priority::Customer, false, pictures);
}

void ETFolderModel::reveal(const QString &path, bool pictures)
{
    const QString clean = QDir::cleanPath(path);
    m_revealing.insert(clean);
    startRead(clean, Priority::Customer, false, pictures);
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
        if (isWithin(place, path))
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

ETFolderModel::Node *ETFolderModel::ensureNode(const QList<Entry> &way, quint64 number)
{
    Node *node = m_root.get();
    for (const Entry &step : way) {
        if (Node *child = m_nodes.value(step.path)) {
            node = child;
            continue;
        }
        const int row = insertRow(node, step.name);
        beginInsertRows(indexFor(node), row, row);
        Node *parent = node;
        node = newChild(parent, step, number);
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

ETFolderModel::Node *ETFolderModel::newChild(Node *parent, const Entry &entry, quint64 number)
{
    auto *node = new Node;
    node->name = entry.name;
    node->path = entry.path;
    node->shown = folderModelChildPath(parent->shown, entry.name);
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

void ETFolderModel::setChildren(Node *node, const QList<Entry> &entries, quint64 number)
{
    auto &children = node->children;
    const QModelIndex parent = indexFor(node);
    QSet<QString> wanted;
    for (const Entry &entry : entries)
        wanted.insert(entry.path);
    // A folder shown without an alias that has one now stays in its row under the alias's
    // path: it did not go, and the customer's choice of it stays.
    QList<std::pair<QString, QString>> named;
    for (const auto &child : children) {
        if (child->listing.named || wanted.contains(child->path))
            continue;
        const auto entry = std::find_if(entries.cbegin(), entries.cend(),
                                        [&child](const Entry &candidate) { return candidate.name == child->name; });
        if (entry == entries.cend() || m_nodes.contains(entry->path))
            continue;
        named.append({child->path, entry->path});
        m_nodes.remove(child->path);
        child->path = entry->path;
        child->listing = Listing();
        child->answered = false;
        m_nodes.insert(child->path, child.get());
    }
    // A folder found by a younger read (the way to a folder looked up meanwhile) stays.
    const auto stays = [&wanted, number](const std::unique_ptr<Node> &child) {
        return wanted.contains(child->path) || child->seen > number;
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
        held.insert(child->path);
        child->seen = std::max(child->seen, number);
    }
    // The new ones, each run of them that goes between the same two held folders at once.
    for (qsizetype next = 0; next < entries.size();) {
        if (held.contains(entries.at(next).path)) {
            ++next;
            continue;
        }
        const int row = insertRow(node, entries.at(next).name);
        qsizetype end = next + 1;
        while (end < entries.size() && !held.contains(entries.at(end).path)
               && (size_t(row) == children.size() || folderLess(entries.at(end).name, children[size_t(row)]->name)))
            ++end;
        beginInsertRows(parent, row, row + int(end - next) - 1);
        std::vector<std::unique_ptr<Node>> run;
        for (qsizetype i = next; i < end; ++i)
            run.emplace_back(newChild(node, entries.at(i), number));
        children.insert(children.begin() + row, std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
        renumber(node, row);
        endInsertRows();
        next = end;
    }
    for (const auto &[from, to] : std::as_const(named)) {
        rowChanged(to, {});
        emit folderNamed(from, to);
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
    // Two paths may lead to one folder, which has one watch; a folder where a place may
    // appear keeps it as well.
    if (!watchInUse(node->watch))
        inotify_rm_watch(m_mailbox->watchFd(), node->watch);
    node->watch = -1;
}

bool ETFolderModel::watchInUse(int watch) const
{
    return m_watches.contains(watch) || m_placeWatches.contains(watch);
}

void ETFolderModel::readWatchEvents()
{
    alignas(inotify_event) char buffer[16 * 1024];
    QSet<QString> changed;
    QSet<QString> places;
    QStringList unmounted;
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
            } else if (watchEvent->mask & IN_UNMOUNT) {
                // The disk went, the folder where it was mounted may stay; whoever follows
                // the tree has it read again, unless an automounter keeps the place.
                for (const QString &path : m_watches.values(watchEvent->wd))
                    unmounted.append(path);
            } else if (watchEvent->mask & IN_IGNORED) {
                // The folder is gone, and its watch with it.
                for (const QString &path : m_watches.values(watchEvent->wd)) {
                    Node *node = m_nodes.value(path);
                    if (node && node->watch == watchEvent->wd)
                        node->watch = -1;
                }
                m_watches.remove(watchEvent->wd);
                m_placeWatches.remove(watchEvent->wd);
            } else if (watchEvent->mask & IN_ISDIR) {
                for (const QString &path : m_watches.values(watchEvent->wd))
                    changed.insert(path);
                for (const QString &place : m_placeWatches.values(watchEvent->wd))
                    places.insert(place);
            }
        }
    }
    if (overflow) {
        // Too many changes at once to tell them apart: every watched folder is read again,
        // a few at a time.
        for (const QString &path : std::as_const(m_watches))
            changed.insert(path);
        places += m_placesWhileFound;
    }
    for (const QString &path : std::as_const(changed))
        startRead(path, Priority::Background);
    for (const QString &place : std::as_const(places))
        startRead(place, Priority::Background, true);
    for (const QString &path : std::as_const(unmounted))
        emit folderUnmounted(path);
}
