#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct OrderServerSwitches;

// One fault the server is told to inject: for requests of the target (a request's root name,
// "upload" for file posts, "*" for every request) the kind applies, as often as `times`
// says (-1: always), once `skip` such requests have passed untouched.
//   code=N       the answer's head code
//   status=N     the HTTP status instead of an answer
//   delay=MS     wait before answering
//   cut          close an upload's connection once half of its body has arrived
//   never53      the upload control never says that every file has arrived
//   forget       an upload is answered as received but not kept
//   forgetsessions every session is forgotten before the request (or the file post) is
//                answered, as a restart or a time-out of the server does
//   drop         the request is carried out, then the connection is closed without an
//                answer (drop=reset: with a reset), as when the answer is lost on its way
//   filename=P   the upload control lists one more file, of that name
//   uplurl=U     the upload control names that upload address
//   customerid=T the CUSTOMERID of the CD order text
struct ZaroInjection
{
    QString target;
    QString kind;
    QString value;
    int times = -1;
    int skip = 0;

    // "target:kind[=value][*times][+skip]"; false when the text is no injection.
    static bool parse(const QString &text, ZaroInjection *injection);
};

// The server side of the order protocol: the root name of a request picks the content of
// its answer. Requests are read with a stream reader, which never fetches the document type
// the envelope names.
//
// Sessions (ocsid, valid_until) remember their key account, their login and the order they
// declared; every request but the probe, the session and the version request needs a valid
// session (4 otherwise). A declaration's files are those of its parts whose "filename" is a
// local absolute path; the upload control lists the files still missing with an upload
// address on this server, a post is kept only under a listed upload id and with the declared
// size, and once all have arrived the upload control answers 53. The lists are the files of
// a folder (the shipped resources by default); a list the folder does not hold, or one not
// newer than the time stamp of the request, is answered 533.
class ZaroAnswers
{
public:
    // Largest list file served.
    static constexpr qint64 maxListBytes = 32 * 1024 * 1024;
    // Largest number of update files a version answer offers.
    static constexpr int maxUpdateLinks = 100;
    // Largest number of files one declaration may name, and of sessions kept at once.
    static constexpr int maxDeclaredFiles = 100000;
    static constexpr int maxSessions = 10000;

    explicit ZaroAnswers(const QString &listFolder);

    // Root element name of the request body; empty when it is no XML.
    static QString rootName(const QByteArray &body);

    // The whole answer document to the request; the switches' head code, when not 0,
    // replaces the request's own.
    QByteArray answer(const QByteArray &body, const OrderServerSwitches &switches, const QString &controllerBase);

    // A received upload: kept (true) when the id is a listed one and the size the declared
    // one; *answer is the answer document either way.
    bool acceptUpload(const QString &uplid, const QString &fileName, qint64 size, QByteArray *answer);
    // Lets a later post under the id be accepted with that size, without a declaration.
    void expectUpload(const QString &uplid, qint64 size);

    // Faults to inject; takeInjection() counts one use down.
    void addInjection(const ZaroInjection &injection) { m_injections.append(injection); }
    // Forgets the injections, the record of received files and the kept requests.
    void reset()
    {
        m_injections.clear();
        m_received.clear();
        m_requests.clear();
        m_uploadPosts.clear();
    }
    // The value of the first live injection of that kind for the target; null when none.
    QString takeInjection(const QString &target, const QString &kind);
    bool hasInjection(const QString &target, const QString &kind) const;

    // The files received for declarations since the last reset: one line
    // "uplid<TAB>size<TAB>declared path".
    QByteArray receivedListing() const;
    // Every file post since the last reset, answered or not: one line
    // "uplid<TAB>ocsid of the session that declared it<TAB>answer code".
    QByteArray uploadListing() const { return m_uploadPosts; }
    // Forgets every session, as a restart does; an upload id still names the session that
    // declared it, so that a post under it is refused with code 4.
    void forgetSessions() { m_sessions.clear(); }

    // With keeping on, every protocol request is kept as it arrived (up to a bound) until
    // the next reset; off by default, as the requests hold passwords and payment data.
    void setKeepRequests(bool keep) { m_keepRequests = keep; }
    bool keepsRequests() const { return m_keepRequests; }
    // The kept requests, each followed by the record separator 0x1e.
    QByteArray requestListing() const { return m_requests; }

    // The test cards the payment check accepts, whatever their owner and code.
    static QStringList testCardNumbers();

private:
    struct DeclaredFile
    {
        QString path;
        qint64 size = 0;
        QString uplid;
        bool received = false;
    };
    struct Session
    {
        int keyAccount = 0;
        QDateTime validUntil;
        QString login;
        bool declared = false;
        QByteArray declaration;
        QList<DeclaredFile> files;
    };
    struct User
    {
        // Field elements by their protocol names ("pwd" holds the password).
        QMap<QString, QString> fields;
    };

    QString content(const QString &root, const QByteArray &body, const OrderServerSwitches &switches,
                    const QString &controllerBase, int *code);
    static QString versionContent(const QByteArray &body, const OrderServerSwitches &switches,
                                  const QString &controllerBase);
    QString listContent(const QString &root, const QByteArray &body, int keyAccount, int *code) const;
    // The session of the request's ocsid; null when it has none or it has expired.
    Session *session(const QByteArray &body);
    QString sessionContent(const QByteArray &body);
    QString loginContent(const QByteArray &body, Session *session, int *code);
    QString userAddContent(const QByteArray &body, int *code);
    QString userChangeContent(const QByteArray &body, Session *session, int *code);
    QString userInfoContent(const Session *session, int *code) const;
    QString addressInfoContent(const Session *session, int *code) const;
    QString securityContent(const QString &root, const QByteArray &body, int *code) const;
    static QString locationContent(const QByteArray &body);
    static QString couponContent(const QByteArray &body, int *code);
    QString declarationContent(const QByteArray &body, Session *session, int *code);
    QString uploadControlContent(const QByteArray &body, Session *session, const QString &controllerBase, int *code);
    QString finishContent(Session *session, int *code);
    QString cdDeclarationContent(const QByteArray &body, int *code);
    void noteUploadPost(const QString &uplid, int code);
    // The check of a declaration's payment and pick-up data: 0, or the code that refuses it.
    int paymentCode(const QByteArray &body) const;
    QStringList cardBrands() const;

    QString m_listFolder;
    QHash<QString, Session> m_sessions;
    QHash<QString, User> m_users;
    // Upload id -> ocsid of the session that declared it.
    QHash<QString, QString> m_uploadSessions;
    QHash<QString, qint64> m_expectedUploads;
    QList<ZaroInjection> m_injections;
    QByteArray m_received;
    QByteArray m_requests;
    QByteArray m_uploadPosts;
    bool m_keepRequests = false;
    int m_nextUpload = 1;
    int m_nextOrder = 1001;
};
