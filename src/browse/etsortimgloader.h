#pragma once

#include <QList>
#include <QPointer>
#include <QThread>

#include <atomic>

class ETImage;
class ETImageListModel;

// Loads the thumbnail of every picture of a list into the image cache, one after the other
// at low priority, before the colour sorter arranges them. The pictures are taken from the
// list when the loader is made, on the GUI thread; the thread only asks the cache.
//
// A stop request ends the thread between two pictures; the destructor makes one and waits.
// The thread is never terminated.
class ETSortImgLoader : public QThread
{
    Q_OBJECT

public:
    explicit ETSortImgLoader(ETImageListModel *model, QObject *parent = nullptr);
    ~ETSortImgLoader() override;

    int pictureCount() const { return int(m_pictures.size()); }
    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }

signals:
    // One row done (a row without a picture counts as done).
    void imageIsLoaded();
    // Every row done, or the stop came.
    void ended();

protected:
    void run() override;

private:
    QList<QPointer<ETImage>> m_pictures;
    std::atomic_bool m_stop{false};
};
