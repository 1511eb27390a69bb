#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class ETPhotoFunArea;
class ETPhotoFunPage;
struct ETExifInfo;
struct ETWriteFailure;

// One unit of preparing an order: it writes print files into the pool and describes what
// it wrote as order-text lines and as parts of the item's order position. The base does
// no work and describes nothing; the kinds of job add their steps.
class ETOptimizeJob : public QObject
{
    Q_OBJECT

public:
    ETOptimizeJob() = default;

    // Does the work once (prepareHeavyStuff) and marks the job prepared on success only, so
    // that a failed job is done again by the next run.
    virtual bool run(bool useOriginalFiles);
    virtual bool prepareHeavyStuff(bool useOriginalFiles);
    virtual void setSkip(bool skip) { m_skip = skip; }
    virtual bool isSkipped() const { return m_skip; }
    // Progress steps the job reports.
    virtual int steps() const { return 1; }
    // 1 while the work is still to do, else 0.
    virtual int needsWork() const { return isPrepared() ? 0 : 1; }
    virtual QList<QFileInfo> files() const { return {}; }
    // The job's order-text block; the counters number FILE, text-area and PDF lines of one
    // block and may be null.
    virtual QString toOrderTxt(int *fileCounter, int *textCounter, int *pdfCounter);
    // Appends the job's part elements under the order position.
    virtual void buildZARO(QDomDocument &document, QDomElement parent, int *partCounter);
    virtual void setPrepared(bool prepared) { m_prepared = prepared; }
    virtual bool isPrepared() const { return m_prepared; }

    // "<key><index>=<value>", the index written only when 1 or more. Values lose line
    // breaks and other control characters, so that one value stays one line.
    static QString orderLine(const QString &key, int index, const QString &value);
    static QString orderLine(const QString &key, int index, int value);

    // Appends a "part" with order_part_id (the counter, then counted on), type, position_z
    // when zPosition >= 0 and position_page when pagePosition >= 0.
    static QDomElement addPartElement(QDomDocument &document, QDomElement parent, int *partCounter,
                                      const QString &type, int pagePosition, int zPosition);
    // The basket goes out on an order CD: parts name bare file names.
    static bool isCDOrder();
    // The file's bare name for a CD order, else its absolute path.
    static QString partFileName(const QFileInfo &file);
    // The page's number in the production numbering.
    static int orderPageNumber(const ETPhotoFunPage *page, int numbering);
    // Centre and sizes in tenths: centres truncated, sizes rounded and made even.
    static int centerX10(const QRect &rect);
    static int centerY10(const QRect &rect);
    static int evenWidth10(const QRect &rect);
    static int evenHeight10(const QRect &rect);
    // border_width and border_color when the area has a border.
    static void addBorderAttributes(QDomElement part, const ETPhotoFunArea *area);
    // ALBORDERWIDTH and ALBORDERCOLOR lines when the area has a border.
    static QStringList borderLines(const ETPhotoFunArea *area, int index);

    // A new file of that name in the pool's work folder, made unique by "_<n>" and created
    // empty at once so that no other job takes the name. Invalid when the folder refuses it;
    // the job that needed it tells that (poolFileFailure).
    static QFileInfo newPoolFile(const QString &name);
    // Why a job has no pool file of that name: the system's error of the last newPoolFile()
    // of the thread, or its journal's when that could not note the file; else that the file
    // cannot be created in the work folder.
    static ETWriteFailure poolFileFailure(const QString &name);
    // Writes a print as a JPEG into the pool file newPoolFile made for it. When it made none
    // (an invalid target), the failure names a file of the pool that could not be written,
    // never a picture that could not be read.
    static bool savePoolPicture(const QImage &image, const QFileInfo &target, const ETExifInfo &exif,
                                ETWriteFailure *failure);
    // The bytes savePoolPicture writes for a print; empty when it cannot be encoded. Any
    // thread may encode.
    static QByteArray encodePoolPicture(const QImage &image, const ETExifInfo &exif);
    // Writes the bytes of a print into its pool file as savePoolPicture does.
    static bool writePoolPicture(const QByteArray &bytes, const QFileInfo &target, ETWriteFailure *failure);

    // Runs the work on a thread of its own while the window's thread, where a wait for its
    // looks at pictures is in effect (ETWindowPictureWait), handles its events, so that cutting
    // and encoding a large picture freezes no window; elsewhere (a batch run) here. False when
    // the wait was cancelled or the work could not run. A cancelled work ends alone: it holds
    // values only, never the documents, areas or pictures of the window's thread, and hands its
    // results over through what it shares with the caller, who reads them only after a true.
    static bool awayFromTheWindow(const std::function<void()> &work);
    // Test only: called first in every such work, on the thread it runs on; none to stop.
    static void setWorkHookForTests(std::function<void()> hook);

signals:
    void didSomeHeavyStuff();
    void workingOnImage(const QImage &image);
    // The job told the customer why it failed: whoever runs it adds no message of its own.
    void failureReported();

protected:
    // Tells the customer why the job failed: the file that could not be written, else, when
    // one is named, the picture that could not be read. Nothing is said otherwise.
    void reportFailure(const ETWriteFailure &failure, const QString &unreadablePicture = QString());

private:
    bool m_skip = false;
    bool m_prepared = false;
};
