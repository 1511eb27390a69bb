#pragma once

#include "core/etfolderentries.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QHash>
#include <QIcon>
#include <QMultiHash>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>
#include <list>
#include <memory>

class QSocketNotifier;

// The folders of the tree a customer picks the folder of his pictures in: the root, the places
// (home, where removable media appear, mounted disks and shares, folders chosen on request)
// with every folder inside them but the hidden ones, and the folders on the way to them.
//
// The window's thread never touches the disk here. A folder is read on a thread of its own
// when the tree opens it or it is looked up, and the answer comes back as an event; each link
// in it is followed by a look-up of its own afterwards. A share that does not answer holds up
// its own read or look-up only, and its row shows as not yet available meanwhile. The places
// are taken by name; they are read when they are opened. Folders that were read are watched
// and read again when folders come or go in them or their disk is unmounted.
//
// Names are the file system's bytes as the program decodes every local name (QFile::decodeName).
// A folder whose name is no valid UTF-8 is shown under its decoded name and opened through its
// alias (ETNameAlias): the alias is its path, and the folders in it are below the alias. Where
// no alias can be made, the folder is shown but not read. The tree places an alias where the
// folder it leads to is, and says where that is in its tooltip.
class ETFolderModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The path of a row (the number QFileSystemModel uses for it).
    static constexpr int PathRole = Qt::UserRole + 1;
    // The most entries looked at in one folder, and the most folders taken from it; a read
    // that finds the folder's pictures as well looks further (ETFolderPicturesReader).
    static constexpr int kMaxEntries = 100000;
    // How long a read or look-up may take before its row shows as not yet available; past it,
    // it no longer counts among the readers under way (a share that does not answer).
    static constexpr int kPatienceMs = 300;
    // The most reads and look-ups under way at once that the tree starts on its own (after the
    // changes it is told of); those the customer asks for start at once.
    static constexpr int kMaxReaders = 4;

    // What the last read of a folder found besides its folders.
    struct Listing
    {
        // False for a folder whose name is no valid UTF-8 and that has no alias: it is not read.
        bool named = true;
        // Why the folder could not be listed; empty when it could.
        QString failure;
        // Why folders in it whose names are no valid UTF-8 have no alias, when the folder of
        // the aliases is the cause (an errno value, see ETNameAlias::pathOf); else 0.
        int aliasFolderError = 0;
    };

    // Test hook: called on the reading thread with the path it is about to touch, before a
    // folder is read and before a link in it is followed. The tests block in it as a share
    // that no longer answers does. A number other than 0 is the error the folder's listing
    // then fails with, as a folder the user may not read does. Empty (the default): nothing
    // is called.
    static void setDiskHook(std::function<int(const QString &path)> hook);
    // Test hooks: the patience in milliseconds instead of kPatienceMs (0 restores it), and
    // the most entries taken from one folder instead of kMaxEntries (an empty path: none).
    static void setPatienceForTests(int ms);
    static void setEntryLimitForTests(const QString &folder, int maxEntries);
    static int patience();
    // Whether the path is the folder or lies inside it (both clean and absolute).
    static bool isWithin(const QString &path, const QString &folder);

    explicit ETFolderModel(QObject *parent = nullptr);
    ~ETFolderModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    QString filePath(const QModelIndex &index) const;
    // The row of a folder the tree holds; invalid for any other path.
    QModelIndex indexOf(const QString &path) const;
    // Where a folder the tree holds is shown, through the names of the rows down to it (an
    // alias's path is elsewhere); the path itself for any other path.
    QString shownPath(const QString &path) const;
    // What the last read of a folder the tree holds found; the defaults for any other path.
    Listing listing(const QString &path) const;

    // A folder below which the tree shows every folder; false when it is shown already.
    bool addPlace(const QString &path);
    // A folder that is a place while it is a folder (where removable media appear): looked up
    // now and again whenever folders come or go beside it.
    void addPlaceWhileFound(const QString &path);
    // Reads a folder the tree holds anew; folderRead() answers. With `pictures`, the read finds
    // the folder's pictures as well, for takePictures().
    void read(const QString &path, bool pictures = false);
    // Looks a folder up; once it answers as a folder it is a place, the tree holds it with the
    // way to it, and folderRead() says so. `pictures` as for read().
    void reveal(const QString &path, bool pictures = false);
    // The pictures the latest read that was asked for them found in the folder, once; false
    // when there are none to take (no such read has answered since they were last taken).
    bool takePictures(const QString &path, ETFolderEntries::Pictures *pictures);
    bool hasPictures(const QString &path) const;
    // Whether a read of the folder is under way or waits for a reader.
    bool isReading(const QString &path) const;
    // How many entries the reads of the folder under way have looked at so far, counted on
    // through reads that follow one another; -1 without one. A count that does not grow is a
    // disk that does not answer.
    qint64 readProgress(const QString &path) const;

    // Takes the folders to show in bold and repaints the rows whose state changed.
    void setBold(const QSet<QString> &bold);
    bool isBold(const QString &path) const { return m_bold.contains(path); }

signals:
    // A read or look-up of the folder has answered; `found` is false for what is no folder.
    void folderRead(const QString &path, bool found);
    // The disk the folder was on has been unmounted. It is not read again here: an automount
    // that expired comes back when it is read, and a place that is kept needs no reading.
    void folderUnmounted(const QString &path);
    // A folder whose name is no valid UTF-8 and that had no alias has one now: it stays in its
    // row, opened by the alias's path from now on.
    void folderNamed(const QString &from, const QString &to);

protected:
    bool event(QEvent *event) override;

private:
    struct Node;
    // A folder or link in a folder: its name as shown, and the path it is opened by (the alias
    // of a name that is no valid UTF-8).
    struct Entry
    {
        QString name;
        QString path;
    };
    struct Job;
    struct Answer;
    class Mailbox;
    class AnswerEvent;

    static void runJob(const std::shared_ptr<Mailbox> &mailbox, const Job &job,
                       const std::function<int(const QString &)> &hook);
    static void listOnWorker(Answer &answer, int injected, int maxEntries);
    // The rows from the root down to the folder: through the folder an alias leads back to.
    static QList<Entry> wayTo(const QString &path);

    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexFor(const Node *node) const;
    bool accepts(const QString &path) const;
    bool folderLess(const QString &a, const QString &b) const;
    Node *ensureNode(const QList<Entry> &way, quint64 number);
    int insertRow(const Node *parent, const QString &name) const;
    Node *newChild(Node *parent, const Entry &entry, quint64 number);
    void renumber(Node *parent, int from);
    void setChildren(Node *node, const QList<Entry> &entries, quint64 number);
    void showListing(Node *node);
    void forget(Node *node);
    void unwatch(Node *node);
    bool watchInUse(int watch) const;
    void removePlace(const QString &path);
    void readWays(const QString &place);

    enum class Priority { Customer, Background };
    // What a read is to be done again for, after the one under way.
    struct ReadAgain
    {
        bool customer = false;
        bool pictures = false;
    };
    void startRead(const QString &path, Priority priority, bool lookForPlace = false, bool pictures = false);
    void startFollow(const QString &folder, const Entry &link);
    void submit(Job job, Priority priority);
    bool launch(Job &job);
    void startQueued();
    // `seen`: the progress of the read when it was last looked at.
    void patienceOver(quint64 ticket, const QString &path, quint64 number, qint64 seen);
    void takeAnswer(Answer &answer);
    void takeListing(Answer &answer);
    void takeLink(const Answer &answer);
    void readWatchEvents();
    void rowChanged(const QString &path, const QList<int> &roles);

    std::shared_ptr<Mailbox> m_mailbox;
    std::unique_ptr<Node> m_root;
    QHash<QString, Node *> m_nodes;
    QStringList m_places;
    // Places while they are folders, and the watches of the folders they appear in.
    QSet<QString> m_placesWhileFound;
    QMultiHash<int, QString> m_placeWatches;
    QSet<QString> m_bold;
    // The reads under way, each with its number, those waiting for a reader, and those to be
    // done again after them (true: for the customer).
    QHash<QString, quint64> m_reading;
    QHash<QString, std::shared_ptr<std::atomic<qint64>>> m_progress;
    quint64 m_reads = 0;
    QSet<QString> m_queuedReads;
    QHash<QString, ReadAgain> m_readAgain;
    // The pictures of the folder last read for them, until they are taken.
    QHash<QString, ETFolderEntries::Pictures> m_pictures;
    // Links being followed or waiting for a reader, by the path they lead from.
    QSet<QString> m_following;
    // Jobs waiting for a reader; the tickets of the jobs under way within their patience.
    std::list<Job> m_queue;
    QSet<quint64> m_active;
    quint64 m_tickets = 0;
    // Reads without an answer yet, and of those the ones that took longer than the patience.
    QSet<QString> m_unanswered;
    QSet<QString> m_waiting;
    QSet<QString> m_revealing;
    QMultiHash<int, QString> m_watches;
    QSocketNotifier *m_watchNotifier = nullptr;
    QCollator m_collator;
    QIcon m_folderIcon;
    QIcon m_driveIcon;
};
