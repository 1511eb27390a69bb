#pragma once

#include "core/etthread.h"
#include "transfer/etnetworking.h"

#include <QPointer>

// The transmission of one online order in a worker thread: the declaration (unless an
// earlier attempt of this wizard run sent it), the upload rounds, the order finish and the
// end of the session. It works only on the values given at its creation and reports its
// results by signals, which reach the send screen queued on the GUI thread; status texts go
// to the receiver as events 1001. One thread per attempt: the send screen starts it, waits
// for it (ETThread::waitProcessingEvents), reads result() and deletes it.
class ETNetworkingThread : public ETThread
{
    Q_OBJECT

public:
    // A new upload thread, owned by the caller. With orderDataSent the declaration is skipped.
    static ETNetworkingThread *create(const ETUploadOrder &order, QObject *receiver, bool orderDataSent,
                                      bool sendOrderData = true);

    const ETUploadOrder &order() const { return m_order; }

public slots:
    // The cancel flag, then the transfer in flight is aborted.
    void cancel() override;

signals:
    // The declaration of this wizard run arrived: a repetition skips it.
    void orderDataWasSent(bool sent);
    // The server took the order under that id.
    void orderFinished(int keyAccount, int orderId);
    // The key account's session was ended.
    void sessionEnded(int keyAccount);

protected:
    ETNetworkingThread(const ETUploadOrder &order, QObject *receiver, bool orderDataSent, bool sendOrderData);

    void run() override;
    virtual bool sendImages() = 0;
    virtual void startHook() {}
    virtual bool sendOrderData() = 0;

    void postText(const QString &text);

    ETUploadOrder m_order;
    QPointer<QObject> m_receiver;
    bool m_orderDataSent;
    bool m_sendOrderData;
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
