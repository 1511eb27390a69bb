#include "transfer/etnetworkingthread.h"

#include "transfer/etuploadevents.h"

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
    if (!m_orderDataSent && m_sendOrderData) {
        postText(tr("Auftragsdaten übertragen"));
        sendOrderData();
        if (m_client->hasError() || isCancelled())
            return;
        m_orderDataSent = true;
        emit orderDataWasSent(true);
        // The receiver of the notice may have cancelled.
        if (isCancelled())
            return;
    }
    postText(tr("Bilder übertragen"));
    sendImages();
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
    while (client->sendImages(m_order)) {
        if (stopped())
            return false;
    }
    if (stopped())
        return false;
    int orderId = 0;
    if (!client->finishOrder(m_order, &orderId))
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
