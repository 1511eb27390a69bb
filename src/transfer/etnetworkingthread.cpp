#include "transfer/etnetworkingthread.h"

#include "transfer/etuploadevents.h"
#include "transfer/etuploadresume.h"

#include <QDebug>

ETNetworkingThread *ETNetworkingThread::create(const ETUploadOrder &order, QObject *receiver, bool orderDataSent,
                                               bool sendOrderData)
{
    return new ETNetworkingThreadDirect(order, receiver, orderDataSent, sendOrderData);
}

ETNetworkingThread::ETNetworkingThread(const ETUploadOrder &order, QObject *receiver, bool orderDataSent,
                                       bool sendOrderData)
    : m_order(order)
    , m_client(std::make_unique<ETNetworking>(ETNetworkingSettings::current(),
                                              ETNetworking::instance()->eventReceiver()))
    , m_receiver(receiver)
    , m_orderDataSent(orderDataSent)
    , m_sendOrderData(sendOrderData)
    , m_stage(orderDataSent ? Declared : (sendOrderData ? Declare : DeclarationUnanswered))
{
    // Made before anything is sent, so that a cancel at any moment reaches the client; the
    // slot only sets a flag, on whichever thread cancels.
    connect(this, &ETThread::threadCancelled, m_client.get(), qOverload<bool>(&ETNetworking::setCancelled),
            Qt::DirectConnection);
}

ETNetworkingThread::~ETNetworkingThread() = default;

void ETNetworkingThread::cancel()
{
    ETThread::cancel();
    m_client->abort();
}

void ETNetworkingThread::postText(const QString &text)
{
    // The receiver lives on the GUI thread; the pointer is only handed to the event queue.
    ETEvent::post<ETSetTextEvent>(m_receiver.data(), text);
}

void ETNetworkingThread::run()
{
    setResult(false);
    startHook();
    transmit();
    // The server holds no such session: the key account's id goes, so that the next order
    // opens a new session instead of failing the same way.
    if (m_client->errorCode() == ETNetworkingError::invalidSessionCode)
        emit sessionEnded(m_order.keyAccount);
}

void ETNetworkingThread::transmit()
{
    if (isCancelled())
        return;
    if (m_stage == Declare && !declare())
        return;
    postText(tr("Bilder übertragen"));
    sendImages();
}

void ETNetworkingThread::reachStage(Stage stage)
{
    if (m_stage == stage)
        return;
    m_stage = stage;
    if (stage == Declared) {
        m_orderDataSent = true;
        emit orderDataWasSent(true);
    }
}

bool ETNetworkingThread::declare()
{
    postText(tr("Auftragsdaten übertragen"));
    sendOrderData();
    if (m_client->mayHaveActedUnanswered(isCancelled())) {
        // Whether it arrived, the upload control tells.
        reachStage(DeclarationUnanswered);
        if (isCancelled())
            return false;
        m_client->clearError();
        return true;
    }
    if (m_client->hasError() || isCancelled())
        return false;
    reachStage(Declared);
    // The receiver of the notice may have cancelled.
    return !isCancelled();
}

ETNetworkingThreadDirect::ETNetworkingThreadDirect(const ETUploadOrder &order, QObject *receiver, bool orderDataSent,
                                                   bool sendOrderData)
    : ETNetworkingThread(order, receiver, orderDataSent, sendOrderData)
{
}

bool ETNetworkingThreadDirect::sendOrderData()
{
    return m_client->sendOrderData(m_order);
}

bool ETNetworkingThreadDirect::sendImages()
{
    ETNetworking *client = m_client.get();
    const auto stopped = [this, client] { return client->hasError() || isCancelled() || client->isCancelled(); };
    // Each pass ends with a finish or with what the upload control says of the order; a
    // server that keeps losing answers ends the attempt after a few.
    constexpr int passes = 4;
    int orderId = 0;
    bool finished = false;
    for (int pass = 0; pass < passes && !finished; ++pass) {
        client->forgetOrderOpenSeen();
        bool more = client->sendImages(m_order);
        while (more && !stopped())
            more = client->sendImages(m_order);
        // Open at the server: a declaration whose answer was lost arrived; a finish whose
        // answer was lost did not.
        if (client->orderOpenSeen() && m_stage != Declared)
            reachStage(Declared);
        if (stopped()) {
            if (isCancelled() || client->isCancelled() || !ETNetworking::meansNoOpenOrder(client->errorCode()))
                return false;
            // The session holds no open order.
            if (m_stage == FinishUnanswered) {
                qWarning().noquote() << QStringLiteral("ETNetworkingThread: the order of key account %1 was "
                                                       "finished; the answer with its number was lost")
                                            .arg(m_order.keyAccount);
                orderId = unknownOrderId;
                finished = true;
                break;
            }
            // A declaration the server never received is sent (again) where the thread has one.
            if (m_stage != DeclarationUnanswered || m_order.declaration.isEmpty())
                return false;
            client->clearError();
            if (!declare())
                return false;
            continue;
        }
        // Every file is there: the order is finished. Noted first, so that a later start
        // knows that the finish may have gone out.
        ETUploadResume::noteFinishGoingOut(m_order.resumeFolder);
        if (client->finishOrder(m_order, &orderId)) {
            finished = true;
            break;
        }
        if (!client->mayHaveActedUnanswered(isCancelled())) {
            // Refused, or never sent: the order is still open.
            ETUploadResume::noteFinishGoingOut(m_order.resumeFolder, false);
            return false;
        }
        reachStage(FinishUnanswered);
        if (isCancelled())
            return false;
        // The upload control of the next pass tells whether it arrived.
        client->clearError();
    }
    if (!finished)
        return false;
    // The server has the order under its number: it is sent, whatever follows.
    setResult(true);
    emit orderFinished(m_order.keyAccount, orderId);
    const bool ended = client->endSession(m_order.sessionId, QStringLiteral("normal"), m_order.controllerUrl);
    // A session the server does not know is over all the same.
    if (ended || client->errorCode() == ETNetworkingError::invalidSessionCode)
        emit sessionEnded(m_order.keyAccount);
    if (!ended) {
        qWarning().noquote() << QStringLiteral("ETNetworkingThread: order %1 of key account %2 is sent, but ending "
                                               "its session failed with code %3")
                                    .arg(orderId)
                                    .arg(m_order.keyAccount)
                                    .arg(client->errorCode());
        client->resetError();
    }
    return true;
}
