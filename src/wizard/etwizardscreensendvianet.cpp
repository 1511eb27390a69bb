#include "wizard/etwizardscreensendvianet.h"

#include "catalog/etkeyaccount.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etsafefile.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etthumbnailreader.h"
#include "order/etfotobookoptimizer.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderrichtextbuilder.h"
#include "order/etprogressevent.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingthread.h"
#include "transfer/etorderxmlbuilder.h"
#include "transfer/etsessionrenewal.h"
#include "transfer/etuploadevents.h"
#include "transfer/etuploadresume.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderwizard.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>

#include <climits>

namespace {

// Below a second of transfer a rate says nothing yet.
constexpr qint64 sendViaNetRateAfterMs = 1000;
// Longer remaining times are shown as this one (over eleven days).
constexpr double sendViaNetLongestRemaining = 1e6;

} // namespace

ETWizardScreenSendViaNet::ETWizardScreenSendViaNet(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenNetOrderBranch(name, wizard)
{
    auto *page = new QWidget;
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setSpacing(5);
    grid->setContentsMargins(10, 10, 10, 10);

    m_picture = new QLabel(page);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setWordWrap(true);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(400, 300);
    m_status = new QLabel(tr("Senden der Bilder via Netz"), page);
    m_status->setObjectName(QStringLiteral("status"));
    m_baseStatus = m_status->text();
    m_progressBar = new QProgressBar(page);
    m_progressBar->setObjectName(QStringLiteral("progress"));

    grid->addWidget(m_picture, 0, 0, Qt::AlignHCenter);
    grid->addWidget(m_status, 1, 0);
    grid->addWidget(m_progressBar, 2, 0);
    grid->setRowStretch(0, 1);

    // A print is decoded in tens of milliseconds even at a reduced scale; the upload sends
    // it in a few, so reading it here would hold the upload's events back.
    m_thumbnails = std::make_unique<ETThumbnailReader>(QSize(200, 150));
    connect(m_thumbnails.get(), &ETThumbnailReader::thumbnailRead, this,
            [this](const QString &, const QImage &thumbnail) {
                if (!m_cancelled && !thumbnail.isNull())
                    m_picture->setPixmap(QPixmap::fromImage(thumbnail));
            });
}

ETWizardScreenSendViaNet::~ETWizardScreenSendViaNet()
{
    releaseReceivers();
}

void ETWizardScreenSendViaNet::releaseReceivers()
{
    ETNetworking *networking = ETNetworking::instance();
    if (networking->eventReceiver() == this)
        networking->setEventReceiver(nullptr);
}

bool ETWizardScreenSendViaNet::isComplete()
{
    return m_finished;
}

bool ETWizardScreenSendViaNet::leaveForward()
{
    releaseReceivers();
    return true;
}

bool ETWizardScreenSendViaNet::atShow()
{
    ETNetworking::instance()->setEventReceiver(this);
    m_finished = false;
    m_orderDataSent = false;
    m_cancelled = false;
    m_preparation.reset();
    m_thumbnails->discard();
    enableBack(false);
    enableNext(false);
    m_picture->setText(tr("<qt>Upload. Um die Übertragungszeit zu kürzen werden die Bilder zunächst optimiert und "
                          "erst danach übertragen.</qt>"));
    m_progressBar->reset();
    return true;
}

bool ETWizardScreenSendViaNet::doWork()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    const bool resume = wizard()->isResume();
    const QList<ETOrder *> orders = resume ? basket->ordersWithSession() : basket->selectedOrders();
    m_working = true;
    bool running = true;
    bool anySent = false;
    QList<int> failed;
    QList<int> cancelled;
    // Card or bank data go only where they are protected, or no order is sent. A resumed
    // upload was declared by an earlier run, without such data.
    const bool payable = resume || orders.isEmpty()
        || ETNetworkingSettings::paymentMayGoTo(basket->deliveryType(), ETNetworkingSettings::current().serverUrl);
    for (ETOrder *order : orders) {
        // Each order is declared on its own, also after one whose declaration went out and
        // whose upload failed.
        m_orderDataSent = false;
        // When resuming, an order goes out only while every one before it did.
        if (!resume)
            running = payable && prepareOrder(order);
        if (running)
            running = transmitOrder(order);
        if (running)
            anySent = true;
        else
            (m_cancelled ? cancelled : failed).append(order->keyAccountId());
    }
    m_preparation.reset();
    m_working = false;

    // What did not go out stays in the basket, deselected, so that accepting the wizard
    // leaves it there; the final screen names it.
    for (int keyAccount : std::as_const(failed)) {
        basket->setOrderSelected(keyAccount, false);
        wizard()->addFailedOrder(keyAccount);
    }
    for (int keyAccount : std::as_const(cancelled)) {
        basket->setOrderSelected(keyAccount, false);
        wizard()->addCancelledOrder(keyAccount);
    }
    // Once an order went out the wizard moves on, also after a cancel: the customer sees its
    // number and may print it, and accepting takes exactly the sent orders out.
    const bool outcome = orders.isEmpty() || anySent;
    if (!outcome)
        releaseReceivers();
    enableNext(true);
    if (!outcome)
        rejectWizard();
    return outcome;
}

bool ETWizardScreenSendViaNet::cancelOnlyStopsWork() const
{
    return m_working;
}

bool ETWizardScreenSendViaNet::prepareOrder(ETOrder *order)
{
    m_preparation.reset(ETFotoBookOptimizer::create(this));
    if (m_cancelled)
        return false;
    const int steps = m_preparation->addOrder(order);
    if (steps > 0) {
        m_status->setText(tr("Produkte zur Übertragung vorbereiten"));
        m_progressBar->reset();
        m_progressBar->setMaximum(steps);
        if (!m_preparation->run(false)) {
            // A job that could not write its file has named it.
            if (!m_cancelled && !m_preparation->failureReported())
                requester()->warnDiskWriteFailed();
            return false;
        }
    }
    return !m_cancelled;
}

ETUploadOrder ETWizardScreenSendViaNet::uploadOrder(ETOrder *order) const
{
    // A resumed upload was declared by an earlier run: it goes on from what that run kept.
    if (wizard()->isResume())
        return ETUploadResume::uploadOrder(order->keyAccountId());
    ETUploadOrder upload;
    upload.keyAccount = order->keyAccountId();
    upload.sessionId = ETKeyAccountManager::instance()->sessionId(upload.keyAccount);
    if (m_preparation)
        upload.declaration = ETOrderXMLBuilder().orderDeclarationRequest(m_preparation.get(), order);
    upload.poolDirectory = ETImageDiskHandlingPool::instance()->workDir().absolutePath();
    upload.controllerUrl = ETNetworkingSettings::current().serverUrl;
    return upload;
}

void ETWizardScreenSendViaNet::keepForResume(const ETUploadOrder &upload, ETOrder *order)
{
    // Kept before anything is sent: when the program ends during the upload, the next start
    // finishes it.
    const ETKeyAccount *account = ETKeyAccountManager::instance()->keyAccount(upload.keyAccount);
    ETWriteFailure failure;
    if (!ETUploadResume::keep(upload, account ? account->sessionTimeout : QDateTime(),
                              ETOrderRichTextBuilder(order).confirmationRows(), &failure)
        && failure.failed())
        requester()->warnWriteFailed(failure);
}

bool ETWizardScreenSendViaNet::transmitOrder(ETOrder *order)
{
    m_progressBar->reset();
    m_totalBytes = 0;
    m_shownBytes = 0;
    m_barUnit = 1;
    // Once per order: a repeated attempt counts its rate from the first one's start.
    m_clock.start();
    ETUploadOrder upload = uploadOrder(order);
    const bool resume = wizard()->isResume();
    QString confirmation;
    if (resume) {
        if (const std::optional<ETUploadResume::Record> kept = ETUploadResume::record(upload.keyAccount))
            confirmation = kept->confirmation;
    } else {
        keepForResume(upload, order);
    }
    bool result = false;
    int errorCode = 0;
    // The server no longer knows the upload's session, and the declaration with it (it
    // restarted, or the session timed out): before the next attempt a new session is opened
    // and the order declared and sent anew. A resumed upload has no declaration to send again.
    bool sessionLost = false;
    for (;;) {
        const bool renewed = sessionLost;
        if (sessionLost) {
            ETNetworkingAnswer failure(0);
            const ETSessionRenewal::Outcome outcome = ETSessionRenewal::renew(
                upload.keyAccount, ETKeyAccountManager::instance()->isSignedOn(upload.keyAccount), &failure);
            if (outcome != ETSessionRenewal::Outcome::Renewed) {
                const ETNetworkingError error = outcome == ETSessionRenewal::Outcome::Failed
                    ? failure.error()
                    : ETNetworkingError(ETNetworkingError::invalidSessionCode);
                errorCode = error.code();
                if (!reportNetworkError(false, error))
                    break;
                continue;
            }
            sessionLost = false;
            upload = uploadOrder(order);
            m_orderDataSent = false;
            keepForResume(upload, order);
        }
        std::unique_ptr<ETNetworkingThread> thread(
            ETNetworkingThread::create(upload, this, m_orderDataSent, !wizard()->isResume()));
        connect(thread.get(), &ETNetworkingThread::orderDataWasSent, this, &ETWizardScreenSendViaNet::setOrderDataSent);
        connect(thread.get(), &ETNetworkingThread::orderFinished, this,
                [this, resume, confirmation](int keyAccount, int orderId) {
                    ETKeyAccountManager::instance()->setOrderId(keyAccount, orderId);
                    // The order is with the server: nothing is left to resume.
                    ETUploadResume::remove(keyAccount);
                    if (resume)
                        wizard()->addResumedOrder(keyAccount, confirmation);
                });
        connect(thread.get(), &ETNetworkingThread::sessionEnded, this,
                [](int keyAccount) { ETKeyAccountManager::instance()->clearSessionId(keyAccount); });
        m_progressBar->setMaximum(100);
        m_thread = thread.get();
        thread->start();
        // Returns once what the thread reported last has been delivered too.
        thread->waitProcessingEvents();
        m_thread = nullptr;
        result = thread->result();
        const bool cancelled = thread->isCancelled();
        const ETNetworkingError error = thread->error();
        errorCode = error.code();
        if (thread->orderLogFailure().failed())
            requester()->warnWriteFailed(thread->orderLogFailure());
        thread.reset();
        if (result || cancelled || m_cancelled)
            break;
        // A session lost once more right after it was opened is told to the customer.
        const bool lost = !resume && error.code() == ETNetworkingError::invalidSessionCode;
        if (lost && !renewed) {
            sessionLost = true;
            continue;
        }
        if (!reportNetworkError(false, error))
            break;
        sessionLost = lost;
    }
    // A resumed upload the server refused in so many words (its session is gone, it never
    // saw the declaration) cannot be resumed at a later start either.
    if (resume && !result && !m_cancelled && isRefusedByServer(errorCode))
        ETUploadResume::remove(upload.keyAccount);
    m_finished = true;
    return result;
}

bool ETWizardScreenSendViaNet::isRefusedByServer(int code)
{
    // Codes below 2000 come from the head of a server answer; the server was reached.
    const int category = ETNetworkingError::categoryOf(code);
    return code > 0 && code < 2000 && category != 5 && category != 6;
}

void ETWizardScreenSendViaNet::setOrderDataSent(bool sent)
{
    m_orderDataSent = sent;
}

void ETWizardScreenSendViaNet::cancel()
{
    m_cancelled = true;
    m_thumbnails->discard();
    if (m_thread && m_thread->isRunning()) {
        m_picture->setText(tr("Abbrechen..."));
        m_thread->cancel();
        m_thread->waitProcessingEvents();
    }
    if (m_preparation)
        m_preparation->cancel();
    releaseReceivers();
}

QString ETWizardScreenSendViaNet::rateText(qint64 sentBytes, qint64 totalBytes, qint64 elapsedMs)
{
    if (sentBytes <= 0 || elapsedMs < sendViaNetRateAfterMs)
        return QString();
    const double rate = (double(sentBytes) / 1024.0) / (double(elapsedMs) / 1000.0);
    if (!(rate > 0))
        return QString();
    const qint64 leftKilobytes = qMax<qint64>(0, totalBytes - sentBytes) / 1024;
    const qint64 remaining = qint64(qMin(double(leftKilobytes) / rate, sendViaNetLongestRemaining));
    const qint64 hours = remaining / 3600;
    const qint64 minutes = remaining % 3600 / 60;
    const qint64 seconds = remaining % 60;
    const QString rateValue = ETApplicationConfig::instance()->locale().toString(rate, 'f', 2);
    if (hours > 0)
        return tr("(%1 KB/s, Geschätzte Dauer: %2 Std. %3 Min. %4 Sek.)").arg(rateValue).arg(hours).arg(minutes).arg(seconds);
    if (minutes > 0)
        return tr("(%1 KB/s, Geschätzte Dauer: %2 Min. %3 Sek.)").arg(rateValue).arg(minutes).arg(seconds);
    return tr("(%1 KB/s, Geschätzte Dauer: %2 Sek.)").arg(rateValue).arg(seconds);
}

void ETWizardScreenSendViaNet::setUploadTotal(qint64 bytes)
{
    m_totalBytes = qMax<qint64>(0, bytes);
    m_shownBytes = 0;
    m_barUnit = m_totalBytes > INT_MAX ? m_totalBytes / INT_MAX + 1 : 1;
    m_progressBar->setMaximum(int(m_totalBytes / m_barUnit));
    m_progressBar->setValue(0);
}

void ETWizardScreenSendViaNet::showUploadProgress(qint64 bytes)
{
    const QString rate = rateText(bytes, m_totalBytes, m_clock.isValid() ? m_clock.elapsed() : 0);
    m_status->setText(rate.isEmpty() ? m_baseStatus : m_baseStatus + QLatin1Char(' ') + rate);
    if (bytes > m_shownBytes) {
        m_shownBytes = bytes;
        m_progressBar->setValue(int(qMin(bytes, m_totalBytes) / m_barUnit));
    }
}

// The labels and the bar schedule their own repaints: the upload reports its progress far
// more often than the screen could be painted at once.
bool ETWizardScreenSendViaNet::event(QEvent *event)
{
    switch (int(event->type())) {
    case ETSetTextEvent::Type:
        m_status->setText(ETEvent::received<ETSetTextEvent>(event)->text());
        return true;
    case ETProgressEvent::EventType:
        ETEvent::received<ETProgressEvent>(event);
        m_progressBar->setValue(qMax(m_progressBar->value(), m_progressBar->minimum()) + 1);
        return true;
    case ETUploadProgressEvent::Type:
        showUploadProgress(ETEvent::received<ETUploadProgressEvent>(event)->bytes());
        return true;
    case ETUploadProgressTotalEvent::Type:
        setUploadTotal(ETEvent::received<ETUploadProgressTotalEvent>(event)->bytes());
        return true;
    case ETUploadImageEvent::Type: {
        const ETUploadImageEvent *upload = ETEvent::received<ETUploadImageEvent>(event);
        if (!m_cancelled && upload->isPicture())
            m_thumbnails->request(upload->path());
        return true;
    }
    case ETUploadOrderDataEvent::Type:
        ETEvent::received<ETUploadOrderDataEvent>(event);
        if (!m_cancelled)
            m_picture->setText(tr("<qt>Übertragung der Bestelldaten</qt>"));
        return true;
    default:
        return ETWizardScreenNetOrderBranch::event(event);
    }
}
