// The upload of one order: the exchanges of the protocol client that the upload thread runs.

#include "catalog/etkeyaccountmanager.h"
#include "core/etlogging.h"
#include "core/etregularfile.h"
#include "core/etxmlbounds.h"
#include "items/etimageloader.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcurl.h"
#include "transfer/etorderxmlbuilder.h"
#include "transfer/etuploadcontrollist.h"
#include "transfer/etuploadevents.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QSet>
#include <QThread>

#include <atomic>
#include <limits>
#include <memory>

namespace {

constexpr int uploadCodeBusy = 32;
constexpr int uploadCodeComplete = 53;
constexpr int uploadCodeCancelled = 42;

std::atomic<int> uploadPauseBeforeMs = 1000;
std::atomic<int> uploadPauseFailureMs = 2000;
std::atomic<int> uploadPauseBusyMs = 10000;

// Sleeps in short steps, so that a cancel ends the pause.
void uploadPause(int ms, const std::atomic<bool> &cancelled)
{
    for (int slept = 0; slept < ms && !cancelled; slept += 50)
        QThread::msleep(quint64(qMin(50, ms - slept)));
}

int uploadHeadCode(const QDomDocument &document)
{
    return ETNetworking::childText(document.lastChild().firstChildElement(QStringLiteral("head")),
                                   QStringLiteral("errorcode"))
        .trimmed()
        .toInt();
}

QString uploadCanonicalFolder(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QString() : canonical + QLatin1Char('/');
}

} // namespace

void ETNetworking::setUploadPauses(int beforeUploadMs, int afterFailureMs, int busyRetryMs)
{
    uploadPauseBeforeMs = beforeUploadMs;
    uploadPauseFailureMs = afterFailureMs;
    uploadPauseBusyMs = busyRetryMs;
}

QStringList ETNetworking::declaredFiles(const QString &declaration)
{
    // A declaration read back from a record is data like any other document: within the
    // bounds, or nothing.
    const ETXmlParseResult parsed = parseBoundedXmlTree(declaration);
    return parsed.status == ETXmlParseResult::Parsed ? declaredFiles(parsed.tree) : QStringList();
}

QStringList ETNetworking::declaredFiles(const ETXmlElement &declaration)
{
    QStringList files;
    // Every part below the root, in document order; the bounds keep the walk short.
    QList<ETXmlElement> pending{declaration};
    while (!pending.isEmpty()) {
        const ETXmlElement element = pending.takeLast();
        if (element.hasName(u"part")) {
            // The basket writes the file as an attribute of the part; an element is read as well.
            const QString name = (element.hasAttribute(u"filename")
                                      ? element.attribute(u"filename")
                                      : element.firstChildElement(u"filename").text())
                                     .trimmed();
            if (QDir::isAbsolutePath(name))
                files.append(QDir::cleanPath(name));
        }
        QList<ETXmlElement> children;
        for (ETXmlElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            children.append(child);
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.append(*it);
    }
    return files;
}

QStringList ETNetworking::declaredFiles(const ETUploadOrder &order)
{
    if (!order.declaration.isEmpty())
        return declaredFiles(order.declaration);
    QStringList files;
    for (const QString &name : order.declaredFileList) {
        if (QDir::isAbsolutePath(name))
            files.append(QDir::cleanPath(name));
    }
    return files;
}

QString ETNetworking::localFile(const ETUploadOrder &order, const QString &declaredPath)
{
    const QString path = QDir::cleanPath(declaredPath);
    if (order.declaredPool.isEmpty())
        return path;
    const QString relative = QDir(QDir::cleanPath(order.declaredPool)).relativeFilePath(path);
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative == QLatin1String("..")
        || relative.startsWith(QLatin1String("../")))
        return QString();
    return QDir::cleanPath(order.poolDirectory + QLatin1Char('/') + relative);
}

bool ETNetworking::isAcceptableUpload(const ETUploadOrder &order, const ETUploadControlEntry &entry, QString *reason)
{
    const QStringList declared = declaredFiles(order);
    return isAcceptableUpload(order, QSet<QString>(declared.begin(), declared.end()),
                              uploadCanonicalFolder(order.poolDirectory), entry, reason);
}

bool ETNetworking::isAcceptableUpload(const ETUploadOrder &order, const QSet<QString> &declared,
                                      const QString &canonicalPool, const ETUploadControlEntry &entry, QString *reason)
{
    const QUrl controller(order.controllerUrl);
    const QUrl &url = entry.url;
    const bool sameServer = url.scheme() == controller.scheme() && url.host() == controller.host()
        && url.port() == controller.port();
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != QLatin1String("https") && !sameServer)) {
        *reason = QStringLiteral("the upload address %1 is neither https nor the controller's")
                      .arg(logName(url.toString()));
        return false;
    }
    const QString path = QDir::cleanPath(entry.file.filePath());
    if (!declared.contains(path)) {
        *reason = QStringLiteral("the file %1 is not one of the declaration").arg(logName(path));
        return false;
    }
    const QString &pool = canonicalPool;
    const QString local = localFile(order, path);
    const QFileInfo file(local);
    // A resumed upload reads from a folder that outlives the run and that the program did not
    // make in this run: no link may lead out of it, neither the folder nor one below it nor
    // the file.
    const QString below = QDir(QDir::cleanPath(order.poolDirectory)).relativeFilePath(local);
    const bool linkFree = order.declaredPool.isEmpty()
        || ETRegularFile::placement(order.poolDirectory, below) == ETRegularFile::PlainFile;
    if (pool.isEmpty() || local.isEmpty() || !linkFree || file.isSymLink() || !file.isFile()
        || !file.canonicalFilePath().startsWith(pool)) {
        *reason = QStringLiteral("the file %1 is no plain file of the pool").arg(logName(path));
        return false;
    }
    return true;
}

bool ETNetworking::sendOrderData(const ETUploadOrder &order)
{
    if (m_eventReceiver)
        ETEvent::post<ETUploadOrderDataEvent>(m_eventReceiver);
    m_uploadedBytes = 0;
    m_orderLogFailure = ETWriteFailure();
    m_orderLogPath.clear();
    // The order goes out all the same: its log is the customer's copy, not the order. One
    // order, one log: a declaration made anew replaces the log of the earlier one.
    writeOrderDeclaration(order.declaration, &m_orderLogFailure, order.orderLog, &m_orderLogPath);
    const ETNetworkingAnswer answer =
        sendRequest(QStringLiteral("orderdeclaration_request"), order.declaration, order.controllerUrl);
    m_error = ETNetworkingError();
    m_error.raise(answer.errorCode());
    return !answer.hasError();
}

bool ETNetworking::startUploadControl(const ETUploadOrder &order, bool bulk, ETUploadControlList &list)
{
    const QString body = ETOrderXMLBuilder::requestWithSessionId(
        QStringLiteral("uploadctrl_request"), QStringLiteral("action"),
        bulk ? QStringLiteral("bulk_start") : QStringLiteral("start"), order.sessionId);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A question: asked again, it changes nothing.
        const QDomDocument document =
            send(QStringLiteral("uploadctrl_request"), body, order.controllerUrl, Request::OnlyAsks);
        if (document.isNull() && m_cancelled)
            return false;
        if (document.isNull())
            continue;
        const int code = uploadHeadCode(document);
        m_error.raise(code);
        if (code == 0) {
            m_orderOpenSeen = true;
            const QDomElement content = answerContent(document);
            if (!list.read(content)) {
                qWarning().noquote() << "The upload control names more files than" << ETUploadControlList::maxEntries;
                m_error.raise(unreadableAnswerCode);
            }
            return false;
        }
        if (code == uploadCodeBusy) {
            uploadPause(uploadPauseBusyMs, m_cancelled);
            // A stop the server refuses for the session leaves nothing to ask it with.
            if (!stopUploadControl(order, bulk) && errorCode() == ETNetworkingError::invalidSessionCode)
                return false;
            continue;
        }
        if (code == uploadCodeComplete)
            m_orderOpenSeen = true;
        return code == uploadCodeComplete;
    }
    return false;
}

bool ETNetworking::stopUploadControl(const ETUploadOrder &order, bool bulk)
{
    qWarning("cancelling upload...");
    // A stop does nothing to the order, and a second one nothing more than the first: it may
    // go on the kept connection and again after a lost answer, like the question.
    const ETNetworkingAnswer answer = sendRequest(
        QStringLiteral("uploadctrl_request"),
        ETOrderXMLBuilder::requestWithSessionId(QStringLiteral("uploadctrl_request"), QStringLiteral("action"),
                                                bulk ? QStringLiteral("bulk_stop") : QStringLiteral("stop"),
                                                order.sessionId),
        order.controllerUrl, Request::OnlyAsks);
    m_error = ETNetworkingError();
    m_error.raise(answer.errorCode());
    return !answer.hasError();
}

bool ETNetworking::uploadImage(const ETUploadOrder &order, ETUploadControlEntry &entry)
{
    // The bytes of a resumed upload come from where they were kept; the server knows the file
    // by its declared name and its upload id.
    const QFileInfo local(localFile(order, entry.file.filePath()));
    // Told by its name alone: the send screen shows pictures only, and the pages and the
    // project file of a book are not to be decoded for it.
    const bool picture = ETImageLoader::canLoad(local.suffix());
    // The order's progress never goes back while the file is posted again, whether by libcurl
    // on a new connection or by the retry here.
    qint64 shown = m_progressBase + m_uploadedBytes;
    for (;;) {
        const QString path = local.absoluteFilePath();
        if (m_eventReceiver)
            ETEvent::post<ETUploadImageEvent>(m_eventReceiver, path, picture);
        uploadPause(uploadPauseBeforeMs, m_cancelled);
        if (m_cancelled) {
            m_error.raise(cancelledCode);
            return false;
        }

        int result = 0;
        long status = 0;
        QDomDocument answer;
        {
            std::unique_ptr<ETNetworkingCurl> connection(createCurlConnection(entry.url.toString()));
            setInFlight(connection.get());
            const qint64 size = local.size();
            const qint64 before = m_progressBase + m_uploadedBytes;
            QObject *receiver = m_eventReceiver;
            // Progress in bytes of the whole order, 64-bit. The signal comes on this thread.
            connection->enableProgress(int(qBound<qint64>(1, size, qint64(std::numeric_limits<int>::max()))));
            QObject::connect(connection.get(), &ETNetworkingCurl::progress, connection.get(),
                             [receiver, before, size, &shown](int step) {
                                 shown = qMax(shown, before + qMin<qint64>(step, size));
                                 if (receiver && size > 0)
                                     ETEvent::post<ETUploadProgressEvent>(receiver, shown);
                             },
                             Qt::DirectConnection);
            result = connection->postFile(entry.uplid, local, QStringLiteral("image/jpeg"));
            status = connection->httpCode();
            if (result == 0 && status < 300)
                answer = connection->answerDocument();
            clearInFlight();
        }

        if (result == uploadCodeCancelled) {
            m_cancelled = true;
            m_error.raise(cancelledCode);
            return false;
        }
        if (result == 0 && status < 300) {
            const int code = answer.isNull() ? unreadableAnswerCode : uploadHeadCode(answer);
            m_error.raise(code);
            if (!m_error.isError()) {
                m_uploadedBytes += local.size();
                // The file is there whatever the last progress report said.
                if (m_eventReceiver && m_progressBase + m_uploadedBytes > shown)
                    ETEvent::post<ETUploadProgressEvent>(m_eventReceiver, m_progressBase + m_uploadedBytes);
                return true;
            }
            // The server no longer knows the session: nothing more goes out with its id, not
            // the picture again, nor a stop.
            if (code == ETNetworkingError::invalidSessionCode)
                return false;
            if (++entry.tries < 2)
                continue;
        } else {
            m_error.raise(result != 0 ? 3000 + result : 3000 + int(status));
        }
        if (!(result == 0 && status < 300) || entry.tries >= 2) {
            uploadPause(uploadPauseFailureMs, m_cancelled);
            if (!stopUploadControl(order, true) && errorCode() == ETNetworkingError::invalidSessionCode)
                return false;
            if (++entry.tries < 2)
                continue;
            return false;
        }
    }
}

int ETNetworking::uploadImageList(const ETUploadOrder &order, ETUploadControlList &list)
{
    int uploaded = 0;
    QList<ETUploadControlEntry> &entries = list.entries();
    for (qsizetype i = 0; i < entries.size();) {
        if (m_cancelled || hasError())
            break;
        if (uploadImage(order, entries[i])) {
            entries.removeAt(i);
            ++uploaded;
        } else {
            ++i;
        }
    }
    return uploaded;
}

bool ETNetworking::sendImages(const ETUploadOrder &order)
{
    qCDebug(lumoTransfer, "*************************  Enter Fast Upload Loop **********************************");
    ETUploadControlList list;
    bool done = startUploadControl(order, true, list);
    const qsizetype firstLength = list.entries().size();
    int rounds = 0;
    int idleRounds = 0;
    bool postedTotals = false;
    QSet<QString> arrived;
    // Read once: checking each file against the declaration parsed anew made a large order's
    // upload quadratic.
    const QStringList declaredList = declaredFiles(order);
    const QSet<QString> declared(declaredList.begin(), declaredList.end());
    const QString canonicalPool = uploadCanonicalFolder(order.poolDirectory);
    while (!done && !m_cancelled && !hasError()) {
        // The server may name only files of this order, in the pool, to be posted over https.
        for (const ETUploadControlEntry &entry : std::as_const(list.entries())) {
            QString reason;
            if (!isAcceptableUpload(order, declared, canonicalPool, entry, &reason)) {
                qWarning().noquote() << "Upload refused:" << reason;
                m_error.raise(refusedUploadCode);
                return true;
            }
        }
        if (!postedTotals) {
            // What arrived before (an earlier attempt, a run before the program's end) counts
            // from the server's word, what this client uploads from here on from its own.
            m_progressBase = list.submittedBytes() - m_uploadedBytes;
            if (m_eventReceiver) {
                ETEvent::post<ETUploadProgressTotalEvent>(m_eventReceiver, list.totalBytes());
                ETEvent::post<ETUploadProgressEvent>(m_eventReceiver, list.submittedBytes());
            }
            postedTotals = true;
        }
        if (++rounds > 10 * qMax<qsizetype>(1, firstLength)) {
            qWarning().noquote() << "The upload did not end after" << rounds - 1 << "rounds";
            m_error.raise(roundLimitCode);
            return true;
        }
        QSet<QString> before;
        for (const ETUploadControlEntry &entry : std::as_const(list.entries()))
            before.insert(entry.uplid);
        uploadImageList(order, list);
        if (hasError() || m_cancelled)
            break;
        // A round brings something new when a file arrived that had not arrived before.
        for (const ETUploadControlEntry &entry : std::as_const(list.entries()))
            before.remove(entry.uplid);
        const qsizetype known = arrived.size();
        arrived.unite(before);
        idleRounds = arrived.size() > known ? 0 : idleRounds + 1;
        if (idleRounds >= 3) {
            qWarning().noquote() << "Three upload rounds brought no new file";
            m_error.raise(roundLimitCode);
            return true;
        }
        done = startUploadControl(order, true, list);
    }
    return !done;
}

bool ETNetworking::finishOrder(const ETUploadOrder &order, int *orderId)
{
    const ETNetworkingAnswer answer = sendRequest(
        QStringLiteral("orderfinish_request"),
        ETOrderXMLBuilder::requestWithSessionId(QStringLiteral("orderfinish_request"), QStringLiteral("mode"),
                                                QStringLiteral("normal"), order.sessionId),
        order.controllerUrl);
    m_error.raise(answer.errorCode());
    if (answer.hasError())
        return false;
    *orderId = childText(answer.content(), QStringLiteral("ord_id")).trimmed().toInt();
    return true;
}

bool ETNetworking::endSession(const QString &sessionId, const QString &mode, const QString &serverUrl)
{
    if (sessionId.isEmpty())
        return true;
    // Ended twice, the session is over all the same.
    const ETNetworkingAnswer answer = sendRequest(
        QStringLiteral("endsession_request"),
        ETOrderXMLBuilder::requestWithSessionId(QStringLiteral("endsession_request"), QStringLiteral("mode"), mode,
                                                sessionId),
        serverUrl, Request::OnlyAsks);
    m_error = ETNetworkingError();
    m_error.raise(answer.errorCode());
    return !answer.hasError();
}

bool ETNetworking::endSession(int keyAccount, const QString &mode)
{
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    if (!manager->hasSession(keyAccount))
        return true;
    const bool ended = endSession(manager->sessionId(keyAccount), mode, QString());
    // A session the server does not know is over all the same.
    if (ended || errorCode() == ETNetworkingError::invalidSessionCode)
        manager->clearSessionId(keyAccount);
    return ended;
}

bool ETNetworking::sendCDOrderDeclaration(const QString &declaration, QString *orderText, QString *orderNumber)
{
    const ETNetworkingAnswer answer = sendRequest(QStringLiteral("cdorderdeclaration_request"), declaration);
    if (!answer.hasError()) {
        *orderText = QString::fromLatin1(
            QByteArray::fromBase64(childText(answer.content(), QStringLiteral("ordertxt")).toLatin1()));
        *orderNumber = childText(answer.content(), QStringLiteral("ord_id")).trimmed();
    }
    m_error = ETNetworkingError();
    m_error.raise(answer.errorCode());
    return !answer.hasError();
}
