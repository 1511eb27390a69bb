#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

class ETImage;
class ETImageListModel;

// Loads the thumbnail of every picture of a list into the image cache, one after the other
// on a thread of its own at low priority, before the colour sorter arranges them. The
// pictures are taken from the list when the loader is made, on the window's thread; the
// thread only asks the cache.
//
// A stop request ends the thread before its next picture. Nobody waits for it: a picture on
// a share that does not answer may hold the thread for minutes, so the loader's destructor
// makes the request and goes; the thread ends after the picture it reads by itself and
// tells nobody. The thread is never terminated.
class ETSortImgLoader : public QObject
{
    Q_OBJECT

public:
    explicit ETSortImgLoader(ETImageListModel *model, QObject *parent = nullptr);
    ~ETSortImgLoader() override;

    int pictureCount() const { return int(m_pictures.size()); }
    // Starts the thread; once only.
    void start();
    void requestStop();
    bool stopRequested() const;

    // Waits at most that long until no loader thread is left, those of loaders that went
    // included, so that the photos they read outlive them (a test's next case); whether none
    // is left.
    static bool waitForThreadsLeftBehind(std::chrono::milliseconds most);

signals:
    // One row done (a row without a picture counts as done).
    void imageIsLoaded();
    // Every row done, or the stop came.
    void ended();

protected:
    bool event(QEvent *event) override;

private:
    class LoadedEvent;
    class EndedEvent;
    // What the loader shares with its thread, which may outlive it.
    struct Shared;
    static void run(const std::shared_ptr<Shared> &shared, const QList<QPointer<ETImage>> &pictures);

    QList<QPointer<ETImage>> m_pictures;
    std::shared_ptr<Shared> m_shared;
    bool m_started = false;
};
