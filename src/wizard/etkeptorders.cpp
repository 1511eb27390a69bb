/*
 * Words the messages about interrupted orders and asks the customer whether to discard them, keep
 * them or quit. Uploads arrive as ETUploadResume inspections, CD orders as declaration records;
 * both become rich text that goes to ETUserQuestions or ETRequesterController. The wording turns
 * on what is known of an order's finish, because an order that may have reached the server must
 * not be called unplaced. Uploads are removed only in discardOnWord(), after the customer agreed;
 * CD orders are handed to ETCDKeptOrders.
 */
#include "wizard/etkeptorders.h"

#include "core/etlogging.h"
#include "core/etuserquestions.h"
#include "order/etordergroup.h"
#include "order/etorder.h"
#include "order/etorderrichtextbuilder.h"
#include "transfer/etcddeclarationrecord.h"
#include "transfer/etcdkeptorders.h"
#include "ui/etrequestercontroller.h"

#include <QDebug>

#include <algorithm>

namespace {

const QString keptOrdersSeparator = QStringLiteral("<tr><td colspan=\"2\"><hr></td></tr>");

// The orders split by what is known of their finish: never sent, or sent unconfirmed.
void keptOrdersSplit(const QList<ETUploadResume::Inspection> &orders, QList<ETUploadResume::Inspection> *notSent,
                     QList<ETUploadResume::Inspection> *mayHaveArrived)
{
    // Everything but NotSent goes to the second list, so an Unknown finish is treated like one
    // that may have arrived.
    for (const ETUploadResume::Inspection &order : orders)
        (order.finish == ETUploadResume::Finish::NotSent ? notSent : mayHaveArrived)->append(order);
}

} // namespace

QString ETKeptOrders::rows(const QList<ETUploadResume::Inspection> &orders)
{
    QString rows;
    for (const ETUploadResume::Inspection &order : orders) {
        // The confirmation is already markup for table rows. The result is rows only, so callers
        // have to wrap it with ETOrderRichTextBuilder::table().
        rows += order.confirmation;
        if (order.finish != ETUploadResume::Finish::NotSent)
            rows += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                        .arg(tr("Auftragsabschluss:"),
                             order.finish == ETUploadResume::Finish::MayHaveArrived
                                 ? tr("gesendet, aber nicht bestätigt")
                                 : tr("nicht bekannt, ob er gesendet wurde"));
        rows += keptOrdersSeparator;
    }
    return rows;
}

QString ETKeptOrders::finishNote(ETUploadResume::Finish finish)
{
    // Unknown leaves the switch and gets the text at the end, which also catches a value outside
    // the enumeration. Without a default label the compiler can warn when an enumerator is added
    // and not handled.
    switch (finish) {
    case ETUploadResume::Finish::NotSent:
        return tr("Sein Abschluss wurde nie gesendet: der Auftrag ist nicht aufgegeben.");
    case ETUploadResume::Finish::MayHaveArrived:
        return tr("Sein Abschluss wurde gesendet, aber nicht bestätigt: der Auftrag ist möglicherweise beim Server "
                  "angekommen. Bitte prüfen Sie, ob Sie eine Auftragsbestätigung per E-Mail erhalten haben.");
    case ETUploadResume::Finish::Unknown:
        break;
    }
    return tr("Ob sein Abschluss gesendet wurde, lässt sich nicht feststellen: der Auftrag ist möglicherweise beim "
              "Server angekommen. Bitte prüfen Sie, ob Sie eine Auftragsbestätigung per E-Mail erhalten haben.");
}

QString ETKeptOrders::resumeText(const QList<ETUploadResume::Inspection> &orders)
{
    QList<ETUploadResume::Inspection> notSent;
    QList<ETUploadResume::Inspection> mayHaveArrived;
    keptOrdersSplit(orders, &notSent, &mayHaveArrived);
    QStringList parts;
    // An empty list takes this branch too, so the page is never without an explanation: it then
    // shows this paragraph and a table without rows.
    if (!notSent.isEmpty() || orders.isEmpty())
        parts << tr("Ihre letzte Session wurde unterbrochen. Wenn Sie die Übertragung fortsetzen wollen, benutzen Sie "
                    "bitte den WEITER-Knopf. Ansonsten brechen Sie die Aktion mit ABBRECHEN ab.")
                + ETOrderRichTextBuilder::table(rows(notSent));
    if (!mayHaveArrived.isEmpty())
        parts << tr("Dieser Auftrag Ihrer letzten Session ist möglicherweise schon beim Server angekommen:%1Mit dem "
                    "WEITER-Knopf fragt das Programm den Server, ob er angekommen ist; noch einmal gesendet wird er nur "
                    "auf Ihr ausdrückliches Wort. Mit ABBRECHEN können Sie ihn verwerfen oder für den nächsten Start "
                    "behalten.")
                     .arg(ETOrderRichTextBuilder::table(rows(mayHaveArrived)));
    return QStringLiteral("<qt>") + parts.join(QStringLiteral("<br><br>")) + QStringLiteral("</qt>");
}

// Only asks and returns true for "Verwerfen"; removing the orders is left to the caller. With both
// kinds present the box holds both warnings, since discarding stops an unsent order but not one
// that has arrived.
bool ETKeptOrders::askDiscard(const QList<ETUploadResume::Inspection> &orders)
{
    QList<ETUploadResume::Inspection> notSent;
    QList<ETUploadResume::Inspection> mayHaveArrived;
    keptOrdersSplit(orders, &notSent, &mayHaveArrived);
    QStringList parts;
    if (!notSent.isEmpty())
        parts << tr("Die unterbrochene Bestellung ist noch nicht aufgegeben.%1Wenn Sie sie verwerfen, wird sie nicht "
                    "ausgeführt.")
                     .arg(ETOrderRichTextBuilder::table(rows(notSent)));
    if (!mayHaveArrived.isEmpty())
        parts << tr("Die unterbrochene Bestellung ist möglicherweise schon beim Server angekommen und wird dann "
                    "ausgeführt, auch wenn Sie sie hier verwerfen:%1Bitte prüfen Sie, ob Sie eine "
                    "Auftragsbestätigung per E-Mail erhalten haben.")
                     .arg(ETOrderRichTextBuilder::table(rows(mayHaveArrived)));
    parts << tr("Behalten Sie sie, bietet das Programm sie beim nächsten Start wieder an.");
    ETUserQuestions *questions = ETUserQuestions::instance();
    return questions->confirmRisky(questions->titleAttention(),
                                   QStringLiteral("<qt>") + parts.join(QLatin1Char(' ')) + QStringLiteral("</qt>"),
                                   tr("Verwerfen"), tr("Behalten"));
}

QString ETKeptOrders::setAsideText(const ETUploadResume::Inspection &order)
{
    QString why;
    switch (order.standing) {
    case ETUploadResume::Standing::OtherServer:
        // The meaning of detail depends on the standing: a server here, a file under ForeignFile.
        // It is escaped because the box shows rich text, where an ampersand or angle bracket in a
        // name would be read as markup.
        why = tr("Er gehört zu einer Sitzung beim Server %1, mit dem das Programm jetzt nicht arbeitet. Erst wenn es "
                 "wieder mit diesem Server arbeitet, kann es den Auftrag fortsetzen.")
                  .arg(order.detail.toHtmlEscaped());
        break;
    case ETUploadResume::Standing::UnknownKeyAccount:
        why = tr("Er gehört zu einer Warengruppe, die das Programm nicht mehr führt.");
        break;
    case ETUploadResume::Standing::ForeignFile:
        why = tr("Seine Aufzeichnung nennt die Datei %1, die nicht zum Auftrag gehört; das Programm sendet ihn so "
                 "nicht.")
                  .arg(logName(order.detail).toHtmlEscaped());
        break;
    // None and Resumable share the text for damaged records, so none of the listed standings
    // leaves the reason empty.
    case ETUploadResume::Standing::Damaged:
    case ETUploadResume::Standing::None:
    case ETUploadResume::Standing::Resumable:
        why = tr("Seine Aufzeichnung ist beschädigt und kann nicht verwendet werden.");
        break;
    }
    const QString what = order.confirmation.isEmpty() ? tr("Was er umfasste, lässt sich nicht mehr lesen.")
                                                      : tr("Der Auftrag umfasste:") + ETOrderRichTextBuilder::table(order.confirmation);
    // All three texts go into one arg() call, which fills the markers in a single pass. With
    // chained calls, a "%2" inside a server name in the first text would be replaced by the
    // second.
    return tr("<qt>Das Programm hat einen unterbrochenen Auftrag aufbewahrt, den es jetzt nicht fortsetzen kann. %1 "
              "%2%3 Wenn Sie ihn verwerfen, bietet das Programm ihn nicht mehr an. Behalten Sie ihn, bietet es ihn "
              "beim nächsten Start wieder an.</qt>")
        .arg(why, what, finishNote(order.finish));
}

// Shared by the boxes for orders set aside and orders that cannot be placed. Returns false and
// leaves the order untouched when the customer keeps it; otherwise the order is removed by its key
// account, not by the inspection passed in.
bool ETKeptOrders::discardOnWord(const ETUploadResume::Inspection &order, const QString &text)
{
    ETUserQuestions *questions = ETUserQuestions::instance();
    if (!questions->confirmRisky(questions->titleAttention(), text, tr("Verwerfen"), tr("Behalten")))
        return false;
    // Logged before the removal, so the log names the key account even if the removal does not
    // complete.
    qCWarning(lumoWizard).noquote()
        << QStringLiteral("The kept order of key account %1 is discarded on the customer's word").arg(order.keyAccount);
    ETUploadResume::remove(order.keyAccount);
    return true;
}

void ETKeptOrders::offerSetAside()
{
    // Each order gets a box of its own, and keeping one does not stop the questions about the
    // next. The CD orders follow once all of these are answered.
    for (const ETUploadResume::Inspection &order : ETUploadResume::setAside())
        discardOnWord(order, setAsideText(order));
    ETCDKeptOrders::offerAtStart();
}

void ETKeptOrders::tellCannotPlace(const ETUploadResume::Inspection &order)
{
    // A missing record and one with an empty declaration count alike, as neither holds a
    // declaration to register again. The order of the two tests matters: record may only be
    // dereferenced once it is known to be set.
    const bool earlierVersion = !order.record || order.record->declaration.isEmpty();
    const QString why = earlierVersion
        ? tr("Der Server hält Ihren unterbrochenen Auftrag nicht mehr offen, und das Programm kann ihn nicht neu "
             "anmelden: eine frühere Version des Programms hat ihn begonnen und seine Anmeldung nicht aufbewahrt.")
        : tr("Der Server hält Ihren unterbrochenen Auftrag nicht mehr offen, und das Programm kann ihn nicht neu "
             "anmelden: seine Zahlungsdaten dürfen nicht ungeschützt an den Server gehen.");
    const QString text = tr("<qt>%1 Der Auftrag umfasste:%2%3 Wenn Sie ihn noch bestellen wollen, legen Sie die "
                            "Produkte bitte erneut in den Warenkorb. Wenn Sie ihn verwerfen, bietet das Programm ihn "
                            "nicht mehr an; behalten Sie ihn, bietet es ihn beim nächsten Start wieder an.</qt>")
                             .arg(why, ETOrderRichTextBuilder::table(order.confirmation), finishNote(order.finish));
    discardOnWord(order, text);
}

QList<ETCDDeclarationRecord::Record> ETKeptOrders::basketCdRecords()
{
    QList<ETCDDeclarationRecord::Record> records;
    // Only key accounts with something in the basket are asked for their CD records. A record
    // whose key account has an empty order is therefore not mentioned when quitting.
    for (ETOrder *order : ETOrderGroup::instance()->orders()) {
        if (order->count() > 0)
            records += ETCDDeclarationRecord::records(order->keyAccountId());
    }
    return records;
}

ETKeptOrders::ShownCdRecords ETKeptOrders::fittingCdRecords(const QList<ETCDDeclarationRecord::Record> &records)
{
    ShownCdRecords shown;
    // The full number is kept beside the shortened list, so that mayHaveArrived() can say how many
    // records were left out.
    shown.all = records.size();
    // Lines taken so far. If the limit were 20 and the records took 12, 6 and 5 lines, the first
    // two would be shown with 18, and the third would make 23 and end the loop. Later, shorter
    // records are not pulled forward, so the shown ones are the start of the list in its order.
    int used = 0;
    for (const ETCDDeclarationRecord::Record &record : records) {
        // Measured before its kept files are checked: it takes as many lines whatever they hold.
        int taken = 0;
        ETCDKeptOrders::describe(record, ETCDDeclarationRecord::KeptCd::None, &taken);
        // At least the first: one record's words and rows fit a box on their own.
        if (!shown.records.isEmpty() && used + taken > maxQuitBoxLines)
            break;
        used += taken;
        shown.records.append(record);
    }
    // Only the kept files of those named are checked, all at once.
    const QList<ETCDDeclarationRecord::KeptCd> kept = ETCDDeclarationRecord::keptCds(shown.records);
    // Records and kept states are paired by index, so keptCds() has to return one entry for each
    // record in the same order.
    for (qsizetype i = 0; i < shown.records.size(); ++i)
        shown.texts.append(ETCDKeptOrders::describe(shown.records.at(i), kept.at(i)));
    return shown;
}

QString ETKeptOrders::mayHaveArrived()
{
    return mayHaveArrived(fittingCdRecords(basketCdRecords()));
}

QString ETKeptOrders::mayHaveArrived(const ShownCdRecords &shown)
{
    QString text;
    // Nothing the box tells depends on the kept files: the window's thread does not look at them.
    QList<ETUploadResume::Inspection> orders = ETUploadResume::inspectAll(false);
    // Unknown finishes are dropped here, unlike in keptOrdersSplit(), because the text below
    // states outright that the finish was sent.
    orders.removeIf([](const ETUploadResume::Inspection &order) {
        return order.finish != ETUploadResume::Finish::MayHaveArrived;
    });
    if (!orders.isEmpty()) {
        text += tr("Der Abschluss dieses Auftrags wurde gesendet, aber nicht bestätigt; er ist möglicherweise beim "
                   "Server angekommen:%1Bitte prüfen Sie, ob Sie eine Auftragsbestätigung per E-Mail erhalten haben; "
                   "das Programm bietet den Auftrag beim nächsten Start wieder an. ")
                    .arg(ETOrderRichTextBuilder::table(rows(orders)));
    }
    // Each CD order of the basket's key accounts as its record tells it, never as the basket
    // holds it now; those that do not fit the box wait for the next one.
    for (const QString &told : shown.texts)
        text += told + QStringLiteral("<p>");
    // With five records of which three are shown, this is 2 and the plural sentence names that
    // number; 0 adds no sentence.
    const qsizetype more = shown.all - shown.records.size();
    if (more == 1)
        text += tr("… und eine weitere CD-Bestellung, die das Programm aufbewahrt: es nennt sie, wenn Sie die hier "
                   "genannten verwerfen, und beim nächsten Start.<p>");
    else if (more > 1)
        text += tr("… und %1 weitere CD-Bestellungen, die das Programm aufbewahrt: es nennt sie, wenn Sie die hier "
                   "genannten verwerfen, und beim nächsten Start.<p>")
                    .arg(more);
    return text;
}

// Each round reads the records anew and shows as many as fit, until the customer gives an answer
// other than Yes or no CD record is left. In the latter case the requester is asked without a
// caption for settling, and its answer is returned directly.
bool ETKeptOrders::askQuit()
{
    ETRequesterController *requester = ETRequesterController::instance();
    for (;;) {
        const QList<ETCDDeclarationRecord::Record> records = basketCdRecords();
        if (records.isEmpty())
            return requester->askQuitWithFilledBasket(mayHaveArrived(ShownCdRecords()));
        // The records shown may be settled here, and only they; the box comes again without
        // them.
        const ShownCdRecords shown = fittingCdRecords(records);
        // One registered record among those shown is enough for the caption "Verwerfen". Otherwise
        // the first record decides; there is one, because fittingCdRecords() takes at least one
        // from a list that is not empty.
        const bool registered =
            std::any_of(shown.records.cbegin(), shown.records.cend(), [](const ETCDDeclarationRecord::Record &record) {
                return record.state == ETCDDeclarationRecord::State::Registered;
            });
        const int answer = requester->askQuitWithFilledBasket(
            mayHaveArrived(shown), registered ? tr("Verwerfen") : ETCDKeptOrders::settleCaption(shown.records.first()));
        // Yes is the button that settles the shown records. Ok ends the loop with true, any other
        // answer with false.
        if (answer != ETRequesterController::Yes)
            return answer == ETRequesterController::Ok;
        // Only the shown records are passed on, as the customer has not read about the rest. A
        // record that is still there afterwards comes up again in the next round.
        ETCDKeptOrders::settle(shown.records);
    }
}
