#pragma once

#include "transfer/etnetworking.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What an online order's upload leaves behind so that it can be finished at the next start
// when the program is killed or the connection drops: the key account's session, the
// controller it lives on, the declaration, the files it names and the order's confirmation
// rows. Kept per key account in "resume/<id>" of the per-user data directory (owner only):
// the record "upload.xml", the declared files below "files", hard links where the file
// system allows them, copies otherwise, because the run directory that holds the prepared
// files does not outlive the process, and the mark "finish" while the order finish may have
// gone out. The record goes once the order is finished, or on the customer's word; a record
// whose session the server no longer knows is finished by declaring the order anew in a new
// session.
//
// The record holds the session id in the clear (the resumption needs it) and never a
// secret of the customer: the kept declaration lacks the card number, the card's check code
// and the account number (asked again when the order is declared anew), and there is no
// password. Records of earlier versions hold no declaration; they can be finished only in
// the session they name.
//
// A record this run cannot use (another server, a key account the program no longer has,
// damaged, or a declaration naming a file that is none of the record's) is set aside, never
// removed by the program itself: the customer is told what it was and decides.
struct ETWriteFailure;
class ETUploadResume
{
public:
    // Most files a record may name. A basket sets no bound of its own, but a real order
    // declares a file per print or book page, some thousand at most, and one answer of the
    // upload control names no more than 100000 files (ETUploadControlList). The record is
    // read at every start, before the window shows: the bound keeps that read short.
    static constexpr int maxFiles = 100000;

    struct Record
    {
        int keyAccount = 0;
        QString sessionId;
        QDateTime validUntil;
        QString controllerUrl;
        // Where the declared files lay when they were declared.
        QString declaredPool;
        QStringList files;
        // Rich-text rows of the order confirmation (products, value, address).
        QString confirmation;
        // The declaration without the customer's secrets; empty in records of earlier versions.
        QString declaration;
        // The order log of the order's declaration; empty when none was written yet.
        QString orderLog;
        // The order finish may have reached the server.
        bool finishMayHaveGoneOut = false;
    };

    // What the program can do with a kept record in this run.
    enum class Standing {
        // There is no record.
        None,
        Resumable,
        // Its controller is not a server this run's configuration talks to.
        OtherServer,
        // Its key account is none of the program's.
        UnknownKeyAccount,
        // It cannot be read, or not as the program writes it (cut short, a link in its place,
        // a kept file missing or a link).
        Damaged,
        // Its declaration names a file that is none of the record's kept files.
        ForeignFile,
    };
    // Whether the order finish went out, as the record's folder tells: its mark, or none in
    // a record of this version.
    enum class Finish { NotSent, MayHaveArrived, Unknown };
    struct Inspection
    {
        int keyAccount = 0;
        Standing standing = Standing::Damaged;
        Finish finish = Finish::Unknown;
        // Set when resumable.
        std::optional<Record> record;
        // The confirmation rows, where the record could be read that far.
        QString confirmation;
        // The refused server ("host:port") or file, for the customer.
        QString detail;
    };

    // The elements of a declaration that hold secrets the record never keeps.
    static QStringList secretElements();
    // The declaration with the texts of those elements emptied.
    static QString withoutSecrets(const QString &declaration);
    // Those elements the declaration holds, in their order (each name once).
    static QStringList secretsToAsk(const QString &declaration);
    // The kept declaration made whole for a new session: its session element holds the id,
    // each secret element the value given for it.
    static QString withSession(const QString &declaration, const QString &sessionId,
                               const QHash<QString, QString> &secrets = {});

    // "resume" in the per-user data directory.
    static QString directory();

    // Keeps what the resumption of the upload needs, replacing an earlier record of the key
    // account. The files of the declaration that lie below the order's pool folder are kept;
    // false (logged, nothing kept) when the record or a file could not be written; why the
    // record or the copy of a file could not be written goes to `failure` when given.
    static bool keep(const ETUploadOrder &order, const QDateTime &validUntil, const QString &confirmation,
                     ETWriteFailure *failure = nullptr);
    static bool has(int keyAccount);
    // The kept record, or none when there is none or it is refused (logged): a record folder,
    // "files" folder or kept file that is a link, a kept file that is missing, a record beyond
    // the XML bounds or with more than maxFiles files, a controller that is not an https
    // address of a server the current configuration talks to (see isKnownController), or a
    // declaration (or, without one, a file list) naming a file that is not below the pool.
    static std::optional<Record> record(int keyAccount);
    // What the record of the key account is to this run; also whether its key account is one
    // of the program's. Without `keptFiles` its kept files are not looked at (a share that
    // does not answer would hold the caller there): its standing then says nothing of them.
    static Inspection inspect(int keyAccount, bool keptFiles = true);
    // Every record there is, ascending by key account.
    static QList<Inspection> inspectAll(bool keptFiles = true);
    // The records this run can resume, ascending by key account.
    static QList<Inspection> resumable();
    // The records there are that this run cannot use, ascending by key account.
    static QList<Inspection> setAside();
    // Whether the address is https on the host and port of the configured controller, of the
    // -S server or, without one, of a server the server choice may pick.
    static bool isKnownController(const QString &url);
    // The controller of the key account's record when the record holds that session and is
    // not refused (see record()); else empty. A session kept for a resumption lives there,
    // whatever the configuration of this run says.
    static QString sessionController(int keyAccount, const QString &sessionId);
    // The key accounts with a record, ascending.
    static QList<int> keyAccounts();
    // The upload of the kept record: no declaration to send, the kept files in place of the
    // declared ones. Without a record, one that names no file, so that the server's upload
    // control is refused.
    static ETUploadOrder uploadOrder(int keyAccount);
    // The record goes, and with it the order log it names while that is still the empty file
    // reserved for a declaration that never went out.
    static void remove(int keyAccount);
    // The record goes on with a new session (the order is declared anew in it): its session,
    // its validity, and no mark of a finish.
    static bool renewSession(int keyAccount, const QString &sessionId, const QDateTime &validUntil);
    // Keeps the order log of the record's order.
    static bool noteOrderLog(int keyAccount, const QString &orderLog);
    // Called by the upload thread just before the order finish goes out (and with false when
    // it was refused or never sent): the mark in the record's folder, so that a later start
    // asks before it declares the order anew. Nothing without a folder.
    static void noteFinishGoingOut(const QString &folder, bool goingOut = true);
    // The folder of the key account's record.
    static QString recordFolder(int keyAccount);

    // At the start: the session of every resumable record that has not expired goes back to
    // its key account, so that the resume wizard finds it; the others are left as they are
    // (logged). Answers the key accounts with a record to resume, expired ones included: the
    // order is declared anew in a new session.
    static QList<int> restoreSessions();
    // After the sessions were ended: the records of those key accounts that have no live
    // session go; those whose session could not be ended stay for the next start.
    static void dropEnded(const QList<int> &keyAccounts);

private:
    // Why a record is refused.
    struct Refusal
    {
        Standing standing = Standing::Damaged;
        // For the log.
        QString reason;
        QString detail;
        QString confirmation;
        // The record could be read and holds no declaration.
        bool earlierVersion = false;
        // The record is of a version that marks the finish beside it, as far as it could be
        // read: without the mark, its finish never went out. Of other records nothing is known.
        bool marksFinish = false;
        // The order log it names, where it could be read that far.
        QString orderLog;
    };
    // Writes the record into its folder, which holds its files already.
    static bool writeRecord(const Record &record, ETWriteFailure *failure);
    // The record, or none with the refusal in *refusal (its reason empty when there is no
    // record at all); its kept files are looked at only with `keptFiles`.
    static std::optional<Record> readRecord(int keyAccount, Refusal *refusal, bool keptFiles = true);
    // The same, a refusal logged.
    static std::optional<Record> readLogged(int keyAccount, Refusal *refusal, bool keptFiles = true);
    // The record's folder without a word on its order log.
    static void removeFolder(int keyAccount);
};
