#pragma once

#include "core/etfolderentries.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class ETMailbox;

// Reads the pictures of folders away from the window's thread (ETFolderEntries::pictures),
// on a thread of its own for every request, so that a share that does not answer holds up
// that request only. The answer comes back on the owner's thread as picturesRead(), with the
// number read() handed out; an answer for a reader that has gone is dropped.
class ETFolderPicturesReader : public QObject
{
    Q_OBJECT

public:
    // The most entries looked at in one folder for its pictures, and the most folders and
    // links taken meanwhile (those lead to pictures as well). A folder of more is told as cut.
    static constexpr int kMaxEntries = 1000000;
    static constexpr int kMaxFolders = 100000;

    explicit ETFolderPicturesReader(QObject *parent = nullptr);
    ~ETFolderPicturesReader() override;

    // What read() takes its paths for.
    enum Paths {
        // Folders: each answers with its pictures, or with the error it cannot be read with.
        Folders,
        // What a customer dropped: a picture file answers with itself, a folder with its
        // pictures, anything else with nothing; at most ETImageList::MostPictures in all.
        Dropped,
    };
    // Starts reading the paths (absolute), one after the other; the number of the request,
    // which its answer bears. When no thread can be started, the answer has each path fail
    // with EAGAIN.
    quint64 read(const QStringList &paths, Paths kind = Folders);

signals:
    // The pictures of the paths of the request, in its order.
    void picturesRead(quint64 request, const QList<ETFolderEntries::Pictures> &pictures);

protected:
    bool event(QEvent *event) override;

private:
    class AnswerEvent;

    std::shared_ptr<ETMailbox> m_mailbox;
    quint64 m_requests = 0;
};
