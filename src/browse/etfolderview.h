#pragma once

#include "core/etfolderentries.h"

#include <QByteArray>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QSet>
#include <QWidget>

#include <functional>

class ETAbstractItem;
class ETFolderModel;
class ETImage;
class QFileInfo;
class QModelIndex;
class QTreeView;

// The folder tree of the picture panels: the folders of the places a customer keeps his
// pictures in (his home, the folders where removable media appear while they are there, the
// other mounted disks and shares as they come, any folder selected on request) and the folders
// on the way to them, no hidden ones and no files. Every folder
// that holds a picture in use in a product is shown in bold together with its ancestors.
// Reports the folder the user selects and selects a folder on request. Folders that appear
// or vanish while the tree is shown do not move the row under the mouse.
//
// A folder is reported or selected only once it has answered a look-up away from the window's
// thread (see ETFolderModel): a share that does not answer leaves the window as it was. A
// folder the customer chose that cannot be shown (it does not answer, answers as no folder,
// may not be read, or went away) is reported as unavailable, with a line that tells him why.
class ETFolderView : public QWidget
{
    Q_OBJECT

public:
    // What the view takes from the machine: the kernel's mount table, and the folders where
    // removable media appear.
    struct Machine
    {
        QByteArray mountTable;
        QStringList mediaFolders;
    };
    // Test hook: the machine the views made afterwards take; their mount table is asked again
    // on readMountTable(). Empty (the default): this machine, whose mount table is followed.
    static void setMachineHook(std::function<Machine()> hook);

    explicit ETFolderView(QWidget *parent = nullptr);
    ~ETFolderView() override;

    // Selects the folder, expanding the tree down to it (and the folder itself when
    // `expand` is set), once a look-up of it has answered as a folder; nothing happens for a
    // path that names no folder. False for an empty path. The tree reads folders in the
    // background: the selection is brought into view again once its parent is read. A later
    // request, or a click in the tree, replaces one whose look-up has not answered yet.
    bool selectPath(const QString &path, bool expand = true);
    // As selectPath() for the first of the paths that is a folder, trying them in turn: the
    // folder to start in.
    bool selectFirstFolder(const QStringList &paths, bool expand = true);
    // True while nodeSelected() reports the folder that selectFirstFolder() found: the start,
    // which is no choice of the customer's.
    bool isReportingStart() const { return m_reportingStart; }
    // The selected folder's absolute path; empty without a selection.
    QString selectedPath() const;
    // The pictures found in the folder reported last by nodeSelected(), read with it away from
    // the window's thread; once. False when there are none to take (the folder was reported
    // from an earlier read): whoever shows them reads them himself.
    bool takePictures(const QString &path, ETFolderEntries::Pictures *pictures);
    // Whether the folder is shown in bold.
    bool isBold(const QString &path) const;
    QTreeView *treeView() const { return m_tree; }
    // Whether a mounted file system is a place of pictures: a disk or share of its own, or
    // the desktop's mount of phones and cameras; not the root, not a folder of the system or
    // a store of a package manager, not hidden, and not a file system of the kernel or of memory.
    static bool isPicturePlace(const QString &mountPoint, const QByteArray &fileSystemType);
    // The places of pictures in a mount table as the kernel writes it ("/proc/self/mounts"),
    // each once, in the table's order. Reads at most kMaxMounts lines.
    static QStringList picturePlaces(const QByteArray &mountTable);
    // Every mount point of a mount table, each once. Reads at most kMaxMounts lines.
    static QStringList mountPoints(const QByteArray &mountTable);
    // The mount points of an automounter ("autofs"), each once: they stay in the table while
    // the share mounted on demand below or on them comes and goes.
    static QStringList automountPoints(const QByteArray &mountTable);
    static constexpr int kMaxMounts = 4096;
    static constexpr qint64 kMaxMountTableBytes = 1024 * 1024;

public slots:
    // Takes the mount table again: disks and shares mounted since are places, and the folders
    // where one was mounted or unmounted are read again. Called whenever the kernel says the
    // table changed.
    void readMountTable();

signals:
    void nodeSelected(const QString &path);
    // The folder chosen cannot be shown (now): its pictures' list says so with `notice`.
    void nodeUnavailable(const QString &path, const QString &notice);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void newImageMapped(const QFileInfo &file, ETImage *photo);
    void itemChanged(ETAbstractItem *item);
    void currentChanged(const QModelIndex &current);
    void folderRead(const QString &path, bool found);
    // A disk was unmounted from the folder, or from one it lies in: what is there now is read,
    // and a selection on it is no more; not so for a share an automounter keeps.
    void unmounted(const QString &path);
    // Around a change of the rows: whether the selected folder goes with them.
    void rowsGoing(const QModelIndex &parent, int first, int last);
    void rowsGone();
    // Computes the bold folders afresh from the usage counts of the registered photos.
    void updateBoldFolders();
    // Around a change of the rows: remember the row under the mouse (or the first shown) and
    // scroll it back to where it was.
    void holdRows();
    void restoreRows();

private:
    // The disk of a folder was removed; when the selection was on it, it is no more.
    void diskRemoved(const QString &path);
    bool isKeptByAutomounter(const QString &path) const;
    // While the folder chosen has not answered: says in its list whether it is being read or
    // does not answer (`seen`: the reader's progress at the last look), and looks again later.
    void tellWaiting(const QString &path, qint64 seen);
    void scheduleBoldUpdate();
    bool request(const QStringList &paths, bool expand, bool start);
    void select(const QString &path);
    // Reports a folder that has answered as one: selected, or unavailable when it may not be
    // read.
    void report(const QString &path);
    // The selection is taken away (the folder went): the list shows why.
    void dropSelection(const QString &path, const QString &notice);
    // A folder as the customer is told of it: where the tree shows it (an alias's path is
    // elsewhere).
    QString shownPath(const QString &path) const;

    ETFolderModel *m_model;
    QTreeView *m_tree;
    // The folders a request wants selected, the first one being looked up.
    QStringList m_wanted;
    bool m_expandWanted = true;
    // Whether the folders wanted are those to start in, and whether the one found is reported.
    bool m_wantedStart = false;
    bool m_reportingStart = false;
    // The folder just found for a request: its selection is reported at once.
    QString m_answered;
    // The folder the user selected, reported once its look-up answers, and what its list was
    // told meanwhile.
    QString m_reporting;
    QString m_toldWaiting;
    QString m_pendingPath;
    // The selected folder while the rows it is among are removed, and where it was shown.
    QString m_selectionGoing;
    QString m_selectionGoingShown;
    // The mount points of the last mount table read.
    QSet<QString> m_mountPoints;
    QStringList m_automounts;
    bool m_mountsRead = false;
    QPersistentModelIndex m_heldRow;
    int m_heldTop = 0;
    bool m_boldUpdateScheduled = false;
};
