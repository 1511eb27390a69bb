#pragma once

#include <QDir>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class ETUserProgress;
struct ETWriteFailure;

// A copy of a picture's file into a folder, as a save makes one for its product, in three
// steps so that the window's thread asks nothing of the disk: what the copy needs of the
// photos is taken on the window's thread (ETImage::folderCopy, ofFile), the files are looked
// at and copied on any thread (make, which touches no photo), and the photo of what was made
// is taken on the window's thread again (ETImage::takeFolderCopy). makeAll() makes a save's
// copies where the disk cannot hold up the window.
class ETImageFolderCopy
{
public:
    // What make() came to.
    enum Outcome {
        NotMade,
        // A copy made into the folder before still stands and serves.
        Standing,
        // No copy: the file lies in the folder already and serves as it is.
        InFolder,
        // No copy: the file is missing; the photo keeps its name.
        Missing,
        // A new copy.
        Made,
        Failed
    };

    // A plain copy of the file into the folder, under its name or the first free one beside
    // it; a missing file is no failure and makes nothing.
    static ETImageFolderCopy ofFile(const QString &path, const QString &customerName, const QString &folder);
    // The folder as copies into it are known by: its absolute path, no disk asked.
    static QString folderKey(const QDir &folder);

    // Looks at the files and copies as planned, on any thread. `taken` names paths in the
    // folder that stand for other photos, which the copy does not take although their files
    // went. `commit`, when given, is asked just before the new copy takes its name and is
    // made no copy when it answers false. False when the copy failed, with why it could not be
    // written in `failure` when given (nothing there when the source could not be read).
    bool make(const QSet<QString> &taken, const std::function<bool()> &commit = {},
              ETWriteFailure *failure = nullptr);

    Outcome outcome() const { return m_outcome; }
    // The file the copy or the picture itself stands on after make(): what the product shows.
    QString shownPath() const { return m_shown; }
    // Whether that file is there.
    bool shownExists() const { return m_shownExists; }
    QString customerName() const { return m_customerName; }

    // Makes the copies one after the other as make() does, `taken` for all of them. With a
    // window, on a thread of its own while the window's thread waits behind the box
    // (ETWindowPictureWait: `label`, the copies counted, a picture whose file keeps them
    // waiting named, "Abbrechen" ending them); without one, at once where it is asked. False
    // when a copy failed (why in `failure`) or the wait ended first (`cancelled` then true):
    // the new copies made go again, and a copy still under way once its file answers takes no
    // name. Where the system gives no thread nothing is copied, which fails as well (the
    // system's error in `failure`): copied on the window's thread, a file of a share that does
    // not answer would hold the window. After success the copies tell what became of them.
    static bool makeAll(QList<ETImageFolderCopy> &copies, const QSet<QString> &taken, ETUserProgress *box,
                        const QString &label, ETWriteFailure *failure, bool *cancelled);
    // The threads of makeAll() still under way, those whose wait ended included (test-only).
    static int threadsUnderWay();

private:
    friend class ETImage;

    // The picture's file, then those of the photos it was copied from, each with the file of
    // its standing copy in the folder (empty without one).
    struct Source
    {
        QString path;
        QString standing;
    };
    // Makes the source's new copy, unless its file lies in the folder or is missing.
    bool copySource(qsizetype source, const QSet<QString> &taken, const std::function<bool()> &commit,
                    ETWriteFailure *failure);

    QString m_folder;
    QString m_customerName;
    QList<Source> m_chain;
    // Standing copies and copies of the photos it was copied from count (a save's copies); a
    // plain copy takes the file as it is.
    bool m_followsCopies = true;

    Outcome m_outcome = NotMade;
    // The place in the chain of the photo the outcome is of.
    qsizetype m_source = 0;
    QString m_shown;
    bool m_shownExists = false;
};
