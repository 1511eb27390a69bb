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
    return ETApplicationConfig::instance()->locale().toString(sent.toLocalTime(), QLocale::ShortFormat);
}

// A record's text, with the lines of a box it takes: its table's and those of the words around
// it, which span the box's width (their markup counted with them).
QString cdKeptOrdersDescribed(const QString &text, const QString &table, int tableLines, int *lines)
{
    constexpr qsizetype width = ETOrderRichTextBuilder::boxTextLineLength;
    if (lines)
        *lines = tableLines + int((text.size() - table.size() + width - 1) / width);
    return text;
}

} // namespace

QString ETCDKeptOrders::describe(const ETCDDeclarationRecord::Record &record, int *lines)
{
    const bool dated = record.sent.isValid();
    const bool numbered = !record.orderNumber.isEmpty();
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
    if (record.state == ETCDDeclarationRecord::State::Sent) {
        text += tr("Bitte prüfen Sie, ob Sie eine Bestätigung per E-Mail erhalten haben.");
        return cdKeptOrdersDescribed(text, table, tableLines, lines);
    }
    switch (ETCDDeclarationRecord::keptCd(record)) {
    case ETCDDeclarationRecord::KeptCd::Whole:
        text += tr("Das Programm hat ihre vorbereiteten Dateien und den Auftragstext des Servers aufbewahrt: mit "
                   "denselben Produkten im Warenkorb erstellt es ihre CD, ohne die Bestellung noch einmal anzumelden.");
        break;
    case ETCDDeclarationRecord::KeptCd::Damaged:
        text += tr("Die Dateien, die das Programm für sie aufbewahrt hat, sind nicht mehr vollständig: aus ihnen lässt "
                   "sich ihre CD nicht mehr erstellen.");
        break;
    case ETCDDeclarationRecord::KeptCd::Unchecked:
        text += tr("Die Prüfung der Dateien, die das Programm für sie aufbewahrt hat, wurde abgebrochen: ob sich aus "
                   "ihnen ihre CD erstellen lässt, ist nicht bekannt.");
        break;
    case ETCDDeclarationRecord::KeptCd::None:
        text += tr("Die Antwort des Servers auf ihre Anmeldung lässt sich nicht verwenden: das Programm kann ihre CD "
                   "nicht erstellen.");
        break;
    }
    return cdKeptOrdersDescribed(text, table, tableLines, lines);
}

QString ETCDKeptOrders::settleCaption(const ETCDDeclarationRecord::Record &record)
{
    return record.state == ETCDDeclarationRecord::State::Sent ? tr("Bestätigung erhalten") : tr("Verwerfen");
}

void ETCDKeptOrders::settle(const ETCDDeclarationRecord::Record &record)
{
    qCWarning(lumoTransfer).noquote()
        << QStringLiteral("The record %1 of a CD order is settled on the customer's word").arg(record.name);
    ETCDDeclarationRecord::remove(record.name);
}

ETCDOrderContent::Plan ETCDKeptOrders::beforeRegistering(int keyAccount, const QString &declaration,
                                                         const QString &orderRows, QStringList *replaced)
{
    ETCDOrderContent::Plan plan;
    const QList<ETCDDeclarationRecord::Record> records = ETCDDeclarationRecord::records(keyAccount);
    // The server holds this very order already: its CD is made from what was kept, and nothing
    // is sent.
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        // Its kept files are read only where it is the same order.
        if (ETCDDeclarationRecord::match(*it, declaration) == ETCDDeclarationRecord::Match::Same
            && ETCDDeclarationRecord::canMakeCd(*it)) {
            plan.kind = ETCDOrderContent::Plan::UseKept;
            plan.keptRecord = it->name;
            return plan;
        }
    }
    ETUserQuestions *questions = ETUserQuestions::instance();
    for (const ETCDDeclarationRecord::Record &record : records) {
        const ETCDDeclarationRecord::Match match = ETCDDeclarationRecord::match(record, declaration);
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
            text = describe(record) + QStringLiteral("<p>");
            switch (match) {
            case ETCDDeclarationRecord::Match::Same:
                text += record.state == ETCDDeclarationRecord::State::Registered && !record.orderNumber.isEmpty()
                    ? tr("Die Bestellung, die jetzt angemeldet werden soll, ist dieselbe: meldet das Programm sie "
                         "noch einmal an, hält der Server sie zweimal, als Nr. %1 und unter einer neuen Nummer.")
                          .arg(record.orderNumber.toHtmlEscaped())
                    : tr("Die Bestellung, die jetzt angemeldet werden soll, ist dieselbe: meldet das Programm sie "
                         "noch einmal an, hält der Server sie zweimal.");
                break;
            case ETCDDeclarationRecord::Match::Other:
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
        const int answer = questions->confirmRiskyOrSettle(questions->titleAttention(),
                                                           QStringLiteral("<qt>") + text + QStringLiteral("</qt>"),
                                                           risky, safe, settleCaption(record));
        if (answer == ETUserQuestions::Ok) {
            settle(record);
            // Settled, another order goes on to be registered; the same one, or one that may be
            // the same, is not sent on this word.
            if (match == ETCDDeclarationRecord::Match::Other)
                continue;
            plan.kind = ETCDOrderContent::Plan::Stop;
            return plan;
        }
        if (answer != ETUserQuestions::Yes) {
            plan.kind = ETCDOrderContent::Plan::Stop;
            return plan;
        }
        // Sent again on his word: the new declaration stands for this one.
        if (resent && replaced)
            replaced->append(record.name);
    }
    return plan;
}

void ETCDKeptOrders::offerAtStart()
{
    ETUserQuestions *questions = ETUserQuestions::instance();
    for (const ETCDDeclarationRecord::Record &record : ETCDDeclarationRecord::all()) {
        const QString keep = record.state == ETCDDeclarationRecord::State::Sent
            ? tr("Haben Sie die Bestätigung erhalten, fragt das Programm nicht mehr nach dieser Bestellung. Behalten "
                 "Sie den Eintrag, fragt es nach, bevor dieselbe Bestellung noch einmal angemeldet wird, und erinnert "
                 "Sie beim nächsten Start wieder daran.")
            : tr("Verwerfen Sie sie, erstellt das Programm ihre CD nicht mehr und erinnert nicht mehr an sie; beim "
                 "Server bleibt sie angemeldet. Behalten Sie sie, erinnert es Sie beim nächsten Start wieder daran.");
        const QString text = QStringLiteral("<qt>") + describe(record) + QStringLiteral("<p>") + keep
            + QStringLiteral("</qt>");
        if (questions->confirmRisky(questions->titleAttention(), text, settleCaption(record), tr("Behalten")))
            settle(record);
    }
}

void ETCDKeptOrders::tellNotMade(const QStringList &records)
{
    QStringList told;
    for (const QString &name : records) {
        if (const std::optional<ETCDDeclarationRecord::Record> record = ETCDDeclarationRecord::record(name))
            told << describe(*record);
    }
    if (told.isEmpty())
        return;
    ETUserQuestions *questions = ETUserQuestions::instance();
    questions->showMessageBox(questions->titleAttention(),
                              QStringLiteral("<qt>") + told.join(QStringLiteral("<p>")) + QStringLiteral("</qt>"),
                              ETUserQuestions::Warning, ETUserQuestions::Ok);
}
