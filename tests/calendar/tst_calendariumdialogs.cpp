/*
 * Drives the calendar detail dialog, the calendar settings dialog and the cell format table
 * through their widgets and checks what reaches the document. A dialog test builds a document from
 * DocumentFixture, puts calendar grids on its pages, changes controls and then accepts or rejects.
 * It compares grid parameters, document dates or a whole snapshot afterwards, and several tests
 * also undo the change to see that it was a single step. The schema lists, the configuration and
 * the undo manager are shared singletons, so initTestCase has to load the lists from the shipped
 * resources before the first fixture exists.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "calendartesthelpers.h"
#include "documentfixture.h"

#include "calendar/etcalendariumcellinformationtablemodel.h"
#include "calendar/etcalendariumcolorschemalistmodel.h"
#include "calendar/etcalendariumconfig.h"
#include "calendar/etcalendariumlayoutschemalistmodel.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etprojectfile.h"
#include "document/etundomanager.h"
#include "editor/etcalendariumcellinformationtableview.h"
#include "editor/etphotofuncalendariumdialog.h"
#include "editor/etphotofuncalendariumschemadialog.h"
#include "ui/etcoloredit.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Both schemas are looked up by name. The tests rely on the default "Blau" as the starting colour
// schema, for instance to see that a grid was left alone.
ETCalendariumParameters dialogParameters(const QString &layout, const QString &colours = QStringLiteral("Blau"))
{
    ETCalendariumParameters parameters;
    parameters.setColorSchema(colours);
    parameters.setLayoutSchema(layout);
    return parameters;
}

// The default rectangle covers y from 100 up to 900. Tests that need a second grid on the same
// page place it at y 950, so the two do not overlap.
ETPhotoFunCalendarium *addCalendarGrid(ETPhotoFunPage *page, const ETCalendariumParameters &parameters,
                                       const QRect &rect = QRect(100, 100, 1800, 800))
{
    auto *grid = new ETPhotoFunCalendarium(page, rect, 0, parameters);
    page->addArea(grid, true);
    return grid;
}

// Everything of the document's calendar that a project file keeps: the start dates and each
// grid's attributes and colours, in page order.
QByteArray calendarSnapshot(ETPhotoFunModel *document)
{
    // The snapshot is compared as bytes, so a difference in any recorded value or in the order of
    // the grids makes two snapshots unequal.
    QDomDocument xml;
    QDomElement root = xml.createElement(QStringLiteral("calendar"));
    xml.appendChild(root);
    root.setAttribute(QStringLiteral("start"), document->startDate().toString(Qt::ISODate));
    root.setAttribute(QStringLiteral("second"), document->secondDate().toString(Qt::ISODate));
    for (ETPhotoFunPage *page : document->pageListModel()->pages()) {
        for (qsizetype i = 0; i < page->areas().size(); ++i) {
            const auto *grid = qobject_cast<const ETPhotoFunCalendarium *>(page->areas().at(i));
            // A page may hold areas of other kinds; the cast gives null for them and they stay out
            // of the snapshot.
            if (!grid)
                continue;
            QDomElement element = xml.createElement(QStringLiteral("calendararea"));
            const ETCalendariumParameters parameters = grid->parameters();
            parameters.writeLayout(element);
            element.setAttribute(QStringLiteral("flags"), parameters.renderFlags());
            element.setAttribute(QStringLiteral("grid"), parameters.gridShown());
            element.setAttribute(QStringLiteral("type"), parameters.layoutType());
            const ETCalendariumColorSchema &colors = parameters.colors();
            // HexArgb puts the alpha first, so transparent black (#00000000) and opaque black
            // (#ff000000) give different snapshots.
            element.setAttribute(QStringLiteral("colours"),
                                 colors.outlineColor().name(QColor::HexArgb) + colors.gridColor().name(QColor::HexArgb)
                                     + colors.backgroundColor().name(QColor::HexArgb));
            root.appendChild(element);
        }
    }
    return xml.toByteArray();
}

// With LUMO_SCREENSHOT_DIR set, the dialog as shown is kept there for a look.
void keepScreenshot(QWidget *dialog, const QString &name)
{
    // Without the variable the dialog is not shown here, so a normal run needs no exposed window.
    const QString directory = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
    if (directory.isEmpty())
        return;
    dialog->show();
    // A failed check returns from this helper alone: the test counts as failed, but its caller
    // goes on.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->grab().save(QDir(directory).filePath(name));
    // The callers go on using the dialog after the picture is taken, so it is hidden again instead
    // of closed for good.
    dialog->hide();
}

} // namespace

// Qt Test finds the private slots through the meta-object, runs initTestCase once before the
// others and calls cellTableRows once for each row that cellTableRows_data adds.
class TestCalendariumDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cellTableRows_data();
    void cellTableRows();
    void cellTableHeaderAndEditor();
    void detailTabsByLayoutType();
    void detailOkKeepsHiddenFlagsAndUndoesAll();
    void detailTransparentAndSameType();
    void schemaCancelChangesNothing();
    void schemaOkIsOneStep();
    void schemaSameTypeAcrossPages();
    void schemaControls();
    void schemaDocumentForm();
    void detailFromSettings();
};

void TestCalendariumDialogs::initTestCase()
{
    CalendarTest::useShippedResources();
    // Read before the fixture points the resource directory at its own folder.
    QVERIFY(ETCalendariumColorSchemaListModel::instance()->rowCount() > 0);
    // An empty list would let later schema lookups by name go wrong in confusing ways, so the run
    // checks both lists up front.
    QVERIFY(ETCalendariumLayoutSchemaListModel::instance()->rowCount() > 0);
    ETCalendariumConfig::instance();
}

void TestCalendariumDialogs::cellTableRows_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QList<int>>("rows");
    // The expected lists hold cell types in display order, not row numbers. The comparison is
    // sensitive to order, so 2, 9, 3, 10 must not be sorted.
    QTest::newRow("month only") << 0x40 << QList<int>{15};
    QTest::newRow("days and years") << 0x1200 << QList<int>{2, 9, 3, 10, 4, 11, 12, 14, 16};
    QTest::newRow("nothing of days, months or years") << 0x103 << QList<int>{};
}

void TestCalendariumDialogs::cellTableRows()
{
    QFETCH(int, flags);
    QFETCH(QList<int>, rows);
    ETCalendariumParameters parameters;
    parameters.setRenderFlags(flags);
    ETCalendariumCellInformationTableModel model(parameters);
    // The tester checks the model against the rules of QAbstractItemModel, when it is attached and
    // again on the model's signals, and reports breaches as test failures.
    QAbstractItemModelTester tester(&model);
    QCOMPARE(model.cellTypes(), rows);
    QCOMPARE(model.rowCount(), rows.size());
}

void TestCalendariumDialogs::cellTableHeaderAndEditor()
{
    ETCalendariumParameters parameters;
    // 0x1240 joins the flags of the first two data rows, 0x40 and 0x1200. The month cell 15 falls
    // between 14 and 16, so there are ten rows: 0 to 7 for the days, 8 for the month name and 9
    // for the year name.
    parameters.setRenderFlags(0x1240);
    ETCalendariumCellInformationTableModel model(parameters);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Formatierung"));
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("Datum Mo-Fr"));
    QCOMPARE(model.headerData(8, Qt::Vertical).toString(), QStringLiteral("Monatsname"));
    QCOMPARE(model.headerData(9, Qt::Vertical).toString(), QStringLiteral("Jahrname"));
    QCOMPARE(model.headerData(0, Qt::Vertical, Qt::SizeHintRole).toSize(), QSize(300, 50));
    // Row 9 is the last one, so section 10 must give an invalid QVariant.
    QVERIFY(!model.headerData(10, Qt::Vertical).isValid());
    // An invalid colour means that no background has been set for the cell, which differs from a
    // valid transparent one.
    QVERIFY(!model.cellColors(model.index(0)).background.isValid());

    ETCalendariumCellInformationTableView view;
    view.setModel(&model);
    // Calling the slot directly stands in for a click on the fourth row header; the selection must
    // then hold that row's cell and nothing else.
    view.sectionClicked(3);
    QCOMPARE(view.selectionModel()->selectedIndexes(), QModelIndexList{model.index(3)});

    ETCalendariumCellInformationTableEditor editor;
    // The family box shows the chosen style in its own font, so the test reads the effect of the
    // bold button from there.
    QVERIFY(!editor.fontFamilyBox()->font().bold());
    editor.boldButton()->click();
    QVERIFY(editor.fontFamilyBox()->font().bold());
}

void TestCalendariumDialogs::detailTabsByLayoutType()
{
    DocumentFixture fixture;
    ETPhotoFunModelCalendar *document = fixture.calendar(2);
    // Page 0 is the calendar's front page, so the inner pages used here start at index 1.
    ETPhotoFunPage *first = document->pageListModel()->pages().at(1);
    ETPhotoFunPage *second = document->pageListModel()->pages().at(2);
    ETPhotoFunCalendarium *sheet = addCalendarGrid(first, dialogParameters("Monatsblatt"));
    addCalendarGrid(first, dialogParameters("Nur Monat"), QRect(100, 950, 1800, 40));
    // This grid is on another page than the one the dialog is opened for. Type 7 is still expected
    // below, so the dialog has to gather its layout types from the whole document.
    addCalendarGrid(second, dialogParameters("Jahreszahl"));

    ETPhotoFunCalendariumDialog dialog(sheet);
    // The numbers are layout types: 1 for "Monatsblatt", 3 for "Nur Monat" and 7 for "Jahreszahl".
    // tab() takes such a type, while tabText() takes a tab position, so tab(7) is the third tab.
    QCOMPARE(dialog.layoutTypes(), (QList<int>{1, 3, 7}));
    QCOMPARE(dialog.tabWidget()->count(), 3);
    QCOMPARE(dialog.tabWidget()->tabText(0), QStringLiteral("Tagesanzeige"));
    QCOMPARE(dialog.tabWidget()->tabText(1), QStringLiteral("Nur Monatsangabe"));
    // Week sheet: table, month and year spelling, grid.
    QVERIFY(dialog.tab(1)->cellTable() && dialog.tab(1)->monthBox() && dialog.tab(1)->yearBox());
    QVERIFY(dialog.tab(1)->gridBox()->isChecked());
    // The month box index stands for one of three flag bits, 0x10 shifted left by the index: 0 is
    // 0x10, 1 is 0x20 and 2 is 0x40. Index 2 therefore means that the sheet's layout sets 0x40.
    QCOMPARE(dialog.tab(1)->monthBox()->currentIndex(), 2);
    QCOMPARE(dialog.tab(1)->yearBox()->currentIndex(), 1);
    // Month only (month long, year long): table for the month name, no grid controls.
    QVERIFY(dialog.tab(3)->cellTable());
    // A control that does not apply to a layout type is not created and its getter returns null,
    // so code that uses a tab has to test the pointer first.
    QVERIFY(!dialog.tab(3)->gridBox() && !dialog.tab(3)->gridColorEdit());
    // Year only with year long and years: the table and the year box, no month box.
    QVERIFY(dialog.tab(7)->yearBox() && !dialog.tab(7)->monthBox());
    QVERIFY(dialog.tab(7)->gridBox());
    keepScreenshot(&dialog, QStringLiteral("calendar-detail-dialog.png"));
}

void TestCalendariumDialogs::detailOkKeepsHiddenFlagsAndUndoesAll()
{
    DocumentFixture fixture;
    ETPhotoFunModelCalendar *document = fixture.calendar(2);
    ETPhotoFunPage *first = document->pageListModel()->pages().at(1);
    ETCalendariumParameters month = dialogParameters("Nur Monat");
    // Besides the month bit 0x40 the value carries bits that the month box does not cover. They
    // are set here to show that OK writes back the bits it does not edit.
    month.setRenderFlags(0x40 | 0x1 | 0x100 | 0x8000 | 0x10000);
    ETPhotoFunCalendarium *title = addCalendarGrid(first, month, QRect(100, 950, 1800, 40));
    ETPhotoFunCalendarium *sheet = addCalendarGrid(first, dialogParameters("Monatsblatt"));
    const ETCalendariumParameters sheetBefore = sheet->parameters();
    // Taken once both grids are in place, as this is the state that the undo has to bring back.
    const QByteArray before = calendarSnapshot(document);

    ETPhotoFunCalendariumDialog dialog(title);
    dialog.tab(3)->monthBox()->setCurrentIndex(0);
    // The dialog was opened for the title, but this tab edits the other grid on the same page. One
    // OK has to carry the changes of both tabs.
    dialog.tab(1)->gridBox()->setChecked(false);
    dialog.tab(1)->outlineColorEdit()->setColor(Qt::red);
    // The slot is called directly on a dialog that was not executed, so the result code is the
    // sign that it closed as accepted.
    dialog.okPressed();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // Month number is the only month bit; title, school year and comments stay.
    QCOMPARE(title->parameters().renderFlags(), 0x10 | 0x1 | 0x100 | 0x8000 | 0x10000);
    QVERIFY(!sheet->parameters().gridShown());
    QCOMPARE(sheet->parameters().colors().outlineColor(), QColor(Qt::red));
    // Grid and outline colour are kept outside the render flags, so changing them must leave the
    // sheet's flags equal.
    QCOMPARE(sheet->parameters().renderFlags(), sheetBefore.renderFlags());
    // A background the sheet never had is not made white by the edit that shows white.
    QCOMPARE(sheet->parameters().colors().backgroundColor(), sheetBefore.colors().backgroundColor());

    QVERIFY(ETUndoManager::instance()->undo());
    QCOMPARE(calendarSnapshot(document), before);
    // One undo has to empty the stack: the edits to both grids form a single step, and placing the
    // grids in the setup left no step of its own.
    QVERIFY(!ETUndoManager::instance()->canUndo());
}

void TestCalendariumDialogs::detailTransparentAndSameType()
{
    DocumentFixture fixture;
    ETPhotoFunModelCalendar *document = fixture.calendar(2);
    ETPhotoFunCalendarium *here = addCalendarGrid(document->pageListModel()->pages().at(1), dialogParameters("Monatsblatt"));
    ETPhotoFunCalendarium *there = addCalendarGrid(document->pageListModel()->pages().at(2), dialogParameters("Monatsblatt"));
    // Kept as a copy, so that the grid on the other page can be compared after the first dialog
    // has been accepted.
    const ETCalendariumParameters thereBefore = there->parameters();
    {
        // The scope destroys this dialog before the second one is built, which then reads the
        // parameters that this one has stored.
        ETPhotoFunCalendariumDialog dialog(here);
        dialog.tab(1)->transparentBox()->setChecked(true);
        dialog.okPressed();
    }
    // Transparency is stored as a valid colour with alpha 0, not as an invalid QColor.
    QCOMPARE(here->parameters().colors().backgroundColor(), QColor(0, 0, 0, 0));
    QVERIFY(there->parameters().sameColors(thereBefore));
    {
        ETPhotoFunCalendariumDialog dialog(here);
        // The grid here is already transparent from the first pass, so the new effect to look for
        // is on the other page, which the checked box brings in.
        dialog.sameTypeCheckBox()->setChecked(true);
        dialog.tab(1)->transparentBox()->setChecked(true);
        dialog.okPressed();
    }
    QCOMPARE(there->parameters().colors().backgroundColor(), QColor(0, 0, 0, 0));
}

void TestCalendariumDialogs::schemaCancelChangesNothing()
{
    DocumentFixture fixture;
    ETPhotoFunModelCalendar *document = fixture.calendar(1);
    document->setStartDate(QDate(2009, 1, 1));
    document->setSecondDate(QDate(2009, 12, 31));
    ETPhotoFunCalendarium *grid = addCalendarGrid(document->pageListModel()->pages().at(1), dialogParameters("Monatsblatt"));
    const QByteArray before = calendarSnapshot(document);
    QTemporaryDir projects;
    // Saves the document under the given name and returns the file's bytes with the varying ids
    // levelled. A failed save or read gives an empty array, so callers must rule that out before
    // they compare two results.
    const auto savedProject = [&projects, document](const QString &name) {
        const QFileInfo file(projects.filePath(name));
        if (!ETProjectFile::instance()->save(file, document, nullptr, QString()))
            return QByteArray();
        QFile saved(file.absoluteFilePath());
        if (!saved.open(QIODevice::ReadOnly))
            return QByteArray();
        // The page pictures number their clip paths on from one save to the next.
        static const QRegularExpression clipIds(QStringLiteral("\\bid\\d+\\b"));
        // For example, "id12" and "id57" both become "id", so two saves of an unchanged document
        // compare equal.
        return QString::fromUtf8(saved.readAll()).replace(clipIds, QStringLiteral("id")).toUtf8();
    };
    const QByteArray projectBefore = savedProject(QStringLiteral("vorher.qpc"));
    // This also proves that the first save worked. Without it, two failed saves would give two
    // empty arrays and the comparison at the end would pass.
    QVERIFY(projectBefore.contains("colorschema=\"Blau\""));

    ETPhotoFunCalendariumSchemaDialog dialog(grid);
    dialog.schemaComboBox()->setCurrentText(QStringLiteral("Sand"));
    dialog.fontComboBox()->setCurrentIndex(2);
    // The font size is the box index minus 7, so index 19 gives the 12 that the preview must show
    // below.
    dialog.fontSizeComboBox()->setCurrentIndex(19);
    dialog.startMonthEdit()->setDate(QDate(2010, 5, 1));
    // The preview shows the change.
    QCOMPARE(dialog.preview()->parameters().colorSchemaName(), QStringLiteral("Sand"));
    QCOMPARE(dialog.preview()->parameters().fontSize(), 12);
    // The preview may not have been shown yet, so it gets a definite size before grab() renders it
    // off screen.
    dialog.preview()->resize(400, 300);
    QVERIFY(!dialog.preview()->grab().isNull());
    keepScreenshot(&dialog, QStringLiteral("calendar-settings-dialog.png"));
    dialog.reject();
    // The snapshot pins down the calendar values, while the saved project compares everything else
    // that goes into the file as well.
    QCOMPARE(calendarSnapshot(document), before);
    QCOMPARE(savedProject(QStringLiteral("nachher.qpc")), projectBefore);
    QVERIFY(!ETUndoManager::instance()->canUndo());
}

void TestCalendariumDialogs::schemaOkIsOneStep()
{
    DocumentFixture fixture;
    ETPhotoFunModelCalendar *document = fixture.calendar(1);
    document->setStartDate(QDate(2009, 1, 1));
    document->setSecondDate(QDate(2009, 12, 31));
    ETPhotoFunCalendarium *grid = addCalendarGrid(document->pageListModel()->pages().at(1), dialogParameters("Monatsblatt"));
    const QByteArray before = calendarSnapshot(document);

    ETPhotoFunCalendariumSchemaDialog dialog(grid);
    dialog.schemaComboBox()->setCurrentText(QStringLiteral("Sand"));
    // With the same offset of 7, this index stands for font size 0.
    dialog.fontSizeComboBox()->setCurrentIndex(7);
    dialog.startMonthEdit()->setDate(QDate(2009, 3, 1));
    // The month comes from one field and the year from the other. March and 2009 give a start on 1
    // March 2009, and the end lies one year later less a day, on 28 February 2010.
    dialog.startYearEdit()->setDate(QDate(2009, 1, 1));
    dialog.okPressed();
    QCOMPARE(grid->parameters().colorSchemaName(), QStringLiteral("Sand"));
    // This colour belongs to the "Sand" schema, so OK must apply the schema's colours and not just
    // its name.
    QCOMPARE(grid->parameters().colors().backgroundColor(), QColor(0xf6, 0xef, 0xe2));
    QCOMPARE(grid->parameters().fontSize(), 0);
    QCOMPARE(document->startDate(), QDate(2009, 3, 1));
    QCOMPARE(document->secondDate(), QDate(2010, 2, 28));

    QVERIFY(ETUndoManager::instance()->undo());
    // The snapshot holds the document's dates next to the grid's values, so a single undo has to
    // restore both together.
    QCOMPARE(calendarSnapshot(document), before);
    QVERIFY(!ETUndoManager::instance()->canUndo());
}

void TestCalendariumDialogs::schemaSameTypeAcrossPages()
{
    DocumentFixture fixture;
    ETPhotoFunModelCalendar *document = fixture.calendar(2);
    ETPhotoFunPage *first = document->pageListModel()->pages().at(1);
    ETPhotoFunCalendarium *grid = addCalendarGrid(first, dialogParameters("Monatsblatt"));
    ETCalendariumParameters shifted = dialogParameters("Monatsblatt");
    // The offset gives the second grid a value of its own, which must survive when the settings of
    // the first grid are passed on to it.
    shifted.setMonthOffset(1);
    ETPhotoFunCalendarium *other = addCalendarGrid(document->pageListModel()->pages().at(2), shifted);
    // Same page but another layout type: this grid must keep its colours in both passes, because
    // grids are matched by type and not by page.
    ETPhotoFunCalendarium *year = addCalendarGrid(first, dialogParameters("Jahreszahl"), QRect(100, 950, 1800, 40));
    {
        ETPhotoFunCalendariumSchemaDialog dialog(grid);
        dialog.schemaComboBox()->setCurrentText(QStringLiteral("Sand"));
        dialog.okPressed();
    }
    // With the box unchecked the change stays with the grid that the dialog was opened for.
    QCOMPARE(other->parameters().colorSchemaName(), QStringLiteral("Blau"));
    QCOMPARE(year->parameters().colorSchemaName(), QStringLiteral("Blau"));
    {
        ETPhotoFunCalendariumSchemaDialog dialog(grid);
        dialog.sameTypeCheckBox()->setChecked(true);
        dialog.schemaComboBox()->setCurrentText(QStringLiteral("Klassisch"));
        dialog.okPressed();
    }
    QCOMPARE(other->parameters().colorSchemaName(), QStringLiteral("Klassisch"));
    // Only the changed settings may travel between grids. Copying the whole parameter set would
    // reset this offset to that of the first grid.
    QCOMPARE(other->parameters().monthOffset(), 1);
    QCOMPARE(year->parameters().colorSchemaName(), QStringLiteral("Blau"));
}

void TestCalendariumDialogs::schemaControls()
{
    DocumentFixture fixture;
    ETPhotoFunModelCalendar *document = fixture.calendar(1);
    ETCalendariumParameters big = dialogParameters("Tagesliste");
    big.setFontSize(12);
    ETPhotoFunCalendarium *list = addCalendarGrid(document->pageListModel()->pages().at(1), big);
    ETPhotoFunCalendarium *front = addCalendarGrid(document->pageListModel()->pages().at(0), dialogParameters("Jahreszahl"));

    ETPhotoFunCalendariumSchemaDialog dialog(list);
    // The box has to start from the grid's stored size: 12 is shown as "+200%", the entry at index
    // 19.
    QCOMPARE(dialog.fontSizeComboBox()->currentText(), QStringLiteral("+200%"));
    QCOMPARE(dialog.fontComboBox()->currentIndex(), 0);
    QVERIFY(dialog.sameTypeCheckBox()->isEnabled());
    // The columns field exists for the day list and is null for the year layout checked further
    // down.
    QVERIFY(dialog.columnsEdit());
    QCOMPARE(dialog.columnsEdit()->text(), QStringLiteral("2"));
    // The field keeps a single digit, so "47" is cut to "4". The preview takes the number over at
    // once, as extra information, without waiting for OK.
    dialog.columnsEdit()->setText(QStringLiteral("47"));
    QCOMPARE(dialog.columnsEdit()->text(), QStringLiteral("4"));
    QCOMPARE(dialog.preview()->parameters().extraInformation(), QStringLiteral("4"));
    // A date edit types into an inner QLineEdit. With that read-only, the month cannot be entered
    // as free text.
    QVERIFY(dialog.startMonthEdit()->findChild<QLineEdit *>()->isReadOnly());

    // A calendar's front page is no front cover: the box stays.
    ETPhotoFunCalendariumSchemaDialog calendarFront(front);
    QVERIFY(!calendarFront.columnsEdit());
    QVERIFY(calendarFront.sameTypeCheckBox()->isEnabled());

    ETPhotoFunModelFotoBook *book = fixture.book(2);
    ETPhotoFunPage *coverPage = nullptr;
    for (ETPhotoFunPage *page : book->pageListModel()->pages()) {
        if (page->isFrontCover())
            coverPage = page;
    }
    // The loop leaves the pointer null if no page is a front cover, and the grid below needs a
    // real page.
    QVERIFY(coverPage);
    ETPhotoFunCalendariumSchemaDialog cover(addCalendarGrid(coverPage, dialogParameters("Jahreszahl")));
    QVERIFY(!cover.sameTypeCheckBox()->isEnabled());
}

void TestCalendariumDialogs::schemaDocumentForm()
{
    DocumentFixture fixture;
    ETPhotoFunModelCalendar *document = fixture.calendar(1);
    document->setStartDate(QDate(2009, 1, 1));
    document->setSecondDate(QDate(2009, 12, 31));
    // Opened for the document instead of a grid, the dialog has one tab, and with no grid there is
    // no type to match, so the box is disabled.
    ETPhotoFunCalendariumSchemaDialog dialog(document);
    QCOMPARE(dialog.tabWidget()->count(), 1);
    QVERIFY(!dialog.sameTypeCheckBox()->isEnabled());
    dialog.startMonthEdit()->setDate(QDate(2009, 9, 1));
    // Each field supplies just its own part: month 9 from the first, whose year 2009 is ignored,
    // and year 2011 from this one. That makes 1 September 2011 to 31 August 2012.
    dialog.startYearEdit()->setDate(QDate(2011, 1, 1));
    dialog.okPressed();
    QCOMPARE(document->startDate(), QDate(2011, 9, 1));
    QCOMPARE(document->secondDate(), QDate(2012, 8, 31));
    QVERIFY(ETUndoManager::instance()->undo());
    QCOMPARE(document->startDate(), QDate(2009, 1, 1));
}

void TestCalendariumDialogs::detailFromSettings()
{
    DocumentFixture fixture;
    ETPhotoFunModelCalendar *document = fixture.calendar(1);
    ETPhotoFunCalendarium *grid = addCalendarGrid(document->pageListModel()->pages().at(1), dialogParameters("Monatsblatt"));
    ETPhotoFunCalendariumSchemaDialog dialog(grid);
    bool answered = false;
    // The detail dialog runs modally; it is answered once it is up.
    QTimer::singleShot(0, this, [&answered] {
        auto *detail = qobject_cast<ETPhotoFunCalendariumDialog *>(QApplication::activeModalWidget());
        // Without the expected dialog the flag stays false, and the check after the call reports
        // it.
        if (!detail)
            return;
        detail->tab(1)->monthBox()->setCurrentIndex(1);
        detail->okPressed();
        answered = true;
    });
    dialog.showDetailDialog();
    QVERIFY(answered);
    // The mask 0x70 covers the three month bits 0x10, 0x20 and 0x40, so the comparison also shows
    // that the old bit was cleared when index 1 set 0x20.
    QCOMPARE(grid->parameters().renderFlags() & 0x70, 0x20);
    // The settings dialog stays open behind the detail dialog, so its preview has to take over the
    // new flags too.
    QCOMPARE(dialog.preview()->parameters().renderFlags() & 0x70, 0x20);
    // The settings dialog has not been accepted, so the step undone here is the one made by the
    // detail dialog's own OK.
    QVERIFY(ETUndoManager::instance()->undo());
    QCOMPARE(grid->parameters().renderFlags() & 0x70, 0x40);
}

// The test class is declared in a source file, so the code that moc generates for it must be
// included after the class, as done below.
LUMO_TEST(TestCalendariumDialogs)
#include "tst_calendariumdialogs.moc"
