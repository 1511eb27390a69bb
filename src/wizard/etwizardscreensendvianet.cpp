#include "wizard/etwizardscreensendvianet.h"

#include "catalog/etkeyaccount.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etlogging.h"
#include "core/etsafefile.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etthumbnailreader.h"
#include "order/etcustomer.h"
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
#include "wizard/etkeptorders.h"
#include "wizard/etorderwizard.h"
#include "wizard/etresendorderdialog.h"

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
    const QList<ETOrder *> orders = resume ? resumedOrders() : basket->selectedOrders();
    m_working = true;
    bool running = true;
    bool anySent = false;
    QList<int> failed;
    QList<int> cancelled;
    QList<int> uncertain;
    // Card or bank data go only where they are protected, or no order is sent. A resumed
    // upload was declared by an earlier run; declared anew, it checks its own controller.
    const bool payable = resume || orders.isEmpty()
        || ETNetworkingSettings::paymentMayGoTo(basket->deliveryType(), ETNetworkingSettings::current().serverUrl);
    for (ETOrder *order : orders) {
        // Each order is declared on its own, also after one whose declaration went out and
        // whose upload failed.
        m_orderDataSent = false;
        m_uncertain = false;
        // When resuming, an order goes out only while every one before it did.
        if (!resume)
            running = payable && prepareOrder(order);
        if (running)
            running = transmitOrder(order);
        if (running)
            anySent = true;
        else if (m_uncertain)
            uncertain.append(order->keyAccountId());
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
    for (int keyAccount : std::as_const(uncertain)) {
        basket->setOrderSelected(keyAccount, false);
        wizard()->addUncertainOrder(keyAccount);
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

QList<ETOrder *> ETWizardScreenSendViaNet::resumedOrders() const
{
    // The orders of the kept records; the basket of the run that began them is gone, its
    // empty orders stand for them.
    QList<ETOrder *> orders;
    for (const ETUploadResume::Inspection &kept : ETUploadResume::resumable()) {
        if (ETOrder *order = ETOrderGroup::instance()->orderForKeyAccount(kept.keyAccount))
            orders.append(order);
    }
    return orders;
}

bool ETWizardScreenSendViaNet::cancelOnlyStopsWork() const
{
    return m_working;
}

bool ETWizardScreenSendViaNet::prepareOrder(ETOrder *order)
{
    m_preparation.reset(ETFotoBookOptimizer::create(this));
    connect(m_preparation.get(), &ETFotoBookOptimizer::waitNoteChanged, this,
            [this](const QString &note) { showPreparationNote(m_status, note); });
    if (m_cancelled)
        return false;
    const int steps = m_preparation->addOrder(order);
    if (steps > 0) {
        m_status->setText(tr("Produkte zur Übertragung vorbereiten"));
        m_progressBar->reset();
        m_progressBar->setMaximum(steps);
        if (!m_preparation->run(false)) {
            // A job that could not write its file has named it; a run broken off by the
            // program's end failed at nothing.
            if (!m_cancelled && !m_preparation->isCancelled() && !m_preparation->failureReported())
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

void ETWizardScreenSendViaNet::keepForResume(ETUploadOrder &upload, ETOrder *order)
{
    // Kept before anything is sent: when the program ends during the upload, the next start
    // finishes it.
    const ETKeyAccount *account = ETKeyAccountManager::instance()->keyAccount(upload.keyAccount);
    ETWriteFailure failure;
    if (ETUploadResume::keep(upload, account ? account->sessionTimeout : QDateTime(),
                             ETOrderRichTextBuilder(order).confirmationRows(), &failure)) {
        upload.resumeFolder = ETUploadResume::recordFolder(upload.keyAccount);
        wizard()->addKeptUpload(upload.keyAccount);
    } else if (failure.failed())
        requester()->warnWriteFailed(failure);
}

bool ETWizardScreenSendViaNet::mayReplaceKeptUpload(ETOrder *order)
{
    // A record of this key account is of an upload that did not end: kept at the start of
    // the program (also one this run cannot use), or one whose finish was not confirmed. The
    // new order's record would take its place.
    const ETUploadResume::Inspection kept = ETUploadResume::inspect(order->keyAccountId());
    if (kept.standing == ETUploadResume::Standing::None)
        return true;
    const QString rows = ETOrderRichTextBuilder::table(ETKeptOrders::rows({kept}));
    QString text;
    if (kept.finish != ETUploadResume::Finish::NotSent)
        text = tr("<qt>Ein früherer Auftrag dieser Warengruppe ist möglicherweise schon beim Server angekommen; seine "
                  "Bestätigung blieb aus:%1Wenn Sie jetzt senden und der frühere Auftrag angekommen ist, erhalten Sie "
                  "die Produkte zweimal. Bitte prüfen Sie zuerst, ob Sie eine Auftragsbestätigung per E-Mail erhalten "
                  "haben.</qt>");
    else if (kept.standing == ETUploadResume::Standing::Resumable)
        text = tr("<qt>Die Übertragung eines früheren Auftrags dieser Warengruppe wurde nicht abgeschlossen:%1Das "
                  "Programm bietet sie beim nächsten Start zum Fortsetzen an. Wenn Sie jetzt senden, wird der frühere "
                  "Auftrag verworfen.</qt>");
    else
        text = tr("<qt>Ein früherer Auftrag dieser Warengruppe, der nicht aufgegeben ist, ist noch aufbewahrt; das "
                  "Programm kann ihn jetzt nicht fortsetzen:%1Wenn Sie jetzt senden, wird der frühere Auftrag "
                  "verworfen.</qt>");
    if (!requester()->confirmRisky(requester()->titleAttention(), text.arg(rows), tr("Trotzdem senden"),
                                   tr("Nicht senden")))
        return false;
    qCWarning(lumoWizard).noquote() << QStringLiteral("The kept upload of key account %1 is given up for a new order")
                                           .arg(order->keyAccountId());
    return true;
}

bool ETWizardScreenSendViaNet::transmitOrder(ETOrder *order)
{
    m_progressBar->reset();
    m_totalBytes = 0;
    m_shownBytes = 0;
    m_barUnit = 1;
    m_finished = false;
    // Once per order: a repeated attempt counts its rate from the first one's start.
    m_clock.start();
    const bool resume = wizard()->isResume();
    const int keyAccount = order->keyAccountId();
    ETUploadOrder upload;
    QString confirmation;
    ETNetworkingThread::Stage stage = ETNetworkingThread::Declare;
    // The server no longer knows the upload's session, or it expired while the upload waited:
    // before the next attempt a new session is opened and the order declared and sent anew.
    bool sessionLost = false;
    // The order is to be declared anew (in a new session when it was lost).
    bool declareAgain = false;
    if (resume) {
        const std::optional<ETUploadResume::Record> kept = ETUploadResume::record(keyAccount);
        if (!kept) {
            m_finished = true;
            return false;
        }
        upload = uploadOrder(order);
        confirmation = kept->confirmation;
        // Whether the declaration (or the finish) of the earlier run arrived, the upload
        // control tells.
        stage = kept->finishMayHaveGoneOut ? ETNetworkingThread::FinishUnanswered
                                           : ETNetworkingThread::DeclarationUnanswered;
        sessionLost = kept->validUntil <= QDateTime::currentDateTimeUtc();
        declareAgain = sessionLost && stage != ETNetworkingThread::FinishUnanswered;
        if (sessionLost && !declareAgain)
            declareAgain = confirmResendUnconfirmed(confirmation);
        if (sessionLost && !declareAgain) {
            m_uncertain = true;
            m_finished = true;
            return false;
        }
    } else {
        if (!mayReplaceKeptUpload(order)) {
            m_finished = true;
            return false;
        }
        upload = uploadOrder(order);
        confirmation = ETOrderRichTextBuilder(order).confirmationRows();
        keepForResume(upload, order);
    }
    bool result = false;
    bool renewed = false;
    for (;;) {
        if (declareAgain) {
            ETNetworkingError failure;
            const Redeclaration redeclared = declareAnew(order, upload, sessionLost, confirmation, &failure);
            if (redeclared == RedeclareFailed) {
                if (!reportNetworkError(false, failure))
                    break;
                continue;
            }
            if (redeclared == RedeclareDeclined)
                break;
            renewed = sessionLost;
            sessionLost = false;
            declareAgain = false;
            stage = ETNetworkingThread::Declare;
            m_orderDataSent = false;
        }
        const Attempt attempt = runAttempt(upload, stage, resume, confirmation);
        stage = attempt.stage;
        result = attempt.result;
        if (result || attempt.cancelled || m_cancelled)
            break;
        const ETNetworkingError &error = attempt.error;
        const bool lost = error.code() == ETNetworkingError::invalidSessionCode;
        if (lost && stage == ETNetworkingThread::FinishUnanswered) {
            // The finish went out, its answer was lost, and the session that could tell
            // whether it arrived is gone: nothing is declared anew without the customer.
            if (resume && confirmResendUnconfirmed(confirmation)) {
                sessionLost = true;
                declareAgain = true;
                continue;
            }
            if (!resume)
                tellOrderUnconfirmed(confirmation, false);
            m_uncertain = true;
            break;
        }
        if (lost && !renewed) {
            sessionLost = true;
            declareAgain = true;
            continue;
        }
        // A resumed order whose declaration the server never received is declared anew in
        // its session.
        if (resume && !lost && stage == ETNetworkingThread::DeclarationUnanswered
            && ETNetworking::meansNoOpenOrder(error.code())) {
            declareAgain = true;
            continue;
        }
        if (stage == ETNetworkingThread::FinishUnanswered) {
            // The upload control could not be asked whether the finish arrived: it may be
            // asked again, nothing is sent again.
            if (tellOrderUnconfirmed(confirmation, true))
                continue;
            m_uncertain = true;
            break;
        }
        // A session lost once more right after it was opened is told in the customer's words.
        const ETNetworkingError told(lost ? ETNetworkingError::sessionNotRenewedCode : error.code());
        if (!reportNetworkError(false, told))
            break;
        renewed = false;
        sessionLost = lost;
        declareAgain = lost;
    }
    // Cancelled while the finish's answer was awaited: it may have arrived all the same.
    if (!result && stage == ETNetworkingThread::FinishUnanswered && !m_uncertain) {
        if (!resume)
            tellOrderUnconfirmed(confirmation, false);
        m_uncertain = true;
    }
    m_finished = true;
    return result;
}

ETWizardScreenSendViaNet::Attempt ETWizardScreenSendViaNet::runAttempt(ETUploadOrder &upload,
                                                                       ETNetworkingThread::Stage stage, bool resume,
                                                                       const QString &confirmation)
{
    // The record names the order log before the declaration goes out: a run ended during the
    // upload leaves a record that a later start declares anew into the same log.
    if (!upload.declaration.isEmpty() && !upload.resumeFolder.isEmpty() && upload.orderLog.isEmpty()) {
        upload.orderLog = ETNetworking::reserveOrderLog();
        if (!upload.orderLog.isEmpty())
            ETUploadResume::noteOrderLog(upload.keyAccount, upload.orderLog);
    }
    // A thread declares only what it has a declaration for: a resumed upload begins by asking
    // whether the server holds the one of the earlier run.
    std::unique_ptr<ETNetworkingThread> thread(ETNetworkingThread::create(
        upload, this, stage == ETNetworkingThread::Declared, !upload.declaration.isEmpty()));
    thread->setStage(stage);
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
    Attempt attempt;
    attempt.result = thread->result();
    attempt.cancelled = thread->isCancelled();
    attempt.error = thread->error();
    attempt.stage = thread->stage();
    if (thread->orderLogFailure().failed())
        requester()->warnWriteFailed(thread->orderLogFailure());
    // One order, one log: a declaration made anew replaces it.
    if (const QString log = thread->orderLogPath(); !log.isEmpty() && log != upload.orderLog) {
        upload.orderLog = log;
        ETUploadResume::noteOrderLog(upload.keyAccount, log);
    }
    return attempt;
}

ETWizardScreenSendViaNet::Redeclaration ETWizardScreenSendViaNet::declareAnew(ETOrder *order, ETUploadOrder &upload,
                                                                              bool sessionLost,
                                                                              const QString &confirmation,
                                                                              ETNetworkingError *failure)
{
    const bool resume = wizard()->isResume();
    const int keyAccount = order->keyAccountId();
    std::optional<ETUploadResume::Record> kept;
    QStringList secrets;
    if (resume) {
        const ETUploadResume::Inspection inspection = ETUploadResume::inspect(keyAccount);
        kept = inspection.record;
        // A record of an earlier version holds no declaration, and card data go only where
        // they are protected: the order cannot be declared anew.
        if (kept && !kept->declaration.isEmpty())
            secrets = ETUploadResume::secretsToAsk(kept->declaration);
        if (!kept || kept->declaration.isEmpty()
            || (!secrets.isEmpty() && !ETNetworkingSettings::protectsPaymentDataAt(kept->controllerUrl))) {
            ETKeptOrders::tellCannotPlace(inspection);
            upload.declaration.clear();
            return RedeclareDeclined;
        }
    }
    ETCustomer *customer = ETCustomer::instance();
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    // A resumed order was signed on by the run that began it; this run signs on anew, with
    // the address the login page kept.
    const bool signOn = resume || manager->isSignedOn(keyAccount);
    if (resume && customer->value(QStringLiteral("email")).isEmpty())
        customer->readSettings();
    const QString reason = sessionLost
        ? tr("Der Server kennt die Übertragung Ihres Auftrags nicht mehr, zum Beispiel nach einer längeren Pause. "
             "Das Programm meldet ihn in einer neuen Sitzung neu an und sendet ihn vollständig:")
        : tr("Der Server hat die Anmeldung Ihres Auftrags nicht erhalten. Das Programm meldet ihn neu an und sendet "
             "ihn vollständig:");
    QHash<QString, QString> given;
    QString passwordNote;
    bool asked = false;
    for (int tries = 0; tries < 3; ++tries) {
        const bool needPassword =
            sessionLost && signOn && customer->value(QStringLiteral("password")).isEmpty();
        if (needPassword || (!secrets.isEmpty() && !asked)) {
            ETResendOrderDialog::Request request;
            request.reason = reason;
            request.orderRows = confirmation;
            request.password = needPassword;
            request.email = customer->value(QStringLiteral("email"));
            request.passwordNote = passwordNote;
            request.cardNumber = secrets.contains(QStringLiteral("cc_number")) && !asked;
            request.checkCode = secrets.contains(QStringLiteral("cc_validation_code")) && !asked;
            request.accountNumber = secrets.contains(QStringLiteral("debit_account_number")) && !asked;
            ETResendOrderDialog::Answers answers;
            if (!ETResendOrderDialog::ask(request, &answers, wizard()))
                return RedeclareDeclined;
            if (needPassword) {
                customer->setValue(QStringLiteral("email"), answers.email);
                customer->setValue(QStringLiteral("password"), answers.password);
            }
            if (!asked) {
                given.insert(QStringLiteral("cc_number"), answers.cardNumber);
                given.insert(QStringLiteral("cc_validation_code"), answers.checkCode);
                given.insert(QStringLiteral("debit_account_number"), answers.accountNumber);
                asked = true;
            }
        }
        if (sessionLost) {
            ETNetworkingAnswer answer(0);
            const ETSessionRenewal::Outcome outcome =
                ETSessionRenewal::renew(keyAccount, signOn, &answer, resume ? kept->controllerUrl : QString());
            if (outcome == ETSessionRenewal::Outcome::Failed) {
                *failure = answer.error();
                return RedeclareFailed;
            }
            if (outcome != ETSessionRenewal::Outcome::Renewed) {
                // Asked for the password, or it was refused: the dialog says so.
                if (outcome == ETSessionRenewal::Outcome::SignOnRefused)
                    passwordNote = tr("Der Server hat das Passwort nicht angenommen.");
                customer->setValue(QStringLiteral("password"), QString());
                continue;
            }
        }
        const QString session = manager->sessionId(keyAccount);
        if (resume) {
            const ETKeyAccount *account = manager->keyAccount(keyAccount);
            upload.sessionId = session;
            upload.declaration = ETUploadResume::withSession(kept->declaration, session, given);
            ETUploadResume::renewSession(keyAccount, session, account ? account->sessionTimeout : QDateTime());
        } else {
            const QString log = upload.orderLog;
            upload = uploadOrder(order);
            upload.orderLog = log;
            keepForResume(upload, order);
        }
        return Redeclared;
    }
    return RedeclareDeclined;
}

bool ETWizardScreenSendViaNet::confirmResendUnconfirmed(const QString &confirmation)
{
    const QString rows = ETOrderRichTextBuilder::table(confirmation);
    return requester()->confirmRisky(
        requester()->titleAttention(),
        tr("<qt>Der Auftragsabschluss wurde gesendet, aber seine Bestätigung blieb aus, und der Server kennt die "
           "Übertragung nicht mehr. Ob Ihr Auftrag angekommen ist, lässt sich nicht mehr feststellen:%1Wenn Sie ihn "
           "erneut senden und er angekommen war, wird er zweimal ausgeführt. Bitte prüfen Sie zuerst, ob Sie eine "
           "Auftragsbestätigung per E-Mail erhalten haben. Ohne erneutes Senden bietet das Programm ihn beim "
           "nächsten Start wieder an.</qt>")
            .arg(rows),
        tr("Erneut senden"), tr("Nicht senden"));
}

bool ETWizardScreenSendViaNet::tellOrderUnconfirmed(const QString &confirmation, bool mayAskAgain)
{
    const QString rows = ETOrderRichTextBuilder::table(confirmation);
    const QString text =
        tr("<qt>Ihr Auftrag wurde vollständig übertragen, aber die Bestätigung des Servers blieb aus. Er ist "
           "möglicherweise angekommen:%1Das Programm sendet ihn nicht noch einmal. Er bleibt im Warenkorb; bitte "
           "prüfen Sie, ob Sie eine Auftragsbestätigung per E-Mail erhalten haben, bevor Sie ihn noch einmal "
           "bestellen.</qt>")
            .arg(rows);
    if (!mayAskAgain) {
        requester()->showMessageBox(requester()->titleAttention(), text, ETUserQuestions::Warning,
                                    ETUserQuestions::Ok | ETUserQuestions::Default);
        return false;
    }
    return requester()->showMessageBox(requester()->titleAttention(),
                                       text + tr("<qt>Soll das Programm den Server noch einmal fragen, ob der Auftrag "
                                                 "angekommen ist?</qt>"),
                                       ETUserQuestions::Warning, ETUserQuestions::Retry,
                                       ETUserQuestions::Cancel | ETUserQuestions::Default)
        == ETUserQuestions::Retry;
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
