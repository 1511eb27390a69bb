#include "lumotest.h"

#include "transfer/etnetworkingerror.h"
#include "ui/etrequestercontroller.h"

namespace {

const QString errorLongHint = QStringLiteral("Bitte überprüfen Sie die Netzwerkeinstellungen Ihres Systems und die Proxy-Einstellungen im Menü Extras/Optionen/Netzwerk. Bitte beachten Sie, dass in der Firewall die Ports 80 und 443 freigeschaltet sein müssen.");
const QString errorBugReport = QStringLiteral(" Bitte füllen Sie den Bugreport aus!");

// What showDialog() put up, by icon and buttons.
QString shownBoxKind(const ETRequesterController::Box &box)
{
    if (box.icon == ETRequesterController::Warning && box.buttons[0] == ETRequesterController::Yes
        && box.buttons[1] == ETRequesterController::No && box.buttons[2] == ETRequesterController::Cancel)
        return QStringLiteral("question");
    if (box.buttons[0] != ETRequesterController::Cancel || box.buttons[1] != ETRequesterController::NoButton)
        return QStringLiteral("unexpected buttons");
    if (box.icon == ETRequesterController::Warning)
        return QStringLiteral("warning");
    if (box.icon == ETRequesterController::Critical)
        return QStringLiteral("critical");
    return QStringLiteral("unexpected icon");
}

} // namespace

class TestNetworkingError : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void catalogue_data();
    void catalogue();
    void retryQuestion_data();
    void retryQuestion();
    void raiseKeepsLastCode();
    void copyKeepsCodeAndTexts();
};

void TestNetworkingError::init()
{
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
}

void TestNetworkingError::catalogue_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("box");

    // Every code with a text of its own.
    QTest::newRow("0") << 0 << 0 << QStringLiteral("<qt>Entweder Ihr/e Proxy/Firewall unterbindet die Verbindung, oder das Preismodell auf dem Server fehlerhaft. Versuchen Sie es später noch einmal.</qt> [0]") << "question";
    QTest::newRow("1") << 1 << 1 << QStringLiteral("<qt>Client Version ist zu alt. Kommunikation verweigert. Bitte installieren Sie eine neuere Version dieser Software.</qt> [1]") << "critical";
    QTest::newRow("2") << 2 << 3 << QStringLiteral("<qt>Falscher Benutzername oder falsches Passwort</qt> [2]") << "warning";
    QTest::newRow("4") << 4 << 2 << QStringLiteral("<qt>Ungültige Session ID</qt> [4]") << "critical";
    QTest::newRow("5") << 5 << 3 << QStringLiteral("<qt>Ihre E-Mail Adresse ist nicht korrekt.</qt> [5]") << "warning";
    QTest::newRow("8") << 8 << 3 << QStringLiteral("<qt>Die Validierung der Sicherheitsfrage ist fehlgeschlagen</qt> [8]") << "warning";
    QTest::newRow("9") << 9 << 3 << QStringLiteral("<qt>Die Validierung der Sicherheitsantwort ist fehlgeschlagen</qt> [9]") << "warning";
    QTest::newRow("10") << 10 << 3 << QStringLiteral("<qt>Die Validierung der Begrüßung ist fehlgeschlagen</qt> [10]") << "warning";
    QTest::newRow("11") << 11 << 3 << QStringLiteral("<qt>Die Validierung des Vornamens ist fehlgeschlagen</qt> [11]") << "warning";
    QTest::newRow("12") << 12 << 3 << QStringLiteral("<qt>Die Validierung des Nachnamens ist fehlgeschlagen</qt> [12]") << "warning";
    QTest::newRow("13") << 13 << 3 << QStringLiteral("<qt>Die Validierung der Straße fehlgeschlagen</qt> [13]") << "warning";
    QTest::newRow("14") << 14 << 3 << QStringLiteral("<qt>Die Validierung der Postleitzahl ist fehlgeschlagen</qt> [14]") << "warning";
    QTest::newRow("15") << 15 << 3 << QStringLiteral("<qt>Die Validierung der Stadt ist fehlgeschlagen</qt> [15]") << "warning";
    QTest::newRow("16") << 16 << 3 << QStringLiteral("<qt>Die Ländereinstellung stimmt nicht. Die Funktion 'Update' korrigiert die Länderliste im Zuge eines Preisupdates.</qt> [16]") << "warning";
    QTest::newRow("34") << 34 << 2 << QStringLiteral("<qt>Sie können kein Fotobuch ohne Bilder bestellen!</qt> [34]") << "critical";
    QTest::newRow("50") << 50 << 2 << QStringLiteral("<qt>Der Gutschein kann nur von eingeloggten Benutzern verwendet werden. Bitte melden Sie sich an, gehen dann eine Seite weiter und dann zurück auf diese Maske. Danach können Sie den Gutschein verwenden.</qt> [50]") << "critical";
    QTest::newRow("68") << 68 << 2 << QStringLiteral("<qt>Sie haben sich bereits einmal angemeldet. Mehrfache Anmeldung nicht möglich.</qt> [68]") << "critical";
    QTest::newRow("70") << 70 << 3 << QStringLiteral("<qt>Kein gültiger Gutschein</qt> [70]") << "warning";
    QTest::newRow("71") << 71 << 3 << QStringLiteral("<qt>Kein gültiger Gutschein</qt> [71]") << "warning";
    QTest::newRow("513") << 513 << 7 << QStringLiteral("<qt>Kein gültiger Gutschein</qt> [513]") << "critical";
    QTest::newRow("514") << 514 << 7 << QStringLiteral("<qt>Kein gültiger Gutschein</qt> [514]") << "critical";
    QTest::newRow("72") << 72 << 3 << QStringLiteral("<qt>Gutschein ungültig oder bereits benutzt worden</qt> [72]") << "warning";
    QTest::newRow("80") << 80 << 3 << QStringLiteral("<qt>Die Antwort auf die Sicherheitsfrage nicht korrekt.</qt> [80]") << "warning";
    QTest::newRow("81") << 81 << 2 << QStringLiteral("<qt>Unbekannter Benutzer.  Prüfen Sie Ihre Eingabe. Wenn Sie noch kein Benutzerkonto besitzen, registrieren Sie sich bitte.</qt> [81]") << "critical";
    QTest::newRow("85") << 85 << 0 << QStringLiteral("<qt>Die Software befindet sich auf dem neuesten Stand.</qt> [85]") << "critical";
    QTest::newRow("88") << 88 << 3 << QStringLiteral("<qt>Die gewählte Filiale gibt es nicht mehr. Bitte wählen Sie eine andere aus.</qt> [88]") << "warning";
    QTest::newRow("93") << 93 << 2 << QStringLiteral("<qt>Eine erforderliche Angabe fehlt</qt> [93]") << "critical";
    QTest::newRow("94") << 94 << 2 << QStringLiteral("<qt>Die eingesetzte Softwareversion wird nicht unterstützt</qt> [94]") << "critical";
    QTest::newRow("500") << 500 << 2 << QStringLiteral("<qt>Allgemeiner un bekannter Fehler. Bitte wenden Sie sich an den Support, falls das Problem bestehen bleibt.</qt> [500]") << "critical";
    QTest::newRow("505") << 505 << 7 << QStringLiteral("<qt>Das Preismodell hat sich geändert. Bitte starten Sie das Programm neu und bestellen Sie noch einmal.</qt> [505]") << "critical";
    QTest::newRow("508") << 508 << 7 << QStringLiteral("<qt>Das Preismodell hat sich geändert. Bitte starten Sie das Programm neu und bestellen Sie noch einmal.</qt> [508]") << "critical";
    QTest::newRow("509") << 509 << 7 << QStringLiteral("<qt>Fehler im Preismodell (inkonsistente SHIPPING INFO)</qt> [509]") << "critical";
    QTest::newRow("510") << 510 << 7 << QStringLiteral("<qt>Inkonsistente Discount-Daten</qt> [510]") << "critical";
    QTest::newRow("511") << 511 << 1 << QStringLiteral("<qt>Die Anzahl der Bilder in einer Bestellung ist begrenzt. Leider haben Sie dieses Limit überschritten. Löschen Sie bitte ein paar Bilder aus ihrer Bestellung und starten Sie die Bestellung neu.</qt> [511]") << "critical";
    QTest::newRow("512") << 512 << 7 << QStringLiteral("<qt>Inkonsistente Discount-Daten vom Server.</qt> [512]") << "critical";
    QTest::newRow("531") << 531 << 7 << QStringLiteral("<qt>Sie können momentan nicht auf Rechnung bestellen, weil eine Rechnung von Ihnen aussteht.</qt> [531]") << "critical";
    QTest::newRow("601") << 601 << 2 << QStringLiteral("<qt>Dieser Kreditkartentyp wird nicht unterstützt.</qt> [601]") << "critical";
    QTest::newRow("613") << 613 << 2 << QStringLiteral("<qt>Die Kreditkartendaten sind nicht korrekt (kein Clearing möglich).</qt> [613]") << "critical";
    QTest::newRow("614") << 614 << 2 << QStringLiteral("<qt>Die Bankverbindung ist nicht korrekt. (kein Clearing möglich)</qt> [614]") << "critical";
    QTest::newRow("800") << 800 << 2 << QStringLiteral("<qt>Allgemeines Problem mit dem Gutschein.</qt> [800]") << "critical";
    QTest::newRow("801") << 801 << 2 << QStringLiteral("<qt>Ungültige E-Mail Anschrift.</qt> [801]") << "critical";
    QTest::newRow("802") << 802 << 2 << QStringLiteral("<qt>Gutschein wurde bereits benutzt.</qt> [802]") << "critical";
    QTest::newRow("803") << 803 << 2 << QStringLiteral("<qt>Keine Gutscheine verfügbar.</qt> [803]") << "critical";
    QTest::newRow("804") << 804 << 1 << QStringLiteral("<qt>Derzeit ist keine Bestellung per Mailorder möglich (Default Mail Order Location fehlt)</qt><qt>Fehlerhafte Daten vom Server.  Bitte wenden Sie sich an den Support.</qt> [804]") << "critical";
    QTest::newRow("805") << 805 << 2 << QStringLiteral("<qt>Für diesen Online-Partner existiert zuviele Mailorder-Location.</qt> [805]") << "critical";
    QTest::newRow("999") << 999 << 1 << QStringLiteral("<qt>Wöchentliche Wartungsarbeiten auf dem Server. Versuchen Sie es später noch einmal.</qt> [999]") << "critical";
    QTest::newRow("1000") << 1000 << 4 << QStringLiteral("Der Server kann derzeit die Anfrage nicht beantworten. [1000]") << "question";
    QTest::newRow("1002") << 1002 << 4 << QStringLiteral("Server lehnt Auftrag aufgrund falschen Formats ab. [1002]") << "question";
    QTest::newRow("1004") << 1004 << 4 << QStringLiteral("Datenbankfehler auf dem Server. [1004]") << "question";
    QTest::newRow("1007") << 1007 << 2 << QStringLiteral("Serverfehler. Ungültiger Dokumententyp. [1007]") << "critical";
    QTest::newRow("1008") << 1008 << 2 << QStringLiteral("Anmeldefehler auf dem Server des Online-Partners. [1008]") << "critical";
    QTest::newRow("1009") << 1009 << 2 << QStringLiteral("Serverfehler. Nicht unterstützte Anfrage. [1009]") << "critical";
    QTest::newRow("1010") << 1010 << 2 << QStringLiteral("Serverfehler. Falsch konfigurierter Online-Partner. [1010]") << "critical";
    QTest::newRow("1012") << 1012 << 2 << QStringLiteral("Serverfehler. Falsch konfigurierter Online-Partner. [1012]") << "critical";
    QTest::newRow("1011") << 1011 << 2 << QStringLiteral("Serverfehler. Entfernter Server antwortet nicht. [1011]") << "critical";
    QTest::newRow("1013") << 1013 << 2 << QStringLiteral("Serverfehler. Für diesen Benutzer konnten keine Adressdaten gefunden werden. [1013]") << "critical";
    QTest::newRow("1014") << 1014 << 2 << QStringLiteral("Serverfehler. Umwandlungs bzw Anordnungsfehler in der Datenübertragung. [1014]") << "critical";
    QTest::newRow("1015") << 1015 << 2 << QStringLiteral("Serverfehler. Netzwerk-Ausnahmefehler. [1015]") << "critical";
    QTest::newRow("2000") << 2000 << 7 << QStringLiteral("<qt>Das Programm kann die Preisliste nicht speichern,<br>weil es keine Schreibrechte im Installationspfad des Programms hat.<br>Bitte starten Sie das Programm mit Adminstratorrechten oder installieren Sie es im Verzeichnis 'eigene Dateien'.</qt> [2000]") << "critical";
    QTest::newRow("2001") << 2001 << 1 << QStringLiteral("<qt>Bearbeitungspauschale falsch gepflegt. </qt><qt>Fehlerhafte Daten vom Server.  Bitte wenden Sie sich an den Support.</qt> [2001]") << "critical";
    QTest::newRow("2002") << 2002 << 7 << QStringLiteral("<qt>Artikel falsch gepflegt. </qt><qt>Fehlerhafte Daten vom Server.  Bitte wenden Sie sich an den Support.</qt> [2002]") << "critical";
    QTest::newRow("2003") << 2003 << 7 << QStringLiteral("<qt>Länderliste falsch gepflegt. </qt><qt>Fehlerhafte Daten vom Server.  Bitte wenden Sie sich an den Support.</qt> [2003]") << "critical";
    QTest::newRow("2004") << 2004 << 7 << QStringLiteral("<qt>Kreditkartenliste falsch gepflegt.</qt><qt>Fehlerhafte Daten vom Server.  Bitte wenden Sie sich an den Support.</qt> [2004]") << "critical";
    QTest::newRow("2005") << 2005 << 7 << QStringLiteral("<qt>Schreiben auf Festplatte fehlgeschlagen</qt> [2005]") << "critical";
    QTest::newRow("2006") << 2006 << 7 << QStringLiteral("<qt>Server spricht zu neues Protokoll. Bitte updaten Sie die Software</qt> [2006]") << "critical";
    QTest::newRow("3000") << 3000 << 7 << QStringLiteral("<qt>Proxy oder Firewall blockiert die Kommunikation.</qt> [3000]") << "critical";
    QTest::newRow("3005") << 3005 << 6 << QStringLiteral("<qt>Proxy nicht erreichbar. Bitte überrüfen Sie Ihre Einstellungen.<br>Bitte überprüfen Sie die Netzwerkeinstellungen Ihres Systems und die Proxy-Einstellungen im Menü Extras/Optionen/Netzwerk. Bitte beachten Sie, dass in der Firewall die Ports 80 und 443 freigeschaltet sein müssen.</qt> [3005]") << "question";
    QTest::newRow("3006") << 3006 << 6 << QStringLiteral("<qt>Konnte Hostnamen nicht ermitteln.<br>Bitte überprüfen Sie die Netzwerkeinstellungen Ihres Systems.</qt> [3006]") << "question";
    QTest::newRow("3007") << 3007 << 6 << QStringLiteral("<qt>Server antwortet nicht.<br>Bitte überprüfen Sie die Netzwerkeinstellungen Ihres Systems und die Proxy-Einstellungen im Menü Extras/Optionen/Netzwerk. Bitte beachten Sie, dass in der Firewall die Ports 80 und 443 freigeschaltet sein müssen.</qt> [3007]") << "question";
    QTest::newRow("3026") << 3026 << 7 << QStringLiteral("<qt>Datei existiert nicht.</qt> [3026]") << "critical";
    QTest::newRow("3028") << 3028 << 7 << QStringLiteral("<qt>Operation zurückgesetzt. Server antwortet nicht (Timeout)</qt> [3028]") << "critical";
    QTest::newRow("3052") << 3052 << 7 << QStringLiteral("<qt>Problem mit Proxy oder Firewall. Ihre Anfrage wird nicht durchgereicht. Konfigurieren Sie die Ihre Firewall oder den Proxyserver neu, oder wenden Sie sich an deren Administrator.<br>Bitte überprüfen Sie die Netzwerkeinstellungen Ihres Systems und die Proxy-Einstellungen im Menü Extras/Optionen/Netzwerk. Bitte beachten Sie, dass in der Firewall die Ports 80 und 443 freigeschaltet sein müssen.</qt> [3052]") << "critical";
    QTest::newRow("3056") << 3056 << 7 << QStringLiteral("<qt>Problem mit Proxy oder Firewall. Ihre Anfrage wird nicht durchgereicht. Konfigurieren Sie die Ihre Firewall oder den Proxyserver neu, oder wenden Sie sich an deren Administrator.<br>Bitte überprüfen Sie die Netzwerkeinstellungen Ihres Systems und die Proxy-Einstellungen im Menü Extras/Optionen/Netzwerk. Bitte beachten Sie, dass in der Firewall die Ports 80 und 443 freigeschaltet sein müssen.</qt> [3056]") << "critical";
    QTest::newRow("3060") << 3060 << 7 << QStringLiteral("<qt>Das Sicherheitszertifikat des Servers konnte nicht erfolgreich geprüft werden. Bitte versuchen Sie es später noch einmal.</qt> [3060]") << "critical";
    QTest::newRow("3407") << 3407 << 5 << QStringLiteral("<qt>Die Authentifizierung gegenüber den Proxy ist nicht gelungen</qt> [3407]") << "question";
    QTest::newRow("5000") << 5000 << 5 << QStringLiteral("<qt>Load Balancing Server nicht erreichbar</qt> [5000]") << "question";
    // Codes without a text: the HTTP text from 3300 on, else the text of their category.
    QTest::newRow("3404") << 3404 << 7
                          << QStringLiteral("<qt>HTTP-Fehler 404 bei der Übertragung. ") + errorLongHint + QStringLiteral("</qt> [3404]")
                          << "critical";
    QTest::newRow("3300") << 3300 << 7
                          << QStringLiteral("<qt>HTTP-Fehler 300 bei der Übertragung. ") + errorLongHint + QStringLiteral("</qt> [3300]")
                          << "critical";
    QTest::newRow("3299") << 3299 << 7
                          << QStringLiteral("Programmfehler bei der Deklaration der Bestellung.") + errorBugReport + QStringLiteral(" [3299]")
                          << "critical";
    QTest::newRow("7777") << 7777 << 7
                          << QStringLiteral("Programmfehler bei der Deklaration der Bestellung.") + errorBugReport + QStringLiteral(" [7777]")
                          << "critical";
    QTest::newRow("1500") << 1500 << 5
                          << QStringLiteral("Keine Verbindung zum Server. Bitte überprüfen Sie Ihre Internetverbindung und versuchen Sie es erneut [1500]")
                          << "question";
    QTest::newRow("1001") << 1001 << 4 << QStringLiteral("Remote System Fehler. Bitte versuchen Sie es später erneut [1001]")
                          << "question";
    QTest::newRow("28") << 28 << 6 << QStringLiteral("Bitte versuchen Sie es erneut! [28]") << "question";
    QTest::newRow("37") << 37 << 3 << QStringLiteral("Fehlerhafte Daten! Bitte überpüfen Sie Ihre Eingaben [37]") << "warning";
    QTest::newRow("49") << 49 << 0 << QStringLiteral("Kein Fehler [49]") << "critical";
    QTest::newRow("515") << 515 << 7
                         << QStringLiteral("Programmfehler bei der Deklaration der Bestellung.") + errorBugReport + QStringLiteral(" [515]")
                         << "critical";
    QTest::newRow("600") << 600 << 2 << QStringLiteral("Programmfehler!") + errorBugReport + QStringLiteral(" [600]") << "critical";
    QTest::newRow("1999") << 1999 << 2 << QStringLiteral("Programmfehler!") + errorBugReport + QStringLiteral(" [1999]") << "critical";
    QTest::newRow("26") << 26 << 1 << QStringLiteral("Unbehebbarer Fehler.") + errorBugReport + QStringLiteral(" [26]") << "critical";
}

void TestNetworkingError::catalogue()
{
    QFETCH(int, code);
    QFETCH(int, category);
    QFETCH(QString, message);
    QFETCH(QString, box);

    const ETNetworkingError error(code);
    QCOMPARE(error.category(), category);
    QCOMPARE(error.isError(), category != 0);
    QCOMPARE(error.text(), message);

    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    QVERIFY(!error.showDialog());
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Ein Fehler ist aufgetreten"));
    QCOMPARE(shownBoxKind(boxes.first()), box);
    const QString question = QStringLiteral("<p>Wollen Sie die Netzwerk-Einstellungen ändern?");
    QCOMPARE(boxes.first().text, box == QLatin1String("question") ? message + question : message);
}

void TestNetworkingError::retryQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("tryAgain");
    QTest::newRow("Noch einmal versuchen") << int(ETRequesterController::No) << true;
    QTest::newRow("Abbrechen") << int(ETRequesterController::Cancel) << false;
}

void TestNetworkingError::retryQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, tryAgain);
    ETRequesterController::queueAnswer(answer);
    QCOMPARE(ETNetworkingError(3006).showDialog(), tryAgain);
    // Only the question itself: trying again opens no other dialog.
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
}

void TestNetworkingError::raiseKeepsLastCode()
{
    ETNetworkingError error;
    QVERIFY(!error.isError());
    error.raise(3006);
    error.raise(2);
    QCOMPARE(error.code(), 2);
    QCOMPARE(error.category(), 3);
    error.clear();
    QCOMPARE(error.code(), 0);
}

void TestNetworkingError::copyKeepsCodeAndTexts()
{
    const ETNetworkingError original(3028);
    ETNetworkingError copy;
    copy = original;
    QCOMPARE(copy.code(), 3028);
    QCOMPARE(copy.text(), original.text());
}

LUMO_TEST(TestNetworkingError)
#include "tst_networkingerror.moc"
