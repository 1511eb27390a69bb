/*
 * Takes a job through its one-time preparation and gives the kinds of job their common tools for
 * order lines, part elements, sizes in tenths and pool files. A print passes through three steps:
 * newPoolFile reserves a name by creating an empty file, encodePoolPicture makes the bytes, and
 * writePoolPicture stores them. Why a reservation failed is kept per thread, so poolFileFailure
 * has to be asked on the same thread before the next newPoolFile call there. Slow work goes
 * through awayFromTheWindow, whose answer decides whether its results may be read.
 */
#include "order/etoptimizejob.h"

#include "core/etfilehandler.h"
#include "core/etfolderjournal.h"
#include "core/etlogging.h"
#include "core/etordertextvalue.h"
#include "core/etsafefile.h"
#include "core/etuserquestions.h"
#include "core/etxmlhelpers.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunpage.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etwindowpicturewait.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <memory>
#include <utility>

bool ETOptimizeJob::run(bool useOriginalFiles)
{
    // A skipped job counts as a success but is not marked prepared, so lifting the skip later lets
    // the work be done.
    if (isSkipped() || isPrepared())
        return true;
    if (!prepareHeavyStuff(useOriginalFiles))
        return false;
    // Marked before the signal goes out, so that a slot called directly already finds the job
    // prepared.
    setPrepared(true);
    emit didSomeHeavyStuff();
    return true;
}

bool ETOptimizeJob::prepareHeavyStuff(bool)
{
    return true;
}

void ETOptimizeJob::reportFailure(const ETWriteFailure &failure, const QString &unreadablePicture)
{
    // A picture that was not waited for was not found unreadable: a cancel says nothing.
    if (ETWindowPictureWait::cancelledHere())
        return;
    if (failure.failed())
        ETUserQuestions::instance()->warnWriteFailed(failure);
    else if (!unreadablePicture.isEmpty())
        ETUserQuestions::instance()->warnImageUnreadable(unreadablePicture);
    else
        return;
    // Reached only after a message was shown; the returns above keep a silent failure from passing
    // as one the customer knows of.
    emit failureReported();
}

QString ETOptimizeJob::toOrderTxt(int *, int *, int *)
{
    return QString();
}

void ETOptimizeJob::buildZARO(QDomDocument &, QDomElement, int *)
{
}

QString ETOptimizeJob::orderLine(const QString &key, int index, const QString &value)
{
    // The cleaned value is filled in last, so a percent sign in it is not taken for a placeholder.
    // Key "ALPAGE" with value 7 gives "ALPAGE2=7" for index 2 and "ALPAGE=7" for index 0.
    const QString clean = orderTextValue(value);
    return index >= 1 ? QStringLiteral("%1%2=%3").arg(key).arg(index).arg(clean)
                      : QStringLiteral("%1=%2").arg(key, clean);
}

QString ETOptimizeJob::orderLine(const QString &key, int index, int value)
{
    return orderLine(key, index, QString::number(value));
}

QDomElement ETOptimizeJob::addPartElement(QDomDocument &document, QDomElement parent, int *partCounter,
                                          const QString &type, int pagePosition, int zPosition)
{
    QDomElement part = appendChildElement(document, parent, QStringLiteral("part"));
    int id = 0;
    // The part takes the counter's old value; without a counter the id stays 0.
    if (partCounter)
        id = (*partCounter)++;
    part.setAttribute(QStringLiteral("order_part_id"), id);
    part.setAttribute(QStringLiteral("type"), type);
    if (zPosition >= 0)
        part.setAttribute(QStringLiteral("position_z"), zPosition);
    if (pagePosition >= 0)
        part.setAttribute(QStringLiteral("position_page"), pagePosition);
    return part;
}

bool ETOptimizeJob::isCDOrder()
{
    return ETOrderGroup::instance()->inputSource() == 1;
}

QString ETOptimizeJob::partFileName(const QFileInfo &file)
{
    return isCDOrder() ? file.fileName() : file.absoluteFilePath();
}

int ETOptimizeJob::orderPageNumber(const ETPhotoFunPage *page, int numbering)
{
    if (!page)
        return 0;
    // With numbering 1 an inner page 4 becomes 5 while a cover keeps its number; 3 and 4 add one
    // to covers too, and other values change nothing.
    int number = page->pageNumber();
    if (numbering == 1) {
        if (!page->isCover())
            number += 1;
    } else if (numbering == 3 || numbering == 4) {
        number += 1;
    }
    return number;
}

int ETOptimizeJob::centerX10(const QRect &rect)
{
    // QRect's centre is a whole number taken from its inclusive edges: x 0 and width 200 give 99,
    // and so 9 rather than 10.
    return rect.center().x() / 10;
}

int ETOptimizeJob::centerY10(const QRect &rect)
{
    return rect.center().y() / 10;
}

namespace {

int optimizeJobEvenTenth(int length)
{
    // Rounding comes first, then an odd result goes down by one: 1234 gives 123 and then 122, 1250
    // gives 125 and then 124. A length of 14 ends at 0.
    int value = qRound(length / 10.0);
    if (value % 2 != 0)
        value -= 1;
    return value;
}

} // namespace

int ETOptimizeJob::evenWidth10(const QRect &rect)
{
    return optimizeJobEvenTenth(rect.width());
}

int ETOptimizeJob::evenHeight10(const QRect &rect)
{
    return optimizeJobEvenTenth(rect.height());
}

void ETOptimizeJob::addBorderAttributes(QDomElement part, const ETPhotoFunArea *area)
{
    if (!area || area->borderWidth() <= 0)
        return;
    part.setAttribute(QStringLiteral("border_width"), area->borderWidth());
    part.setAttribute(QStringLiteral("border_color"), area->borderColor().name());
}

QStringList ETOptimizeJob::borderLines(const ETPhotoFunArea *area, int index)
{
    if (!area || area->borderWidth() <= 0)
        return {};
    // The order text wants the colour as decimal parts, red as "255,0,0", where the part attribute
    // takes QColor's "#ff0000" form.
    const QColor colour = area->borderColor();
    return {orderLine(QStringLiteral("ALBORDERWIDTH"), index, area->borderWidth()),
            orderLine(QStringLiteral("ALBORDERCOLOR"), index,
                      QStringLiteral("%1,%2,%3").arg(colour.red()).arg(colour.green()).arg(colour.blue()))};
}

namespace {

// Why the last pool file of the thread could not be made; none when it was.
thread_local ETWriteFailure optimizeJobPoolFailure;

} // namespace

QFileInfo ETOptimizeJob::newPoolFile(const QString &name)
{
    ETImageDiskHandlingPool *pool = ETImageDiskHandlingPool::instance();
    // Cleared first, so that poolFileFailure cannot report the error of an earlier file.
    optimizeJobPoolFailure = ETWriteFailure();
    // A name another process or job took between the look and the creation is looked for
    // again; a folder that refuses every name ends the search.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QFileInfo candidate = pool->uniqueFileInfo(name);
        bool journalFailed = false;
        // The journal knows the file before it takes its name: a run killed at any point
        // leaves no file the next run cannot tell for its own.
        const int error = ETSafeFile::makeEmptyFile(candidate.absoluteFilePath(), [&](int handle) {
            // A negative handle means the file does not exist yet and only its name is noted; the
            // second note has the open file. The flag lets the loop tell a journal error from one
            // of the file itself.
            journalFailed = !(handle < 0 ? pool->noteMaking(candidate) : pool->noteMade(candidate, handle));
            return !journalFailed;
        });
        // Built anew from the path, because QFileInfo caches and the candidate may remember the
        // time before the file existed.
        if (error == 0)
            return QFileInfo(candidate.absoluteFilePath());
        if (journalFailed) {
            optimizeJobPoolFailure = ETFolderJournal::noteFailure();
            break;
        }
        // Only a name already taken is worth another try; other errors are kept for
        // poolFileFailure and end the search.
        if (error != EEXIST) {
            optimizeJobPoolFailure = ETSafeFile::failureOf(candidate.absoluteFilePath(), QFile(), error);
            break;
        }
        pool->noteNotMade(candidate);
    }
    qCDebug(lumoOrder).noquote() << QStringLiteral("no pool file for %1 in %2").arg(name, pool->workDir().absolutePath());
    return QFileInfo();
}

ETWriteFailure ETOptimizeJob::poolFileFailure(const QString &name)
{
    if (optimizeJobPoolFailure.failed())
        return optimizeJobPoolFailure;
    // Reached when no error was stored, for instance after 100 names in a row were taken.
    ETWriteFailure failure;
    failure.path = ETImageDiskHandlingPool::instance()->workDir().absoluteFilePath(name);
    failure.reason = QStringLiteral("the file cannot be created");
    return failure;
}

bool ETOptimizeJob::savePoolPicture(const QImage &image, const QFileInfo &target, const ETExifInfo &exif,
                                    ETWriteFailure *failure)
{
    return writePoolPicture(target.filePath().isEmpty() ? QByteArray() : encodePoolPicture(image, exif), target,
                            failure);
}

QByteArray ETOptimizeJob::encodePoolPicture(const QImage &image, const ETExifInfo &exif)
{
    // Pool pictures are JPEG files ("I.jpg"), whatever name they are given.
    return ETFileHandler().encodeQImage(image, QStringLiteral("I.jpg"), exif);
}

bool ETOptimizeJob::writePoolPicture(const QByteArray &bytes, const QFileInfo &target, ETWriteFailure *failure)
{
    // An invalid target fills in the failure, while empty bytes return false and leave it
    // untouched. reportFailure relies on that difference to choose between the unwritable file and
    // the unreadable picture.
    if (target.filePath().isEmpty()) {
        if (failure)
            *failure = poolFileFailure(QStringLiteral("I.jpg"));
        return false;
    }
    // Noted as written: a CD order keeps its pool files with their bytes and never reads them
    // back for them.
    return !bytes.isEmpty() && ETSafeFile::writeFile(target.absoluteFilePath(), bytes, failure, std::nullopt, true);
}

namespace {

QMutex optimizeJobHookMutex;

std::function<void()> &optimizeJobWorkHook()
{
    static std::function<void()> s_hook;
    return s_hook;
}

} // namespace

bool ETOptimizeJob::awayFromTheWindow(const std::function<void()> &work)
{
    // Set where the work ended, read after the wait's answer.
    const auto ran = std::make_shared<std::atomic_bool>(false);
    // Captured by value, since a cancelled work may still be running after this method has
    // returned.
    const auto hooked = [work, ran] {
        std::function<void()> hook;
        {
            const QMutexLocker lock(&optimizeJobHookMutex);
            // Copied under the lock and called outside it, so a hook that blocks does not hold up
            // setWorkHookForTests.
            hook = optimizeJobWorkHook();
        }
        if (hook)
            hook();
        work();
        ran->store(true);
    };
    ETWindowPictureWait *wait = ETWindowPictureWait::current();
    if (!wait) {
        hooked();
        return true;
    }
    // All three must hold: the wait's own answer, the work having reached its end, and no cancel
    // in the meantime.
    return wait->run(hooked) && ran->load() && !wait->isCancelled();
}

void ETOptimizeJob::setWorkHookForTests(std::function<void()> hook)
{
    const QMutexLocker lock(&optimizeJobHookMutex);
    optimizeJobWorkHook() = std::move(hook);
}
