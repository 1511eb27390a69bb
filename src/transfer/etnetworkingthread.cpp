#include "transfer/etnetworkingthread.h"

#include "transfer/etuploadevents.h"

ETNetworkingThread *ETNetworkingThread::create(const ETUploadOrder &order, QObject *receiver, bool orderDataSent,
                                               bool sendOrderData)
{
    return new ETNetworkingThreadDirect(order, receiver, orderDataSent, sendOrderData);
}

ETNetworkingThread::ETNetworkingThread(const ETUploadOrder &order, QObject *receiver, bool orderDataSent,
                                       bool sendOrderData)
    : m_order(order)
    , m_receiver(receiver)
    , m_orderDataSent(orderDataSent)
    , m_sendOrderData(sendOrderData)
{
}

void ETNetworkingThread::cancel()
{
    ETThread::cancel();
    ETNetworking::instance()->abort();
}

void ETNetworkingThread::postText(const QString &text)
{
    // The receiver lives on the GUI thread; the pointer is only handed to the event queue.
    (new ETSetTextEvent(text))->post(m_receiver.data());
}

void ETNetworkingThread::run()
{
    setResult(false);
    startHook();
    ETNetworking *client = ETNetworking::instance();
    if (!m_orderDataSent && m_sendOrderData) {
        postText(tr("Auftragsdaten übertragen"));
        sendOrderData();
        if (client->hasError() || isCancelled())
            return;
        m_orderDataSent = true;
        emit orderDataWasSent(true);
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
    return ETNetworking::instance()->sendOrderData(m_order);
}

bool ETNetworkingThreadDirect::sendImages()
{
    ETNetworking *client = ETNetworking::instance();
    // Only flags: the slot runs on this thread or the GUI thread, whichever cancels.
    const QMetaObject::Connection cancelling =
        connect(this, &ETThread::threadCancelled, client, qOverload<bool>(&ETNetworking::setCancelled),
                Qt::DirectConnection);
    while (client->sendImages(m_order)) {
        if (client->hasError() || isCancelled() || client->isCancelled()) {
            disconnect(cancelling);
            return false;
        }
    }
    disconnect(cancelling);
    if (client->hasError() || isCancelled() || client->isCancelled())
        return false;
    int orderId = 0;
    if (client->finishOrder(m_order, &orderId)) {
        emit orderFinished(m_order.keyAccount, orderId);
        if (client->endSession(m_order.sessionId, QStringLiteral("normal"), m_order.controllerUrl))
            emit sessionEnded(m_order.keyAccount);
    }
    setResult(!client->hasError());
    return result();
}
