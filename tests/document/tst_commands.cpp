/*
 * Exercises the compound undo commands, which compare two mementos and turn the difference into a
 * list of smaller commands. A test typically takes a memento, changes the document directly and
 * takes a second one. It then checks the resulting list by text and type, or runs undo() and
 * redo() and checks the document. Areas and pages that were removed have to come back as the same
 * objects, in their old order. Commands without a difference report themselves as empty, and
 * asking for that can also shorten their list.
 */
#include "documentfixture.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "document/etcommandarea.h"
#include "document/etcommandmodel.h"
#include "document/etcommandpage.h"
#include "document/etmementoarea.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"
#include "templates/etphotofuntemplate.h"

namespace {

// Looks at the direct members of the list alone; a compound command inside it counts as one entry.
QStringList texts(const QList<ETCommandPtr> &commands)
{
    QStringList list;
    for (const ETCommandPtr &command : commands)
        list << command->text();
    return list;
}

QList<int> types(const QList<ETCommandPtr> &commands)
{
    QList<int> list;
    for (const ETCommandPtr &command : commands)
        list << command->type();
    return list;
}

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void pageDiff();
    void pageTypeAloneIsNotRecorded();
    void removedAreaKeepsItsObject();
    void removedPageComesBackInOrder();
    void bundleDiffNumbersPages();
    void threePagePageListDiff();
    void modelDiff();
    void setModelLeavesTheBookFlag();
    void emptiness();
    void dump_data();
    void dump();
};

void TestCommands::pageDiff()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    TestFrame *a = fixture.addFrame(page, QRect(0, 0, 100, 100));
    TestFrame *b = fixture.addFrame(page, QRect(100, 0, 100, 100));
    TestFrame *c = fixture.addFrame(page, QRect(200, 0, 100, 100));
    const ETMementoPtr before = page->createMemento();

    b->moveBy(QPoint(5, 5));
    // The frame c is taken off the page but must stay alive, since the test reads it again after
    // the undo.
    page->deleteArea(c, false);
    TestFrame *d = fixture.addFrame(page, QRect(300, 0, 100, 100));
    page->background()->addTemplate(fixture.addTemplate(QStringLiteral("paper")));
    const QList<ETPhotoFunArea *> changed = page->areas().toList();

    auto *command = new ETCommandModifyPage(QStringLiteral("Seite"), before, page->createMemento());
    // The order is fixed: background, changed areas, removed areas, new areas. The frame a was not
    // touched and has no entry.
    QCOMPARE(texts(command->commands()), (QStringList{QStringLiteral("Hintergrund anpassen"),
                                                      QStringLiteral("Bereich anpassen"),
                                                      QStringLiteral("Bereich löschen"),
                                                      QStringLiteral("neuer Bereich")}));
    // The background has the same type number as an ordinary area change, 8, so the text is needed
    // to tell the two apart.
    QCOMPARE(types(command->commands()), (QList<int>{8, 8, 32, 512}));
    ETUndoManager *undo = ETUndoManager::instance();
    undo->push(command);

    // Putting c back on the page gives this warning. ignoreMessage() also demands it: the test
    // fails if the message does not come.
    QTest::ignoreMessage(QtWarningMsg, "Fehler: ETPhotoFunPage::insertArea. Geht nicht richtig!");
    undo->undo();
    QCOMPARE(page->areas().toList(), (QList<ETPhotoFunArea *>{a, b, c}));
    QCOMPARE(b->positionRect(), QRect(100, 0, 100, 100));
    // The frame c returns as the third of three areas and gets z 3 again. After the redo d holds
    // that place.
    QCOMPARE(c->zPosition(), 3.0);
    // The frame d is off the page but not destroyed, because redo has to put the same object back.
    QCOMPARE(d->parentPage(), nullptr);
    QVERIFY(page->background()->templates().isEmpty());
    undo->redo();
    QCOMPARE(page->areas().toList(), changed);
    QCOMPARE(d->zPosition(), 3.0);
    QCOMPARE(page->background()->templates().size(), 1);
}

void TestCommands::pageTypeAloneIsNotRecorded()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    fixture.addFrame(page, QRect(0, 0, 100, 100));
    const ETMementoPtr before = page->createMemento();
    page->setPageType(ETPhotoFunPageProperties::EmptyPage);
    ETUndoManager::instance()->push(new ETCommandModifyPage(QStringLiteral("Typ"), before, page->createMemento()));
    // The page types differ, yet the command finds nothing to record. It counts as empty, and the
    // queue does not keep it.
    QVERIFY(!ETUndoManager::instance()->canUndo());
}

void TestCommands::removedAreaKeepsItsObject()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    fixture.addFrame(page, QRect(0, 0, 100, 100));
    // The guarded pointer turns null when the frame is destroyed, which makes its lifetime visible
    // to the checks below.
    QPointer<TestFrame> frame = fixture.addFrame(page, QRect(50, 50, 100, 100));
    frame->setBorderWidth(7);
    auto command = std::make_shared<ETCommandRemoveArea>(QStringLiteral("weg"), frame->createMemento(), -1);
    QCOMPARE(command->areaBefore(), frame.data());
    QCOMPARE(command->areaAfter(), nullptr);
    command->redo();
    QVERIFY(frame);
    QVERIFY(!page->containsArea(frame));
    QCOMPARE(frame->parentPage(), nullptr);
    QTest::ignoreMessage(QtWarningMsg, "Fehler: ETPhotoFunPage::insertArea. Geht nicht richtig!");
    command->undo();
    QCOMPARE(page->areas().last(), frame.data());
    QCOMPARE(frame->parentPage(), page);
    // The border was set before the removal and is still there, because the frame itself comes
    // back and not a new one in its place.
    QCOMPARE(frame->borderWidth(), 7);
    QCOMPARE(frame->zPosition(), 2.0);
    // The frame has to be off the page again before the command goes, or it would still belong to
    // the page and survive.
    command->redo();
    // The last holder of the detached area frees it.
    command.reset();
    QVERIFY(!frame);
}

void TestCommands::removedPageComesBackInOrder()
{
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(4);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    ETPhotoFunPage *page = book->pages().at(5);
    TestFrame *a = fixture.addFrame(page, QRect(0, 0, 100, 100));
    TestFrame *b = fixture.addFrame(page, QRect(0, 0, 100, 100));
    TestFrame *c = fixture.addFrame(page, QRect(0, 0, 100, 100));
    page->background()->addTemplate(fixture.addTemplate(QStringLiteral("paper")));

    ETUndoManager *undo = ETUndoManager::instance();
    undo->beginMacro(QStringLiteral("Seite löschen"));
    // Taken before the removal. It has to cover the page's three areas and its background too,
    // since they leave with the page.
    const ETMementoPtr before = pages->createMemento();
    pages->removePage(page);
    undo->push(new ETCommandModifyPageListModel(QStringLiteral("Seiten"), before, pages->createMemento()));
    undo->endMacro(QStringLiteral("Seite löschen"));
    QCOMPARE(book->numberOfNormalPages(), 3);
    QCOMPARE(a->parentPage(), nullptr);

    // One warning is expected for each of the three areas that the undo puts back.
    for (int area = 0; area < 3; ++area)
        QTest::ignoreMessage(QtWarningMsg, "Fehler: ETPhotoFunPage::insertArea. Geht nicht richtig!");
    undo->undo();
    QCOMPARE(book->pages().at(5), page);
    QCOMPARE(page->areas().toList(), (QList<ETPhotoFunArea *>{a, b, c}));
    QCOMPARE(c->zPosition(), 3.0);
    QCOMPARE(page->background()->templates().size(), 1);
    // Page number 3 belongs to index 5 in the page list; the two counts do not start at the same
    // page.
    QCOMPARE(page->pageNumber(), 3);
    undo->redo();
    QCOMPARE(book->numberOfNormalPages(), 3);
    // After the redo the page is compared by its address alone and not accessed any more.
    QVERIFY(!book->pages().contains(page));
}

void TestCommands::bundleDiffNumbersPages()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages();
    TestFrame *left = fixture.addFrame(pages.at(3), QRect(0, 0, 100, 100));
    TestFrame *right = fixture.addFrame(pages.at(4), QRect(0, 0, 100, 100));
    const ETPhotoFunPageBundle bundle = pages.at(3)->pageBundle();
    const ETMementoPtr before = bundle.createMemento();
    left->moveBy(QPoint(1, 0));
    right->moveBy(QPoint(1, 0));
    ETCommandModifyPageBundle command(QStringLiteral("Bündel"), before, bundle.createMemento());
    // The numbers count within the bundle from 0. They are not the indexes 3 and 4 that the pages
    // have in the book.
    QCOMPARE(texts(command.commands()),
             (QStringList{QStringLiteral("Seite ändern 0"), QStringLiteral("Seite ändern 1")}));
    QCOMPARE(command.type(), int(ETCommand::ModifyPageBundleType));
    // The two queries give different pages of the bundle: before answers with the left one, after
    // with the right one.
    QCOMPARE(command.pageBefore(), pages.at(3));
    QCOMPARE(command.pageAfter(), pages.at(4));
}

void TestCommands::threePagePageListDiff()
{
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(3, false);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    const ETMementoPtr before = pages->createMemento();
    pages->removePage(2);
    ETCommandModifyPageListModel command(QStringLiteral("Seiten"), before, pages->createMemento());
    QCOMPARE(texts(command.commands()),
             (QStringList{QStringLiteral("Setze PageListmodel"), QStringLiteral("Seite ändern 0"),
                          QStringLiteral("Seite ändern 1"), QStringLiteral("Seite löschen 2")}));
    // This has to be compared before isEmpty() is called, as the list still holds an entry of type
    // 64 for each of the two unchanged pages.
    QCOMPARE(types(command.commands()), (QList<int>{16384, 64, 64, 256}));
    // The unchanged pages drop out when the emptiness is asked.
    QVERIFY(!command.isEmpty());
    // Asking for emptiness changes the list: four entries become two, the page list itself and the
    // removed page.
    QCOMPARE(types(command.commands()), (QList<int>{16384, 256}));

    // And the other way round: a page added at the end.
    const ETMementoPtr two = pages->createMemento();
    book->insertPage(1, ETPhotoFunPageProperties::NormalPage, book->theme());
    ETCommandModifyPageListModel added(QStringLiteral("Seiten"), two, pages->createMemento());
    // The list held two pages, 0 and 1, so the added one is number 2.
    QCOMPARE(texts(added.commands()).last(), QStringLiteral("Seite hinzufügen 2"));
}

void TestCommands::modelDiff()
{
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    ETPhotoFunPage *first = book->pages().first();
    const ETMementoPtr before = book->createMemento();
    book->setProductType(ETProductType(QStringLiteral("ALB16")));
    book->insertPage(4, ETPhotoFunPageProperties::NormalPage, book->theme());
    ETCommandModifyModel command(QStringLiteral("Modell"), before, book->createMemento(), false);
    // The two changes end up in separate entries: the product type in the model's, the inserted
    // page in the page list's.
    QCOMPARE(texts(command.commands()),
             (QStringList{QStringLiteral("Model setzen"), QStringLiteral("PageListModel setzen")}));
    QCOMPARE(command.pageBefore(), first);
    // Called directly on the command, without the undo manager, so the result does not depend on
    // the queue or its brackets.
    command.undo();
    QCOMPARE(book->productType(), ETProductType(QStringLiteral("ALB15")));
    QCOMPARE(book->numberOfNormalPages(), 2);
    command.redo();
    QCOMPARE(book->productType(), ETProductType(QStringLiteral("ALB16")));
    QCOMPARE(book->numberOfNormalPages(), 3);
}

void TestCommands::setModelLeavesTheBookFlag()
{
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    const ETMementoPtr before = book->createMemento();
    book->setPageNumbersVisible(true);
    book->initTheme(ETTheme(QStringLiteral("winter")));
    ETCommandSetModel command(QStringLiteral("Model setzen"), before, book->createMemento());
    command.undo();
    QCOMPARE(book->themeId(), QStringLiteral("normal"));
    // This command restores the theme but leaves the page number flag as it is, so undoing it
    // alone does not bring back the whole book.
    QVERIFY(book->pageNumbersVisible());
    // The photo book's own restore brings the flag back.
    book->applyMemento(before.get());
    QVERIFY(!book->pageNumbersVisible());
}

void TestCommands::emptiness()
{
    DocumentFixture fixture;
    TestFrame *frame = fixture.addFrame(fixture.book(2)->pages().at(3), QRect(0, 0, 10, 10));
    const ETMementoPtr state = frame->createMemento();
    // Two mementos taken separately from an unchanged frame make an empty command: the content
    // counts, not the object.
    QVERIFY(ETCommandModifyArea(QStringLiteral("x"), state, frame->createMemento()).isEmpty());
    // A missing memento also makes the command empty, so that it is dropped instead of being run
    // with nothing to apply.
    QVERIFY(ETCommandModifyArea(QStringLiteral("x"), state, nullptr).isEmpty());
    QVERIFY(ETCommandNewArea(QStringLiteral("x"), nullptr).isEmpty());

    frame->moveBy(QPoint(1, 1));
    const ETMementoPtr moved = frame->createMemento();
    ETCommandMacro macro(QStringLiteral("m"),
                         {std::make_shared<ETCommandModifyArea>(QStringLiteral("same"), state, state),
                          std::make_shared<ETCommandModifyArea>(QStringLiteral("moved"), state, moved)});
    // The call removes the entry whose two states are equal. Asking a second time must give the
    // same answer and remove nothing more.
    QVERIFY(!macro.isEmpty());
    QCOMPARE(texts(macro.commands()), QStringList{QStringLiteral("moved")});
    QVERIFY(!macro.isEmpty());
    QCOMPARE(macro.commands().size(), 1);
    QCOMPARE(ETCommandMacro(QStringLiteral("none")).page(true), nullptr);
}

void TestCommands::dump_data()
{
    QTest::addColumn<int>("indent");
    QTest::addColumn<QString>("line");
    QTest::newRow("two") << 2 << QStringLiteral("  save");
    // The indent is not carried over one to one for larger values: 2 gives two blanks, 9 gives
    // seven.
    QTest::newRow("nine") << 9 << QStringLiteral("       save");
    QTest::newRow("none") << 0 << QStringLiteral("save");
}

void TestCommands::dump()
{
    QFETCH(int, indent);
    QFETCH(QString, line);
    // Has to exist before dump() is called and stays in force until the end of the slot.
    const LumoTest::DebugLinesOn debugLines;
    QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
    ETCommandSave().dump(indent);
}

LUMO_TEST(TestCommands)
#include "tst_commands.moc"
