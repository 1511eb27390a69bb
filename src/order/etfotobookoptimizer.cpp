/*
 * Turns orders into a list of preparation jobs, runs them and then writes the order data of the
 * prints and the DVD. addOrder() fills two lists: m_jobs is the run order, m_ownJobs names the
 * jobs to delete here, and the job of a designed product stands in the first alone. run() connects
 * the jobs' signals and leaves the loop to runJobs(). advanceProgress() lets events in meanwhile,
 * through which cancel() can arrive. orderTxt() and buildZARO() read what the jobs prepared, so
 * they belong after a run.
 */
#include "order/etfotobookoptimizer.h"

#include "catalog/etproductimagedvd.h"
#include "core/etlogging.h"
#include "items/etimage.h"
#include "items/etwindowpicturewait.h"
#include "order/etimagedvdjob.h"
#include "order/etoptimizejob.h"
#include "order/etoptimizejobimages.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"
#include "order/etprogressevent.h"
#include "platform/picturebasics/etpicturefiledoor.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPixmapCache>
#include <QScopedValueRollback>

ETFotoBookOptimizer *ETFotoBookOptimizer::create(QObject *receiver)
{
    return new ETFotoBookOptimizer(receiver);
}

ETFotoBookOptimizer::ETFotoBookOptimizer(QObject *receiver)
    : m_receiver(receiver)
    , m_hasReceiver(receiver != nullptr)
{
}

ETFotoBookOptimizer::~ETFotoBookOptimizer()
{
    qDeleteAll(m_ownJobs);
}

int ETFotoBookOptimizer::addOrder(ETOrder *order)
{
    if (!order)
        return 0;
    int steps = 0;
    ETImageDvDJob *dvdJob = nullptr;
    ETOrderGroup *basket = ETOrderGroup::instance();
    for (ETOrderItem *orderItem : order->orderItems()) {
        ETOrderableItem *item = orderItem->item();
        if (auto *image = qobject_cast<ETImage *>(item)) {
            ETOptimizeJobImages *job = imagesJob(order, image, orderItem->cropType());
            // Lines with the same photo and crop type share one job and each add an entry to it.
            // The amount is capped at INT_MAX so that the cast to int cannot turn it negative.
            job->addEntry(int(qMin<unsigned>(orderItem->amount(), INT_MAX)), orderItem->product(),
                          orderItem->optimization(), orderItem->cropType(), orderItem->quarterTurns());
            steps += job->steps();
            if (basket->imageDVD() && order->coversProductType(1)) {
                // One DVD job serves the whole order. It is owned at once but queued only after
                // the loop, so it runs behind the prints whose pictures it lists.
                if (!dvdJob) {
                    dvdJob = new ETImageDvDJob(basket->dvdOptions());
                    m_ownJobs.append(dvdJob);
                }
                dvdJob->addImagesJob(job);
            }
        } else if (dynamic_cast<ETProductImageDVD *>(orderItem->product())) {
            qCDebug(lumoOrder, "skipping DVD");
        } else if (item) {
            // The item keeps its job, so the job does not go into m_ownJobs; deleting it here
            // would leave the item with a dangling pointer.
            if (ETOptimizeJob *job = item->optimizeJob()) {
                m_jobs.append(job);
                steps += job->steps();
            }
        }
    }
    if (dvdJob) {
        m_jobs.append(dvdJob);
        dvdJob->setDvdOrderItem(order->dvdOrderItem());
    }
    return steps;
}

ETOptimizeJobImages *ETFotoBookOptimizer::imagesJob(ETOrder *order, ETImage *image, int cropType)
{
    if (ETOptimizeJobImages *queued = findImagesJob(order, image, cropType))
        return queued;
    auto *job = new ETOptimizeJobImages(order, image);
    m_jobs.append(job);
    m_ownJobs.append(job);
    return job;
}

// The search uses the line's present crop type, so after a change of crop type the job queued
// under the old one is not found.
ETOptimizeJobImages *ETFotoBookOptimizer::printJob(const ETOrderItem *line) const
{
    auto *image = line ? qobject_cast<ETImage *>(line->item()) : nullptr;
    return image ? findImagesJob(line->order(), image, line->cropType()) : nullptr;
}

ETOptimizeJobImages *ETFotoBookOptimizer::findImagesJob(const ETOrder *order, ETImage *image, int cropType) const
{
    for (ETOptimizeJob *job : m_jobs) {
        // The class check is what makes the static_cast below valid. Order, photo and crop type
        // must all match: one photo with two crop types gets two jobs.
        if (!job->inherits("ETOptimizeJobImages"))
            continue;
        auto *imagesJob = static_cast<ETOptimizeJobImages *>(job);
        if (imagesJob->order() == order && imagesJob->hasImage(image) && imagesJob->cropType() == cropType)
            return imagesJob;
    }
    return nullptr;
}

bool ETFotoBookOptimizer::hasImagesJobForOrder(const ETOrder *order) const
{
    for (ETOptimizeJob *job : m_jobs) {
        if (job->inherits("ETOptimizeJobImages") && static_cast<ETOptimizeJobImages *>(job)->order() == order)
            return true;
    }
    return false;
}

bool ETFotoBookOptimizer::run(bool useOriginalFiles)
{
    // Both flags start afresh, so a cancel() made before run() does not stop it.
    m_cancelled = false;
    m_failureReported = false;
    // The connections last for one run. Jobs can be run again, and connections left in place would
    // post two progress events per signal in the second run.
    QList<QMetaObject::Connection> connections;
    for (ETOptimizeJob *job : std::as_const(m_jobs)) {
        connections.append(connect(job, &ETOptimizeJob::didSomeHeavyStuff, this, &ETFotoBookOptimizer::advanceProgress));
        connections.append(connect(job, &ETOptimizeJob::failureReported, this, [this] { m_failureReported = true; }));
    }
    const bool result = runJobs(useOriginalFiles);
    for (const QMetaObject::Connection &connection : std::as_const(connections))
        disconnect(connection);
    return result;
}

bool ETFotoBookOptimizer::runJobs(bool useOriginalFiles)
{
    // The memory the pixmap cache held is the jobs' now.
    QPixmapCache::clear();
    // The pictures are decoded, cut and encoded away from the window's thread, which handles
    // its events meanwhile as it does between the jobs: a share that does not answer or a
    // large picture holds up only the run, which a cancel ends at once.
    ETWindowPictureWait decodes;
    decodes.setNoteHandler([this](const QString &note) { emit waitNoteChanged(note); });
    // The order's pictures take the place of their shares kept for the customer's acts, on the
    // threads the wait reads them on as well.
    const ETPictureFileDoor::Act forTheCustomer;
    // This lets cancel() reach the wait while the loop runs. The rollback is declared after the
    // wait and so destroyed before it, which keeps m_decodes from pointing to a dead object.
    const QScopedValueRollback<ETWindowPictureWait *> running(m_decodes, &decodes);
    bool result = true;
    // A copy: a receiver may cancel, never change the list, but the loop does not rely on it.
    const QList<ETOptimizeJob *> jobs = m_jobs;
    for (ETOptimizeJob *job : jobs) {
        // A cancel during a job that still succeeds leaves the result true: with five jobs and a
        // cancel in the second, the other three are not run. Callers need isCancelled() as well as
        // the result. An empty list also gives true.
        if (m_cancelled)
            break;
        result = job->run(useOriginalFiles);
        // A wait the program's end broke off is a cancel, too.
        if (decodes.isCancelled())
            m_cancelled = true;
        if (!result)
            break;
    }
    return result;
}

void ETFotoBookOptimizer::resetJobs()
{
    for (ETOptimizeJob *job : std::as_const(m_jobs))
        job->setPrepared(false);
}

void ETFotoBookOptimizer::clearJobs()
{
    // The reset needs the list, so it comes first: the jobs of designed products live on and would
    // otherwise stay marked as prepared. The list is then emptied before the runner's own jobs are
    // deleted, so it holds no dangling pointers.
    resetJobs();
    m_jobs.clear();
    qDeleteAll(m_ownJobs);
    m_ownJobs.clear();
}

QString ETFotoBookOptimizer::orderTxt()
{
    QStringList texts;
    for (ETOptimizeJob *job : std::as_const(m_jobs)) {
        // The DVD text ends with a line break of its own, so a text joined behind it follows after
        // an empty line.
        if (job->inherits("ETOptimizeJobImages") || job->inherits("ETImageDvDJob"))
            texts.append(job->toOrderTxt(nullptr, nullptr, nullptr));
    }
    return texts.join(QLatin1Char('\n'));
}

void ETFotoBookOptimizer::buildZARO(QDomDocument &document, QDomElement parent)
{
    // One counter runs through the jobs, so their numbers continue: a DVD job that finds 3 uses 3
    // and leaves 4.
    int partCounter = 0;
    for (ETOptimizeJob *job : std::as_const(m_jobs)) {
        if (job->inherits("ETOptimizeJobImages") || job->inherits("ETImageDvDJob"))
            job->buildZARO(document, parent, &partCounter);
    }
}

void ETFotoBookOptimizer::cancel()
{
    // The flag stops the loop before the next job, and the call below ends a wait in progress.
    // Outside a run m_decodes is null.
    m_cancelled = true;
    if (m_decodes)
        m_decodes->cancel();
}

void ETFotoBookOptimizer::advanceProgress()
{
    if (m_hasReceiver)
        ETEvent::post<ETProgressEvent>(m_receiver.data());
    // Pending events are handled in the middle of a run, so the window repaints and a cancel gets
    // through. Code reached from here must not call clearJobs(), which would delete a print or DVD
    // job that is still running.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
