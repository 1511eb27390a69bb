/*
 * Checks the calendar grid area: which renderer a layout number selects, what a parameter change,
 * an undo and an export do to a grid, and how templates configure or create one. Grids get their
 * settings from calendariumLayout() and either stand alone or go onto a page of a DocumentFixture
 * through addGrid(). The layout in force is read from the renderer's class name, not just from the
 * stored number. The template tests share monthGridTemplate(), whose slot carries the settings.
 * The dialog hook, the layout file and the recorded boxes live outside the test objects, so the
 * order of setting and clearing them matters.
 */
#include "documentfixture.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "calendar/etcalendariumrenderer.h"
#include "core/etplatformindependent.h"
#include "document/etmementoarea.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etundomanager.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateareadefinition.h"
#include "templates/etphotofuntemplatelist.h"
#include "ui/etrequestercontroller.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {

// Fields other than the layout and the colour schema keep their defaults, so two calls with the
// same arguments compare equal. mementoComparison() builds on that.
ETCalendariumParameters calendariumLayout(int layoutType, const QString &colours = QString())
{
    ETCalendariumParameters parameters;
    parameters.setLayoutType(layoutType);
    parameters.setColorSchemaName(colours);
    return parameters;
}

// The grid is handed over to the page by addArea(), and the callers use the returned pointer just
// to look at it and never delete it.
ETPhotoFunCalendarium *addGrid(ETPhotoFunPage *page, int layoutType, const QRect &rect = QRect(100, 100, 800, 600))
{
    auto *grid = new ETPhotoFunCalendarium(page, rect, 0, calendariumLayout(layoutType));
    page->addArea(grid, true);
    return grid;
}

// A calendar template of the month pages with one calendar slot of the layout.
ETPhotoFunTemplate *monthGridTemplate(DocumentFixture &fixture, int layoutType, const QString &colours)
{
    ETPhotoFunTemplate *photoFunTemplate = fixture.addEmptyTemplate(QStringLiteral("Kalendarium"));
    photoFunTemplate->setCategory(QStringLiteral("Calendarium"));
    // The page type decides where the template fits: calendarTemplate() expects the month page at
    // index 1 to accept it and the front at index 0 to refuse it.
    photoFunTemplate->setPageType(ETPhotoFunPageProperties::DuplexMonthCalendar);
    photoFunTemplate->setTotalSize(QSize(2100, 1000));
    ETPhotoFunTemplateAreaDefinition slot;
    slot.setType(ETPhotoFunTemplateAreaDefinition::CalendarType);
    // The slot lies inside the total size of 2100 x 1000: its right edge is 100 + 1900 = 2000 and
    // its bottom 500 + 450 = 950.
    slot.setRect(QRect(100, 500, 1900, 450));
    slot.setAlign(ETPhotoFunTemplateAreaDefinition::AlignAnywhere);
    slot.setCalendariumParameters(calendariumLayout(layoutType, colours));
    photoFunTemplate->addAreaDefinition(slot);
    return photoFunTemplate;
}

} // namespace

class TestCalendarium : public QObject
{
    Q_OBJECT

private slots:
    void rendererByLayout_data();
    void rendererByLayout();
    void parametersWithOrWithoutNewRenderer();
    void qualityBySize_data();
    void qualityBySize();
    void neverDeletableNeverEmpty();
    void layoutChangeUndone();
    void mementoComparison();
    void editingGoesToTheDialogHook();
    void layoutTemplateExport();
    void calendarTemplate_data();
    void calendarTemplate();
    void templateSlotMakesAGrid();
};

void TestCalendarium::rendererByLayout_data()
{
    QTest::addColumn<int>("layoutType");
    QTest::addColumn<QString>("renderer");
    QTest::newRow("0 default") << 0 << "ETCalendariumRendererMonthOnly";
    QTest::newRow("1") << 1 << "ETCalendariumRendererOneWeekPerRow";
    QTest::newRow("2") << 2 << "ETCalendariumRendererTwoWeeksPerRow";
    QTest::newRow("3 month only") << 3 << "ETCalendariumRendererMonthOnly";
    QTest::newRow("4") << 4 << "ETCalendariumRendererOneDayPerRow";
    QTest::newRow("5") << 5 << "ETCalendariumRendererOneColumnPerWeek";
    QTest::newRow("6") << 6 << "ETCalendariumRendererYear";
    QTest::newRow("7") << 7 << "ETCalendariumRendererYearOnly";
    QTest::newRow("8") << 8 << "ETCalendariumRendererOneRow";
    // Numbers outside 0 to 8 fall back to the month-only renderer on both sides of the range. A
    // grid therefore has a renderer even with a layout number it does not know.
    QTest::newRow("9 unknown") << 9 << "ETCalendariumRendererMonthOnly";
    QTest::newRow("-1 unknown") << -1 << "ETCalendariumRendererMonthOnly";
}

void TestCalendarium::rendererByLayout()
{
    QFETCH(int, layoutType);
    QFETCH(QString, renderer);
    // Built from a bare geometry, without a page: choosing the renderer and measuring the layout
    // must work before the grid is placed anywhere.
    const ETPhotoFunCalendarium grid(ETPhotoFunAreaGeometry(), calendariumLayout(layoutType));
    QVERIFY(grid.renderer());
    QCOMPARE(QString::fromLatin1(grid.renderer()->metaObject()->className()), renderer);
    QCOMPARE(grid.renderer()->area(), &grid);
    // The grid wants the size its layout measures.
    QCOMPARE(grid.defaultSize(), grid.renderer()->size());
    // The comparison above would also hold for two empty sizes, so the size is checked on its own.
    QVERIFY(!grid.defaultSize().isEmpty());
}

void TestCalendarium::parametersWithOrWithoutNewRenderer()
{
    ETPhotoFunCalendarium grid(ETPhotoFunAreaGeometry(), calendariumLayout(1));
    const ETCalendariumRenderer *first = grid.renderer();

    // Layout, colours and font all differ from the grid's, which shows exactly which of them a
    // call without a new renderer leaves out.
    ETCalendariumParameters year = calendariumLayout(6, QStringLiteral("Blau"));
    year.setFontName(QStringLiteral("Liberation Serif"));
    // With false the colours and the font are taken over, but the layout type stays 1, because the
    // renderer that is kept was chosen for that layout.
    grid.setParameters(year, false);
    QCOMPARE(grid.parameters().layoutType(), 1);
    QCOMPARE(grid.parameters().colorSchemaName(), QStringLiteral("Blau"));
    QCOMPARE(grid.parameters().fontName(), QStringLiteral("Liberation Serif"));
    QCOMPARE(grid.renderer(), first);
    // The kept renderer has to receive the new parameters as well, or it would go on with the old
    // colours and font.
    QCOMPARE(grid.renderer()->parameters(), grid.parameters());

    // With true the layout type 6 is taken over too and the renderer is exchanged. The pointer in
    // first is not used after this call.
    grid.setParameters(year, true);
    QCOMPARE(grid.parameters(), year);
    QCOMPARE(grid.renderer()->metaObject()->className(), "ETCalendariumRendererYear");
    QCOMPARE(grid.renderer()->area(), &grid);
}

void TestCalendarium::qualityBySize_data()
{
    // Against the size the layout wants.
    QTest::addColumn<QSize>("delta");
    QTest::addColumn<bool>("good");
    // The limit is inclusive: a grid of exactly the wanted size is good, and a single unit less in
    // one direction is not.
    QTest::newRow("exactly the renderer's size") << QSize(0, 0) << true;
    QTest::newRow("larger") << QSize(1500, 150) << true;
    QTest::newRow("one unit too narrow") << QSize(-1, 0) << false;
    QTest::newRow("one unit too low") << QSize(0, -1) << false;
    // Width and height count separately. 1600 units of extra width do not make up for 50 missing
    // in height.
    QTest::newRow("wide but low") << QSize(1600, -50) << false;
}

void TestCalendarium::qualityBySize()
{
    QFETCH(QSize, delta);
    QFETCH(bool, good);
    // The wanted size comes from the layout, not from the rectangle, so a throwaway grid of 10 x
    // 10 is enough to measure it.
    const QSize wanted = ETPhotoFunCalendarium(nullptr, QRect(0, 0, 10, 10), 0, calendariumLayout(1)).defaultSize();
    // The sum is taken per direction: a delta of (-1, 0) gives the wanted height and one unit less
    // than the wanted width.
    const ETPhotoFunCalendarium grid(nullptr, QRect(QPoint(10, 10), wanted + delta), 0, calendariumLayout(1));
    QCOMPARE(grid.isQualityOk(), good);
}

void TestCalendarium::neverDeletableNeverEmpty()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.calendar(1)->pages().at(1);
    ETPhotoFunCalendarium *grid = addGrid(page, 1);
    // Rules out the page as the reason: the grid itself refuses to be deleted, although the page
    // is open for changes and the grid can be resized.
    QVERIFY(!page->isLocked());
    QVERIFY(grid->isResizable());
    QVERIFY(!grid->isDeletable());
    QVERIFY(!grid->isEmpty());
    QVERIFY(grid->isCalendarium());
    QVERIFY(grid->isOfType(ETPhotoFunArea::CalendariumType));
    // A grid has no text of its own and still does not count as empty, so an emptiness test for
    // grids must not go by text().
    QVERIFY(grid->text().isEmpty());
    QVERIFY(!page->areas().hasNoContent());
}

void TestCalendarium::layoutChangeUndone()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.calendar(1)->pages().at(1);
    ETPhotoFunCalendarium *grid = addGrid(page, 1);
    // The state has to be taken before setParameters(), since the undo step consists of nothing
    // but the two mementos.
    const ETMementoPtr before = grid->createMemento();

    grid->setParameters(calendariumLayout(6, QStringLiteral("Grün")), true);
    ETUndoManager *undo = ETUndoManager::instance();
    // The change is already made at this point; the push records it. The last argument puts the
    // step into macro brackets of its own.
    undo->pushModifyArea(QStringLiteral("Kalender"), before, grid->createMemento(), true);
    QCOMPARE(grid->renderer()->metaObject()->className(), "ETCalendariumRendererYear");

    for (int round = 0; round < 3; ++round) {
        // Undo has to bring back the renderer along with the number, or the grid would report
        // layout 1 and still draw a year.
        QVERIFY(undo->undo());
        QCOMPARE(grid->parameters().layoutType(), 1);
        QCOMPARE(grid->renderer()->metaObject()->className(), "ETCalendariumRendererOneWeekPerRow");
        // Undone exactly, however often: grids are never renumbered, so z must not sink.
        QVERIFY(grid->createMemento()->equals(before.get()));
        QVERIFY(undo->redo());
        QCOMPARE(grid->parameters().colorSchemaName(), QStringLiteral("Grün"));
        QCOMPARE(grid->renderer()->metaObject()->className(), "ETCalendariumRendererYear");
    }
}

void TestCalendarium::mementoComparison()
{
    DocumentFixture fixture;
    ETPhotoFunModel *calendar = fixture.calendar(2);
    // A fixed start date keeps the month of the page independent of the day on which the test
    // runs.
    calendar->setStartDate(QDate(2024, 3, 1));
    ETPhotoFunPage *page = calendar->pages().at(1);
    ETPhotoFunCalendarium *grid = addGrid(page, 2);

    const ETMementoPtr first = grid->createMemento();
    // The cast is unchecked. It holds because a calendar grid's createMemento() delivers this
    // memento type, and it must change along with it.
    const auto *snapshot = static_cast<const ETMementoCalendarium *>(first.get());
    // Year and month in the memento come from the page's date, while the layout settings come from
    // the grid.
    QCOMPARE(snapshot->year(), page->calendarDate().year());
    QCOMPARE(snapshot->month(), page->calendarDate().month());
    QCOMPARE(snapshot->parameters(), grid->parameters());
    QVERIFY(grid->createMemento()->equals(first.get()));

    grid->setParameters(calendariumLayout(2, QStringLiteral("Rot")), true);
    QVERIFY(!grid->createMemento()->equals(first.get()));
    // Setting equal parameters again restores equality, although they are a new object: mementos
    // compare by value, and going through a renderer change leaves no trace in them.
    grid->setParameters(calendariumLayout(2), true);
    QVERIFY(grid->createMemento()->equals(first.get()));
    // The border belongs to the area in general and not to the calendar settings, so the
    // comparison has to cover both parts.
    grid->setBorderWidth(5);
    QVERIFY(!grid->createMemento()->equals(first.get()));
}

void TestCalendarium::editingGoesToTheDialogHook()
{
    ETPhotoFunCalendarium grid(ETPhotoFunAreaGeometry(), calendariumLayout(1));
    QList<ETPhotoFunCalendarium *> opened;
    // The hook is static and holds a reference to the local list, so it has to be removed before
    // the list goes out of scope. It plays the dialog and switches the grid to layout 8 while the
    // call is still running.
    ETPhotoFunCalendarium::setSchemaDialogHook([&opened](ETPhotoFunCalendarium *area) {
        opened.append(area);
        area->setParameters(calendariumLayout(8), true);
    });
    QVERIFY(grid.startEditing());
    grid.editContent();
    // Called by name through the meta-object. A misspelt or removed slot would not stop the build;
    // it would show as a missing third entry in opened.
    QMetaObject::invokeMethod(&grid, "EditCalendarium");
    ETPhotoFunCalendarium::setSchemaDialogHook({});
    // The extra parentheses keep the commas of the list from being read as separators of macro
    // arguments.
    QCOMPARE(opened, (QList<ETPhotoFunCalendarium *>{&grid, &grid, &grid}));
    QCOMPARE(grid.renderer()->metaObject()->className(), "ETCalendariumRendererOneRow");

    // Without a dialog nothing opens and nothing changes.
    QTest::ignoreMessage(QtWarningMsg, "ETPhotoFunCalendarium::editContent: no calendar settings dialog here");
    grid.editContent();
    // Layout 8 is what the hook set earlier, so the call without a hook has left the grid alone.
    QCOMPARE(grid.parameters().layoutType(), 8);
}

void TestCalendarium::layoutTemplateExport()
{
    ETCalendariumParameters parameters = calendariumLayout(1, QStringLiteral("Blau"));
    parameters.setLayoutSchemaName(QStringLiteral("Woche"));
    parameters.setFontName(QStringLiteral("Arial"));
    parameters.setMonthOffset(1);
    ETPhotoFunCalendarium grid(nullptr, QRect(30, 40, 1200, 700), 0, parameters);

    const QString file = ETPhotoFunCalendarium::layoutTemplateFile();
    QVERIFY(file.startsWith(ETPlatformIndependent::userDataDirectory() + QLatin1Char('/')));
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("CalenderTemplate.xml"));
    // An older file must go first, or the test could read the result of an earlier run and pass
    // without anything being written.
    QFile::remove(file);
    QMetaObject::invokeMethod(&grid, "SaveCalendariumParametersToFile");

    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QDomElement root = LumoTest::parseElement(QString::fromUtf8(written.readAll()));
    QCOMPARE(root.tagName(), QStringLiteral("calendararea"));
    // Width and height stem from the grid's rectangle, 1200 x 700, and the other attributes from
    // its parameters.
    QCOMPARE(root.attribute(QStringLiteral("width")), QStringLiteral("1200"));
    QCOMPARE(root.attribute(QStringLiteral("height")), QStringLiteral("700"));
    QCOMPARE(root.attribute(QStringLiteral("colorschema")), QStringLiteral("Blau"));
    QCOMPARE(root.attribute(QStringLiteral("layoutschema")), QStringLiteral("Woche"));
    QCOMPARE(root.attribute(QStringLiteral("offsetmonth")), QStringLiteral("1"));
    written.close();

    // A place that cannot be written is left as it is; the user hears which file failed.
    QVERIFY(QFile::remove(file));
    // A directory under the file's own name makes the writing fail whatever rights the user has.
    QVERIFY(QDir().mkpath(file));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not write the layout template"));
    ETRequesterController::clearRecordedBoxes();
    // The answer is queued beforehand, so that the message box is answered without a user.
    // Clearing the recorded boxes first makes the later count of one meaningful.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    grid.SaveCalendariumParametersToFile();
    QVERIFY(QFileInfo(file).isDir());
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first().text.contains(QStringLiteral("CalenderTemplate.xml konnte nicht geschrieben werden")));
    // The directory must go again, because it would block the next export to this path.
    QVERIFY(QDir().rmdir(file));
}

void TestCalendarium::calendarTemplate_data()
{
    QTest::addColumn<int>("pageIndex");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("templateLayout");
    QTest::addColumn<QList<bool>>("taken");
    // The page holds grids of the layouts 1, 3 and 6, in that order.
    QTest::newRow("week row takes a one-row template") << 1 << false << 8 << QList<bool>{true, false, false};
    // The list follows the order of the grids: layout 7 reaches the third one, which has layout 6,
    // and passes over 1 and 3.
    QTest::newRow("the year grid takes a year-only one") << 1 << false << 7 << QList<bool>{false, false, true};
    QTest::newRow("month only takes month only") << 1 << false << 3 << QList<bool>{false, true, false};
    // Layouts 0 and 3 use the same renderer, yet 0 does not reach the grid with layout 3. The
    // match goes by layout number, not by renderer.
    QTest::newRow("the default layout fits no grid") << 1 << false << 0 << QList<bool>{false, false, false};
    QTest::newRow("a locked page refuses") << 1 << true << 8 << QList<bool>{false, false, false};
    QTest::newRow("the calendar front refuses a month template") << 0 << false << 8
                                                                 << QList<bool>{false, false, false};
}

void TestCalendarium::calendarTemplate()
{
    QFETCH(int, pageIndex);
    QFETCH(bool, locked);
    QFETCH(int, templateLayout);
    QFETCH(QList<bool>, taken);
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.calendar(1)->pages().at(pageIndex);
    // The lock comes from a locked template in the page's background, so it has to be there before
    // the calendar template is applied.
    if (locked) {
        ETPhotoFunTemplate *lock = fixture.addTemplate(QStringLiteral("gesperrt"));
        lock->setLocked(true);
        page->background()->addTemplate(lock);
    }
    const QList<int> layouts{1, 3, 6};
    QList<ETPhotoFunCalendarium *> grids;
    for (int layout : layouts)
        grids.append(addGrid(page, layout));
    const qsizetype areasBefore = page->areas().size();

    ETPhotoFunTemplate *photoFunTemplate = monthGridTemplate(fixture, templateLayout, QStringLiteral("Sommer"));
    // Giving grids their settings does not count as applying a template.
    QVERIFY(!page->setTemplates(ETPhotoFunTemplateList(photoFunTemplate), 0));
    // The slot must go into a grid that is already there and not add another one.
    QCOMPARE(page->areas().size(), areasBefore);

    for (int i = 0; i < grids.size(); ++i) {
        const ETCalendariumParameters parameters = grids.at(i)->parameters();
        // With template layout 7 the grids end up as 1, 3 and 7; those not taken keep their own
        // number.
        QCOMPARE(parameters.layoutType(), taken.at(i) ? templateLayout : layouts.at(i));
        // Where a template of layout 3 meets the grid of layout 3 the number stays the same, so
        // the colour schema is what proves the transfer. Comparing two truth values also catches a
        // grid that was changed but should not have been.
        QCOMPARE(parameters.colorSchemaName() == QLatin1String("Sommer"), taken.at(i));
    }
}

void TestCalendarium::templateSlotMakesAGrid()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.calendar(1)->pages().at(1);
    const QDomElement element = LumoTest::parseElement(QStringLiteral(
        "<calendararea left=\"100\" top=\"500\" width=\"1900\" height=\"450\" type=\"CALENDAR_TWO_WEEKS\" "
        "colorschema=\"Blau\" font=\"Liberation Sans\" fontsize=\"2\"/>"));
    ETPhotoFunTemplate *layout = monthGridTemplate(fixture, 1, QString());
    layout->setCategory(QStringLiteral("Layouts"));
    ETPhotoFunTemplateAreaDefinition slot(layout, element, ETPhotoFunTemplateAreaDefinition::CalendarType);
    // Layout 2 comes from the type in the XML element. The template passed along has a slot of
    // layout 1, which must not show through.
    QCOMPARE(slot.calendariumParameters().layoutType(), 2);
    QCOMPARE(slot.calendariumParameters().fontName(), QStringLiteral("Liberation Sans"));

    ETPhotoFunTemplate *twoWeeks = fixture.addEmptyTemplate(QStringLiteral("Zwei Wochen"));
    twoWeeks->setTotalSize(QSize(2100, 1000));
    twoWeeks->addAreaDefinition(slot);
    const QList<ETPhotoFunArea *> areas = twoWeeks->createAreas(page);
    QCOMPARE(areas.size(), 1);
    // createAreas() leaves the new area to the caller. Declared after the fixture, it is destroyed
    // first, while the page still exists.
    std::unique_ptr<ETPhotoFunArea> area(areas.first());
    auto *grid = qobject_cast<ETPhotoFunCalendarium *>(area.get());
    QVERIFY(grid);
    QCOMPARE(grid->parameters(), slot.calendariumParameters());
    QCOMPARE(grid->renderer()->metaObject()->className(), "ETCalendariumRendererTwoWeeksPerRow");
    QCOMPARE(grid->positionRect(), QRect(100, 500, 1900, 450));
}

LUMO_TEST(TestCalendarium)
#include "tst_calendarium.moc"
