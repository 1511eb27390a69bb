#include "lumotest.h"

#include "ui/etrequestercontroller.h"

#include <functional>

using Rc = ETRequesterController;

class TestRequesterController : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void questions_data();
    void questions();
    void saveChangesCancel_data();
    void saveChangesCancel();
    void composedTexts();
    void batchModeAnswersDefault();
    void threeButtonCaptions();
};

void TestRequesterController::init()
{
    Rc::clearAnswers();
    Rc::clearRecordedBoxes();
}

void TestRequesterController::cleanup()
{
    Rc::setBatchMode(false);
    Rc::clearAnswers();
}

using Call = std::function<int()>;
Q_DECLARE_METATYPE(Call)

void TestRequesterController::questions_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textStart");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QList<int>>("buttons");

    Rc *rc = Rc::instance();
    const QList<int> yesNo{Rc::Yes, Rc::No, Rc::NoButton};
    const QList<int> ok{Rc::Ok, Rc::NoButton, Rc::NoButton};

    QTest::newRow("delete pages: yes") << Call([=] { return int(rc->askDeletePagesWithContent()); })
                                       << int(Rc::Yes) << 1 << "Achtung" << "<qt>Es werden Seiten gelöscht"
                                       << int(Rc::Question) << yesNo;
    QTest::newRow("delete pages: no") << Call([=] { return int(rc->askDeletePagesWithContent()); })
                                      << int(Rc::No) << 0 << "Achtung" << "<qt>Es werden Seiten gelöscht"
                                      << int(Rc::Question) << yesNo;
    // The retry question answers whether the user declined.
    QTest::newRow("retry save: no") << Call([=] { return int(rc->askRetrySave()); }) << int(Rc::No) << 1
                                    << "Achtung" << "Ihr Fotobuch konnte" << int(Rc::Question) << yesNo;
    QTest::newRow("retry save: yes") << Call([=] { return int(rc->askRetrySave()); }) << int(Rc::Yes) << 0
                                     << "Achtung" << "Ihr Fotobuch konnte" << int(Rc::Question) << yesNo;
    QTest::newRow("blank cd: ok") << Call([=] { return int(rc->askInsertBlankCd()); }) << int(Rc::Ok) << 1
                                  << "CD einlegen" << "Bitte legen Sie einen CD-Rohling ein" << int(Rc::Information)
                                  << QList<int>{Rc::Ok, Rc::Cancel, Rc::NoButton};
    QTest::newRow("blank cd: cancel") << Call([=] { return int(rc->askInsertBlankCd()); }) << int(Rc::Cancel) << 0
                                      << "CD einlegen" << "Bitte legen Sie einen CD-Rohling ein"
                                      << int(Rc::Information) << QList<int>{Rc::Ok, Rc::Cancel, Rc::NoButton};
    QTest::newRow("burn retry") << Call([=] { return int(rc->askRetryCdBurn(QStringLiteral("x"))); })
                                << int(Rc::Retry) << 1 << "CD Burn" << "x" << int(Rc::Warning)
                                << QList<int>{Rc::Retry, Rc::Cancel, Rc::NoButton};
    QTest::newRow("images not inserted") << Call([=] { rc->warnImagesNotInserted(4); return 0; }) << int(Rc::Ok)
                                         << 0 << "Bilder vorhanden" << "<qt>4 Bilder wurden nicht eingefügt"
                                         << int(Rc::Information) << ok;
    QTest::newRow("dir not writable") << Call([=] { rc->warnDirectoryNotWritable(QStringLiteral("/a/b")); return 0; })
                                      << int(Rc::Ok) << 0 << "Schreibfehler"
                                      << "<qt>In das Verzeichnis /a/b konnte nicht geschrieben werden.</qt>"
                                      << int(Rc::Warning) << ok;
    QTest::newRow("xml error") << Call([=] { rc->warnXmlError(QStringLiteral("f.xml"), 3, 7, QStringLiteral("bad")); return 0; })
                               << int(Rc::Ok) << 0 << "Warnung"
                               << "Die Datei f.xml hat an Zeile 3, Spalte 7 folgenden Fehler: bad" << int(Rc::Warning)
                               << ok;
    QTest::newRow("no update, cd only") << Call([=] { rc->notifyNoProgramUpdate(true); return 0; }) << int(Rc::Ok) << 0
                                        << "Fertig" << "Es gibt keine Programmaktualisierungen." << int(Rc::Information)
                                        << ok;
}

void TestRequesterController::questions()
{
    QFETCH(Call, call);
    QFETCH(int, answer);
    QFETCH(int, expected);
    QFETCH(QString, title);
    QFETCH(QString, textStart);
    QFETCH(int, icon);
    QFETCH(QList<int>, buttons);

    Rc::queueAnswer(answer);
    QCOMPARE(call(), expected);
    const auto boxes = Rc::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, title);
    QVERIFY2(boxes[0].text.startsWith(textStart), qPrintable(boxes[0].text));
    QCOMPARE(boxes[0].icon, icon);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(boxes[0].buttons[i], buttons[i]);
}

void TestRequesterController::saveChangesCancel_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("notCancelled");
    QTest::newRow("yes") << int(Rc::Yes) << true << true;
    QTest::newRow("no") << int(Rc::No) << false << true;
    QTest::newRow("cancel") << int(Rc::Cancel) << false << false;
}

void TestRequesterController::saveChangesCancel()
{
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(bool, notCancelled);
    Rc::queueAnswer(answer);
    bool flag = !notCancelled;
    QCOMPARE(Rc::instance()->askSaveChanges(flag), result);
    QCOMPARE(flag, notCancelled);
}

void TestRequesterController::composedTexts()
{
    Rc::queueAnswer(Rc::Yes);
    Rc::instance()->askPageCountChange(false, false);
    Rc::queueAnswer(Rc::Yes);
    Rc::instance()->askRetryAfterBurnFailure(true);
    const auto boxes = Rc::recordedBoxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].text,
             QStringLiteral("<qt>Die Änderung des Einbandes hat Auswirkungen auf folgende Bereiche Ihres Fotobuches:"
                            "<p><ul><li>Buchumschlag (Cover)</li> </ul><p>Bitte kontrollieren Sie die Größe, Anzahl "
                            "und Positionierung von Bildern und Texten.<p><p>Möchten Sie fortfahren?</qt>"));
    QCOMPARE(boxes[1].title, QStringLiteral("CD Burn"));
    QVERIFY(boxes[1].text.startsWith(QStringLiteral("<qt>CD-Brennen fehlgeschlagen.<br>Auf der CD befinden sich")));
    QVERIFY(boxes[1].text.endsWith(QStringLiteral("</qt>")));
}

void TestRequesterController::batchModeAnswersDefault()
{
    Rc::setBatchMode(true);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Achtung: ")));
    QVERIFY(Rc::instance()->askAddPages()); // the first button, Yes, is the default
}

void TestRequesterController::threeButtonCaptions()
{
    Rc::queueAnswer(Rc::No);
    QCOMPARE(Rc::instance()->askYesNoCancel(QStringLiteral("t"), QStringLiteral("x"), Rc::Question,
                                            QStringLiteral("Ja"), QStringLiteral("Nein"), QStringLiteral("Zurück")),
             int(Rc::No));
}

LUMO_TEST(TestRequesterController)
#include "tst_requestercontroller.moc"
