#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A CD order declaration that went out and whose answer never came back (lost, or the wait
// cancelled after it went out): the server may hold the order. It is kept per key account,
// as the basket holds one order per key account, for the run and as "cdorder/<id>.xml" in the
// per-user data directory beside the other records of the orders (owner only), so that a
// program that ends before the customer settled it still knows at its next start. It is noted
// before the declaration goes out and goes once an answer came or nothing went out; while it
// is kept, the order is declared again only on the customer's word.
class ETCDDeclarationRecord
{
public:
    // A record is small; anything larger is not one of ours.
    static constexpr qint64 maxRecordBytes = 4 * 1024 * 1024;

    struct Record
    {
        int keyAccount = 0;
        // When the declaration went out; invalid when the record on the disk cannot be read.
        QDateTime sent;
        // What the declaration carried, as rich-text table rows (products, value, address);
        // empty when the record on the disk cannot be read.
        QString orderRows;
    };

    // "cdorder" in the per-user data directory.
    static QString directory();
    static QString path(int keyAccount);

    // Just before the declaration of the key account's order goes out, in place of an earlier
    // record. A record the disk does not take is logged and kept for the run.
    static void noteGoingOut(int keyAccount, const QString &orderRows);
    // The declaration was answered, or it never went out: nothing is left unknown.
    static void remove(int keyAccount);
    // The key account's record of this run or of an earlier one. A file in its place that
    // cannot be read (a link, cut short, too large) still tells that a declaration may have
    // arrived, without its data.
    static std::optional<Record> record(int keyAccount);

    // Test-only: what the run holds goes, as at the program's end; the disk stays.
    static void forgetForTests();
};
