#pragma once

#include "document/etprojectreading.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class ETImage;
class ETMailbox;
class ETUserProgress;
class QTimer;

// Opens a project (or an older book's file) for the window without the window's thread ever
// waiting for the customer's disk: the file is read, and the picture files it names looked
// at, on a thread of its own (ETProjectReading), then the facts of those pictures (their sizes)
// by looks of ETPhotoLooks, while the window goes on behind the waiting box "Lade Editor",
// whose "Abbrechen" ends the opening. The pictures are asked for in their order by a few
// lanes of looks at once (as many as the image cache decodes on): a lane's first look reads
// one picture, and each next one, given once the last has answered all of its own, four times
// as many as the last, up to kMostALook, so that a local folder costs few looks and a share
// few pictures held up behind one that does not answer. A look that has answered nothing within
// kPictureWait is set aside with the pictures it still holds, and its lane starts anew with
// one picture. The reading is handed over once every picture has answered, or once
// kFactsBound has passed: a picture whose file has not answered by then (a share) does not
// hold the document up, which is built with what the file stored of it
// (ETPhotoFunSVGRenderer::createArea) or without it, as without its file (the older books'
// imports). A thread that is still in a file when the opening ends is left behind; it answers
// nobody.
//
// Without a window (a batch run, another thread) all of it is done at once, as before.
class ETProjectOpening : public QObject
{
    Q_OBJECT

public:
    // How long the pictures' facts are waited for once the file is read, and how long a look
    // that answers nothing before the next pictures are looked at.
    static constexpr std::chrono::milliseconds kFactsBound{5000};
    static constexpr std::chrono::milliseconds kPictureWait{1000};
    // How many pictures a look is given at the most.
    static constexpr qsizetype kMostALook = 16;

    using Done = std::function<void(const ETProjectReading &reading)>;
    // Reads the file and calls `done` with the reading on the window's thread, only while
    // `context` lives and unless the customer cancelled; without a window before it returns.
    static void start(const QFileInfo &file, QObject *context, Done done,
                      ETProjectReading::Roots roots = ETProjectReading::Roots::OfProjects);

    // The openings not ended yet (test-only).
    static int underWay();
    // The bounds for the openings started from now on (test-only); zero or less restores them.
    static void setBoundsForTests(std::chrono::milliseconds picture, std::chrono::milliseconds facts);

protected:
    bool event(QEvent *event) override;

private:
    ETProjectOpening(QObject *context, Done done);
    ~ETProjectOpening() override;

    // On the window's thread, once the file is read: waits for the pictures' facts.
    void fileRead(const ETProjectReading &reading);
    // Gives the next pictures to new looks of the lanes that have none under way.
    void lookAtNext();
    // Sets aside the looks that have answered nothing for kPictureWait, and waits for the
    // next one that might.
    void setAsideSilentLooks();
    // Hands the reading over (once).
    void finish();
    // Ends the opening without a document.
    void cancel();
    // Closes the box and lets the opening go; false when it has ended before.
    bool end();

    Done m_done;
    std::shared_ptr<ETMailbox> m_mailbox;
    std::unique_ptr<ETUserProgress> m_progress;
    ETProjectReading m_reading;
    // The photos whose facts are not known yet, the next one to give to a look, and how many
    // have answered.
    QList<QPointer<ETImage>> m_photos;
    qsizetype m_next = 0;
    qsizetype m_answered = 0;
    // The looks under way and not set aside, each with when it began or last answered, and
    // those set aside; how many pictures each lane gives its next look.
    struct Look;
    QList<std::shared_ptr<Look>> m_looks;
    QList<std::shared_ptr<Look>> m_setAside;
    QList<qsizetype> m_lanes;
    QTimer *m_pictureWait = nullptr;
    bool m_read = false;
    bool m_ended = false;
};
