#pragma once

#include "core/etthread.h"
#include "transfer/etnetworking.h"

#include <QPointer>

#include <memory>

// The transmission of one online order in a worker thread: the declaration (unless an
// earlier attempt of this wizard run sent it), the upload rounds, the order finish and the
// end of the session. It works only on the values given at its creation, with a protocol
// client of its own made from the network settings of that moment, and reports its results
// by signals, which reach the send screen queued on the GUI thread; status texts go to the
// receiver as events 1001, the events 1003 to 1006 to the event receiver the GUI thread's
// client had at the creation. One thread per attempt: the send screen starts it, waits for
// it (ETThread::waitProcessingEvents), reads result() and error() and deletes it.
//
// Once the server has finished the order, it counts as sent: result() is true even when
// ending the session fails afterwards (that is only logged).
class ETNetworkingThread : public ETThread
{
    Q_OBJECT

public:
    // A new upload thread, owned by the caller. With orderDataSent the declaration is skipped.
    static ETNetworkingThread *create(const ETUploadOrder &order, QObject *receiver, bool orderDataSent,
                                      bool sendOrderData = true);
    ~ETNetworkingThread() override;

    const ETUploadOrder &order() const { return m_order; }
    // What the transmission failed with (code 0 when it did not); read once the thread
    // has ended.
    const ETNetworkingError &error() const { return m_client->error(); }
    // Why the order log could not be written (empty when it could); read once the thread
    // has ended.
    const ETWriteFailure &orderLogFailure() const { return m_client->orderLogFailure(); }

public slots:
    // The cancel flag, then the transfer in flight is aborted: from then on the thread
    // sends nothing more.
    void cancel() override;

signals:
    // The declaration of this wizard run arrived: a repetition skips it.
    void orderDataWasSent(bool sent);
    // The server took the order under that id.
    void orderFinished(int keyAccount, int orderId);
    // The key account's session is over: ended by the thread, or unknown to the server
    // (code 4). Its id is to be cleared.
    void sessionEnded(int keyAccount);

protected:
    ETNetworkingThread(const ETUploadOrder &order, QObject *receiver, bool orderDataSent, bool sendOrderData);

    void run() override;
    virtual bool sendImages() = 0;
    virtual void startHook() {}
    virtual bool sendOrderData() = 0;

    void postText(const QString &text);

    ETUploadOrder m_order;
    // The thread's own client; only its flags are touched from the GUI thread.
    std::unique_ptr<ETNetworking> m_client;
    QPointer<QObject> m_receiver;
    bool m_orderDataSent;
    bool m_sendOrderData;

private:
    // The declaration unless it was sent, then the images.
    void transmit();
};

// The upload thread of the direct transfer to the order server.
class ETNetworkingThreadDirect : public ETNetworkingThread
{
    Q_OBJECT

public:
    ETNetworkingThreadDirect(const ETUploadOrder &order, QObject *receiver, bool orderDataSent, bool sendOrderData);

protected:
    bool sendImages() override;
    bool sendOrderData() override;
};
