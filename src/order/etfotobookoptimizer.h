#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class ETImage;
class ETImageDvDJob;
class ETOptimizeJob;
class ETOptimizeJobImages;
class ETOrder;
class ETOrderItem;
class ETWindowPictureWait;

// Collects the preparation jobs of the orders to send or burn, runs them one after another
// with one progress event (ETProgressEvent) per finished job, and hands out the order text
// and order positions of the photo prints and the image DVD.
//
// The jobs of designed products belong to their items and are reused by later runs until
// they are reset; the print and DVD jobs are the runner's own and go with it.
class ETFotoBookOptimizer : public QObject
{
    Q_OBJECT

public:
    // The receiver of the progress events may be null: a run without one (the batch photo
    // book) reports no progress.
    static ETFotoBookOptimizer *create(QObject *receiver);
    explicit ETFotoBookOptimizer(QObject *receiver = nullptr);
    ~ETFotoBookOptimizer() override;

    // The jobs of one order; answers the progress steps they add.
    int addOrder(ETOrder *order);
    // The print job of that order, photo and crop type; a new one is appended.
    ETOptimizeJobImages *imagesJob(ETOrder *order, ETImage *image, int cropType);
    bool hasImagesJobForOrder(const ETOrder *order) const;
    // The print job the basket line was queued with; null for a line that is no print or was
    // not queued.
    ETOptimizeJobImages *printJob(const ETOrderItem *line) const;

    // Runs the jobs in order; stops at the first failure or after a cancel.
    bool run(bool useOriginalFiles);
    // Whether the job that failed in the last run told the customer why.
    bool failureReported() const { return m_failureReported; }
    // Every job becomes fresh again, so that the next run does all work.
    void resetJobs();
    // Resets the jobs, then lets go of them (the runner's own jobs are deleted).
    void clearJobs();

    // The order text of the print and DVD jobs.
    QString orderTxt();
    // Their order positions under the parent.
    void buildZARO(QDomDocument &document, QDomElement parent);

    const QList<ETOptimizeJob *> &jobs() const { return m_jobs; }
    bool isCancelled() const { return m_cancelled; }

public slots:
    void advanceProgress();
    // Stops at the next job, and at once while a picture is waited for.
    void cancel();

signals:
    // A picture keeps the run waiting: the text names it; an empty text once it answered.
    void waitNoteChanged(const QString &note);

private:
    bool runJobs(bool useOriginalFiles);
    ETOptimizeJobImages *findImagesJob(const ETOrder *order, ETImage *image, int cropType) const;

    QPointer<QObject> m_receiver;
    // Whether a receiver was given; one that went away meanwhile is still warned about.
    bool m_hasReceiver = false;
    QList<ETOptimizeJob *> m_jobs;
    QList<ETOptimizeJob *> m_ownJobs;
    bool m_cancelled = false;
    bool m_failureReported = false;
    // The decodes' wait of the run under way.
    ETWindowPictureWait *m_decodes = nullptr;
};
