#pragma once

#include <QAbstractItemModel>
#include <QCollator>
#include <QHash>
#include <QIcon>
#include <QMultiHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class QSocketNotifier;

// The folders of the tree a customer picks the folder of his pictures in: the root, the places
// (home, where removable media appear, mounted disks and shares, folders chosen on request)
// with every folder inside them but the hidden ones, and the folders on the way to them.
//
// The window's thread never touches the disk here. A folder is read on a thread of its own
// when the tree opens it or it is looked up, and the answer comes back as an event: a share
// that does not answer holds up its own read only, and its row shows as not yet available
// meanwhile. The places are taken by name; they are read when they are opened. Folders that
// were read are watched and read again when folders come or go in them.
class ETFolderModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The path of a row (the number QFileSystemModel uses for it).
    static constexpr int PathRole = Qt::UserRole + 1;
    // The most entries taken from one folder.
    static constexpr int kMaxEntries = 100000;
    // How long a read may take before its row shows as not yet available.
    static constexpr int kPatienceMs = 300;

    // Test hook: called on the reading thread with the path it is about to touch, before a
    // folder is read and before a link in it is followed. The tests block in it as a share
    // that no longer answers does. Empty (the default): nothing is called.
    static void setDiskHook(std::function<void(const QString &path)> hook);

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

    // A folder below which the tree shows every folder; false when it is shown already.
    bool addPlace(const QString &path);
    // Reads a folder the tree holds anew; folderRead() answers.
    void read(const QString &path);
    // Looks a folder up; once it answers as a folder it is a place, the tree holds it with the
    // way to it, and folderRead() says so.
    void reveal(const QString &path);

    // Takes the folders to show in bold and repaints the rows whose state changed.
    void setBold(const QSet<QString> &bold);
    bool isBold(const QString &path) const { return m_bold.contains(path); }

signals:
    // A read or look-up of the folder has answered; `found` is false for what is no folder.
    void folderRead(const QString &path, bool found);

protected:
    bool event(QEvent *event) override;

private:
    struct Node;
    struct Answer;
    class Mailbox;
    class AnswerEvent;

    static void readOnWorker(const std::shared_ptr<Mailbox> &mailbox, const QString &path,
                             const std::function<void(const QString &)> &hook);

    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexFor(const Node *node) const;
    bool accepts(const QString &path) const;
    bool folderLess(const QString &a, const QString &b) const;
    Node *ensureNode(const QString &path, quint64 number);
    int insertRow(const Node *parent, const QString &name) const;
    Node *newChild(Node *parent, const QString &name, quint64 number);
    void renumber(Node *parent, int from);
    void setChildren(Node *node, const QStringList &names, quint64 number);
    void forget(Node *node);
    void unwatch(Node *node);
    void startRead(const QString &path);
    void takeAnswer(Answer &answer);
    void showWaiting(const QString &path, quint64 number);
    void readWatchEvents();
    void rowChanged(const QString &path, const QList<int> &roles);

    std::shared_ptr<Mailbox> m_mailbox;
    std::unique_ptr<Node> m_root;
    QHash<QString, Node *> m_nodes;
    QStringList m_places;
    QSet<QString> m_bold;
    // The reads under way, each with its number, and those to be done again after them.
    QHash<QString, quint64> m_reading;
    quint64 m_reads = 0;
    QSet<QString> m_readAgain;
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
