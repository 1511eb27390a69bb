/*
 * Pins down how the undo queue stores bracketed steps, how far one undo or redo moves, and when
 * the document counts as saved. Most cases are scripts: runScript() turns tokens into pushes,
 * undos and redos, the ScriptCommand objects note their calls in a shared log, and stored() shows
 * what the queue has kept. The position is the index of the last command in force, with -1 before
 * the first. The remaining tests look at lifetime, at the page and area queries, and at the
 * signals and macros of the one shared ETUndoManager.
 */
#include "documentfixture.h"
#include "lumotest.h"

#include "document/etcommandarea.h"
#include "document/etcommandqueue.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etundomanager.h"

#include <QSignalSpy>

namespace {

// A command that writes its undo ("-name") and redo ("+name") into a log.
class ScriptCommand : public ETCommand
{
public:
    // The log is borrowed, not owned. It is touched by undo() and redo() alone, so a queue may be
    // destroyed after the log but not used after it.
    ScriptCommand(const QString &name, QStringList *log, bool empty = false)
        : ETCommand(name)
        , m_log(log)
        , m_empty(empty)
    {
    }

    void undo() override { m_log->append(QLatin1Char('-') + text()); }
    void redo() override { m_log->append(QLatin1Char('+') + text()); }
    ETPhotoFunPage *page(bool after) const override { return after ? m_pageAfter : m_pageBefore; }
    bool isEmpty() override { return m_empty; }
    ETPhotoFunArea *areaBefore() const override { return m_areaBefore; }
    ETPhotoFunArea *areaAfter() const override { return m_areaAfter; }
    ETPhotoFunPage *pageBefore() const override { return m_pageBefore; }
    ETPhotoFunPage *pageAfter() const override { return m_pageAfter; }

    // Set directly by a test that needs them; left at null, the command answers the page and area
    // queries with nothing.
    ETPhotoFunPage *m_pageBefore = nullptr;
    ETPhotoFunPage *m_pageAfter = nullptr;
    ETPhotoFunArea *m_areaBefore = nullptr;
    ETPhotoFunArea *m_areaAfter = nullptr;

private:
    QStringList *m_log;
    bool m_empty;
};

// Tokens: "B" and "E" brackets, "S" a save point, "_" an empty command, "<" undo, ">" redo,
// any other word a command of that name.
void runScript(ETCommandQueue &queue, const QString &script, QStringList *log)
{
    // Empty parts are skipped, so an empty script runs nothing and extra blanks do no harm.
    for (const QString &token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token == QLatin1String("B"))
            queue.push(new ETCommandMacroBegin(token));
        else if (token == QLatin1String("E"))
            queue.push(new ETCommandMacroEnd(token));
        else if (token == QLatin1String("S"))
            queue.push(new ETCommandSave(token));
        else if (token == QLatin1String("_"))
            queue.push(new ScriptCommand(token, log, true));
        else if (token == QLatin1String("<"))
            queue.undo();
        else if (token == QLatin1String(">"))
            queue.redo();
        else
            queue.push(new ScriptCommand(token, log));
    }
}

// Undone commands are listed as well as those in force, so the text says nothing about the
// position; that is checked separately through current().
QString stored(const ETCommandQueue &queue)
{
    QStringList texts;
    for (const ETCommandPtr &command : queue.commands())
        texts << command->text();
    return texts.join(QLatin1Char(' '));
}

} // namespace

class TestCommandQueue : public QObject
{
    Q_OBJECT

private slots:
    void scripts_data();
    void scripts();
    void nothingToUndoOrRedo();
    void cutOffCommandsAreFreed();
    void queriesAfterUndoAndRedo();
    void managerSignalsOncePerCall();
    void managerBrackets();
};

void TestCommandQueue::scripts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("commands");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("canRedo");
    QTest::addColumn<bool>("clean");
    QTest::addColumn<QString>("log");

    // The inner pair of brackets is dropped. Three commands remain, and the position is that of
    // the last one, 2.
    QTest::newRow("nested brackets collapse") << "B B a E E" << "B a E" << 2 << false << false << "";
    QTest::newRow("empty macro leaves nothing") << "B _ E" << "" << -1 << false << true << "";
    // Neither the opening bracket nor the empty commands may cut off the undone step. It stays
    // available for redo, since nothing real has replaced it.
    QTest::newRow("empty macro keeps the undone step") << "B a E < B _ _ E" << "B a E" << -1 << true << true << "-a";
    QTest::newRow("unmatched end is ignored") << "E B a E <" << "B a E" << -1 << true << true << "-a";
    // The undo of b goes back to position 2, the end of the first macro. The push of c then drops
    // the three commands after it and lands at 3.
    QTest::newRow("push cuts the undone steps") << "B a E B b E < c" << "B a E c" << 3 << false << false << "-b";
    QTest::newRow("undo stops at the begin bracket") << "B a b E B c E <" << "B a b E B c E" << 3 << true << false
                                                     << "-c";
    QTest::newRow("undo steps back over the bracket") << "B a b E B c E < <" << "B a b E B c E" << -1 << true
                                                      << true << "-c -b -a";
    QTest::newRow("redo stops before the next macro") << "B a E B b E < < >" << "B a E B b E" << 2 << true
                                                      << false << "-b -a +a";
    // Without brackets there is no boundary between a and b: the first undo takes back c, the
    // second takes b and a together, in reverse order.
    QTest::newRow("loose commands go with the step before") << "a b B c E < <" << "a b B c E" << -1 << true
                                                            << true << "-c -b -a";
    QTest::newRow("empty commands are dropped") << "B a _ E" << "B a E" << 2 << false << false << "";
    QTest::newRow("clean at the save point") << "B a E S" << "B a E S" << 3 << false << true << "";
    // The undo passes over the save point and the macro in one go, from 3 to -1.
    QTest::newRow("undo leaves the save point") << "B a E S <" << "B a E S" << -1 << true << false << "-a";
    // The redo does not stop at the end bracket here but goes on to the save point behind it,
    // otherwise the saved state would show as changed.
    QTest::newRow("redo comes back to it") << "B a E S < >" << "B a E S" << 3 << false << true << "-a +a";
    // The undo stops at position 4, the second save point. That is the state saved last, so the
    // queue is clean.
    QTest::newRow("only the latest save point") << "S B a E S B b E <" << "S B a E S B b E" << 4 << true << true
                                                << "-b";
    // One undo further the position is 0, on the first save point, but what was saved last
    // contains a.
    QTest::newRow("an older save point is not clean") << "S B a E S B b E < <" << "S B a E S B b E" << 0 << true
                                                      << false << "-b -a";
    // Position -1 is clean as long as nothing was saved. Here a save did happen, and the state it
    // stood for can no longer be reached.
    QTest::newRow("a cut-off save point is lost") << "B a E S < B b E <" << "B b E" << -1 << true << false
                                                  << "-a -b";
}

void TestCommandQueue::scripts()
{
    QFETCH(QString, script);
    QFETCH(QString, commands);
    QFETCH(int, current);
    QFETCH(bool, canRedo);
    QFETCH(bool, clean);
    QFETCH(QString, log);
    ETCommandQueue queue;
    QStringList calls;
    runScript(queue, script, &calls);
    QCOMPARE(stored(queue), commands);
    QCOMPARE(queue.current(), current);
    // The brackets in the scripts are balanced except for the unmatched end, which must not push
    // the depth below zero.
    QCOMPARE(queue.depth(), 0);
    // Position 0 counts as undoable too, even where just a save point is left there.
    QCOMPARE(queue.canUndo(), current != -1);
    QCOMPARE(queue.canRedo(), canRedo);
    QCOMPARE(queue.isClean(), clean);
    QCOMPARE(calls.join(QLatin1Char(' ')), log);
}

void TestCommandQueue::nothingToUndoOrRedo()
{
    ETCommandQueue queue;
    QTest::ignoreMessage(QtWarningMsg, "Kein Undo möglich");
    QVERIFY(!queue.undo());
    QTest::ignoreMessage(QtWarningMsg, "Kein Redo möglich");
    QVERIFY(!queue.redo());
    QCOMPARE(queue.redoPage(), nullptr);
    QCOMPARE(queue.undoPage(), nullptr);
    QCOMPARE(queue.redoArea(), nullptr);
    QCOMPARE(queue.undoArea(), nullptr);
    // A queue in which nothing was done and nothing saved counts as clean.
    QVERIFY(queue.isClean());
}

void TestCommandQueue::cutOffCommandsAreFreed()
{
    ETCommandQueue queue;
    QStringList log;
    auto *kept = new ScriptCommand(QStringLiteral("a"), &log);
    std::weak_ptr<ETCommand> watched;
    {
        // The block ends the local shared pointer, so that the queue is the last holder of b and
        // the weak pointer can tell when it lets go.
        auto cut = std::make_shared<ScriptCommand>(QStringLiteral("b"), &log);
        watched = cut;
        queue.push(ETCommandPtr(kept));
        queue.push(cut);
    }
    // The two loose commands form one step. This undo takes back both, and the push of c then cuts
    // off a as well as b.
    queue.undo();
    queue.push(new ScriptCommand(QStringLiteral("c"), &log));
    QVERIFY(watched.expired());
    QCOMPARE(stored(queue), QStringLiteral("c"));
    queue.clear();
    QCOMPARE(queue.commands().size(), 0);
}

void TestCommandQueue::queriesAfterUndoAndRedo()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages();
    TestFrame *frame = fixture.addFrame(pages.at(3), QRect(0, 0, 10, 10));
    ETCommandQueue queue;
    QStringList log;
    auto *command = new ScriptCommand(QStringLiteral("a"), &log);
    // Two different pages show which side a query answers from: redoPage() below gives the page
    // before the change.
    command->m_pageBefore = pages.at(3);
    command->m_pageAfter = pages.at(4);
    command->m_areaBefore = frame;
    command->m_areaAfter = frame;
    queue.push(new ETCommandMacroBegin(QStringLiteral("B")));
    queue.push(command);
    queue.push(new ETCommandMacroEnd(QStringLiteral("E")));
    queue.undo();
    // The next command is the begin bracket: no area, but the page of the first command.
    QCOMPARE(queue.redoArea(), nullptr);
    QCOMPARE(queue.redoPage(), pages.at(3));
    queue.redo();
    // After the redo the position is the end bracket.
    QCOMPARE(queue.undoPage(), nullptr);
    QCOMPARE(queue.undoArea(), nullptr);
}

void TestCommandQueue::managerSignalsOncePerCall()
{
    DocumentFixture fixture;
    ETUndoManager *undo = ETUndoManager::instance();
    // The spy starts after the fixture is set up, so the counts begin at zero whatever the setup
    // has signalled.
    QSignalSpy changed(undo, &ETUndoManager::queueChanged);
    QVERIFY(!undo->canUndo());
    QVERIFY(!undo->canRedo());
    QTest::ignoreMessage(QtWarningMsg, "Kein Undo möglich");
    QVERIFY(!undo->undo());
    // A call that finds nothing to undo still signals once.
    QCOMPARE(changed.size(), 1);
    QTest::ignoreMessage(QtWarningMsg, "Kein Redo möglich");
    QVERIFY(!undo->redo());
    QCOMPARE(changed.size(), 2);

    TestFrame *frame = fixture.addFrame(fixture.book(2)->pages().at(3), QRect(0, 0, 10, 10));
    ETMementoPtr before = frame->createMemento();
    frame->moveBy(QPoint(3, 0));
    undo->pushModifyArea(QStringLiteral("bewegen"), before, frame->createMemento(), true);
    // The bracketed push makes three pushes, begin, command and end, so the count goes from 2 to
    // 5. The loose one below adds a single signal.
    QCOMPARE(changed.size(), 5);
    before = frame->createMemento();
    frame->moveBy(QPoint(3, 0));
    undo->pushModifyArea(QStringLiteral("bewegen"), before, frame->createMemento(), false);
    QCOMPARE(changed.size(), 6);
    // The loose command went with the bracketed step: one undo takes both back.
    QVERIFY(undo->undo());
    // Two moves by 3 are taken back together, from 6 to 0, with one signal for the whole step.
    QCOMPARE(frame->positionRect().topLeft(), QPoint(0, 0));
    QCOMPARE(changed.size(), 7);
    QCOMPARE(undo->undoArea(), nullptr);
    QVERIFY(undo->redo());
    // Redo stops at the end bracket. The loose move is now the next command, which is why there is
    // an area to report.
    QCOMPARE(undo->redoArea(), frame);
    QCOMPARE(undo->redoPage(), frame->parentPage());
    undo->clear();
    // One signal for the redo and one for clear() lead from 7 to 9. The queries after it must add
    // none.
    QCOMPARE(changed.size(), 9);
    undo->canUndo();
    undo->undoPage();
    QCOMPARE(changed.size(), 9);
}

void TestCommandQueue::managerBrackets()
{
    ETUndoManager *undo = ETUndoManager::instance();
    // The manager is shared by the tests, so leftovers of an earlier one would spoil the exact
    // comparison of the stored commands.
    undo->clear();
    QStringList log;
    undo->beginMacro(QStringLiteral("A"));
    undo->beginMacro(QStringLiteral("B"));
    undo->push(new ScriptCommand(QStringLiteral("x"), &log));
    undo->endMacro(QStringLiteral("B"));
    undo->endMacro(QStringLiteral("A"));
    QCOMPARE(stored(undo->commandQueue()), QStringLiteral("Macro begin: A x Macro end: A"));
    undo->beginMacro(QStringLiteral("C"));
    undo->endMacro(QStringLiteral("C"));
    QCOMPARE(undo->commandQueue().commands().size(), 3);
    QVERIFY(undo->undo());
    QCOMPARE(log, QStringList{QStringLiteral("-x")});
    QVERIFY(!undo->canUndo());
    // The commands point to the local log. They have to leave the shared queue before the log is
    // destroyed.
    undo->clear();
}

LUMO_TEST(TestCommandQueue)
#include "tst_commandqueue.moc"
