/*
 * Runs single request-and-answer exchanges with the order server on behalf of a key account.
 * Control enters through execute(), which calls the virtual send() and passes an answer without
 * error to the virtual handleAnswer(); the kinds of request override whichever step differs.
 * Session ids are shared through ETKeyAccountManager: the session request stores one there, send()
 * reads it anew for each sending, and a refused one is cleared there. The server choice actions
 * store the controller address in ETConfigNetwork, so they come before requests that name no
 * controller of their own. An answer step can still turn a success into an error, so callers judge
 * by the answer execute() returns.
 */
#include "transfer/etnetworkingaction.h"

#include "catalog/etkeyaccountmanager.h"
#include "catalog/etstore.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etlogging.h"
#include "core/etsafefile.h"
#include "core/etversionconfig.h"
#include "order/etcustomer.h"
#include "order/etorderrichtextbuilder.h"
#include "transfer/etnetworking.h"
#include "transfer/etorderxmlbuilder.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

namespace {

// Raised when the server list has run out and also when a probe's answer names an address that is
// refused; for the caller both mean that no controller was found.
constexpr int ActionNoServer = 5000;
constexpr int ActionFileNotWritable = 2000;

// Holds the one hook shared by all coupon checks. As a static inside the function it is
// constructed on first use, so it can be set at any point of program start; the reference lets the
// setter assign through it.
ETNetworkingActionCouponCheck::BasketHook &actionCouponBasketHook()
{
    static ETNetworkingActionCouponCheck::BasketHook hook;
    return hook;
}

// Looks at direct children only. A missing child gives a null element whose text is empty, so
// callers cannot tell a missing element from an empty one and need to test for the empty string
// alone.
QString actionChildText(const QDomElement &content, const QString &name)
{
    return content.firstChildElement(name).text();
}

// A document written with the session of its time, made to take the session of the moment
// it is sent: one the server forgot is replaced by a new one before it is repeated.
QString actionWithSessionPlaceholder(const QString &document)
{
    // The pattern also matches an element that is already empty, so a document holding the
    // placeholder passes through unchanged. An ocsid element with the text ab12 becomes an empty
    // one, which fillSession() can then fill.
    static const QRegularExpression session(QStringLiteral("<ocsid>[^<]*</ocsid>"));
    QString placeholder = document;
    return placeholder.replace(session, QStringLiteral("<ocsid></ocsid>"));
}

} // namespace

// Key account 0 is resolved here, once: a later change of the default does not move an existing
// action to another account. Subclasses therefore ask keyAccount() in their steps and do not rely
// on the number they were given.
ETNetworkingAction::ETNetworkingAction(int keyAccount, const QString &requestName, const QString &requestDocument,
                                       const QString &label)
    : m_requestName(requestName)
    , m_requestDocument(requestDocument)
    , m_label(label)
    , m_keyAccount(keyAccount == 0 ? ETKeyAccountManager::instance()->defaultKeyAccount() : keyAccount)
{
}

ETNetworkingAction::~ETNetworkingAction() = default;

// Works on the exact empty element only. A document without it comes back as it was, so an id
// already written into the document would be sent unchanged.
QString ETNetworkingAction::fillSession(const QString &document, const QString &session)
{
    const QString placeholder = QStringLiteral("<ocsid></ocsid>");
    if (!document.contains(placeholder))
        return document;
    QString filled = document;
    // The id comes from the server: as escaped text it can never add markup to the request.
    return filled.replace(placeholder, QStringLiteral("<ocsid>%1</ocsid>").arg(session.toHtmlEscaped()));
}

// The stored document keeps its placeholder; only the copy that goes out carries an id. That is
// what makes the same action object repeatable after a new session was opened.
ETNetworkingAnswer ETNetworkingAction::send()
{
    // Filled anew for every send: a repetition after the server forgot the session carries
    // the new id, never the one it refused.
    const QString session = ETKeyAccountManager::instance()->sessionId(m_keyAccount);
    // All three conditions must hold to keep the request back: no id, a kind that needs one, and a
    // document with a place for it. A request without the placeholder goes out even when the
    // account has no session.
    if (session.isEmpty() && needsSession() && m_requestDocument.contains(QLatin1String("<ocsid></ocsid>"))) {
        // An empty session element is refused by the server: the session comes first.
        qCDebug(lumoTransfer).noquote() << QStringLiteral("%1 of key account %2 waits for a session")
                                               .arg(m_requestName)
                                               .arg(m_keyAccount);
        // Nothing was sent. The code is the one for a session the server refused, so execute() and
        // its caller handle a missing and a forgotten session in the same way.
        return ETNetworkingAnswer(ETNetworkingError::invalidSessionCode);
    }
    return sendDocument(fillSession(m_requestDocument, session));
}

// Makes no session check; that is left to the send() that calls it. onlyAsks() is virtual and
// asked at the moment of sending, so where a subclass overrides it, a value given to setOnlyAsks()
// has no effect.
ETNetworkingAnswer ETNetworkingAction::sendDocument(const QString &document) const
{
    return ETNetworking::instance()->sendRequest(
        m_requestName, document, m_controllerUrl,
        onlyAsks() ? ETNetworking::Request::OnlyAsks : ETNetworking::Request::Acts);
}

QString ETNetworkingAction::lostAnswerText() const
{
    return ETNetworkingError::answerLostText();
}

// Kinds such as registration and user change keep this empty step, because they need nothing from
// the answer beyond the absence of an error.
void ETNetworkingAction::handleAnswer(ETNetworkingAnswer &)
{
}

ETNetworkingAnswer ETNetworkingAction::execute()
{
    // The session check below sees only the code that send() returns. An override that translates
    // the code, as the one for ending a session does, thereby also decides whether the id is
    // cleared here.
    ETNetworkingAnswer answer = send();
    // The server no longer knows the session: kept, its id would make every later request
    // fail the same way, as a session is asked for only when there is none.
    if (answer.errorCode() == ETNetworkingError::invalidSessionCode)
        ETKeyAccountManager::instance()->clearSessionId(m_keyAccount);
    // The answer is passed by reference, so an error raised in the answer step is part of what the
    // caller gets back.
    if (!answer.hasError())
        handleAnswer(answer);
    return answer;
}

ETNetworkingActionListRequest::ETNetworkingActionListRequest(int keyAccount, const QString &requestName,
                                                             const QString &requestDocument, const QString &fileName,
                                                             const QString &label)
    : ETNetworkingAction(keyAccount, requestName, requestDocument, label)
    , m_fileName(fileName)
{
}

// Reached only for an answer without error, so a failed request does not touch the list saved
// earlier.
void ETNetworkingActionListRequest::handleAnswer(ETNetworkingAnswer &answer)
{
    answer.saveListContent(m_fileName);
}

ETNetworkingActionSessionRequest::ETNetworkingActionSessionRequest(int keyAccount, const QString &requestDocument)
    : ETNetworkingAction(keyAccount, QStringLiteral("session_request"), requestDocument,
                         tr("Session initialisieren..."))
{
}

ETNetworkingAnswer ETNetworkingActionSessionRequest::send()
{
    // An account with a session needs no exchange. The answer made here brings no new id, and the
    // answer step then leaves the existing session as it is.
    if (ETKeyAccountManager::instance()->hasSession(keyAccount()))
        return ETNetworkingAnswer(0);
    return ETNetworkingAction::send();
}

void ETNetworkingActionSessionRequest::handleAnswer(ETNetworkingAnswer &answer)
{
    const QDomElement content = answer.content();
    const QString session = actionChildText(content, QStringLiteral("ocsid"));
    // Without this return an answer lacking an id would overwrite a usable session with an empty
    // one.
    if (session.isEmpty())
        return;
    // A missing or malformed valid_until gives an invalid QDateTime, which is passed on as such;
    // the id is stored either way.
    ETKeyAccountManager::instance()->setSession(
        keyAccount(), session,
        QDateTime::fromString(actionChildText(content, QStringLiteral("valid_until")), Qt::ISODate));
}

ETNetworkingActionEndSessionRequest::ETNetworkingActionEndSessionRequest(int keyAccount, bool normal,
                                                                         const QString &controllerUrl)
    : ETNetworkingAction(keyAccount, QStringLiteral("endsession_request"),
                         ETOrderXMLBuilder().endSessionRequest(normal ? QStringLiteral("normal")
                                                                      : QStringLiteral("abort")),
                         QString())
{
    setControllerUrl(controllerUrl);
}

// Sends even when the account has no id, since needsSession() is false for this kind. The
// refused-session code is translated here, before execute() sees it, so that the answer step runs
// and clears the id.
ETNetworkingAnswer ETNetworkingActionEndSessionRequest::send()
{
    const QString document = fillSession(requestDocument(), ETKeyAccountManager::instance()->sessionId(keyAccount()));
    const ETNetworkingAnswer answer = sendDocument(document);
    // A session the server no longer knows is over all the same: nothing to tell the
    // customer, and the ends of the other key accounts' sessions still follow.
    if (answer.errorCode() == ETNetworkingError::invalidSessionCode)
        return ETNetworkingAnswer(0);
    return answer;
}

void ETNetworkingActionEndSessionRequest::handleAnswer(ETNetworkingAnswer &)
{
    // Runs after a confirmed end and after the server reported the session as unknown. After other
    // failures, such as a broken connection, the id is kept and the end can be tried again.
    ETKeyAccountManager::instance()->clearSessionId(keyAccount());
}

// The request name and document given to the base are never sent: send() builds its own request
// and names it itself.
ETNetworkingActionLoadBalancing::ETNetworkingActionLoadBalancing(int keyAccount)
    : ETNetworkingAction(keyAccount, QStringLiteral("nothing"), QStringLiteral("nothing"),
                         tr("Kontaktiere Loadbalancing Server..."))
{
}

// Tries the servers in list order until one answers without error. With three entries where the
// first fails and the second answers, the third is not asked. The errors of servers passed over
// are dropped, so after the last one the caller learns only that no server was found.
ETNetworkingAnswer ETNetworkingActionLoadBalancing::send()
{
    ETNetworking *client = ETNetworking::instance();
    const QString document = ETOrderXMLBuilder().zaro2Request(ETNetworking::protocolVersion());
    // The loop has no bound of its own; it relies on serverChoice() giving an empty address past
    // the end of the list. An empty list ends it at index 0 without any request.
    for (int index = 0;; ++index) {
        const QString url = client->serverChoice(index);
        if (url.isEmpty()) {
            qWarning("server list exhausted.");
            return ETNetworkingAnswer(ActionNoServer);
        }
        // The probe goes to the server with the scheme its entry names.
        ETNetworkingAnswer answer =
            client->sendRequest(QStringLiteral("zaro2_request"), document, url, ETNetworking::Request::OnlyAsks);
        // Neither proxy nor host can be resolved: the next server will not fare better. A
        // cancel ends the probe as well.
        if (answer.errorCode() == 3005 || answer.errorCode() == 3006 || answer.errorCode() == ETNetworking::cancelledCode)
            return answer;
        if (!answer.hasError())
            return answer;
    }
}

// The address is checked before anything is stored, so a refused answer leaves both the saved
// server list and the configured addresses as they were.
void ETNetworkingActionLoadBalancing::handleAnswer(ETNetworkingAnswer &answer)
{
    const QDomElement content = answer.content();
    // Trimmed because the test for the scheme looks at the very first character; a line break in
    // front of the address would make it fail. A missing url element gives an empty string, which
    // is refused too.
    const QString url = actionChildText(content, QStringLiteral("url")).trimmed();
    const QString dtd = actionChildText(content, QStringLiteral("dtd_url")).trimmed();
    // The controller receives logins and orders: an answer may point only at https.
    if (!url.startsWith(QLatin1String("https://"))) {
        qWarning().noquote() << QStringLiteral("Refused controller address %1 from the server probe").arg(logAddress(url));
        // execute() has already found the answer free of errors at this point, so raising one here
        // is the only way the caller learns of the refusal.
        answer.raiseError(ActionNoServer);
        return;
    }
    answer.saveContentChild(QStringLiteral("zaro_servers.xml"), QStringLiteral("zaro_servers"));
    ETConfigNetwork *network = ETConfigNetwork::instance();
    network->setServerUrl(url);
    network->setServerDtd(dtd);
}

ETNetworkingActionNoLoadBalancing::ETNetworkingActionNoLoadBalancing(int keyAccount)
    : ETNetworkingAction(keyAccount, QStringLiteral("nothing"), QStringLiteral("nothing"),
                         tr("Automatische Serverwahl..."))
{
}

// Derives both addresses from the configured server name and stores them directly, without a
// request. No answer step is overridden, so the work has to be done here.
ETNetworkingAnswer ETNetworkingActionNoLoadBalancing::send()
{
    const QString server = ETApplicationConfig::instance()->server();
    ETConfigNetwork *network = ETConfigNetwork::instance();
    network->setServerUrl(ETNetworking::controllerUrl(server));
    network->setServerDtd(ETNetworking::dtdUrl(server));
    // There is no server answer to return, so a small document with a single root element stands
    // for success; the inherited answer step ignores it.
    QDomDocument document;
    document.appendChild(document.createElement(QStringLiteral("dummy")));
    return ETNetworkingAnswer(document);
}

ETNetworkingActionCheckLatestVersion::ETNetworkingActionCheckLatestVersion(int keyAccount)
    : ETNetworkingAction(keyAccount, QStringLiteral("version_request"), ETOrderXMLBuilder().versionRequest(),
                         tr("Updates suchen"))
    , m_latestVersion(ETVersionConfig::instance()->version())
{
}

// Everything is gathered in local variables and stored after the loop, so an answer given up
// halfway does not leave a mix of old and new results in the members.
void ETNetworkingActionCheckLatestVersion::handleAnswer(ETNetworkingAnswer &answer)
{
    const QString own = ETVersionConfig::instance()->version();
    bool deprecated = false;
    // Starting from the running version means that an answer without update elements reports no
    // newer one.
    QString latest = own;
    QList<ETUpdateEntry> entries;
    for (QDomElement node = answer.content().firstChildElement(); !node.isNull(); node = node.nextSiblingElement()) {
        if (node.tagName() == QLatin1String("client")) {
            if (node.attribute(QStringLiteral("deprecated")) == QLatin1String("yes"))
                deprecated = true;
        } else if (node.tagName() == QLatin1String("update")) {
            // Tested before appending, so exactly maxUpdateEntries entries are accepted: with the
            // limit of 64, the 65th update element fails the whole answer.
            if (entries.size() == maxUpdateEntries) {
                qWarning().noquote() << QStringLiteral("The version answer offers more than %1 update files")
                                            .arg(maxUpdateEntries);
                answer.raiseError(ETNetworking::unreadableAnswerCode);
                return;
            }
            // The last update element decides the version, while the files of all of them are
            // kept. Elements with 2.1 and then 2.2 give 2.2 and two entries.
            latest = node.attribute(QStringLiteral("version"));
            entries.append({node.attribute(QStringLiteral("link")), node.text()});
        }
    }
    m_updateEntries = entries;
    m_latestVersion = latest;
    // Versions are compared as text for being different, not for being higher: 3.1 offered to a
    // running 3.2 counts as an update. A deprecated client has one available even when no file is
    // listed, so the entry list may be empty while this is true.
    m_updateAvailable = deprecated || latest != own;
}

ETNetworkingActionAddressInfo::ETNetworkingActionAddressInfo(int keyAccount)
    : ETNetworkingAction(keyAccount, QStringLiteral("addressinfo_request"), ETOrderXMLBuilder().addressInfoRequest(),
                         QString())
{
}

// Fills the one program-wide customer record, whichever key account the request was made for.
void ETNetworkingActionAddressInfo::handleAnswer(ETNetworkingAnswer &answer)
{
    ETCustomer::instance()->readAddresses(answer.content());
}

ETNetworkingActionUserInfo::ETNetworkingActionUserInfo(int keyAccount)
    : ETNetworkingAction(keyAccount, QStringLiteral("userinfo_request"), ETOrderXMLBuilder().userInfoRequest(),
                         QString())
{
}

void ETNetworkingActionUserInfo::handleAnswer(ETNetworkingAnswer &answer)
{
    ETCustomer::instance()->readFields(answer.content());
}

// The document is built when the action is created; changes made to the customer data afterwards
// are not in it. As onlyAsks() stays false, the request is marked as one that acts.
ETNetworkingActionUserAdd::ETNetworkingActionUserAdd(int keyAccount)
    : ETNetworkingAction(keyAccount, QStringLiteral("useradd_request"), ETOrderXMLBuilder().userAddRequest(),
                         tr("Neuen Benutzer anlegen..."))
{
}

// A registration is not repeated on its own after its answer was lost, so the text has to tell the
// customer how to find out whether it arrived: by logging in.
QString ETNetworkingActionUserAdd::lostAnswerText() const
{
    return tr("Die Bestätigung Ihrer Registrierung ist nicht angekommen. Sie ist möglicherweise trotzdem beim Server "
              "angekommen: Dann kennt er Ihre E-Mail-Adresse schon, und eine zweite Registrierung wird abgelehnt. "
              "Versuchen Sie in diesem Fall, sich mit Ihrer E-Mail-Adresse und Ihrem Passwort anzumelden.");
}

ETNetworkingActionUserChange::ETNetworkingActionUserChange(int keyAccount, const QString &requestDocument)
    : ETNetworkingAction(keyAccount, QStringLiteral("userchange_request"), requestDocument, QString())
{
}

QString ETNetworkingActionUserChange::lostAnswerText() const
{
    return tr("Die Bestätigung Ihrer Änderung ist nicht angekommen. Sie ist möglicherweise schon gespeichert.");
}

ETNetworkingActionLocationList::ETNetworkingActionLocationList(int keyAccount, const QString &requestDocument)
    : ETNetworkingAction(keyAccount, QStringLiteral("locationlist_request"), requestDocument, QString())
{
}

// The old stores go only once a usable answer is here, so a failed search keeps them. A search
// without hits leaves the list empty.
void ETNetworkingActionLocationList::handleAnswer(ETNetworkingAnswer &answer)
{
    ETStore::clearStores();
    for (QDomNode node = answer.content().firstChild(); !node.isNull(); node = node.nextSibling()) {
        // A loc_id that is missing or not a number becomes 0, and missing texts become empty
        // strings; the store is added all the same.
        ETStore::appendStore(new ETStore(actionChildText(node.toElement(), QStringLiteral("loc_id")).toInt(),
                                         actionChildText(node.toElement(), QStringLiteral("name")),
                                         actionChildText(node.toElement(), QStringLiteral("street")),
                                         actionChildText(node.toElement(), QStringLiteral("zip")),
                                         actionChildText(node.toElement(), QStringLiteral("city"))));
    }
}

ETNetworkingActionLogin::ETNetworkingActionLogin(int keyAccount, const QString &requestName,
                                                 const QString &requestDocument)
    : ETNetworkingAction(keyAccount, requestName, requestDocument, QString())
{
}

// The content is not read: the absence of an error is the proof of the login. A refused login
// never gets here and so does not mark the account as signed on.
void ETNetworkingActionLogin::handleAnswer(ETNetworkingAnswer &)
{
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    manager->setSessionState(keyAccount(), 2);
    manager->setSignedOn(keyAccount(), true);
}

// The action works on its own copy of the coupon. The caller's object stays as it was, and the
// result is read through coupon().
ETNetworkingActionCouponCheck::ETNetworkingActionCouponCheck(int keyAccount, const QString &requestDocument,
                                                             const ETCoupon &coupon)
    : ETNetworkingAction(keyAccount, QStringLiteral("couponcheck_request"), requestDocument, tr("Gutschein prüfen..."))
    , m_coupon(coupon)
{
}

// Replaces the hook set before; an empty function switches the hand-over off.
void ETNetworkingActionCouponCheck::setBasketHook(const BasketHook &hook)
{
    actionCouponBasketHook() = hook;
}

// The code is escaped because the text is shown as rich text, where a character such as < in it
// would be taken for markup.
QString ETNetworkingActionCouponCheck::lostAnswerText() const
{
    return tr("Die Bestätigung Ihres Gutscheins %1 ist nicht angekommen. Er ist möglicherweise schon für diese "
              "Sitzung vorgemerkt.")
        .arg(m_coupon.code().toHtmlEscaped());
}

void ETNetworkingActionCouponCheck::handleAnswer(ETNetworkingAnswer &answer)
{
    // Must come before the hook is called, which would otherwise receive the coupon without the
    // data from the answer.
    m_coupon.readXml(answer.content(), QStringLiteral("coupons"));
    // Calling an empty std::function throws, so a check made before the basket has set its hook
    // only fills the coupon here.
    if (actionCouponBasketHook())
        actionCouponBasketHook()(m_coupon);
}

// The id is removed before the base stores the document. Left in, the old id would be sent again
// and again, since send() looks for the empty element only.
ETNetworkingActionSendCDOrderDeclaration::ETNetworkingActionSendCDOrderDeclaration(const QDir &cdFolder, int keyAccount,
                                                                                   const QString &requestName,
                                                                                   const QString &requestDocument,
                                                                                   const QString &label)
    : ETNetworkingAction(keyAccount, requestName, actionWithSessionPlaceholder(requestDocument), label)
    , m_cdFolder(cdFolder)
{
}

// One character after the key is skipped whatever it is: ORDERID=4711 with the key ORDERID gives
// 4711. simplified() also removes the carriage return that splitting at the line feed leaves
// behind in texts with Windows line ends.
QString ETNetworkingActionSendCDOrderDeclaration::lineValue(const QString &text, const QString &key)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(key))
            return line.mid(key.size() + 1).simplified();
    }
    return QString();
}

bool ETNetworkingActionSendCDOrderDeclaration::isSafeName(const QString &name)
{
    // Anchored with \A and \z because $ would also accept a line break at the end. The two dot
    // names consist of allowed characters, yet they mean a folder and its parent, so they are
    // excluded separately.
    static const QRegularExpression safe(QStringLiteral("\\A[A-Za-z0-9._-]{1,64}\\z"));
    return safe.match(name).hasMatch() && name != QLatin1String(".") && name != QLatin1String("..");
}

QString ETNetworkingActionSendCDOrderDeclaration::lostAnswerText() const
{
    // The invalid time selects the wording without a date, for a declaration that was sent just
    // now.
    return lostAnswerText(m_orderRows, QDateTime());
}

QString ETNetworkingActionSendCDOrderDeclaration::lostAnswerText(const QString &orderRows, const QDateTime &sent)
{
    // Only the first wording takes the time, converted to local time and written in the configured
    // locale's short format.
    const QString lost = sent.isValid()
        ? tr("Die Bestätigung Ihrer CD-Bestellung vom %1 ist nicht angekommen. Die Bestellung ist möglicherweise "
             "trotzdem beim Server angekommen:")
              .arg(ETApplicationConfig::instance()->locale().toString(sent.toLocalTime(), QLocale::ShortFormat))
        : tr("Die Bestätigung Ihrer CD-Bestellung ist nicht angekommen. Die Bestellung ist möglicherweise trotzdem "
             "beim Server angekommen:");
    return lost + ETOrderRichTextBuilder::table(orderRows)
        + tr("Wenn Sie sie noch einmal senden und die erste Anmeldung angekommen ist, wird die Bestellung "
             "zweimal ausgeführt. Prüfen Sie vorher, ob Sie eine Bestätigung per E-Mail erhalten haben.");
}

// Works in stages that may each end with an error: order number, size, order name, file. What
// earlier stages stored stays, so after a failure the action can still tell that the order is
// registered and, if known, under which number.
void ETNetworkingActionSendCDOrderDeclaration::handleAnswer(ETNetworkingAnswer &answer)
{
    // An answer without an error: the server registered the order, whatever becomes of the
    // rest of the answer.
    m_registered = true;
    static const QRegularExpression number(QStringLiteral("\\A[0-9]{1,18}\\z"));
    const QString orderNumber = actionChildText(answer.content(), QStringLiteral("ord_id")).trimmed();
    // A number that is not made of digits is passed over without an error; the ORDERID line of the
    // order text may still supply one below.
    if (number.match(orderNumber).hasMatch())
        m_orderNumber = orderNumber;
    const QString encoded = actionChildText(answer.content(), QStringLiteral("ordertxt"));
    // Checked before decoding, so an oversized text is never unpacked. Base64 turns 3 bytes into 4
    // characters: 4194304 / 3 is 1398101, times 4 is 5592404, and the added 4 covers the last,
    // incomplete group. That gives 5592408, exactly the length of a text of the largest size.
    if (encoded.size() > maxOrderTextBytes / 3 * 4 + 4) {
        qWarning().noquote() << QStringLiteral("The order text of the CD order declaration is larger than %1 bytes")
                                    .arg(maxOrderTextBytes);
        answer.raiseError(ETNetworking::unreadableAnswerCode);
        return;
    }
    const QByteArray bytes = QByteArray::fromBase64(encoded.toLatin1());
    // Latin-1 gives one character for each byte, so the conversion cannot fail. The text serves
    // only to find the values; the file gets the bytes themselves.
    const QString text = QString::fromLatin1(bytes);
    // The first two characters of the value are dropped: AB123 gives 123, and with the order id
    // 4711 the name becomes 123_4711.
    const QString customer = lineValue(text, QStringLiteral("CUSTOMERID")).mid(2);
    const QString orderId = lineValue(text, QStringLiteral("ORDERID"));
    // The ord_id element has precedence; the order text is asked only when that gave no number.
    if (m_orderNumber.isEmpty() && number.match(orderId).hasMatch())
        m_orderNumber = orderId;
    const QString name = QStringLiteral("%1_%2").arg(customer, orderId);
    // The name becomes the name of a folder: nothing but a plain file name will do.
    if (!isSafeName(name)) {
        qWarning().noquote() << QStringLiteral("Refused the order name %1 of the CD order declaration")
                                    .arg(logName(name).toHtmlEscaped());
        answer.raiseError(ETNetworking::unreadableAnswerCode);
        return;
    }
    // A link under this name is refused, as writing through it could change a file outside the CD
    // folder.
    const QString path = m_cdFolder.filePath(QStringLiteral("order.txt"));
    ETWriteFailure failure;
    // Noted as written: the registered order keeps it with its bytes.
    if (QFileInfo(path).isSymLink() || !ETSafeFile::writeFile(path, bytes, &failure, std::nullopt, true)) {
        qWarning().noquote() << QStringLiteral("Cannot write %1: %2").arg(path, failure.describe());
        // A full disk gets its own code, so that the caller can tell it from a folder that cannot
        // be written to.
        answer.raiseError(failure.diskFull ? ETNetworkingError::diskFullCode : ActionFileNotWritable);
        return;
    }
    // Set only after the file was written, so a name that is not empty means that order.txt was
    // stored.
    m_orderName = name;
    ETKeyAccountManager::instance()->setOrderId(keyAccount(), orderId.toInt());
}
