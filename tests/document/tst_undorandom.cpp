/*
 * Tests undo and redo by performing random edits on a photo book and comparing the whole document
 * with earlier descriptions of it. RandomEditor wraps each edit in a macro, takes mementos before
 * and after the change and pushes them as a command, while describe() turns pages and areas into
 * text. The test keeps one description per recorded step, walks the history back to the start and
 * forward again, then cuts it in the middle and repeats the walk with new steps. All commands go
 * through the one ETUndoManager::instance().
 */
#include "documentfixture.h"
#include "lumotest.h"

#include "document/etcommandmodel.h"
#include "document/etcommandpage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"
#include "editor/etphotofundialogfactory.h"
#include "templates/etphotofuntemplate.h"

#include <QHash>
#include <QRandomGenerator>

namespace {

// Undoing a removed area logs its insertion every time; hundreds of those hide the rest.
QtMessageHandler undoRandomPreviousHandler = nullptr;

// Drops only the message that matches this text exactly; everything else goes on to the handler
// that was active before. That handler must have been stored by init() before a message arrives.
void undoRandomQuietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1String("Fehler: ETPhotoFunPage::insertArea. Geht nicht richtig!"))
        return;
    undoRandomPreviousHandler(type, context, message);
}

// Runs random user actions on a photo book, each as one undo step, and describes the
// document after each of them.
class RandomEditor
{
public:
    // The seed fixes the sequence of random numbers, and it is part of the row name, so a failing
    // row tells which one to run again. The locked template is kept apart from the four papers
    // because applyTemplate switches it on and off.
    RandomEditor(DocumentFixture &fixture, quint32 seed)
        : m_fixture(fixture)
        , m_random(seed)
        , m_book(fixture.book(4))
    {
        for (int i = 0; i < 4; ++i)
            m_templates.append(fixture.addTemplate(QStringLiteral("paper-%1").arg(i), i < 2 ? 1 : 16));
        m_lock = fixture.addTemplate(QStringLiteral("locked"), 2);
        m_lock->setLocked(true);
    }

    // One user action; false when it recorded nothing.
    bool step()
    {
        // The position in the queue tells whether anything was recorded. An action that finds no
        // area, or meets a page limit, pushes nothing, and the macro around it must then leave the
        // position alone.
        const int before = undo()->commandQueue().current();
        const QString name = QStringLiteral("Aktion");
        undo()->beginMacro(name);
        if (m_random.bounded(8) == 0) {
            // A nested macro of two or three actions.
            const int count = 2 + m_random.bounded(2);
            // Each inner action has its own macro inside the outer one, so two or three of them
            // still have to be undone by a single undo().
            for (int i = 0; i < count; ++i) {
                undo()->beginMacro(QStringLiteral("innen"));
                action();
                undo()->endMacro(QStringLiteral("innen"));
            }
        } else {
            action();
        }
        undo()->endMacro(name);
        return undo()->commandQueue().current() != before;
    }

    // Two states count as equal when these texts are equal, so a property that is not printed here
    // is not tested. Add new undoable properties to the lines below.
    QString describe()
    {
        QStringList lines;
        for (ETPhotoFunPage *page : m_book->pages()) {
            QStringList templates;
            for (ETPhotoFunTemplate *photoFunTemplate : page->background()->templates())
                templates << photoFunTemplate->name();
            lines << QStringLiteral("page %1 type %2 number %3 templates %4")
                         .arg(id(page))
                         .arg(page->pageType())
                         .arg(page->pageNumber())
                         .arg(templates.join(QLatin1Char(',')));
            for (const ETPhotoFunArea *area : page->areas()) {
                const QRect rect = area->positionRect();
                // An area is listed under the page that holds it, while "on" prints the page it
                // names as its parent, so a disagreement between the two becomes visible.
                lines << QStringLiteral("  area %1 on %2 type %3 at %4,%5 %6x%7 turned %8 z %9 resizable %10 "
                                        "border %11 %12")
                             .arg(id(area))
                             .arg(id(area->parentPage()))
                             .arg(area->areaType())
                             .arg(rect.x())
                             .arg(rect.y())
                             .arg(rect.width())
                             .arg(rect.height())
                             .arg(area->rotation())
                             .arg(QString::number(area->zPosition(), 'g', 17))
                             .arg(area->isResizable())
                             .arg(area->borderWidth())
                             .arg(area->borderColor().name());
            }
        }
        return lines.join(QLatin1Char('\n'));
    }

private:
    static ETUndoManager *undo() { return ETUndoManager::instance(); }

    // Numbers objects in the order they are first seen: the first gets 1, the next 2, and asking
    // for the first again gives 1. Null is 0. The key is the address, so undo has to bring back
    // the same object; an equal copy elsewhere would get a new number and fail the comparison.
    int id(const void *object)
    {
        if (!object)
            return 0;
        return *m_ids.insert(object, m_ids.value(object, m_ids.size() + 1));
    }

    ETPhotoFunPage *randomPage() { return m_book->pages().at(m_random.bounded(int(m_book->pages().size()))); }

    // Draws from the areas of all pages and returns null when there are none, which callers have
    // to handle.
    ETPhotoFunArea *randomArea()
    {
        const ETPhotoFunAreaList areas = m_book->pageListModel()->areas(ETPhotoFunArea::AllTypes);
        return areas.size() > 0 ? areas.at(m_random.bounded(int(areas.size()))) : nullptr;
    }

    QRect randomRect()
    {
        // The position lies within 0 to 1799 and 0 to 2699, and each side is 50 to 499 long, so a
        // rectangle is never empty.
        return QRect(m_random.bounded(1800), m_random.bounded(2700), 50 + m_random.bounded(450),
                     50 + m_random.bounded(450));
    }

    // The caller takes the memento before its change; the one after is taken here, so the change
    // has to be complete by now.
    void pushPage(ETPhotoFunPage *page, const ETMementoPtr &before)
    {
        undo()->push(new ETCommandModifyPage(QStringLiteral("Seite"), before, page->createMemento()));
    }

    void action()
    {
        // One of eleven equally likely numbers is drawn. Two of them add an area and one deletes
        // an area, so additions come up twice as often.
        switch (m_random.bounded(11)) {
        case 0:
        case 1:
            addArea();
            break;
        case 2:
            deleteArea();
            break;
        case 3:
            // Moves by -100 to 99 sideways and always by 30 in y.
            changeArea([this](ETPhotoFunArea *area) { area->moveBy(QPoint(m_random.bounded(200) - 100, 30)); });
            break;
        case 4:
            changeArea([this](ETPhotoFunArea *area) {
                if (m_random.bounded(2))
                    area->rotateClockwise();
                else
                    area->rotateBy(m_random.bounded(360));
            });
            break;
        case 5:
            if (ETPhotoFunArea *area = randomArea()) {
                // The answer is queued only once an area is found, so none is left over for a
                // later dialog. No command is pushed here; what gets recorded comes from
                // editBorder() itself.
                ETPhotoFunDialogFactory::queueBorderAnswer(
                    {true, m_random.bounded(60), QColor::fromRgb(m_random.generate() | 0xff000000),
                     int(m_random.bounded(3))});
                area->editBorder();
            }
            break;
        case 6:
            restack();
            break;
        case 7:
            applyTemplate();
            break;
        case 8:
            addPage();
            break;
        case 9:
            removePage();
            break;
        default:
            changeArea([this](ETPhotoFunArea *area) { area->setPosition(randomRect()); });
            break;
        }
    }

    void addArea()
    {
        ETPhotoFunPage *page = randomPage();
        // The memento has to precede addArea, or undo would return to a page that already holds
        // the new area.
        const ETMementoPtr before = page->createMemento();
        ETPhotoFunArea *area = nullptr;
        if (m_random.bounded(3) == 0)
            area = new TestTextArea(page, randomRect(), QStringLiteral("Text"));
        else
            area = new TestFrame(page, randomRect(), m_random.bounded(4) * 90);
        page->addArea(area, true);
        pushPage(page, before);
    }

    void deleteArea()
    {
        ETPhotoFunArea *area = randomArea();
        if (!area)
            return;
        // As the editor records it: the others of the spread move down.
        ETPhotoFunPage *page = area->parentPage();
        // The same bundle supplies both mementos, so they cover the same pages. It is fetched
        // while the area is still on its page.
        const ETPhotoFunPageBundle bundle = page->pageBundle();
        const ETMementoPtr before = bundle.createMemento();
        page->deleteArea(area, false);
        undo()->push(new ETCommandModifyPageBundle(QStringLiteral("Löschen"), before, bundle.createMemento()));
    }

    // Takes the memento, applies the change and pushes both states. With no area it returns before
    // change is called, so the random numbers used inside change are not drawn either.
    template<class Change>
    void changeArea(Change change)
    {
        ETPhotoFunArea *area = randomArea();
        if (!area)
            return;
        const ETMementoPtr before = area->createMemento();
        change(area);
        undo()->pushModifyArea(QStringLiteral("Bereich"), before, area->createMemento(), m_random.bounded(2));
    }

    void restack()
    {
        ETPhotoFunArea *area = randomArea();
        if (!area)
            return;
        const ETPhotoFunPageBundle bundle = area->parentPage()->pageBundle();
        const ETMementoPtr before = bundle.createMemento();
        // The values run from -0.5 to 10.5 in steps of one. A draw of 3 gives 2.5, which lies
        // between the whole positions 2 and 3.
        area->setZPosition(m_random.bounded(12) - 0.5, true);
        undo()->push(new ETCommandModifyPageBundle(QStringLiteral("Reihenfolge"), before, bundle.createMemento()));
    }

    void applyTemplate()
    {
        ETPhotoFunPage *page = randomPage();
        const ETPhotoFunPageBundle bundle = page->pageBundle();
        const ETMementoPtr before = bundle.createMemento();
        // With four papers the draw is 0 to 5: 0 to 3 add that paper, 4 and 5 toggle the lock. A
        // third of the draws therefore locks an unlocked page or unlocks a locked one.
        const int choice = m_random.bounded(int(m_templates.size()) + 2);
        if (choice < m_templates.size())
            page->background()->addTemplate(m_templates.at(choice));
        else if (page->isLocked())
            page->removeTemplate(m_lock);
        else
            page->background()->addTemplate(m_lock);
        page->notifyChanged();
        undo()->push(new ETCommandModifyPageBundle(QStringLiteral("Vorlage"), before, bundle.createMemento()));
    }

    void addPage()
    {
        if (m_book->numberOfNormalPages() >= 10)
            return;
        ETPhotoFunPageListModel *pages = m_book->pageListModel();
        const ETMementoPtr before = pages->createMemento();
        // The row is at least 2 and at most the last existing one, so the first two pages keep
        // their places and a new page is never appended behind the last. The book must have more
        // than two pages.
        const int row = 2 + m_random.bounded(m_book->numberOfPages() - 2);
        ETPhotoFunPage *page = m_book->insertPage(row, ETPhotoFunPageProperties::NormalPage, m_book->theme());
        // The frame is added before the second memento, so page and frame belong to the same
        // command.
        if (m_random.bounded(2))
            m_fixture.addFrame(page, randomRect());
        undo()->push(new ETCommandModifyPageListModel(QStringLiteral("Seiten"), before, pages->createMemento()));
    }

    void removePage()
    {
        if (m_book->numberOfNormalPages() <= 2)
            return;
        ETPhotoFunPageListModel *pages = m_book->pageListModel();
        const ETMementoPtr before = pages->createMemento();
        // With four normal pages this draws a row from 3 to 6; rows 0 to 2 are never removed. The
        // check above keeps at least two normal pages when a removal starts from three or more.
        pages->removePage(3 + m_random.bounded(m_book->numberOfNormalPages()));
        undo()->push(new ETCommandModifyPageListModel(QStringLiteral("Seiten"), before, pages->createMemento()));
    }

    DocumentFixture &m_fixture;
    QRandomGenerator m_random;
    ETPhotoFunModel *m_book;
    QList<ETPhotoFunTemplate *> m_templates;
    ETPhotoFunTemplate *m_lock;
    QHash<const void *, int> m_ids;
};

// The first line where two descriptions differ, so that a failure shows what went wrong.
QString undoRandomDifference(const QString &actual, const QString &expected)
{
    const QStringList a = actual.split(QLatin1Char('\n'));
    const QStringList b = expected.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString left = a.value(i, QStringLiteral("(none)"));
        const QString right = b.value(i, QStringLiteral("(none)"));
        if (left != right)
            return QStringLiteral("line %1: %2 / expected %3").arg(i).arg(left, right);
    }
    return QString();
}

} // namespace

class TestUndoRandom : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row and cleanup() after it, so the quiet handler is active only
    // during a row and never becomes its own predecessor.
    void init() { undoRandomPreviousHandler = qInstallMessageHandler(undoRandomQuietHandler); }
    void cleanup() { qInstallMessageHandler(undoRandomPreviousHandler); }
    void undoAndRedoMeetEverySnapshot_data();
    void undoAndRedoMeetEverySnapshot();
};

void TestUndoRandom::undoAndRedoMeetEverySnapshot_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 7u, 19u, 2024u, 31337u, 424242u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestUndoRandom::undoAndRedoMeetEverySnapshot()
{
    QFETCH(quint32, seed);
    DocumentFixture fixture;
    RandomEditor editor(fixture, seed);
    ETUndoManager *undo = ETUndoManager::instance();

    // Entry 0 is the untouched book, and entry i is the state after i recorded steps. Everything
    // below relies on this pairing of list and undo queue.
    QStringList snapshots{editor.describe()};
    auto act = [&](int actions) {
        for (int action = 0; action < actions; ++action) {
            if (editor.step())
                snapshots << editor.describe();
            else
                QCOMPARE(undoRandomDifference(editor.describe(), snapshots.last()), QString());
        }
    };
    auto undoAndRedoAll = [&]() {
        // Starts one before the last entry, which is the current state: three entries mean two
        // undos, meeting entries 1 and 0. The index is signed so that the loop can end below zero.
        for (qsizetype i = snapshots.size() - 2; i >= 0; --i) {
            QVERIFY(undo->undo());
            QCOMPARE(undoRandomDifference(editor.describe(), snapshots.at(i)), QString());
        }
        // An empty history at entry 0 also shows that creating the book and the templates left no
        // step behind.
        QVERIFY(!undo->canUndo());
        for (qsizetype i = 1; i < snapshots.size(); ++i) {
            QVERIFY(undo->redo());
            QCOMPARE(undoRandomDifference(editor.describe(), snapshots.at(i)), QString());
        }
        QVERIFY(!undo->canRedo());
    };

    act(120);
    // At least 60 of the 120 attempts have to be recorded, so a run in which most actions gave up
    // does not pass unnoticed.
    QVERIFY(snapshots.size() > 60);
    undoAndRedoAll();

    // Undone steps that new actions cut off are gone, with the pages and areas only they
    // still held.
    const qsizetype kept = snapshots.size() / 2;
    // Each undo drops one entry, so the last one stays the current state. From 101 entries, 51
    // undos leave 50, and the document is at entry 49.
    while (snapshots.size() > kept) {
        QVERIFY(undo->undo());
        snapshots.removeLast();
    }
    QCOMPARE(undoRandomDifference(editor.describe(), snapshots.last()), QString());
    act(40);
    // The new steps must have replaced the undone ones, so nothing of the old branch can be
    // redone.
    QVERIFY(!undo->canRedo());
    // Walks the kept and the new steps together, across the point where the history was cut.
    undoAndRedoAll();
}

LUMO_TEST(TestUndoRandom)
#include "tst_undorandom.moc"
