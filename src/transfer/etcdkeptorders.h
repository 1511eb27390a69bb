#pragma once

#include "transfer/etcddeclarationrecord.h"
#include "transfer/etcdordercontent.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What the customer reads about the CD orders the program keeps records of
// (ETCDDeclarationRecord), and the questions that settle them: before an order is registered,
// at the start and before the program ends. Every box names the orders as their records tell
// them (products, value, address, as text) and, where an order is about to be registered,
// that very order; a record goes for good only on the customer's word or once its CD is made.
class ETCDKeptOrders
{
    Q_DECLARE_TR_FUNCTIONS(ETCDKeptOrders)

public:
    // Before the key account's order (its declaration and confirmation rows) is registered for
    // a CD that is mailed in, its records decide: the CD of the same order registered earlier
    // is made from what that registration kept, without a question; for every other record the
    // customer is told what it was and what this order is, and the order goes only on his word.
    // `replaced` gets the records that a registration of this order settles (the same order
    // sent again on his word).
    static ETCDOrderContent::Plan beforeRegistering(int keyAccount, const QString &declaration,
                                                    const QString &orderRows, QStringList *replaced);
    // What a record tells of its order, with its data as text (rich text), from the record
    // alone: what its kept files hold comes as `kept` (ETCDDeclarationRecord::keptCds), and
    // only a registered order's text tells it. `lines` gets how many lines of a box it takes
    // (ETOrderRichTextBuilder::boxTable), whatever `kept` is.
    static QString describe(const ETCDDeclarationRecord::Record &record, ETCDDeclarationRecord::KeptCd kept,
                            int *lines = nullptr);
    // The answer that settles the record: the confirmation came, or the registered order is
    // given up.
    static QString settleCaption(const ETCDDeclarationRecord::Record &record);
    // At the start: each record is told, and goes when the customer settles it.
    static void offerAtStart();
    // After a CD that was not made: the orders the server holds from it are told, kept for the
    // next try. Their kept files are checked, where `checked` does not tell already what they
    // hold.
    static void tellNotMade(const QStringList &records,
                            const QHash<QString, ETCDDeclarationRecord::KeptCd> &checked = {});
    // The customer settled the record.
    static void settle(const ETCDDeclarationRecord::Record &record);
    // Or those records at once: their kept files go under one box.
    static void settle(const QList<ETCDDeclarationRecord::Record> &records);
};
