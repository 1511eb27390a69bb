#pragma once

#include "order/etorderrichtextbuilder.h"
#include "transfer/etcddeclarationrecord.h"
#include "transfer/etuploadresume.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// What the customer reads about the orders earlier uploads kept (ETUploadResume): what each
// was (its products, value and address, where the record can be read that far) and what is
// known of it. An order whose finish went out unconfirmed may have arrived and is never
// called not placed; one whose finish never went out was not placed. The questions that keep
// or discard such orders are asked here.
class ETKeptOrders
{
    Q_DECLARE_TR_FUNCTIONS(ETKeptOrders)

public:
    // The confirmation rows of the orders, each with what is known of its finish where that
    // went out or is not known, and closed by a line.
    static QString rows(const QList<ETUploadResume::Inspection> &orders);
    // The page of the resume wizard for the resumable orders.
    static QString resumeText(const QList<ETUploadResume::Inspection> &orders);
    // Cancel on that page: whether the customer discards the orders ("Verwerfen") or keeps
    // them for the next start ("Behalten").
    static bool askDiscard(const QList<ETUploadResume::Inspection> &orders);
    // At the start: each kept order the program cannot resume now is told, with why and what
    // it was, and goes only when the customer discards it; so is each CD order whose
    // declaration may have arrived or whose CD was not made.
    static void offerSetAside();
    // A kept order that can no longer be declared anew (no declaration, or its card data may
    // not go to its server): told, and discarded only on the customer's word.
    static void tellCannotPlace(const ETUploadResume::Inspection &order);
    // For the box before the program ends: what may have reached the server unconfirmed (a
    // kept order whose finish went out, a CD order of a key account with an order in the
    // basket, or one registered without its CD), each with the data of its own record; empty
    // when nothing did.
    static QString mayHaveArrived();
    // The box before the program ends with products in the basket: true when the customer
    // quits. The CD orders it names may be settled there.
    static bool askQuit();

    // The lines of a box (ETOrderRichTextBuilder::boxTable) the CD records in the box before
    // the program ends take at the most: with the box's other words and its buttons, a
    // screen 1000 points high holds them.
    static constexpr int maxQuitBoxLines = 2 * ETOrderRichTextBuilder::maxBoxLines + 2;

private:
    // The CD records of the key accounts with an order in the basket.
    static QList<ETCDDeclarationRecord::Record> basketCdRecords();
    // The records the box before the program ends names, with what it tells of each, of all
    // the basket's.
    struct ShownCdRecords
    {
        QList<ETCDDeclarationRecord::Record> records;
        QStringList texts;
        qsizetype all = 0;
    };
    // Of the records, those the box names: in their order, as many as fit its lines, the first
    // always; the kept files of those it names are checked in one check.
    static ShownCdRecords fittingCdRecords(const QList<ETCDDeclarationRecord::Record> &records);
    // The box's words on what may have reached the server, naming the records shown.
    static QString mayHaveArrived(const ShownCdRecords &shown);
    // Why a kept order cannot be resumed in this run, and what is known of its finish.
    static QString setAsideText(const ETUploadResume::Inspection &order);
    static QString finishNote(ETUploadResume::Finish finish);
    // Discards the order on the customer's word; true when it went.
    static bool discardOnWord(const ETUploadResume::Inspection &order, const QString &text);
};
