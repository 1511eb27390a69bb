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
//
// The declaration and the order finish act: each is sent once. When the answer to one of
// them is lost after it went out, the thread finds out through the session's upload control,
// asked as a question: a declaration the server does not hold is sent again, an order it no
// longer holds open after its finish went out was finished (its number then comes by
// e-mail). Where the upload control cannot tell (the session is gone, the server out of
// reach) the attempt ends in the stage that says what is unknown, and the send screen tells
// the customer.
class ETNetworkingThread : public ETThread
{
    Q_OBJECT

public:
    // How far the order got, as far as the program knows; carried from one attempt to the
    // next by the send screen.
    enum Stage {
        // Nothing of the order went out yet.
        Declare,
        // The declaration may have reached the server; its answer did not come back (or an
        // earlier run was ended after it went out).
        DeclarationUnanswered,
        // The server holds the declaration.
        Declared,
        // The order finish may have reached the server; its answer did not come back.
        FinishUnanswered,
    };
    Q_ENUM(Stage)

    // The order's number when the server finished it but its answer with the number was lost.
    static constexpr int unknownOrderId = -1;

    // A new upload thread, owned by the caller. With orderDataSent the declaration is skipped;
    // without sendOrderData the thread declares nothing itself and begins by asking whether
    // the server holds the declaration.
    static ETNetworkingThread *create(const ETUploadOrder &order, QObject *receiver, bool orderDataSent,
                                      bool sendOrderData = true);
    ~ETNetworkingThread() override;

    // Where the attempt begins; set before start().
    void setStage(Stage stage) { m_stage = stage; }
    // Where it stands; read once the thread has ended.
    Stage stage() const { return m_stage; }

    const ETUploadOrder &order() const { return m_order; }
    // What the transmission failed with (code 0 when it did not); read once the thread
    // has ended.
    const ETNetworkingError &error() const { return m_client->error(); }
    // Why the order log could not be written (empty when it could); read once the thread
    // has ended.
    const ETWriteFailure &orderLogFailure() const { return m_client->orderLogFailure(); }
    // The order log the declaration was written into (empty when none was); read once the
    // thread has ended.
    QString orderLogPath() const { return m_client->orderLogPath(); }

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
    void reachStage(Stage stage);
    // The declaration, once; the stage it leaves. False when it failed otherwise or the
    // thread was cancelled.
    bool declare();

    ETUploadOrder m_order;
    // The thread's own client; only its flags are touched from the GUI thread.
    std::unique_ptr<ETNetworking> m_client;
    QPointer<QObject> m_receiver;
    bool m_orderDataSent;
    bool m_sendOrderData;
    Stage m_stage = Declare;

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
