#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Reads thumbnails of picture files on a thread of its own, for a screen that shows the file
// it was told of last. A request replaces the one still waiting, so however fast requests
// come, at most one picture is being decoded and one waits; the screen's thread decodes
// nothing (unless no thread can be started: then the request is read at once). Each picture
// read (null when the file could not be read) is announced by thumbnailRead on the thread
// the reader belongs to. The reading thread touches nothing but the reader's own queue: the
// file's name goes in, the picture comes out.
//
// The thread starts with the first request and ends with the reader, which never waits for
// it: a decode in progress (a file on a share that does not answer) is left to end by itself,
// and its picture is dropped.
class ETThumbnailReader : public QObject
{
    Q_OBJECT

public:
    using Reader = std::function<QImage(const QString &path, const QSize &size)>;

    // Thumbnails fit into size (ETImageLoader::loadThumbnail).
    explicit ETThumbnailReader(const QSize &size, QObject *parent = nullptr);
    ~ETThumbnailReader() override;

    QSize size() const { return m_size; }

    // Reads the file's thumbnail after the decode in progress, instead of the request still
    // waiting. An empty path is ignored.
    void request(const QString &path);
    // Forgets the waiting request and drops the pictures of the decode in progress and of
    // any read but not yet announced.
    void discard();

    // Test-only: readers made afterwards read through this function instead of the image
    // loaders; an empty function gives the loaders back.
    static void setReaderForTests(Reader reader);

signals:
    void thumbnailRead(const QString &path, const QImage &thumbnail);

protected:
    bool event(QEvent *event) override;

private:
    // What the reader shares with its thread, which may outlive it.
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable wake;
        // Guarded by mutex from here on; null once the reader has gone.
        ETThumbnailReader *owner = nullptr;
        QString wanted;
        QString readPath;
        QImage readPicture;
        bool hasRead = false;
        bool announcing = false;
        // Raised by discard(): a decode started before it hands nothing over.
        quint64 generation = 0;
        bool started = false;
    };

    static void run(const std::shared_ptr<Shared> &shared, const Reader &read, const QSize &size);
    // On the reader's own thread: announces the picture read last.
    void announce();

    const QSize m_size;
    Reader m_read;
    const std::shared_ptr<Shared> m_shared;
};
