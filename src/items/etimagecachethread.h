#pragma once

#include "core/etthread.h"
#include "core/etwaitcondition.h"
#include "items/etimage.h"
#include "items/etimagecachesizedescription.h"
#include "items/etimagefxs.h"
#include "platform/picturebasics/etpicturefiledoor.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include <time.h>

class ETImageMetaData;

// One picture the loader thread is to decode: a photo in a size class with effects. The
// photo's current file and suffix are copied when the job is made, on the thread that holds
// the photo, so the loader thread reads the file and never touches the photo itself; the
// photo travels back to the cache only as a guarded pointer, which the cache looks at on its
// own thread. Two jobs are equal when photo, size class and effects are.
class ETImageCacheThreadJob
{
public:
    ETImageCacheThreadJob() = default;
    ETImageCacheThreadJob(ETImage *photo, ETImageCacheSizeDescription sizeClass, ETImageFXs effects);

    bool operator==(const ETImageCacheThreadJob &other) const;

    QPointer<ETImage> photo;
    // Absolute path of the photo's current file and its original's lower-case suffix.
    QString path;
    QString suffix;
    ETImageCacheSizeDescription sizeClass = ETImageCacheThumbnail;
    ETImageFXs effects = 0;
    // The setting "useExifOrientation" when the job was made: the decoding thread never
    // reads the settings, which the program's thread may change or replace meanwhile.
    bool useExifOrientation = true;
    // The request the job was queued with: jobs asked for together share it (addJob).
    quint64 request = 0;
};

// How many pictures the loader thread decodes at once, and when a decode that takes long
// moves aside so that the next one starts.
struct ETImageDecodeLimits
{
    // Decodes under way within their patience: 0 takes two, three on a machine of four
    // processors or more.
    int lanes = 0;
    // How long a decode keeps its lane before it moves aside.
    int patienceMs = 500;
    // The most decodes moved aside and still under way; past it a decode that takes long
    // keeps its lane. Once this many wait for their files, a folder whose reads do not answer
    // is read further only while its reads answer; four times as many, and one more for every
    // eight files of such folders that answered since, up to sixty-four times as many, is the
    // most that may wait at all, past which a decode that waits keeps its lane.
    int mostAside = 8;
    // The program's resident memory past which no decode joins those under way; 0 takes a
    // quarter of the machine's memory, at least 1 GB.
    qint64 memoryCeiling = 0;
};

// Decodes pictures for the image cache in the background, a few at a time, each on a thread
// of its own at low priority, so that no picture holds up the others. Jobs wait in four
// queues by priority (4 is served first); within a queue the jobs asked for last go first,
// in the order they were asked for: the rows a list shows right now are decoded before those
// scrolled past, and the first of them first, not its last. Jobs asked for in one turn of the
// event loop (a paint of the list) are asked for together. A job is queued at most once, at
// the highest priority asked for, and not while it is being decoded.
//
// A decode that takes longer than its patience moves aside: it goes on, but the next job
// starts in its place. One that keeps its thread waiting meanwhile rather than computing is
// on a slow share: its folder takes one decode at a time from then on. Once it has waited
// longer than its folder's reads take (four times the middle of its last reads' times, at
// least the patience), its file does not answer: it is set aside, not asked again while that
// decode lasts, and its folder's next decode starts beside it, so that the files of the
// share that answer still come one after the other while the other folders keep coming; a
// share that answers slowly is read one file at a time, each picture on its way, not "not
// answering". No two decodes of one file run at once. Decodes join those under way only
// while the program's memory stays below a ceiling, and at most so many are moved aside.
// Once that many decodes wait for their files, a folder whose reads do not answer is read
// further, one file at a time, only while no more of its reads started since then wait than
// have answered, and no folder's once four times as many wait (and one more for every eight
// of their files that answered since, up to sixty-four times as many): the threads that wait
// for files stay bounded, a share that answers nothing costs one more read, and one whose files
// answer keeps being read. The pictures that are not coming for now are told not to answer
// (noAnswer, doesNotAnswer), once, and not asked for again until that changes: a view that
// asks for them at every paint costs nothing. A folder not known to answer then takes one
// decode at a time as well, so that a further share costs one more decode, which moves aside
// too: the lanes stay free for the folders that answer. Whatever this allows, no more decodes
// are in the files of one file system at once than the picture files' door lets in
// (ETPictureFileDoor: no more than a killed process can leave waiting there); one past them
// waits at the door, in the program, not in its file, and is looked at as one that waits for
// its file until it comes in (what its thread reads there is the share's count of waiting
// reads, not its file); its views are told that it waits for its share, and told again as that
// changes. While one of a folder's decodes that do not answer waits so, the folder's other
// pictures wait for that share as well, queued or parked behind it: they are not coming for
// now either (doesNotAnswer, waitsForShare), and are told so as that begins and ends.
//
// Every decoded picture (a null image when the file cannot be read) is announced by
// imageLoaded; the cache stores it. The same job code runs synchronously in the calling
// thread for the cache's synchronous requests (loadNow). A caller that goes on without a
// picture whose file does not answer (the colour sorter, the look-alike search) awaits it
// instead (awaitJob): the decoders read it, and the caller waits only as long as its file
// answers.
//
// The program's thread is stopped and joined by the shut-down steps (a quit handler) before
// the run directory goes, and at the latest when the application object is destroyed; it
// never waits for a decode: one under way is left behind, and its picture is dropped.
// Afterwards it takes no more jobs, while loadNow still works in the calling thread.
class ETImageCacheThread : public ETThread
{
    Q_OBJECT

public:
    // Decodes the picture of a job, without turning or effects; metadata is never null.
    using Reader = std::function<QImage(const ETImageCacheThreadJob &job, ETImageMetaData *metadata)>;
    // Told the path of every file that decode or decodeForMeasures reads, on the decoding thread.
    using DecodeHook = std::function<void(const QString &path)>;

    // The program's loader thread, created and started at low priority on the first call.
    static ETImageCacheThread *instance();
    // Test-only: the limits of the program's loader threads made from now on.
    static void setLimitsForTests(const ETImageDecodeLimits &limits);
    // The decodes under way in the process, those left behind by a thread that ended
    // included.
    static int decodersAlive();
    // How many pictures the program's loader threads decode at once within their patience.
    static int decodeLanes();
    // Runs `read` on a thread of its own that nobody joins, counted among the decoders, then
    // `answer`, unless the program has gone meanwhile: the thread then stays where it is and
    // touches nothing more. False when no thread could be made, and nothing is run.
    static bool startDetachedDecode(std::function<void()> read, std::function<void()> answer);
    // Stops and joins the program's loader thread if there is one; queued jobs are dropped.
    static void shutDownInstance();
    // Test-only: stops and deletes the program's loader thread and waits until no decoder of
    // any loader thread is left; the next instance() starts a fresh one. The image cache
    // connects itself to the new one when it next needs it.
    static void resetForTests();
    // Test-only: the same without waiting for the decoders, which stay behind as at the
    // program's end; ETShutdown::resetForTests runs it, so that the loader its steps stopped
    // does not answer for a new start with what it knew of the files.
    static void renewForTests();
    // Test-only: an empty hook removes it.
    static void setDecodeHookForTests(const DecodeHook &hook);
    // Test-only: tells whether the decode of the file at that path waits for its file, in place
    // of the look at its thread (whether it sleeps rather than computes), which on a machine
    // whose processors are all busy may take a read that answers for one that waits. An empty
    // function restores the look.
    using WaitLook = std::function<bool(const QString &path)>;
    static void setWaitLookForTests(const WaitLook &look);

    // Without a reader the picture is read through the image loaders (decode); tests give
    // their own. The thread is not started.
    explicit ETImageCacheThread(Reader reader = Reader(), const ETImageDecodeLimits &limits = ETImageDecodeLimits());
    // Stops the thread and waits for it, not for its decodes.
    ~ETImageCacheThread() override;

    // Queues a job with priority 1 to 4 (values outside are taken as the nearer end).
    // An equal job waiting at the same or a lower priority is replaced, so the job becomes
    // one of the newest of its queue; an equal job waiting at a higher priority keeps its
    // place and nothing is added. Callable from any thread; nothing is queued after
    // shut-down.
    void addJob(ETImage *photo, ETImageCacheSizeDescription sizeClass, int priority, ETImageFXs effects);
    // Drops every queued job equal to (photo, class, effects).
    void removeJob(ETImage *photo, ETImageCacheSizeDescription sizeClass, ETImageFXs effects);
    // Drops every queued job of the size class.
    void removeJobsOfClass(ETImageCacheSizeDescription sizeClass);
    // Takes the queued jobs of the photos in the size class with the effects off the queues;
    // the priority each waited at, by photo.
    QHash<ETImage *, int> takeJobs(const QList<ETImage *> &photos, ETImageCacheSizeDescription sizeClass,
                                   ETImageFXs effects);
    // The queued jobs of a priority, oldest first.
    QList<ETImageCacheThreadJob> queuedJobs(int priority) const;
    // The decodes this thread has under way, of those the ones moved aside, and the ones found
    // waiting for their files.
    int decodesUnderWay() const;
    int decodesAside() const;
    int decodesWaitingForFiles() const;

    // Has the picture decoded before all queued jobs and waits for it in the calling thread,
    // which never reads the file itself: null when the file cannot be read, when its decode
    // is found not to answer, and when it is one of a folder whose reads do not answer held
    // back while the most decodes wait for their files. A decode that waits goes
    // on, and a job held back stays queued: the picture is announced by imageLoaded should it
    // come, as that of a queued job is. Null at once after shut-down. Not for the window's
    // thread: it waits up to the patience and whatever the decodes ahead of it take.
    QImage awaitJob(ETImage *photo, ETImageCacheSizeDescription sizeClass, ETImageFXs effects);
    // Whether the file's reads do not answer: a decode of it does not answer, or it lies in a
    // folder whose reads do not answer held back while the most decodes wait for their files,
    // or in one whose pictures wait for their share (waitsForShare).
    bool doesNotAnswer(const QString &path) const;
    // Whether the file's picture is not coming for now because its share's places are taken by
    // files that do not answer: its decode waits at its door for the share, or, where no decode
    // of it waits in its file, one of its folder's does. As the loader last looked at its
    // decodes; no file and no door is asked, since views ask it at every paint of such a picture.
    bool waitsForShare(const QString &path) const;

    // Loads the picture in the calling thread and returns it (null when the file cannot be
    // read); the queued job of the same photo, class and effects is dropped, and the picture
    // is announced by imageLoaded as well.
    QImage loadNow(ETImage *photo, ETImageCacheSizeDescription sizeClass, ETImageMetaData *metadata,
                   ETImageFXs effects = 0);
    // Loads one picture, turned by its EXIF orientation and with the job's effects, announces
    // it by imageLoaded (also when it is null; by noAnswer when the file's door refused the
    // window's thread, as another reads the file and it does not answer) and returns it. A job
    // whose photo is gone is dropped with a warning. The metadata, when given, takes the
    // file's EXIF facts.
    QImage doJob(const ETImageCacheThreadJob &job, ETImageMetaData *metadata);

    // Ends the thread: queued jobs are dropped, the decodes under way are left to end by
    // themselves and their pictures dropped, then the thread is joined. Safe to call twice.
    void shutDown();

    // The job's picture through the image and thumbnail loaders: class 1 fitted into the
    // thumbnail size, class 2 into 500 by 500 (JPEG files decoded reduced), class 4 whole;
    // null for another class or an unreadable file.
    static QImage decode(const ETImageCacheThreadJob &job, ETImageMetaData *metadata);
    // One decode of the job's file for the ranking's measures: midRes gets the picture fitted
    // into 500 by 500 pixels, thumbnail the one fitted into the thumbnail size, both made
    // ready as prepareDecoded makes them. A JPEG file the codec reads is decoded at the
    // strongest reduction that still covers the 500 by 500 fit and both are scaled from that;
    // any other file is read as for class 2 and the thumbnail is scaled from it. Both null
    // when the file cannot be read.
    static void decodeForMeasures(const ETImageCacheThreadJob &job, QImage *midRes, QImage *thumbnail);
    // A decoded picture made ready for display: a picture with an alpha channel becomes
    // RGB32, and it is turned by displayTurn.
    static QImage prepareDecoded(const QImage &picture, const QString &path, const QString &suffix,
                                 const ETImageMetaData &metadata);
    static QImage prepareDecoded(const QImage &picture, const QString &path, const QString &suffix,
                                 const ETImageMetaData &metadata, bool useExifOrientation);
    // The EXIF orientation by which pixels a loader decoded from the file are turned for
    // display: none while the setting "useExifOrientation" is off; the record's when the
    // loader filled one (a loader of upright pixels records 1); else fileTurn.
    static int displayTurn(const QString &path, const QString &suffix, const ETImageMetaData &metadata);
    static int displayTurn(const QString &path, const QString &suffix, const ETImageMetaData &metadata,
                           bool useExifOrientation);
    // The turn the headers of a JPEG file give (ETImageMetaData::fromJpegHeaders), whatever
    // the setting; 0 for other suffixes. Every loader turns a whole picture so: a photo's
    // size follows it.
    static int fileTurn(const QString &path, const QString &suffix);

public slots:
    // Also wakes the thread when it waits for a job.
    void cancel() override;

signals:
    // A picture for the cache, which stores it (the photo may be gone by then); asRead is the
    // file's stamp taken before it was read, which a picture that could not be read is
    // marked broken for.
    void imageLoaded(const QPointer<ETImage> &photo, const QImage &picture, ETImageCacheSizeDescription sizeClass,
                     ETImageFXs effects, const ETFileStamp &asRead);
    // The picture of a job is not coming for now: its decode was found waiting for its file,
    // or the job is held back with its folder (doesNotAnswer holds); or such a decode's reads
    // came after all, and it is on its way again. Told on the loader thread, once for each
    // time it comes to pass.
    void noAnswer(const QPointer<ETImage> &photo, ETImageCacheSizeDescription sizeClass);

protected:
    void run() override;
    bool event(QEvent *event) override;

private:
    class Outlet;
    // A decode under way on a thread of its own.
    struct Decode
    {
        quint64 id = 0;
        ETImageCacheThreadJob job;
        QString folder;
        QElapsedTimer started;
        // The decoding thread's processor clock; valid while the decode is under way.
        clockid_t clock = 0;
        bool hasClock = false;
        // The decoding thread's id in the kernel while it reads the picture: a thread that
        // waits before (to start) or after (for the queue mutex, to hand the picture over)
        // does not wait for its file.
        std::shared_ptr<std::atomic<int>> tid = std::make_shared<std::atomic<int>>(0);
        bool aside = false;
        // Found waiting for its file longer than its folder's reads take (it does not
        // answer); when it is looked at next, in milliseconds since it started.
        bool waits = false;
        qint64 lookAt = 0;
        // The bytes its thread had read at the last look (its own thread starts with none),
        // and when they last grew, in milliseconds since it started.
        qint64 readBytes = 0;
        qint64 progressAt = 0;
        // Found waiting while the most decodes waited already.
        bool pastTheMost = false;
        // Found waiting at its file's door for its share, whose places files that do not
        // answer take, rather than in its file.
        bool forShare = false;
    };
    // The decodes of a folder whose reads do not answer that were found waiting while the most
    // decodes waited already and wait still, and those whose files answered meanwhile.
    struct PastTheMost
    {
        int waiting = 0;
        int answered = 0;
    };
    static bool waitsForItsFile(const Decode &decode, qint64 elapsed);
    // Where a job waits: its priority, and the photo it was queued for (a photo deleted
    // since leaves a null pointer, and the entry counts as absent).
    struct QueuedAt
    {
        int priority = 0;
        QPointer<ETImage> photo;
        // Parked until its file or folder is free (m_parked): asked for again meanwhile, it
        // stays there.
        bool parked = false;
    };
    struct JobKey
    {
        const ETImage *photo = nullptr;
        int sizeClass = 0;
        int effects = 0;
        bool operator==(const JobKey &) const = default;
        friend size_t qHash(const JobKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.photo, key.sizeClass, key.effects);
        }
    };
    static JobKey keyOf(const ETImageCacheThreadJob &job);

    // decode without telling the hook.
    static QImage decodeFile(const ETImageCacheThreadJob &job, ETImageMetaData *metadata);
    // The job's picture through the reader, made ready for display; asRead gets the file's
    // stamp taken before it was read, refused whether the picture is null because the file's
    // door refused the thread (ETPictureFileDoor).
    static QImage readJob(const Reader &reader, const ETImageCacheThreadJob &job, ETImageMetaData *metadata,
                          ETFileStamp *asRead, bool *refused);
    // Under the queue mutex: the next job that may start now, taken off its queue; those that
    // may not are parked on the way.
    bool takeNextJob(ETImageCacheThreadJob *job);
    // Whether the job may start now; else waitsFor gets the file or folder it waits for.
    bool mayStart(const ETImageCacheThreadJob &job, QString *waitsFor) const;
    // Under the queue mutex: the jobs parked for the file or folder back in their queues.
    void unpark(const QString &key);
    // Under the queue mutex: the next job of the queues that may start; those that may not are
    // parked where they wait.
    bool takeNextQueuedJob(ETImageCacheThreadJob *job);
    // Under the queue mutex: whether the folder's files are read one at a time (a share that
    // is slow or does not answer, or one not known to answer while the most decodes wait).
    bool readOneAtATime(const QString &folder) const;
    // Under the queue mutex: the folder's parked jobs back in their queues, or only the one
    // that goes first where the folder is read one file at a time.
    void unparkFolder(const QString &folder);
    // Under the queue mutex: the job back in the queue of that priority, in its request's place.
    void requeue(ETImageCacheThreadJob job, int priority);
    // Under the queue mutex: drops the job from the queue of its priority or where it is parked.
    void unqueue(const ETImageCacheThreadJob &job, int priority);
    // Under the queue mutex: starts a decode of the job on a thread of its own; when no thread
    // can be started, the number of the decode, which the caller then runs itself (decodeOn).
    quint64 startDecode(const ETImageCacheThreadJob &job);
    // On a decoding thread: the job read, and handed back while the loader thread lives.
    static void decodeOn(const std::shared_ptr<Outlet> &outlet, const Reader &reader,
                         const ETImageCacheThreadJob &job, quint64 id, std::atomic<int> &tid);
    // Under the queue mutex: moves aside the decodes past their patience, as far as the
    // limits allow; the time until the next one's patience is over.
    QDeadlineTimer moveOverdueAside();
    // Under the queue mutex: whether another decode may join those under way.
    bool roomForAnother() const;
    // The most decodes that wait for their files before the folders whose reads do not answer
    // are read only while their reads answer, and the most that may wait at all.
    int mostWaiting() const;
    int mostWaitingAtAll() const;
    // Under the queue mutex: how long a decode of the folder waits for its file, its reads
    // bringing nothing, before it does not answer; and what tells it.
    qint64 silentAfter(const QString &folder) const;
    void noteReadTime(const QString &folder, qint64 ms);
    // Under the queue mutex: a decode that did not answer reads again; its views are told.
    void answersAgain(Decode &decode);
    // Under the queue mutex: notes what a decode that does not answer waits for, its file or its
    // share (as the door told at this look), and says so once it is found waiting and as that
    // changes; whether it changed.
    bool noteWhatItWaitsFor(Decode &decode, const ETPictureFileDoor::ShareWait &share, bool found);
    // Under the queue mutex: notes whether one of the folder's decodes that do not answer waits
    // for its share, and where that changed, tells the folder's other pictures on their way:
    // those queued or parked are answered nothing as it begins.
    void noteFolderWaitsForShare(const QString &folder);
    // Under the queue mutex: whether the folder's jobs wait until a decode that waits for its
    // file has ended or one of its files has answered.
    bool heldBack(const QString &folder) const;
    // Under the queue mutex: whether a decode of the file waits for it.
    bool fileWaits(const QString &path) const;
    // Under the queue mutex: a decode of the job is not coming for now; those awaiting it
    // are answered with nothing, and noAnswer is told once the mutex is left.
    void answerNothing(const ETImageCacheThreadJob &job);
    // Tells noAnswer of the jobs answerNothing noted; called with the queue mutex locked by
    // the lock, which it leaves and takes again.
    void tellNoAnswers(QMutexLocker<QMutex> &lock);
    // A decoding thread's end, under the outlet's lock while this object lives.
    void decodeEnded(quint64 id, const ETImageCacheThreadJob &job, const QImage &picture,
                     const ETFileStamp &asRead, bool announce);
    // Whether an equal job is being decoded.
    bool isUnderWay(const ETImageCacheThreadJob &job) const;
    // The priority at which the job waits, or -1; drops a stale entry.
    int queuedPriority(const ETImageCacheThreadJob &job);

    mutable QMutex m_queueMutex;
    ETWaitCondition m_wake;
    QMap<int, QList<ETImageCacheThreadJob>> m_queues;
    // A folder of thousands of pictures queues thousands of jobs in one go: whether a job
    // waits already is looked up here, not searched in the queues.
    QHash<JobKey, QueuedAt> m_queuedAt;
    bool m_stopped = false;
    QList<Decode> m_decodes;
    quint64 m_decodeIds = 0;
    // The decodes under way of each file, and those of each folder not found waiting for
    // their files. No two of a file run at once; a folder whose decode waited for its file (a
    // share that does not answer) is slow until one of its files answers within the patience
    // while none of its decodes waits, and has one decode at a time besides those that wait.
    QHash<QString, int> m_busyFiles;
    QHash<QString, int> m_busyFolders;
    QSet<QString> m_slowFolders;
    // The folders a file of which answered within the patience, none since waiting.
    QSet<QString> m_answeringFolders;
    // How long each folder's last reads took to bring anything, in milliseconds, oldest first.
    QHash<QString, QList<qint64>> m_readTimes;
    // What the folders whose reads do not answer did while the most decodes waited.
    QHash<QString, PastTheMost> m_pastTheMost;
    // The decodes found waiting for their files, in all and by folder. The number is changed
    // under the queue mutex; the window's thread, which asks at every paint of a picture not at
    // hand whether it answers, reads it without the mutex to learn that none waits.
    std::atomic_int m_waitingDecodes{0};
    QHash<QString, int> m_waitingInFolders;
    // The folders one of whose decodes that do not answer waits at its door for its share.
    QSet<QString> m_foldersWaitingForShares;
    // Jobs that wait for a file or folder being decoded, under its path, and those held back
    // with their folders, under a key no path has; oldest first. They keep their entries in
    // m_queuedAt.
    QHash<QString, QList<ETImageCacheThreadJob>> m_parked;
    // What the callers of awaitJob are answered, by job: shared by those awaiting the same.
    struct Answer
    {
        bool given = false;
        QImage picture;
    };
    QHash<JobKey, std::shared_ptr<Answer>> m_awaited;
    ETWaitCondition m_answered;
    // The jobs whose pictures are not coming for now, to be told by noAnswer.
    QList<ETImageCacheThreadJob> m_noAnswers;
    // The request jobs are queued with now, and whether it is still open: it closes when
    // the event loop of this object's thread turns.
    quint64 m_request = 0;
    bool m_requestOpen = false;
    const Reader m_reader;
    const ETImageDecodeLimits m_limits;
    const std::shared_ptr<Outlet> m_outlet;
};

// Drops the loader thread's queued jobs of the size class (the full-screen preview does so for
// class 4 when it closes).
void cancelQueuedImageJobs(ETImageCacheSizeDescription sizeClass);
