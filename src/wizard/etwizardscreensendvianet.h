#pragma once

#include "transfer/etnetworkingerror.h"
#include "transfer/etnetworkingthread.h"
#include "wizard/etwizardscreennetorderbranch.h"

#include <QElapsedTimer>
#include <QList>

#include <memory>

class ETFotoBookOptimizer;
class ETOrder;
class ETThumbnailReader;
struct ETUploadOrder;
class QLabel;
class QProgressBar;

// The working screen of the online order: it prepares the orders to send, one after the
// other, and transmits each through an upload thread, showing the stage, the picture being
// uploaded, the progress, the rate and the time left. While it works it is the receiver of
// the protocol client's upload events (1003 to 1006); the upload thread starts from values
// taken here and reports by queued events. A failed transmission may be tried again; the
// declaration is not sent twice.
//
// An order that cannot be sent, or is not sent because the customer cancelled, stays in the
// basket, no longer selected, and the wizard notes it for the final screen. Once one order
// went out the wizard moves on to confirm it, also after a cancel, so the sent orders leave
// the basket when it is finished and none is sent twice. While the screen works, a cancel of
// the wizard only stops the work; when nothing went out the wizard then closes as cancelled.
//
// Before an order's upload begins, what a later start needs to finish it is kept
// (ETUploadResume). In the resume wizard the screen prepares nothing: it finishes the uploads
// an earlier run left, from what that run kept.
//
// Where the server forgot the order's session, the order is declared anew in a new session
// and sent whole; for a resumed order from its kept declaration, with the password and the
// card or bank data the customer gives once more (ETResendOrderDialog). Nothing is declared
// anew once the order finish went out unanswered and the server cannot tell whether it
// arrived: the customer is told that the order may have arrived, with its data, and a
// resumed one is sent again only on his word. Such an order stays in the basket.
class ETWizardScreenSendViaNet : public ETWizardScreenNetOrderBranch
{
    Q_OBJECT

public:
    ETWizardScreenSendViaNet(const QString &name, ETOrderWizard *wizard);
    ~ETWizardScreenSendViaNet() override;

    bool isComplete() override;
    bool leaveForward() override;
    bool atShow() override;
    bool doWork() override;
    bool cancelOnlyStopsWork() const override;

    // The declaration of the current order went through; a repeated attempt skips it.
    virtual void setOrderDataSent(bool sent);

    // "(<rate> KB/s, Geschätzte Dauer: ...)" for sentBytes of totalBytes after elapsedMs of
    // transfer; empty while no rate can be told (nothing sent, less than a second gone).
    // Hours are counted on past a day.
    static QString rateText(qint64 sentBytes, qint64 totalBytes, qint64 elapsedMs);
    // Whether a transmission failed because the server answered so (not because it was out
    // of reach or asked to try again later).
    static bool isRefusedByServer(int code);

    QProgressBar *progressBar() const { return m_progressBar; }
    QLabel *pictureLabel() const { return m_picture; }
    QLabel *statusLabel() const { return m_status; }
    bool isCancelled() const { return m_cancelled; }

public slots:
    void cancel() override;

protected:
    bool event(QEvent *event) override;

private:
    struct Attempt
    {
        bool result = false;
        bool cancelled = false;
        ETNetworkingError error;
        ETNetworkingThread::Stage stage = ETNetworkingThread::Declare;
    };
    enum Redeclaration { Redeclared, RedeclareFailed, RedeclareDeclined };

    bool prepareOrder(ETOrder *order);
    // True when the order went out; m_uncertain when it may have arrived.
    bool transmitOrder(ETOrder *order);
    // One upload thread from the stage on; the upload takes the order log it wrote.
    Attempt runAttempt(ETUploadOrder &upload, ETNetworkingThread::Stage stage, bool resume,
                       const QString &confirmation);
    // A new session where it was lost, signed on, and the declaration made anew into
    // `upload`; a failed renewal in *failure.
    Redeclaration declareAnew(ETOrder *order, ETUploadOrder &upload, bool sessionLost, const QString &confirmation,
                              ETNetworkingError *failure);
    // The orders of the kept uploads, for the resume wizard.
    QList<ETOrder *> resumedOrders() const;
    // What the upload thread works from, taken now on this thread.
    ETUploadOrder uploadOrder(ETOrder *order) const;
    // What a later start needs to finish the upload, with the order's session; the upload
    // takes the record's folder.
    void keepForResume(ETUploadOrder &upload, ETOrder *order);
    // A kept upload of the key account gives way to the new order only on the customer's word.
    bool mayReplaceKeptUpload(ETOrder *order);
    // Whether a resumed order whose finish went out unconfirmed is sent again.
    bool confirmResendUnconfirmed(const QString &confirmation);
    // The order may have arrived; with mayAskAgain the answer whether to ask the server again.
    bool tellOrderUnconfirmed(const QString &confirmation, bool mayAskAgain);
    void showUploadProgress(qint64 bytes);
    void setUploadTotal(qint64 bytes);
    void releaseReceivers();

    QProgressBar *m_progressBar;
    QLabel *m_picture;
    QLabel *m_status;
    QString m_baseStatus;
    QElapsedTimer m_clock;
    bool m_finished = false;
    bool m_orderDataSent = false;
    bool m_cancelled = false;
    // The current order may have arrived; the server could not tell.
    bool m_uncertain = false;
    bool m_working = false;
    // Set while an attempt runs; the attempt owns it.
    ETNetworkingThread *m_thread = nullptr;
    std::unique_ptr<ETFotoBookOptimizer> m_preparation;
    // The bar counts in units of this many bytes, so that any order fits an int.
    qint64 m_barUnit = 1;
    qint64 m_totalBytes = 0;
    qint64 m_shownBytes = 0;
    // Decodes the pictures being uploaded away from this thread; last, so that it stops
    // before anything else of the screen goes.
    std::unique_ptr<ETThumbnailReader> m_thumbnails;
};
