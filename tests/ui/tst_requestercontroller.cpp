/*
 * Checks the message boxes, questions and file dialogs of the requester controller, mostly without
 * showing them. A test queues an answer, makes the call and then reads the recorded box back; file
 * dialogs are replaced by a hook that notes each request and returns a scripted name. A few tests
 * let the real box or dialog open, and a timer started beforehand inspects and closes it from
 * inside its event loop. Batch mode is checked through the warnings it logs. Answers, recorded
 * boxes, the hook and the configuration objects are shared by the whole process, so init() and
 * cleanup() clear them around each test.
 */
#include "applicationlocale.h"
#include "configtesthelpers.h"
#include "filedialogtexts.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/etcurrency.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etkeyaccounttexts.h"
#include "core/etsafefile.h"
#include "core/etuserreport.h"
#include "core/etversionconfig.h"
#include "templates/ettheme.h"
#include "ui/etfiledialoglocalemodel.h"
#include "ui/etrequestercontroller.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstring>
#include <functional>

using Rc = ETRequesterController;

// Each _data function supplies the rows for the test named like it, and init() and cleanup() run
// around each row. A test can therefore count recorded boxes and dialogs from zero.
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
    void batchModeLogsTheBoxInOnePlainLine_data();
    void batchModeLogsTheBoxInOnePlainLine();
    void threeButtonCaptions();
    void boxKeepsItsTitleWhole_data();
    void boxKeepsItsTitleWhole();
    void pricesChanged_data();
    void pricesChanged();
    void themeBookExpired();
    void noProgramUpdateFollowsOrderWays_data();
    void noProgramUpdateFollowsOrderWays();
    void saveAppendsSuggestedSuffix_data();
    void saveAppendsSuggestedSuffix();
    void saveAsksBeforeOverwritingFinalName_data();
    void saveAsksBeforeOverwritingFinalName();
    void openRemembersDirectoryOfKind();
    void cancelledDialogChangesNothing();
    void dialogsStartInExistingFolder_data();
    void dialogsStartInExistingFolder();
    void directoryDialog_data();
    void directoryDialog();
    void fileDialogInBatchMode();
    void fileDialogSpeaksTheProgramsLanguage();
    void fileDialogColumnsShowTheirTexts();
    void aboutLabel();

private:
    // Answers the file dialogs with these names in turn (empty once they run out) and
    // records what each dialog was asked.
    void scriptDialogs(const QStringList &answers);

    // In the order the dialogs were asked for: when one call asks twice, the second request is at
    // index 1.
    QList<Rc::FileDialogRequest> m_dialogs;
    // A member and not a local, so the configuration files stay in place until cleanup(). It is
    // null in the tests that write no configuration.
    std::unique_ptr<ConfigResourceDir> m_resources;
};

void TestRequesterController::init()
{
    // Answers and recorded boxes are static. A leftover answer would be given to the wrong
    // question, and a leftover box would upset the counts and indices below.
    Rc::clearAnswers();
    Rc::clearRecordedBoxes();
}

void TestRequesterController::cleanup()
{
    // Batch mode is static too: left on, it would make later tests log their boxes where they
    // expect an answer from the queue or a real window.
    Rc::setBatchMode(false);
    Rc::clearAnswers();
    // The hook holds a pointer to this object and to the scripted names. An empty function takes
    // it out again, which the tests with the real file dialog rely on.
    Rc::setFileDialogHookForTests({});
    m_dialogs.clear();
    m_resources.reset();
    // These objects are dropped after the test's configuration directory, so the next test builds
    // them anew instead of seeing values read from it.
    ETApplicationConfig::resetForTests();
    ETVersionConfig::resetForTests();
    ETConfigGeneral::resetForTests();
}

void TestRequesterController::scriptDialogs(const QStringList &answers)
{
    // Shared, because the function object may be copied: all copies then take names from one list.
    // It also lets a lambda that is not mutable change the list.
    auto remaining = std::make_shared<QStringList>(answers);
    Rc::setFileDialogHookForTests([this, remaining](const Rc::FileDialogRequest &request) {
        m_dialogs.append(request);
        // An empty name means a cancelled dialog. The check is needed as well because takeFirst()
        // must not be called on an empty list.
        return remaining->isEmpty() ? QString() : remaining->takeFirst();
    });
}

using Call = std::function<int()>;
// QTest keeps column values in a QVariant, which needs the type declared as a metatype. This is
// what lets a row carry the call it tests.
Q_DECLARE_METATYPE(Call)

void TestRequesterController::questions_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textStart");
    QTest::addColumn<int>("icon");
    // The three button places of a box, in order; a place without a button holds NoButton.
    QTest::addColumn<QList<int>>("buttons");

    // The lambdas copy this pointer and run later, in questions(), so the instance has to stay the
    // same from here until then. Nothing in init() or cleanup() replaces it.
    Rc *rc = Rc::instance();
    const QList<int> yesNo{Rc::Yes, Rc::No, Rc::NoButton};
    const QList<int> ok{Rc::Ok, Rc::NoButton, Rc::NoButton};

    // The bool answer is turned into an int to fit the common column: Yes gives 1 here and No
    // gives 0 in the next row.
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
    // A notice returns nothing, so its lambda adds a 0 to fit the type. For such rows the expected
    // value says nothing; the recorded box is what counts.
    QTest::newRow("images not inserted") << Call([=] { rc->warnImagesNotInserted(4); return 0; }) << int(Rc::Ok)
                                         << 0 << "Bilder vorhanden" << "<qt>4 Bilder wurden nicht eingefügt"
                                         << int(Rc::Information) << ok;
    QTest::newRow("dir not writable") << Call([=] { rc->warnDirectoryNotWritable(QStringLiteral("/a/b")); return 0; })
                                      << int(Rc::Ok) << 0 << "Schreibfehler"
                                      << "<qt>In das Verzeichnis /a/b konnte nicht geschrieben werden.</qt>"
                                      << int(Rc::Warning) << ok;
    // The name itself holds a place marker. Filled in one arg() after the other, the line number 3
    // would also replace the %2 in the name and give "a3.xml"; the text has to keep "a%2.xml".
    QTest::newRow("xml error, percent in name") << Call([=] { rc->warnXmlError(QStringLiteral("a%2.xml"), 3, 7, QStringLiteral("bad")); return 0; })
                               << int(Rc::Ok) << 0 << "Warnung"
                               << "Die Datei a%2.xml hat an Zeile 3, Spalte 7 folgenden Fehler: bad" << int(Rc::Warning)
                               << ok;
    QTest::newRow("xml error") << Call([=] { rc->warnXmlError(QStringLiteral("f.xml"), 3, 7, QStringLiteral("bad")); return 0; })
                               << int(Rc::Ok) << 0 << "Warnung"
                               << "Die Datei f.xml hat an Zeile 3, Spalte 7 folgenden Fehler: bad" << int(Rc::Warning)
                               << ok;
    // The user's share of the disk is used up, not the disk.
    ETWriteFailure quota;
    quota.path = QStringLiteral("/a/b.qpb");
    quota.reason = QString::fromLocal8Bit(std::strerror(EDQUOT));
    // Both are set: the disk counts as full and the error is EDQUOT. The quota text has to win
    // over the text for a full disk.
    quota.diskFull = true;
    quota.error = EDQUOT;
    // The lambda keeps its own copy of the failure, since the local is gone by the time the row
    // runs.
    QTest::newRow("write failed: quota used up")
        << Call([=] { rc->warnWriteFailed(quota); return 0; }) << int(Rc::Ok) << 0 << "Schreibfehler"
        << "<qt>Die Datei /a/b.qpb konnte nicht geschrieben werden, weil Ihr Speicherplatz-Kontingent auf diesem "
           "Datenträger aufgebraucht ist.<br>"
        << int(Rc::Warning) << ok;
    // Markup in a path is shown as text.
    QTest::newRow("file not created") << Call([=] { rc->warnFileNotCreated(QStringLiteral("/a/<b>x")); return 0; })
                                      << int(Rc::Ok) << 0 << "Schreibfehler"
                                      << "<qt>Die Datei /a/&lt;b&gt;x konnte nicht angelegt werden</qt>"
                                      << int(Rc::Warning) << ok;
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

    // The answer is queued before the call, because the call takes it and returns without waiting
    // for a user.
    Rc::queueAnswer(answer);
    QCOMPARE(call(), expected);
    const auto boxes = Rc::recordedBoxes();
    // Exactly one box for each call. The count also has to hold before the first element is read.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, title);
    // Only the beginning is compared, as several texts go on with details the row does not repeat.
    // On failure the whole text is printed.
    QVERIFY2(boxes[0].text.startsWith(textStart), qPrintable(boxes[0].text));
    QCOMPARE(boxes[0].icon, icon);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(boxes[0].buttons[i], buttons[i]);
}

// No and Cancel both return false; only the flag tells "do not save" from "stop". No gives false
// with the flag true, Cancel gives false with the flag false.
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
    // Starts as the opposite of what is expected, so a call that leaves the flag untouched fails.
    bool flag = !notCancelled;
    QCOMPARE(Rc::instance()->askSaveChanges(flag), result);
    QCOMPARE(flag, notCancelled);
}

void TestRequesterController::composedTexts()
{
    // One answer for each question, queued just before it. The return values are not looked at,
    // only the texts put together from the arguments.
    Rc::queueAnswer(Rc::Yes);
    Rc::instance()->askPageCountChange(false, false);
    Rc::queueAnswer(Rc::Yes);
    Rc::instance()->askRetryAfterBurnFailure(true);
    const auto boxes = Rc::recordedBoxes();
    QCOMPARE(boxes.size(), 2);
    // With both arguments false the list has the cover as its single entry. The text is compared
    // whole, so a changed tag or space shows up too.
    QCOMPARE(boxes[0].text,
             QStringLiteral("<qt>Die Änderung des Einbandes hat Auswirkungen auf folgende Bereiche Ihres Fotobuches:"
                            "<p><ul><li>Buchumschlag (Cover)</li> </ul><p>Bitte kontrollieren Sie die Größe, Anzahl "
                            "und Positionierung von Bildern und Texten.<p><p>Möchten Sie fortfahren?</qt>"));
    QCOMPARE(boxes[1].title, QStringLiteral("CD Burn"));
    // The middle part depends on the argument and is left open; the two ends show that the pieces
    // still form one rich text.
    QVERIFY(boxes[1].text.startsWith(QStringLiteral("<qt>CD-Brennen fehlgeschlagen.<br>Auf der CD befinden sich")));
    QVERIFY(boxes[1].text.endsWith(QStringLiteral("</qt>")));
}

void TestRequesterController::batchModeAnswersDefault()
{
    // No answer is queued here: in batch mode the box is not asked at all and its default button
    // is returned.
    Rc::setBatchMode(true);
    // The box has to leave a warning that begins with its title, or QTest reports the expected
    // message as missing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Achtung: ")));
    QVERIFY(Rc::instance()->askAddPages()); // the first button, Yes, is the default
}

using BoxCall = std::function<void()>;
// A function returning nothing is a different type from Call, so it needs a declaration of its
// own.
Q_DECLARE_METATYPE(BoxCall)

void TestRequesterController::batchModeLogsTheBoxInOnePlainLine_data()
{
    QTest::addColumn<BoxCall>("box");
    // The option of the batch run, which stands before its lines.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("line");
    ETWriteFailure full;
    // The markup characters have to come out in the log as they stand. In a box the same name
    // would be escaped, as the row for a file that could not be created shows with "&lt;b&gt;".
    full.path = QStringLiteral("/auftrag/<b>Reise & Co</b>.qpb");
    full.diskFull = true;
    // A failed write is said in the batch modes' own words, with its cause.
    QTest::newRow("a file of markup characters, full disk")
        << BoxCall([full] { Rc::instance()->warnWriteFailed(full); }) << QString()
        << QStringLiteral("cannot write /auftrag/<b>Reise & Co</b>.qpb: the disk is full");
    ETWriteFailure broken;
    broken.path = QStringLiteral("/auftrag/data.qpb");
    // Neither full disk nor quota applies, so the system's own words are the cause. Its text can
    // differ with the language, so the expected line is built from the same string.
    broken.reason = QString::fromLocal8Bit(std::strerror(EIO));
    QTest::newRow("input/output error") << BoxCall([broken] { Rc::instance()->warnWriteFailed(broken); }) << QString()
                                        << QStringLiteral("cannot write /auftrag/data.qpb: %1").arg(broken.reason);
    // Takes the path from the failure above and replaces the cause. Although a reason text is
    // present, the line has to use the batch wording for a used-up quota.
    ETWriteFailure quota = broken;
    quota.reason = QString::fromLocal8Bit(std::strerror(EDQUOT));
    quota.diskFull = true;
    quota.error = EDQUOT;
    QTest::newRow("quota used up, in a run of -Q")
        << BoxCall([quota] { Rc::instance()->warnWriteFailed(quota); }) << QStringLiteral("-Q")
        << QStringLiteral("-Q: cannot write /auftrag/data.qpb: the disk quota is used up");
    // The line break becomes a space, so "Eins.\nZwei." under the title "Achtung" is logged as
    // "Achtung: Eins. Zwei.".
    QTest::newRow("plain text of two lines")
        << BoxCall([] { Rc::instance()->showMessageBox(QStringLiteral("Achtung"), QStringLiteral("Eins.\nZwei."),
                                                         Rc::Warning, Rc::Ok); })
        << QString() << QStringLiteral("Achtung: Eins. Zwei.");
    // The option stands in front of the title, each followed by a colon; without an option, as in
    // the row above, the line begins with the title.
    QTest::newRow("plain text, in a run of -Q")
        << BoxCall([] { Rc::instance()->showMessageBox(QStringLiteral("Achtung"), QStringLiteral("Eins."), Rc::Warning,
                                                         Rc::Ok); })
        << QStringLiteral("-Q") << QStringLiteral("-Q: Achtung: Eins.");
}

void TestRequesterController::batchModeLogsTheBoxInOnePlainLine()
{
    // Nobody sees the box: the log holds its words, as the box would show them, in one line.
    QFETCH(BoxCall, box);
    QFETCH(QString, option);
    QFETCH(QString, line);
    Rc::setBatchMode(true);
    ETUserReport::setBatchOption(option);
    // A failed comparison leaves the function at once. The guard still clears the option, which
    // cleanup() does not do and which would otherwise stand before the lines of later tests.
    const auto noOption = qScopeGuard([] { ETUserReport::setBatchOption(QString()); });
    // Has to exist before box() runs, since it can record only what is logged while it lives.
    const LumoTest::MessageRecorder messages;
    box();
    // Compares the whole list, so a second warning or a message split over two lines fails as
    // well.
    QCOMPARE(messages.texts(QtWarningMsg), QStringList{line});
}

void TestRequesterController::threeButtonCaptions()
{
    // The result is the code of the chosen button, whatever caption the caller gave it: "Nein"
    // still comes back as No.
    Rc::queueAnswer(Rc::No);
    QCOMPARE(Rc::instance()->askYesNoCancel(QStringLiteral("t"), QStringLiteral("x"), Rc::Question,
                                            QStringLiteral("Ja"), QStringLiteral("Nein"), QStringLiteral("Zurück")),
             int(Rc::No));
}

void TestRequesterController::boxKeepsItsTitleWhole_data()
{
    QTest::addColumn<QString>("title");
    // Chooses the way the box is built: a question with three captioned buttons, or a message with
    // a single button.
    QTest::addColumn<bool>("question");

    // A short message under a long title, as the transfer's error boxes have them.
    QTest::newRow("error box") << QStringLiteral("Ein Fehler ist aufgetreten") << false;
    QTest::newRow("long title, warning") << QStringLiteral("Die Übertragung Ihrer Bestellung wurde unterbrochen") << false;
    QTest::newRow("long title, three buttons") << QStringLiteral("Die Übertragung Ihrer Bestellung wurde unterbrochen")
                                               << true;
}

// The window manager writes the title bold beside the window's icon and its buttons; the real
// box is at least that wide, whatever its message.
void TestRequesterController::boxKeepsItsTitleWhole()
{
    QFETCH(QString, title);
    QFETCH(bool, question);
    int boxWidth = 0;
    // Started before the call that opens the box, because that call returns only when the box is
    // closed. With no answer queued the box is real, and the timer fires in its event loop. The
    // locals can be captured by reference as the function is still waiting there.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), title);
        boxWidth = box->width();
        // Ends the box's event loop, so the blocked call below can return. The width has to be
        // read before this.
        box->reject();
    });
    if (question) {
        Rc::instance()->askYesNoCancel(title, QStringLiteral("[4]"), Rc::Warning, QStringLiteral("Ja"),
                                       QStringLiteral("Nein"), QStringLiteral("Abbrechen"));
    } else {
        Rc::instance()->showMessageBox(title, QStringLiteral("<qt>Ungültige Session ID</qt> [4]"), Rc::Critical,
                                       Rc::Cancel | Rc::Default);
    }
    // The platform's title font can be narrower than the application's font, so the wider of the
    // two, in bold, sets the least width.
    int titleWidth = 0;
    // Each font is taken as a copy, since the elements of the braced list are constant and
    // setBold() changes the font.
    for (QFont font : {QFontDatabase::systemFont(QFontDatabase::TitleFont), QApplication::font()}) {
        font.setBold(true);
        titleWidth = std::max(titleWidth, QFontMetrics(font).horizontalAdvance(title));
    }
    // Room for the icon and three buttons of at least 16 pixels each.
    QVERIFY2(boxWidth >= titleWidth + 4 * 16,
             qPrintable(QStringLiteral("box %1, title %2").arg(boxWidth).arg(titleWidth)));
}

// The sign of the difference picks the word and the amount is shown without it: -250 reads as 250
// and "billiger". Zero takes the same way as a rise.
void TestRequesterController::pricesChanged_data()
{
    QTest::addColumn<int>("difference");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("direction");
    QTest::newRow("no change reads as dearer") << 0 << qint64(0) << "teurer";
    QTest::newRow("dearer") << 199 << qint64(199) << "teurer";
    QTest::newRow("cheaper") << -250 << qint64(250) << "billiger";
}

void TestRequesterController::pricesChanged()
{
    QFETCH(int, difference);
    QFETCH(qint64, amount);
    QFETCH(QString, direction);
    Rc::queueAnswer(Rc::Ok);
    // The call takes the signed difference, while the text is compared with the positive amount of
    // the row.
    Rc::instance()->notifyPricesChanged(difference);
    const auto boxes = Rc::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Die Preise haben sich geändert"));
    QCOMPARE(boxes[0].text, QStringLiteral("<qt>Die Produkte in Ihrem Warenkorb sind um %1 %2 geworden.</qt>")
                                .arg(formatPrice(amount), direction));
    // The expected text is built with the same formatPrice(), so an empty price would match on
    // both sides. This check rules that out.
    QVERIFY(!formatPrice(amount).isEmpty());
    QCOMPARE(boxes[0].icon, int(Rc::Information));
}

void TestRequesterController::themeBookExpired()
{
    Rc::queueAnswer(Rc::Ok);
    Rc::queueAnswer(Rc::Ok);
    // Passed as a theme, the name appears in lower case: "Sommer" becomes "sommer" in the text.
    Rc::instance()->warnThemeBookExpired(ETTheme(QStringLiteral("Sommer")));
    // The second form takes the name as a plain string. Both have to lead to the same wording.
    Rc::instance()->warnThemeBookExpired(QStringLiteral("winter"));
    const auto boxes = Rc::recordedBoxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].title, QStringLiteral("Themenbuch abgelaufen"));
    QCOMPARE(boxes[0].text, QStringLiteral("Themenbücher \"sommer\" können nicht mehr bestellt werden!"));
    QCOMPARE(boxes[0].icon, int(Rc::Warning));
    QCOMPARE(boxes[1].text, QStringLiteral("Themenbücher \"winter\" können nicht mehr bestellt werden!"));
}

// A price update follows where orders can go online, alone or beside the CD; with the CD alone the
// sentence about it is left out.
void TestRequesterController::noProgramUpdateFollowsOrderWays_data()
{
    QTest::addColumn<QByteArray>("orderWays");
    QTest::addColumn<QString>("text");
    const QString alone = QStringLiteral("Es gibt keine Programmaktualisierungen.");
    const QString withPrices = alone + QStringLiteral("<br>Es folgt eine Preisaktualisierung.");
    QTest::newRow("cd only") << QByteArray("cd") << alone;
    QTest::newRow("online only") << QByteArray("net") << withPrices;
    QTest::newRow("both") << QByteArray("both") << withPrices;
}

void TestRequesterController::noProgramUpdateFollowsOrderWays()
{
    QFETCH(QByteArray, orderWays);
    QFETCH(QString, text);
    m_resources = std::make_unique<ConfigResourceDir>();
    QVERIFY(m_resources->write(QStringLiteral("default.xml"),
                               "<?xml version=\"1.0\"?><config><orderways>" + orderWays + "</orderways></config>"));
    // The file is written first and the configuration dropped after it, so its next use reads this
    // file and not values loaded earlier.
    ETApplicationConfig::resetForTests();
    Rc::queueAnswer(Rc::Ok);
    Rc::instance()->notifyNoProgramUpdate();
    const auto boxes = Rc::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Fertig"));
    QCOMPARE(boxes[0].text, text);
}

// The suffix comes from the suggestion. Case is ignored when looking for it, so "Mein Buch.QPB"
// stays as typed, while ".txt" is not the wanted suffix and gives "Mein Buch.txt.qpb". A
// suggestion without a suffix adds nothing.
void TestRequesterController::saveAppendsSuggestedSuffix_data()
{
    QTest::addColumn<QString>("suggestion");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("saved");
    QTest::newRow("suffix appended") << "Urlaub.qpb" << "Mein Buch" << "Mein Buch.qpb";
    QTest::newRow("suffix in other case kept") << "Urlaub.qpb" << "Mein Buch.QPB" << "Mein Buch.QPB";
    QTest::newRow("other suffix gets it too") << "Urlaub.qpb" << "Mein Buch.txt" << "Mein Buch.txt.qpb";
    QTest::newRow("suggestion without suffix") << "Urlaub" << "Mein Buch" << "Mein Buch";
}

void TestRequesterController::saveAppendsSuggestedSuffix()
{
    QFETCH(QString, suggestion);
    QFETCH(QString, answer);
    QFETCH(QString, saved);
    // Two directories, so that the one the dialog starts in cannot be mistaken for the one the
    // user chose.
    QTemporaryDir start;
    QTemporaryDir target;
    ETConfigGeneral::instance()->lastDataDirectory = start.path();
    // Kept to show that saving a project leaves the directory for ISO images alone; the last
    // argument, false, selects the project kind.
    const QString iso = ETConfigGeneral::instance()->lastIsoDirectory;
    scriptDialogs({target.filePath(answer)});

    QCOMPARE(Rc::instance()->getSaveFileName(QStringLiteral("Kalender (*.qpb)"), QStringLiteral("Titel"), suggestion,
                                             false),
             target.filePath(saved));
    QCOMPARE(m_dialogs.size(), 1);
    QCOMPARE(m_dialogs[0].kind, Rc::FileDialogRequest::Save);
    // The dialog starts at the remembered directory joined with the suggested name.
    QCOMPARE(m_dialogs[0].start, start.filePath(suggestion));
    QCOMPARE(m_dialogs[0].filter, QStringLiteral("Kalender (*.qpb)"));
    QCOMPARE(m_dialogs[0].caption, QStringLiteral("Titel"));
    // The dialog's own question would be about the name as typed.
    QVERIFY(m_dialogs[0].options.testFlag(QFileDialog::DontConfirmOverwrite));
    // Nothing of that name exists in the fresh directory, so there is no question about
    // overwriting.
    QVERIFY(Rc::recordedBoxes().isEmpty());

    // The directory is remembered for the kind, and stored at once.
    ETConfigGeneral::resetForTests();
    // The object was dropped just before, so these values come from storage: the new project
    // directory had been written out, not just kept in memory.
    QCOMPARE(ETConfigGeneral::instance()->lastDataDirectory, target.path());
    QCOMPARE(ETConfigGeneral::instance()->lastIsoDirectory, iso);
}

void TestRequesterController::saveAsksBeforeOverwritingFinalName_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("overwritten");
    QTest::newRow("replace") << int(Rc::Yes) << true;
    QTest::newRow("keep, then cancel") << int(Rc::No) << false;
}

void TestRequesterController::saveAsksBeforeOverwritingFinalName()
{
    QFETCH(int, answer);
    QFETCH(bool, overwritten);
    QTemporaryDir target;
    // The file has the suffix while the name typed below lacks it. The clash appears only once the
    // suffix has been added.
    const QString existing = target.filePath(QStringLiteral("Mein Buch.qpb"));
    QVERIFY(LumoTest::writeFile(existing, "project"));
    // Read before the call, to show in the declined case that the remembered directory did not
    // move.
    const QString before = ETConfigGeneral::instance()->lastDataDirectory;
    // One name only: if the dialog is asked a second time, the script has run out and it counts as
    // cancelled.
    scriptDialogs({target.filePath(QStringLiteral("Mein Buch"))});
    Rc::queueAnswer(answer);

    const QString saved =
        Rc::instance()->getSaveFileName(QStringLiteral("*.qpb"), QString(), QStringLiteral("Urlaub.qpb"), false);

    const auto boxes = Rc::recordedBoxes();
    // One question, even in the declined case: the second dialog is cancelled and so leads to no
    // further box.
    QCOMPARE(boxes.size(), 1);
    // The box shows the path with the separators of the platform, so the expected path is
    // converted the same way.
    QVERIFY2(boxes[0].text.contains(QDir::toNativeSeparators(existing)), qPrintable(boxes[0].text));
    // Keeping the file is the default answer.
    QCOMPARE(boxes[0].buttons[0], int(Rc::No));
    // The order is No before Yes, unlike the other questions, because the first button is the
    // default.
    QCOMPARE(boxes[0].buttons[1], int(Rc::Yes));
    if (overwritten) {
        QCOMPARE(saved, existing);
        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(ETConfigGeneral::instance()->lastDataDirectory, target.path());
    } else {
        // Declining shows the dialog again at the final name; cancelling it saves nothing.
        QVERIFY(saved.isEmpty());
        QCOMPARE(m_dialogs.size(), 2);
        QCOMPARE(m_dialogs[1].start, existing);
        // The directory is remembered only when a name is finally returned, not when one was
        // chosen and then declined.
        QCOMPARE(ETConfigGeneral::instance()->lastDataDirectory, before);
    }
}

void TestRequesterController::openRemembersDirectoryOfKind()
{
    QTemporaryDir isoStart;
    QTemporaryDir chosen;
    ETConfigGeneral *settings = ETConfigGeneral::instance();
    // Only the ISO directory is set, so the start of the dialog shows which of the two settings
    // was used.
    settings->lastIsoDirectory = isoStart.path();
    const QString data = settings->lastDataDirectory;
    scriptDialogs({chosen.filePath(QStringLiteral("bestellung.iso"))});

    // The last argument, true, selects the ISO kind for both the start and the remembered
    // directory.
    QCOMPARE(Rc::instance()->getOpenFileName(QStringLiteral("ISO-Image (*.iso *.ISO)"), QStringLiteral("c"), true),
             chosen.filePath(QStringLiteral("bestellung.iso")));
    QCOMPARE(m_dialogs.size(), 1);
    QCOMPARE(m_dialogs[0].kind, Rc::FileDialogRequest::Open);
    // When opening, the start is the directory alone, as there is no suggested name to add.
    QCOMPARE(m_dialogs[0].start, isoStart.path());
    QCOMPARE(settings->lastIsoDirectory, chosen.path());
    QCOMPARE(settings->lastDataDirectory, data);
}

void TestRequesterController::cancelledDialogChangesNothing()
{
    ETConfigGeneral *settings = ETConfigGeneral::instance();
    const QString data = settings->lastDataDirectory;
    const QString iso = settings->lastIsoDirectory;
    // With no names at all, each dialog counts as cancelled.
    scriptDialogs({});
    QVERIFY(Rc::instance()->getOpenFileName(QString(), QString(), false).isEmpty());
    // Opening is tried with the project kind and saving with the ISO kind, so both settings are
    // covered. The suggested name must not be returned in place of a choice.
    QVERIFY(Rc::instance()->getSaveFileName(QString(), QString(), QStringLiteral("a.iso"), true).isEmpty());
    QCOMPARE(settings->lastDataDirectory, data);
    QCOMPARE(settings->lastIsoDirectory, iso);
    QVERIFY(Rc::recordedBoxes().isEmpty());
}

// The rows use words in braces, because the temporary folder exists only while the test itself
// runs. The expected order is the remembered folder, then documents, then home, taking the first
// that exists as a folder.
void TestRequesterController::dialogsStartInExistingFolder_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<bool>("documentsExist");
    QTest::addColumn<QString>("expected");
    QTest::newRow("remembered folder") << "{kept}" << true << "{kept}";
    // A fresh profile remembers the documents folder, which not every desktop makes.
    QTest::newRow("fresh profile without documents folder") << "{documents}" << false << "{home}";
    QTest::newRow("fresh profile with documents folder") << "{documents}" << true << "{documents}";
    QTest::newRow("remembered folder gone") << "{gone}" << true << "{documents}";
    QTest::newRow("remembered folder and documents gone") << "{gone}" << false << "{home}";
    // The path exists but is a file, so existence alone is not enough for a start folder.
    QTest::newRow("remembered file, not folder") << "{file}" << false << "{home}";
}

void TestRequesterController::dialogsStartInExistingFolder()
{
    QFETCH(QString, remembered);
    QFETCH(bool, documentsExist);
    QFETCH(QString, expected);
    QTemporaryDir kept;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Only ever inside the test's private home.
    QVERIFY(documents.startsWith(QDir::homePath() + QLatin1Char('/')));
    // Brings the documents folder into the state the row wants. rmdir() removes only an empty
    // directory, so a folder with content makes the check fail and nothing in it is lost.
    QVERIFY(documentsExist ? QDir().mkpath(documents) : (!QFileInfo::exists(documents) || QDir().rmdir(documents)));
    QVERIFY(LumoTest::writeFile(kept.filePath(QStringLiteral("datei")), "x"));
    // The text comes in by value and is changed in place, so the row's own string stays as it is
    // for later calls.
    const auto expand = [&](QString text) {
        text.replace(QStringLiteral("{kept}"), kept.path());
        text.replace(QStringLiteral("{documents}"), documents);
        text.replace(QStringLiteral("{home}"), QDir::homePath());
        text.replace(QStringLiteral("{gone}"), kept.filePath(QStringLiteral("weg")));
        text.replace(QStringLiteral("{file}"), kept.filePath(QStringLiteral("datei")));
        return text;
    };
    // Both settings get the same folder, since the open dialog below uses the project one and the
    // save dialog the ISO one.
    ETConfigGeneral::instance()->lastDataDirectory = expand(remembered);
    ETConfigGeneral::instance()->lastIsoDirectory = expand(remembered);
    scriptDialogs({});

    QVERIFY(Rc::instance()->getOpenFileName(QString(), QStringLiteral("Projekt"), false).isEmpty());
    QVERIFY(Rc::instance()->getSaveFileName(QString(), QString(), QStringLiteral("bestellung.iso"), true).isEmpty());
    // Removed before the comparisons, so that a failed one cannot leave the folder behind for
    // other tests. The result is ignored, as in some rows there is no such folder.
    QDir().rmdir(documents);

    QCOMPARE(m_dialogs.size(), 2);
    QCOMPARE(m_dialogs[0].start, expand(expected));
    // Falling back changes only the folder: for a missing folder without documents the save dialog
    // starts at the home folder followed by "/bestellung.iso".
    QCOMPARE(m_dialogs[1].start, expand(expected) + QStringLiteral("/bestellung.iso"));
    // Only a choice changes what is remembered.
    QCOMPARE(ETConfigGeneral::instance()->lastDataDirectory, expand(remembered));
}

void TestRequesterController::directoryDialog_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("directoriesOnly");
    QTest::addColumn<QString>("shownCaption");
    // The options are compared as a whole number, so an extra flag fails too. Asking for
    // directories only gives ShowDirsOnly; otherwise DontResolveSymlinks is expected.
    QTest::addColumn<int>("options");
    QTest::newRow("default caption") << QString() << true << "Bitte wählen Sie ein Verzeichnis"
                                     << int(QFileDialog::ShowDirsOnly);
    QTest::newRow("empty caption stays") << QStringLiteral("") << false << ""
                                         << int(QFileDialog::DontResolveSymlinks);
    QTest::newRow("given caption") << "Verzeichnis für die Daten der Applikation" << true
                                   << "Verzeichnis für die Daten der Applikation" << int(QFileDialog::ShowDirsOnly);
}

void TestRequesterController::directoryDialog()
{
    QFETCH(QString, caption);
    QFETCH(bool, directoriesOnly);
    QFETCH(QString, shownCaption);
    QFETCH(int, options);
    const QString data = ETConfigGeneral::instance()->lastDataDirectory;
    scriptDialogs({QStringLiteral("/chosen")});
    // The start folder comes from the caller and the answer is handed back as the dialog gave it.
    // Neither passes through the remembered directories.
    QCOMPARE(Rc::getExistingDirectory(QStringLiteral("/start"), directoriesOnly, caption), QStringLiteral("/chosen"));
    QCOMPARE(m_dialogs.size(), 1);
    QCOMPARE(m_dialogs[0].kind, Rc::FileDialogRequest::Directory);
    QCOMPARE(m_dialogs[0].caption, shownCaption);
    QCOMPARE(m_dialogs[0].start, QStringLiteral("/start"));
    QCOMPARE(int(m_dialogs[0].options), options);
    // Choosing a directory, unlike opening or saving a file, leaves the remembered one alone.
    QCOMPARE(ETConfigGeneral::instance()->lastDataDirectory, data);
}

void TestRequesterController::fileDialogInBatchMode()
{
    // No hook is set here, so batch mode itself has to keep the dialog from opening. The call
    // returns an empty name, as for a cancelled dialog, and the caption appears in the warning.
    Rc::setBatchMode(true);
    QTest::ignoreMessage(QtWarningMsg, "file dialog not shown in batch mode: Bitte wählen Sie ein Projekt");
    QVERIFY(Rc::instance()->getOpenFileName(QString(), QStringLiteral("Bitte wählen Sie ein Projekt"), false).isEmpty());
}

void TestRequesterController::fileDialogSpeaksTheProgramsLanguage()
{
    // The locale holds for this function and is also used to build the expected date.
    const LumoTest::ApplicationLocale german(QStringLiteral("de_DE"));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bild.jpg"));
    // 1536 bytes are 1.5 * 1024, which gives "1,50 KiB" with the decimal comma of German.
    QVERIFY(LumoTest::writeFile(file, QByteArray(1536, 'x')));
    // A day and a month that show the order: in German the date begins with the day, "03.12.".
    const QDateTime december(QDate(2026, 12, 3), QTime(14, 5));
    {
        // The inner block closes the file before the dialog reads it, so the set time is in place
        // and no later write changes it.
        QFile touched(file);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(december, QFileDevice::FileModificationTime));
    }
    ETConfigGeneral::instance()->lastDataDirectory = folder.path();

    // The real dialog: its size and date columns are read while it is open, then it is left.
    QString date;
    QString size;
    // Queued before the dialog opens and run in its event loop, as the call below returns only
    // after reject().
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // The localised texts are made by the proxy, while files are looked up in the model
        // beneath it. An index found there has to be mapped before its text is read.
        QAbstractProxyModel *proxy = dialog->proxyModel();
        QVERIFY(proxy);
        auto *files = qobject_cast<QFileSystemModel *>(proxy->sourceModel());
        QVERIFY(files);
        const QModelIndex name = files->index(file);
        // The file system model gathers its data in the background, so the check is repeated until
        // the file is known.
        QTRY_VERIFY(files->fileInfo(name).exists());
        date = proxy->mapFromSource(files->index(file, ETFileDialogLocaleModel::kTimeColumn)).data().toString();
        size = proxy->mapFromSource(files->index(file, ETFileDialogLocaleModel::kSizeColumn)).data().toString();
        dialog->reject();
    });
    QVERIFY(Rc::instance()->getOpenFileName(QString(), QStringLiteral("Öffnen"), false).isEmpty());
    QCOMPARE(date, german.locale().toString(december, QLocale::ShortFormat));
    // The comparison above uses the same locale on both sides; this one pins down the visible
    // form.
    QVERIFY2(date.contains(QLatin1String("03.12.")), qPrintable(date));
    QCOMPARE(size, QStringLiteral("1,50 KiB"));
}

void TestRequesterController::fileDialogColumnsShowTheirTexts()
{
    const LumoTest::ApplicationLocale german(QStringLiteral("de_DE"));
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Urlaub")));
    // A project whose content looks like a drawing to the desktop, and a picture.
    QVERIFY(LumoTest::writeFile(folder.filePath(QStringLiteral("Meine Reise.qpb")),
                                "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>"
                                + QByteArray(37000, ' ')));
    QByteArray jpeg("\xff\xd8\xff\xe0");
    jpeg.append(QByteArray(570000, 'x'));
    QVERIFY(LumoTest::writeFile(folder.filePath(QStringLiteral("bild.jpg")), jpeg));
    ETConfigGeneral::instance()->lastDataDirectory = folder.path();

    // The columns are checked with the program's own filter and with one that admits any file,
    // since the visible rows differ.
    for (const QString &filter : {ETKeyAccountTexts::instance()->projectFileFilter(), QStringLiteral("Alle Dateien (*)")}) {
        // Folders stay visible under a name filter: "Urlaub" and the project make 2 rows, and the
        // picture makes a third when any file is admitted.
        const int files = filter.contains(QLatin1String("qpb")) ? 2 : 3;
        // Starts with an entry, because the expected result is an empty list: if the timer
        // function never gets that far, the comparison after the dialog fails.
        QStringList cut{QStringLiteral("not read")};
        QString projectType;
        QString title;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            title = dialog->windowTitle();
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(view);
            // The folder is read in the background, so the row count is awaited before any text is
            // looked at.
            QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), files);
            // Sizes and types come as the folder is read; the columns follow.
            QTRY_COMPARE(LumoTest::cutFileDialogTexts(dialog), QStringList());
            cut = LumoTest::cutFileDialogTexts(dialog);
            // The row is searched by its shown name, starting at the first entry of the open
            // folder, as the sort order is not known here.
            const QModelIndexList found = view->model()->match(view->model()->index(0, 0, view->rootIndex()),
                                                               Qt::DisplayRole, QStringLiteral("Meine Reise.qpb"));
            // If the row is missing, projectType stays empty and the comparison after the dialog
            // reports it.
            if (!found.isEmpty())
                projectType = found.first().siblingAtColumn(ETFileDialogLocaleModel::kTypeColumn).data().toString();
            dialog->reject();
        });
        // Blocks until the timer function has rejected the dialog; the values it gathered are
        // compared only after that.
        QVERIFY(Rc::instance()->getOpenFileName(filter, QStringLiteral("Bitte wählen Sie ein Projekt"), false).isEmpty());
        QCOMPARE(title, QStringLiteral("Bitte wählen Sie ein Projekt"));
        QCOMPARE(cut, QStringList());
        // The program's own type, whatever the content looks like to the desktop.
        QCOMPARE(projectType, QStringLiteral("lumo-Projekt"));
    }
    // The names the installed file types give the desktop.
    QFile types(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR "/../dist/linux/lumo-mime.xml"));
    QVERIFY(types.open(QIODevice::ReadOnly));
    const QString declared = QString::fromUtf8(types.readAll());
    for (const char *suffix : {"qpb", "qpc", "qpg", "pbf"}) {
        // The suffix is passed in capitals, so the lookup has to work whatever the case. The name
        // it gives must be the German comment in the type file, or the dialog and the desktop
        // would name one type differently.
        const QString name = ETFileDialogLocaleModel::ownTypeName(QString::fromLatin1(suffix).toUpper());
        QVERIFY2(declared.contains(QStringLiteral("<comment xml:lang=\"de\">%1</comment>").arg(name)), suffix);
    }
}

void TestRequesterController::aboutLabel()
{
    m_resources = std::make_unique<ConfigResourceDir>();
    // The three addresses cover the length rule: "x" has one character, "ab" two and the photo
    // book one many. The key account name holds an escaped ampersand, which has to be escaped
    // again in the label's rich text.
    QVERIFY(m_resources->write(QStringLiteral("default.xml"),
                               "<?xml version=\"1.0\"?><config><keyaccountname>Foto &amp; Co</keyaccountname>"
                               "<programname>Bildermacher</programname><supportmail>x</supportmail>"
                               "<supportmail-photobook>fb@example.org</supportmail-photobook>"
                               "<supportmail-photos>ab</supportmail-photos></config>"));
    QVERIFY(m_resources->write(QStringLiteral("version.xml"), "<v><version number=\"2.3\"/></v>"));
    // Both objects are dropped after the files are written, so the label is built from these
    // files.
    ETApplicationConfig::resetForTests();
    ETVersionConfig::resetForTests();
    QWidget page;
    auto *label = qobject_cast<QLabel *>(Rc::instance()->about(&page));
    QVERIFY(label);
    // The label belongs to the page, which deletes it with itself.
    QCOMPARE(label->parentWidget(), &page);
    QVERIFY(label->wordWrap());
    const QString text = label->text();
    // "version.xml" names no build date: the date is the one the build stamped.
    QVERIFY2(text.startsWith(QStringLiteral("<qt>Version: 2.3 erstellt am %1<br><br>")
                                 .arg(ETApplicationConfig::instance()->locale().toString(ETVersionConfig::programBuildDate(), QLocale::ShortFormat))),
             qPrintable(text));
    QVERIFY(text.endsWith(QStringLiteral("</qt>")));
    QVERIFY(text.contains(QStringLiteral("<br><br>Foto &amp; Co Bildermacher<br>FINAL-VERSION<br><br>")));
    // Compared with what the running Qt library reports, not with the version the test was
    // compiled against.
    QVERIFY(text.contains(QStringLiteral("<br>Qt ") + QString::fromLatin1(qVersion()) + QStringLiteral("<br>")));
    // Every library the program links has a line with the version it reports.
    for (const char *library : {"Qt", "libcurl", "TLS", "zlib", "libjpeg-turbo", "minizip", "QtKeychain", "libpng", "libtiff",
                                "libwebp", "ImageMagick (MagickWand, MagickCore)", "LibRaw", "OpenJPEG", "libisofs",
                                "libburn"}) {
        // The name is escaped because one of them holds parentheses, which would otherwise form a
        // group. After it comes at least one digit, and [^<]* keeps the match within one line:
        // "<br>zlib 1.3<br>" matches, a name without a number does not.
        const QRegularExpression line(QStringLiteral("<br>%1 ([^<]*\\d[^<]*)<br>")
                                          .arg(QRegularExpression::escape(QLatin1String(library))));
        QVERIFY2(line.match(text).hasMatch(), library);
    }
    // A one-character address gives no line; two characters do.
    QVERIFY(!text.contains(QStringLiteral("<br>Support: ")));
    QVERIFY(text.contains(QStringLiteral("<br>Support Fotobücher: fb@example.org")));
    // Also shows that nothing follows the photo address, the last line of the label.
    QVERIFY(text.endsWith(QStringLiteral("<br>Support Fotos: ab</qt>")));
}

LUMO_TEST(TestRequesterController)
#include "tst_requestercontroller.moc"
