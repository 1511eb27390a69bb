/*
 * Turns the stored records of CD orders, sent without an answer or registered without a CD, into
 * texts and questions for the customer. Before an order is registered, it is matched against the
 * key account's records, and the outcome is a plan: make the CD from kept files, stop, or go on
 * registering. At the program's start and after CDs were not made, the same description of a
 * record is shown with other words around it. The records live in ETCDDeclarationRecord, and a
 * record is removed here only through settle(), after the customer's answer. What the kept files
 * hold is checked before the first box opens and passed along by record name or list position.
 */
#include "transfer/etcdkeptorders.h"

#include "core/etapplicationconfig.h"
#include "core/etlogging.h"
#include "core/etuserquestions.h"
#include "order/etorderrichtextbuilder.h"
#include "transfer/etnetworkingaction.h"

#include <QDebug>

namespace {

QString cdKeptOrdersDate(const QDateTime &sent)
{
    // The time is converted to the customer's zone first, so the date shown is the day he sent the
    // order by his own clock.
    return ETApplicationConfig::instance()->locale().toString(sent.toLocalTime(), QLocale::ShortFormat);
}

// What the records' kept files hold, by the records' names, from one check of them all
// (ETCDDeclarationRecord::keptCds).
void cdKeptOrdersCheck(const QList<ETCDDeclarationRecord::Record> &records,
                       QHash<QString, ETCDDeclarationRecord::KeptCd> *kept, bool look = true)
{
    // The answers are read by position, so keptCds has to give one per record, in the order of the
    // records. Entries already in the hash under other names stay, which lets a caller fill one
    // hash from several checks.
    const QList<ETCDDeclarationRecord::KeptCd> found = ETCDDeclarationRecord::keptCds(records, look);
    for (qsizetype i = 0; i < records.size(); ++i)
        kept->insert(records.at(i).name, found.at(i));
}

// What the program kept of a registered order tells of its CD.
QString cdKeptOrdersKeptText(ETCDDeclarationRecord::KeptCd kept)
{
    switch (kept) {
    case ETCDDeclarationRecord::KeptCd::Whole:
        return ETCDKeptOrders::tr("Das Programm hat ihre vorbereiteten Dateien und den Auftragstext des Servers "
                                  "aufbewahrt: mit denselben Produkten im Warenkorb erstellt es ihre CD, ohne die "
                                  "Bestellung noch einmal anzumelden.");
    case ETCDDeclarationRecord::KeptCd::Damaged:
        return ETCDKeptOrders::tr("Die Dateien, die das Programm für sie aufbewahrt hat, sind nicht mehr vollständig: "
                                  "aus ihnen lässt sich ihre CD nicht mehr erstellen.");
    case ETCDDeclarationRecord::KeptCd::Unchecked:
        return ETCDKeptOrders::tr("Die Prüfung der Dateien, die das Programm für sie aufbewahrt hat, wurde "
                                  "abgebrochen: ob sich aus ihnen ihre CD erstellen lässt, ist nicht bekannt.");
    case ETCDDeclarationRecord::KeptCd::None:
        // Breaks out to the text after the switch. With no default label, the compiler can warn
        // when a new kind is added without a text.
        break;
    }
    return ETCDKeptOrders::tr("Die Antwort des Servers auf ihre Anmeldung lässt sich nicht verwenden: das Programm "
                              "kann ihre CD nicht erstellen.");
}

// A record's text, with the lines of a box it takes: its table's and those of the words around
// it, which span the box's width (their markup counted with them). `spare` characters more
// are counted: a record measured before its kept files are checked takes no fewer lines than
// it will take after.
QString cdKeptOrdersDescribed(const QString &text, const QString &table, int tableLines, qsizetype spare, int *lines)
{
    constexpr qsizetype width = ETOrderRichTextBuilder::boxTextLineLength;
    if (lines)
        *lines = tableLines + int((text.size() - table.size() + spare + width - 1) / width);
    return text;
}

} // namespace

// Builds the text in three parts: what happened to the order, what it comprised, and what can be
// done now. The result is rich text without the enclosing qt tags, which callers add, so that
// several descriptions can be joined in one box. `lines` may be null.
QString ETCDKeptOrders::describe(const ETCDDeclarationRecord::Record &record, ETCDDeclarationRecord::KeptCd kept,
                                 int *lines)
{
    const bool dated = record.sent.isValid();
    const bool numbered = !record.orderNumber.isEmpty();
    // The number goes into rich text, so characters such as < or & must be escaped to be shown
    // rather than read as markup.
    const QString number = record.orderNumber.toHtmlEscaped();
    const QString date = dated ? cdKeptOrdersDate(record.sent) : QString();
    QString text;
    if (record.state == ETCDDeclarationRecord::State::Sent) {
        text = dated ? tr("Die Bestätigung Ihrer CD-Bestellung vom %1 ist nicht angekommen; die Bestellung ist "
                          "möglicherweise beim Server angekommen.")
                           .arg(date)
                     : tr("Die Bestätigung einer Ihrer CD-Bestellungen ist nicht angekommen; die Bestellung ist "
                          "möglicherweise beim Server angekommen.");
    } else if (numbered && dated) {
        // Both values go in with a single arg() call. With two chained calls, a "%2" inside the
        // number would be taken for the date's place.
        text = tr("Ihre CD-Bestellung Nr. %1 vom %2 ist beim Server angemeldet, ihre CD wurde aber nicht erstellt.")
                   .arg(number, date);
    } else if (numbered) {
        text = tr("Ihre CD-Bestellung Nr. %1 ist beim Server angemeldet, ihre CD wurde aber nicht erstellt. Wann sie "
                  "angemeldet wurde, ist nicht bekannt.")
                   .arg(number);
    } else if (dated) {
        text = tr("Ihre CD-Bestellung vom %1 ist beim Server angemeldet, ihre CD wurde aber nicht erstellt.").arg(date);
    } else {
        text = tr("Eine Ihrer CD-Bestellungen ist beim Server angemeldet, ihre CD wurde aber nicht erstellt. Wann sie "
                  "angemeldet wurde, ist nicht bekannt.");
    }
    text += QLatin1Char(' ');
    int tableLines = 0;
    const QString table = ETOrderRichTextBuilder::boxTable(record.orderRows, &tableLines);
    text += record.orderRows.isEmpty() ? tr("Was sie umfasste, lässt sich nicht mehr lesen.") : tr("Sie umfasste:") + table;
    text += QLatin1Char(' ');
    // An order without an answer gets no word on kept files, so `kept` has no effect here and no
    // spare characters are needed.
    if (record.state == ETCDDeclarationRecord::State::Sent) {
        text += tr("Bitte prüfen Sie, ob Sie eine Bestätigung per E-Mail erhalten haben.");
        return cdKeptOrdersDescribed(text, table, tableLines, 0, lines);
    }
    const QString told = cdKeptOrdersKeptText(kept);
    qsizetype longest = 0;
    // The longest of the four texts, measured in the language in use, sets the space. If the text
    // told has 120 characters and the longest 180, 60 spare ones are counted, so the line count is
    // the same whichever kind is passed.
    for (const auto any : {ETCDDeclarationRecord::KeptCd::None, ETCDDeclarationRecord::KeptCd::Whole,
                           ETCDDeclarationRecord::KeptCd::Damaged, ETCDDeclarationRecord::KeptCd::Unchecked})
        longest = qMax(longest, cdKeptOrdersKeptText(any).size());
    return cdKeptOrdersDescribed(text + told, table, tableLines, longest - told.size(), lines);
}

QString ETCDKeptOrders::settleCaption(const ETCDDeclarationRecord::Record &record)
{
    return record.state == ETCDDeclarationRecord::State::Sent ? tr("Bestätigung erhalten") : tr("Verwerfen");
}

void ETCDKeptOrders::settle(const ETCDDeclarationRecord::Record &record)
{
    // The list type is spelled out to reach the other overload; a bare {record} could choose this
    // one again and never end.
    settle(QList<ETCDDeclarationRecord::Record>{record});
}

// Asks nothing itself: callers come here only after the customer chose to settle. Each name is
// logged before the removal, as the log is then what still tells of the record, and all names go
// in one call.
void ETCDKeptOrders::settle(const QList<ETCDDeclarationRecord::Record> &records)
{
    QStringList names;
    for (const ETCDDeclarationRecord::Record &record : records) {
        qCWarning(lumoTransfer).noquote()
            << QStringLiteral("The record %1 of a CD order is settled on the customer's word").arg(record.name);
        names.append(record.name);
    }
    ETCDDeclarationRecord::remove(names);
}

// Goes through the key account's records before a declaration is sent. A whole kept CD of the same
// order ends it without a question; otherwise there is one question per record until an answer
// stops it. A plan returned with its kind untouched means that registering may go on. `replaced`
// may be null; a later record can still lead to Stop after names were added to it.
ETCDOrderContent::Plan ETCDKeptOrders::beforeRegistering(int keyAccount, const QString &declaration,
                                                         const QString &orderRows, QStringList *replaced)
{
    ETCDOrderContent::Plan plan;
    const QList<ETCDDeclarationRecord::Record> records = ETCDDeclarationRecord::records(keyAccount);
    // The server holds this very order already: its CD is made from what was kept, and nothing
    // is sent. Kept files are read first only where it is the same order, the latest first.
    QList<ETCDDeclarationRecord::Record> same;
    QList<ETCDDeclarationRecord::Record> others;
    for (auto it = records.crbegin(); it != records.crend(); ++it)
        (ETCDDeclarationRecord::match(*it, declaration) == ETCDDeclarationRecord::Match::Same ? same : others).append(*it);
    QHash<QString, ETCDDeclarationRecord::KeptCd> kept;
    cdKeptOrdersCheck(same, &kept);
    for (const ETCDDeclarationRecord::Record &record : std::as_const(same)) {
        // The first whole one wins. With two records of the same order, the newer damaged and the
        // older whole, the older one's files are used. If none is whole, these records are asked
        // about below like the others.
        if (kept.value(record.name) == ETCDDeclarationRecord::KeptCd::Whole) {
            plan.kind = ETCDOrderContent::Plan::UseKept;
            plan.keptRecord = record.name;
            return plan;
        }
    }
    // One cancel ends the check: the other records are then not looked at.
    cdKeptOrdersCheck(others, &kept, !kept.values().contains(ETCDDeclarationRecord::KeptCd::Unchecked));
    ETUserQuestions *questions = ETUserQuestions::instance();
    for (const ETCDDeclarationRecord::Record &record : records) {
        const ETCDDeclarationRecord::Match match = ETCDDeclarationRecord::match(record, declaration);
        // The one case in which going on sends the recorded order again in its place. A registered
        // record of the same order would instead leave the server with two orders, so it gets a
        // different warning.
        const bool resent = record.state == ETCDDeclarationRecord::State::Sent && match == ETCDDeclarationRecord::Match::Same;
        QString text;
        QString risky;
        QString safe;
        if (resent) {
            // The order the box names is the one the button sends.
            text = ETNetworkingActionSendCDOrderDeclaration::lostAnswerText(orderRows, record.sent)
                + tr("<p>Wollen Sie sie noch einmal senden?");
            risky = tr("Noch einmal senden");
            safe = tr("Nicht senden");
        } else {
            text = describe(record, kept.value(record.name)) + QStringLiteral("<p>");
            switch (match) {
            case ETCDDeclarationRecord::Match::Same:
                // The old number is named only when there is one; otherwise the sentence without
                // it is used.
                text += record.state == ETCDDeclarationRecord::State::Registered && !record.orderNumber.isEmpty()
                    ? tr("Die Bestellung, die jetzt angemeldet werden soll, ist dieselbe: meldet das Programm sie "
                         "noch einmal an, hält der Server sie zweimal, als Nr. %1 und unter einer neuen Nummer.")
                          .arg(record.orderNumber.toHtmlEscaped())
                    : tr("Die Bestellung, die jetzt angemeldet werden soll, ist dieselbe: meldet das Programm sie "
                         "noch einmal an, hält der Server sie zweimal.");
                break;
            case ETCDDeclarationRecord::Match::Other:
                // The new order's rows follow the recorded order's own, so the customer can
                // compare the two in one box.
                text += tr("Die Bestellung, die jetzt angemeldet werden soll, ist eine andere:")
                    + ETOrderRichTextBuilder::boxTable(orderRows);
                break;
            case ETCDDeclarationRecord::Match::Unknown:
                text += tr("Ob die Bestellung, die jetzt angemeldet werden soll, dieselbe ist, lässt sich nicht "
                           "feststellen. Sie umfasst:")
                    + ETOrderRichTextBuilder::boxTable(orderRows);
                break;
            }
            text += tr("<p>Wollen Sie diese Bestellung anmelden?");
            risky = tr("Anmelden");
            safe = tr("Nicht anmelden");
        }
        // Three answers are possible: Yes goes on in spite of the record, Ok settles it, and
        // anything else stops the registration.
        const int answer = questions->confirmRiskyOrSettle(questions->titleAttention(),
                                                           QStringLiteral("<qt>") + text + QStringLiteral("</qt>"),
                                                           risky, safe, settleCaption(record));
        if (answer == ETUserQuestions::Ok) {
            // Settling comes before the match is looked at, so the record is gone even when the
            // plan then becomes Stop, and a later attempt does not ask about it again.
            settle(record);
            // Settled, another order goes on to be registered; the same one, or one that may be
            // the same, is not sent on this word.
            if (match == ETCDDeclarationRecord::Match::Other)
                continue;
            plan.kind = ETCDOrderContent::Plan::Stop;
            return plan;
        }
        // The records after this one are not asked about, and this record stays as it was.
        if (answer != ETUserQuestions::Yes) {
            plan.kind = ETCDOrderContent::Plan::Stop;
            return plan;
        }
        // Sent again on his word: the new declaration stands for this one.
        if (resent && replaced)
            replaced->append(record.name);
    }
    // Reached when there were no records, or when each was answered with Yes or settled as a
    // different order.
    return plan;
}

// Works on copies of all records taken before the first question, so settling one in the loop does
// not shift the positions that `records` and `kept` share.
void ETCDKeptOrders::offerAtStart()
{
    ETUserQuestions *questions = ETUserQuestions::instance();
    const QList<ETCDDeclarationRecord::Record> records = ETCDDeclarationRecord::all();
    const QList<ETCDDeclarationRecord::KeptCd> kept = ETCDDeclarationRecord::keptCds(records);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const ETCDDeclarationRecord::Record &record = records.at(i);
        // The consequences differ by state: an unanswered order is only no longer asked about,
        // while a registered one also loses the chance of having its CD made from here.
        const QString keep = record.state == ETCDDeclarationRecord::State::Sent
            ? tr("Haben Sie die Bestätigung erhalten, fragt das Programm nicht mehr nach dieser Bestellung. Behalten "
                 "Sie den Eintrag, fragt es nach, bevor dieselbe Bestellung noch einmal angemeldet wird, und erinnert "
                 "Sie beim nächsten Start wieder daran.")
            : tr("Verwerfen Sie sie, erstellt das Programm ihre CD nicht mehr und erinnert nicht mehr an sie; beim "
                 "Server bleibt sie angemeldet. Behalten Sie sie, erinnert es Sie beim nächsten Start wieder daran.");
        const QString text = QStringLiteral("<qt>") + describe(record, kept.at(i)) + QStringLiteral("<p>") + keep
            + QStringLiteral("</qt>");
        // On any answer but the settling one the record is left alone, which is why it comes up
        // again at the next start.
        if (questions->confirmRisky(questions->titleAttention(), text, settleCaption(record), tr("Behalten")))
            settle(record);
    }
}

// Tells of several orders in one box. `checked` holds results the caller already has, so those
// kept files are not read a second time.
void ETCDKeptOrders::tellNotMade(const QStringList &records, const QHash<QString, ETCDDeclarationRecord::KeptCd> &checked)
{
    QList<ETCDDeclarationRecord::Record> found;
    QList<ETCDDeclarationRecord::Record> unchecked;
    for (const QString &name : records) {
        // A name whose record no longer exists is skipped; if none is left, no box opens.
        if (const std::optional<ETCDDeclarationRecord::Record> record = ETCDDeclarationRecord::record(name)) {
            found.append(*record);
            if (!checked.contains(name))
                unchecked.append(*record);
        }
    }
    if (found.isEmpty())
        return;
    QHash<QString, ETCDDeclarationRecord::KeptCd> kept = checked;
    // Adds the missing results to the copy. Given names A, B and C, with A checked and B without a
    // record, only C is checked here, and the box tells of A and C in the order given.
    cdKeptOrdersCheck(unchecked, &kept);
    QStringList told;
    for (const ETCDDeclarationRecord::Record &record : std::as_const(found))
        told << describe(record, kept.value(record.name));
    ETUserQuestions *questions = ETUserQuestions::instance();
    // Ok only closes this box: nothing is settled, and the records remain for the next start.
    questions->showMessageBox(questions->titleAttention(),
                              QStringLiteral("<qt>") + told.join(QStringLiteral("<p>")) + QStringLiteral("</qt>"),
                              ETUserQuestions::Warning, ETUserQuestions::Ok);
}
