/*
 * Turns one stored number into a category, a German message and a dialog whose result tells the
 * caller whether to repeat the request. The constructor or raise() sets the number. categoryOf()
 * sorts it into a group from 0 to 7, and text() looks for wording made for the exact number before
 * falling back on the HTTP range and then the category. showDialog() joins the two: the category
 * picks the kind of box, text() fills it. Only the number is kept, so category and message are
 * worked out anew at each call.
 */
#include "transfer/etnetworkingerror.h"

#include "core/etlogging.h"
#include "core/etuserquestions.h"
#include "core/etuserreport.h"

#include <QDebug>

// The number is taken as it is, with no range check and, unlike raise(), no log line.
ETNetworkingError::ETNetworkingError(int code)
    : m_code(code)
{
}

// Made when a message is asked for: a post makes an error for every answer, and most are
// never shown.
ETNetworkingError::Texts ETNetworkingError::texts()
{
    // tr() runs each time the tables are filled, so the messages follow the translator installed
    // at that moment. Keeping the tables in a static object would freeze the language of the first
    // call.
    Texts t;
    // Several code texts embed the hints, so they come first.
    t.longHint = tr("Bitte überprüfen Sie die Netzwerkeinstellungen Ihres Systems und die Proxy-Einstellungen im "
                    "Menü Extras/Optionen/Netzwerk. Bitte beachten Sie, dass in der Firewall die Ports 80 und 443 "
                    "freigeschaltet sein müssen.");
    // Both hints stay without the qt frame, because they are set inside longer texts that
    // richText() frames as a whole.
    t.shortHint = tr("Bitte überprüfen Sie die Netzwerkeinstellungen Ihres Systems.");

    // The leading space is outside tr(), so a translation cannot lose it and run the two sentences
    // together.
    const QString bugReport = QLatin1Char(' ') + tr("Bitte füllen Sie den Bugreport aus!");
    // These serve the codes without an entry in codeTexts: 28 has none and is category 6, so it
    // reads "Bitte versuchen Sie es erneut! [28]". The keys must cover what categoryOf() returns.
    // For a missing one value() gives an empty string, and the user would see just the number in
    // brackets.
    t.categoryTexts.insert(0, tr("Kein Fehler"));
    t.categoryTexts.insert(1, tr("Unbehebbarer Fehler.") + bugReport);
    t.categoryTexts.insert(2, tr("Programmfehler!") + bugReport);
    t.categoryTexts.insert(3, tr("Fehlerhafte Daten! Bitte überpüfen Sie Ihre Eingaben"));
    t.categoryTexts.insert(4, tr("Remote System Fehler. Bitte versuchen Sie es später erneut"));
    t.categoryTexts.insert(5, tr("Keine Verbindung zum Server. Bitte überprüfen Sie Ihre Internetverbindung und "
                                 "versuchen Sie es erneut"));
    t.categoryTexts.insert(6, tr("Bitte versuchen Sie es erneut!"));
    t.categoryTexts.insert(7, tr("Programmfehler bei der Deklaration der Bestellung.") + bugReport);

    // This text is already framed, so it is added behind a framed text and not inside one. Codes
    // 804 and 2001 to 2004 end with it.
    const QString serverDataText = richText(tr("Fehlerhafte Daten vom Server.  Bitte wenden Sie sich an den Support."));
    // Code 0 has a message although its category is 0. text() finds this entry before "Kein
    // Fehler", and showDialog() lets code 0 through to the question about the network settings, so
    // a dialog opened on code 0 speaks of a blocked connection.
    t.codeTexts.insert(0, richText(tr("Entweder Ihr/e Proxy/Firewall unterbindet die Verbindung, oder das Preismodell auf dem Server fehlerhaft. Versuchen Sie es später noch einmal.")));
    t.codeTexts.insert(1, richText(tr("Client Version ist zu alt. Kommunikation verweigert. Bitte installieren Sie eine neuere Version dieser Software.")));
    t.codeTexts.insert(2, richText(tr("Falscher Benutzername oder falsches Passwort")));
    t.codeTexts.insert(4, richText(tr("Ungültige Session ID")));
    t.codeTexts.insert(5, richText(tr("Ihre E-Mail Adresse ist nicht korrekt.")));
    t.codeTexts.insert(8, richText(tr("Die Validierung der Sicherheitsfrage ist fehlgeschlagen")));
    t.codeTexts.insert(9, richText(tr("Die Validierung der Sicherheitsantwort ist fehlgeschlagen")));
    t.codeTexts.insert(10, richText(tr("Die Validierung der Begrüßung ist fehlgeschlagen")));
    t.codeTexts.insert(11, richText(tr("Die Validierung des Vornamens ist fehlgeschlagen")));
    t.codeTexts.insert(12, richText(tr("Die Validierung des Nachnamens ist fehlgeschlagen")));
    t.codeTexts.insert(13, richText(tr("Die Validierung der Straße fehlgeschlagen")));
    t.codeTexts.insert(14, richText(tr("Die Validierung der Postleitzahl ist fehlgeschlagen")));
    t.codeTexts.insert(15, richText(tr("Die Validierung der Stadt ist fehlgeschlagen")));
    t.codeTexts.insert(16, richText(tr("Die Ländereinstellung stimmt nicht. Die Funktion 'Update' korrigiert die Länderliste im Zuge eines Preisupdates.")));
    t.codeTexts.insert(34, richText(tr("Sie können kein Fotobuch ohne Bilder bestellen!")));
    t.codeTexts.insert(50, richText(tr("Der Gutschein kann nur von eingeloggten Benutzern verwendet werden. Bitte melden Sie sich an, gehen dann eine Seite weiter und dann zurück auf diese Maske. Danach können Sie den Gutschein verwenden.")));
    t.codeTexts.insert(68, richText(tr("Sie haben sich bereits einmal angemeldet. Mehrfache Anmeldung nicht möglich.")));
    {
        // The wording is shared but the dialog is not: 70 and 71 are category 3 and give a
        // warning, while 513 and 514 lie in the range 512 to 520, category 7, and give a critical
        // message.
        const QString text = richText(tr("Kein gültiger Gutschein"));
        for (int code : {70, 71, 513, 514})
            t.codeTexts.insert(code, text);
    }
    t.codeTexts.insert(72, richText(tr("Gutschein ungültig oder bereits benutzt worden")));
    t.codeTexts.insert(80, richText(tr("Die Antwort auf die Sicherheitsfrage nicht korrekt.")));
    t.codeTexts.insert(81, richText(tr("Unbekannter Benutzer.  Prüfen Sie Ihre Eingabe. Wenn Sie noch kein Benutzerkonto besitzen, registrieren Sie sich bitte.")));
    t.codeTexts.insert(85, richText(tr("Die Software befindet sich auf dem neuesten Stand.")));
    t.codeTexts.insert(88, richText(tr("Die gewählte Filiale gibt es nicht mehr. Bitte wählen Sie eine andere aus.")));
    t.codeTexts.insert(93, richText(tr("Eine erforderliche Angabe fehlt")));
    t.codeTexts.insert(94, richText(tr("Die eingesetzte Softwareversion wird nicht unterstützt")));
    t.codeTexts.insert(500, richText(tr("Allgemeiner un bekannter Fehler. Bitte wenden Sie sich an den Support, falls das Problem bestehen bleibt.")));
    {
        // Both codes are category 7, so showDialog() offers no retry, which fits a text that asks
        // for a restart of the program.
        const QString text = richText(tr("Das Preismodell hat sich geändert. Bitte starten Sie das Programm neu und bestellen Sie noch einmal."));
        for (int code : {505, 508})
            t.codeTexts.insert(code, text);
    }
    t.codeTexts.insert(509, richText(tr("Fehler im Preismodell (inkonsistente SHIPPING INFO)")));
    t.codeTexts.insert(510, richText(tr("Inkonsistente Discount-Daten")));
    t.codeTexts.insert(511, richText(tr("Die Anzahl der Bilder in einer Bestellung ist begrenzt. Leider haben Sie dieses Limit überschritten. Löschen Sie bitte ein paar Bilder aus ihrer Bestellung und starten Sie die Bestellung neu.")));
    t.codeTexts.insert(512, richText(tr("Inkonsistente Discount-Daten vom Server.")));
    t.codeTexts.insert(531, richText(tr("Sie können momentan nicht auf Rechnung bestellen, weil eine Rechnung von Ihnen aussteht.")));
    t.codeTexts.insert(601, richText(tr("Dieser Kreditkartentyp wird nicht unterstützt.")));
    t.codeTexts.insert(613, richText(tr("Die Kreditkartendaten sind nicht korrekt (kein Clearing möglich).")));
    t.codeTexts.insert(614, richText(tr("Die Bankverbindung ist nicht korrekt. (kein Clearing möglich)")));
    t.codeTexts.insert(800, richText(tr("Allgemeines Problem mit dem Gutschein.")));
    t.codeTexts.insert(801, richText(tr("Ungültige E-Mail Anschrift.")));
    t.codeTexts.insert(802, richText(tr("Gutschein wurde bereits benutzt.")));
    t.codeTexts.insert(803, richText(tr("Keine Gutscheine verfügbar.")));
    t.codeTexts.insert(804, richText(tr("Derzeit ist keine Bestellung per Mailorder möglich (Default Mail Order Location fehlt)")) + serverDataText);
    t.codeTexts.insert(805, richText(tr("Für diesen Online-Partner existiert zuviele Mailorder-Location.")));
    t.codeTexts.insert(999, richText(tr("Wöchentliche Wartungsarbeiten auf dem Server. Versuchen Sie es später noch einmal.")));
    // The texts from here to 1015 are stored without the frame. Of these codes, 1000 to 1004 are
    // category 4 and let the user try again; 1007 and above fall through to category 2 and do not.
    t.codeTexts.insert(1000, tr("Der Server kann derzeit die Anfrage nicht beantworten."));
    t.codeTexts.insert(1002, tr("Server lehnt Auftrag aufgrund falschen Formats ab."));
    t.codeTexts.insert(1004, tr("Datenbankfehler auf dem Server."));
    t.codeTexts.insert(1007, tr("Serverfehler. Ungültiger Dokumententyp."));
    t.codeTexts.insert(1008, tr("Anmeldefehler auf dem Server des Online-Partners."));
    t.codeTexts.insert(1009, tr("Serverfehler. Nicht unterstützte Anfrage."));
    {
        const QString text = tr("Serverfehler. Falsch konfigurierter Online-Partner.");
        for (int code : {1010, 1012})
            t.codeTexts.insert(code, text);
    }
    t.codeTexts.insert(1011, tr("Serverfehler. Entfernter Server antwortet nicht."));
    t.codeTexts.insert(1013, tr("Serverfehler. Für diesen Benutzer konnten keine Adressdaten gefunden werden."));
    t.codeTexts.insert(1014, tr("Serverfehler. Umwandlungs bzw Anordnungsfehler in der Datenübertragung."));
    t.codeTexts.insert(1015, tr("Serverfehler. Netzwerk-Ausnahmefehler."));
    t.codeTexts.insert(2000, richText(tr("Das Programm kann die Preisliste nicht speichern,<br>weil es keine Schreibrechte im Installationspfad des Programms hat.<br>Bitte starten Sie das Programm mit Adminstratorrechten oder installieren Sie es im Verzeichnis 'eigene Dateien'.")));
    t.codeTexts.insert(2001, richText(tr("Bearbeitungspauschale falsch gepflegt. ")) + serverDataText);
    t.codeTexts.insert(2002, richText(tr("Artikel falsch gepflegt. ")) + serverDataText);
    t.codeTexts.insert(2003, richText(tr("Länderliste falsch gepflegt. ")) + serverDataText);
    t.codeTexts.insert(2004, richText(tr("Kreditkartenliste falsch gepflegt.")) + serverDataText);
    t.codeTexts.insert(2005, richText(tr("Schreiben auf Festplatte fehlgeschlagen")));
    t.codeTexts.insert(2006, richText(tr("Server spricht zu neues Protokoll. Bitte updaten Sie die Software")));
    t.codeTexts.insert(2007, richText(tr("Der Server hat die Übertragung nicht abgeschlossen.")));
    t.codeTexts.insert(sessionNotRenewedCode, richText(tr("Der Server kennt Ihre Sitzung nicht mehr, zum Beispiel nach einer längeren Pause oder einem Neustart des Servers, und eine neue Sitzung ließ sich nicht eröffnen. Bitte versuchen Sie es in einigen Minuten noch einmal.")));
    // The sentence comes from the public method, so the dialog and any other place that quotes it
    // say the same. It arrives unframed and gets its frame here.
    t.codeTexts.insert(answerLostCode, richText(answerLostText()));
    t.codeTexts.insert(diskFullCode, richText(tr("Eine Datei konnte nicht gespeichert werden, weil der Datenträger voll ist.<br>Bitte schaffen Sie Platz und versuchen Sie es noch einmal.")));
    t.codeTexts.insert(3000, richText(tr("Proxy oder Firewall blockiert die Kommunikation.")));
    // The hint goes inside the one frame, after the line break. categoryOf() lists 3005 to 3007 as
    // category 6, so the dialog that shows the hint also offers the settings it talks about.
    t.codeTexts.insert(3005, richText(tr("Proxy nicht erreichbar. Bitte überrüfen Sie Ihre Einstellungen.") + QStringLiteral("<br>") + t.longHint));
    t.codeTexts.insert(3006, richText(tr("Konnte Hostnamen nicht ermitteln.") + QStringLiteral("<br>") + t.shortHint));
    t.codeTexts.insert(3007, richText(tr("Server antwortet nicht.") + QStringLiteral("<br>") + t.longHint));
    t.codeTexts.insert(3026, richText(tr("Datei existiert nicht.")));
    t.codeTexts.insert(3028, richText(tr("Operation zurückgesetzt. Server antwortet nicht (Timeout)")));
    t.codeTexts.insert(3047, richText(tr("Zu viele Weiterleitungen. Der Server leitet die Anfrage immer wieder an eine andere Adresse weiter. Versuchen Sie es später noch einmal.")));
    {
        // These are 3000 plus the libcurl results 52, an empty reply, and 56, a failure while
        // receiving. Both are below 3300, so without an entry they would get the category text and
        // not the HTTP wording.
        const QString text = richText(tr("Problem mit Proxy oder Firewall. Ihre Anfrage wird nicht durchgereicht. Konfigurieren Sie die Ihre Firewall oder den Proxyserver neu, oder wenden Sie sich an deren Administrator.") + QStringLiteral("<br>") + t.longHint);
        for (int code : {3052, 3056})
            t.codeTexts.insert(code, text);
    }
    t.codeTexts.insert(3060, richText(tr("Das Sicherheitszertifikat des Servers konnte nicht erfolgreich geprüft werden. Bitte versuchen Sie es später noch einmal.")));
    // This is 3000 plus HTTP status 407, which also lies in the range text() handles in general.
    // The entry is looked up first, so the user reads about the proxy and not "HTTP-Fehler 407".
    t.codeTexts.insert(3407, richText(tr("Die Authentifizierung gegenüber den Proxy ist nicht gelungen")));
    t.codeTexts.insert(5000, richText(tr("Load Balancing Server nicht erreichbar")));
    return t;
}

QString ETNetworkingError::answerLostText()
{
    return tr("Die Antwort des Servers ist nicht angekommen. Ihre Anfrage ist möglicherweise trotzdem beim Server "
              "angekommen.");
}

// Nothing is thrown, in spite of the name: the caller goes on and has to leave by itself. A new
// code replaces the one before it, and raising a code of category 0, such as 85, leaves isError()
// false.
void ETNetworkingError::raise(int code)
{
    qCDebug(lumoTransfer, "ETNetworkingError::raise(%d)", code);
    m_code = code;
}

int ETNetworkingError::category() const
{
    return categoryOf(m_code);
}

// The labels are tested before the ranges, so a label can take a single code out of a range: 2001
// is 1 by its label, 2002 is 7 by the range. A new code from 2000 up becomes 7 unless it gets a
// label here.
int ETNetworkingError::categoryOf(int code)
{
    switch (code) {
    // isError() is false for these. 85 still has a text of its own, while 33, 49, 53 and 533 have
    // none and read "Kein Fehler".
    case 0: case 33: case 49: case 53: case 85: case 533:
        return 0;
    case 1: case 26: case 27: case 35: case 511: case 804: case 999: case 2001:
        // 511 sits between the two ranges 501 to 510 and 512 to 520 below, which leave it out on
        // purpose of this label.
        return 1;
    case 2: case 5: case 6: case 70: case 71: case 72: case 80: case 88:
        return 3;
    case 1500: case 3407: case 5000:
        // Without their labels 3407 and 5000 would become 7 and 1500 would become 2, and the
        // dialog would no longer offer the network settings.
        return 5;
    // Trying again is the customer's to choose.
    case sessionNotRenewedCode: case answerLostCode:
        // 2009 and 2010 would otherwise reach the range from 2000 up and become 7, for which
        // showDialog() has no retry button.
        return 4;
    case 28: case 29: case 61: case 3005: case 3006: case 3007:
        return 6;
    default:
        break;
    }
    if ((code >= 8 && code <= 16) || (code >= 37 && code <= 44))
        return 3;
    if (code >= 1000 && code <= 1004)
        return 4;
    // The last condition has no upper end, so it also takes the transport codes without a label:
    // 3404 and 3060 are both 7.
    if ((code >= 501 && code <= 510) || (code >= 512 && code <= 520) || code == 531 || code >= 2000)
        return 7;
    // What no rule names ends here as a program error, negative numbers and invalidSessionCode
    // included.
    return 2;
}

// The order of the three steps matters, from the most exact to the most general. For 3404 there is
// no entry, the range matches, and 3404 - 3000 gives "HTTP-Fehler 404" with the long hint. For
// 3999 the range still holds; 4000 gets the text of category 7.
QString ETNetworkingError::text() const
{
    const Texts t = texts();
    QString message;
    if (t.codeTexts.contains(m_code))
        message = t.codeTexts.value(m_code);
    else if (m_code >= 3300 && m_code < 4000) // 3000 + an HTTP status of 300 or more
        message = richText(tr("HTTP-Fehler %1 bei der Übertragung.").arg(m_code - 3000) + QLatin1Char(' ') + t.longHint);
    else
        message = t.categoryTexts.value(category());
    // The number goes behind the closing frame, so framed and plain messages end alike. It also
    // tells codes apart that share a wording, such as 70 and 71.
    return message + QStringLiteral(" [") + QString::number(m_code) + QLatin1Char(']');
}

bool ETNetworkingError::showDialog(QWidget *parent) const
{
    ETUserQuestions *requester = ETUserQuestions::instance();
    const QString title = tr("Ein Fehler ist aufgetreten");
    const int kind = category();
    // Sending the same wrong data again would bring the same answer, so the box has one button and
    // the caller is told not to repeat.
    if (m_code != 0 && kind == 3) {
        requester->showMessageBox(title, text(), ETUserQuestions::Warning,
                                  ETUserQuestions::Cancel | ETUserQuestions::Default,
                                  ETUserQuestions::NoButton, ETUserQuestions::NoButton, parent);
        return false;
    }
    // Categories 1, 2 and 7 end here, and so does a code other than 0 whose category is 0. The
    // test on m_code keeps code 0 itself out of both boxes.
    if (m_code != 0 && kind != 4 && kind != 5 && kind != 6) {
        requester->showMessageBox(title, text(), ETUserQuestions::Critical,
                                  ETUserQuestions::Cancel | ETUserQuestions::Default,
                                  ETUserQuestions::NoButton, ETUserQuestions::NoButton, parent);
        return false;
    }
    // Code 0 and the categories 4, 5 and 6 get here, where another try may help. Yes stands for
    // changing the settings first, and the second button for repeating at once.
    const int answer = requester->askYesNoCancel(title, text() + tr("<p>Wollen Sie die Netzwerk-Einstellungen ändern?"),
                                                 ETUserQuestions::Warning, tr("Netzwerkeinstellungen ändern"),
                                                 tr("Noch einmal versuchen"), tr("Abbrechen"), parent);
    if (answer == ETUserQuestions::Cancel)
        return false;
    // Without a GUI nobody can change the settings, and a repeated request would fail again.
    if (answer == ETUserQuestions::Yes && !ETUserReport::canShowWidgets())
        return false;
    // What the user does in the settings is not looked at: after Yes the result is true, just as
    // for a plain retry.
    if (answer == ETUserQuestions::Yes) {
        requester->showNetworkSettings(parent);
    }
    return true;
}

// Nothing is escaped, so the text must already be valid markup: a bare "<" or "&" from outside
// would be read as part of it. The frame makes Qt treat the message as rich text.
QString ETNetworkingError::richText(const QString &text)
{
    return QStringLiteral("<qt>") + text + QStringLiteral("</qt>");
}
