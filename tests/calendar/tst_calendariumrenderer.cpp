/*
 * Paints calendar grids for given months and checks what comes out. A grid is built from a layout
 * and a colour schema, its renderer draws onto a recording device, and the recorded texts and
 * lines are compared with fixed expectations or with the output of ncal. Other slots call the text
 * helpers of the renderer directly, read pixels of a painted image or compare measured sizes.
 * Names of months and weekdays depend on the application locale, so one is set before they are
 * produced. initTestCase() prepares the resources and finds out whether ncal can be run.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "calendartesthelpers.h"
#include "documentfixture.h"

#include "calendar/etcalendariumconfig.h"
#include "calendar/etcalendariumrenderer.h"
#include "calendar/etcalendariumrendereryearonly.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"

#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <map>
#include <memory>

using CalendarTest::DrawnText;
using CalendarTest::RecordingDevice;

namespace {

// The grid has a default geometry and is given no page, so there is no document period to take a
// month from; callers pass the month to the renderer. The results of both setters are dropped, so
// the names have to exist in the shipped resources.
std::unique_ptr<ETPhotoFunCalendarium> calendarGrid(const QString &layoutSchema, const QString &colorSchema = "Klassisch")
{
    ETCalendariumParameters parameters;
    parameters.setColorSchema(colorSchema);
    parameters.setLayoutSchema(layoutSchema);
    return std::make_unique<ETPhotoFunCalendarium>(ETPhotoFunAreaGeometry(), parameters);
}

// Every text the grid draws for the month.
QList<DrawnText> drawnTexts(ETPhotoFunCalendarium &grid, const QDate &month, const QRect &rect = QRect(50, 80, 1400, 1000))
{
    // Painting fills the engine of this local device. The texts are returned by value because the
    // device ends with the function.
    RecordingDevice device;
    QPainter painter(&device);
    grid.renderer()->paint(&painter, rect, 1, 0, month);
    painter.end();
    return device.engine().texts;
}

// Cells draw numbers with blanks around them, such as " 1 ", hence the trimming. The whole text
// has to be a number: "28" counts, "February 2007" does not.
bool isNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

// Texts that are day numbers, by line from top to bottom, each line from left to right.
QList<QStringList> numberRows(const QList<DrawnText> &texts)
{
    // The outer map sorts by height and the inner one by horizontal position, so the order of
    // drawing does not matter. Heights are rounded to bring texts of one line together: 119.8 and
    // 120.2 both become 120. Of two numbers at the same place the later one remains.
    std::map<int, std::map<qreal, QString>> rows;
    for (const DrawnText &text : texts) {
        if (isNumber(text.text))
            rows[qRound(text.position.y())][text.position.x()] = text.text.trimmed();
    }
    QList<QStringList> result;
    for (const auto &row : rows) {
        QStringList line;
        for (const auto &cell : row.second)
            line.append(cell.second);
        result.append(line);
    }
    return result;
}

// Returns the output line by line, or an empty list if ncal cannot be started or does not end
// within 10 seconds. The C locale keeps the output independent of the user's settings. A final
// newline leaves an empty last entry, which callers have to pass over.
QStringList runNcal(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("ncal"), arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'));
}

using CalendarLocale = CalendarTest::ApplicationLocale;

} // namespace

class TestCalendariumRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void texts_data();
    void texts();
    void titleText_data();
    void titleText();
    void yearLabel_data();
    void yearLabel();
    void yearLabelOverThePeriod_data();
    void yearLabelOverThePeriod();
    void weekRowsMatchNcal();
    void weekColumnsMatchNcal();
    void dayListRows_data();
    void dayListRows();
    void monthOffsetMovesEveryLayout_data();
    void monthOffsetMovesEveryLayout();
    void yearLayoutEmptyRows();
    void frame_data();
    void frame();
    void cellWithoutTextColour();
    void sizesAreMeasured();

private:
    // Set once in initTestCase(). The two tests that compare with ncal are skipped while it is
    // false.
    bool m_haveNcal = false;
};

void TestCalendariumRenderer::initTestCase()
{
    CalendarTest::useShippedResources();
    m_haveNcal = !QStandardPaths::findExecutable(QStringLiteral("ncal")).isEmpty();
}

void TestCalendariumRenderer::texts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // The actual texts are computed here, while the rows are built. The German locale therefore
    // has to be in force in this function; texts() only compares finished strings.
    CalendarLocale german(QStringLiteral("de_DE"));
    QTest::newRow("year long") << ETCalendariumRenderer::yearText(2007, 0x1) << "2007";
    QTest::newRow("year short") << ETCalendariumRenderer::yearText(2007, 0x2) << "'07";
    // 0x2 outranks 0x1, and with neither bit the short form is used as well, so 0x1 alone gives
    // the long year.
    QTest::newRow("both year bits: short") << ETCalendariumRenderer::yearText(2007, 0x3) << "'07";
    // Both digits are kept: 2000 becomes '00, not '0.
    QTest::newRow("no year bit: short") << ETCalendariumRenderer::yearText(2000, 0) << "'00";
    QTest::newRow("month number") << ETCalendariumRenderer::monthText(3, 0x10) << "3";
    QTest::newRow("month short") << ETCalendariumRenderer::monthText(3, 0x20) << "Mär";
    QTest::newRow("month long") << ETCalendariumRenderer::monthText(3, 0x40) << "März";
    // 0x50 is 0x40 + 0x10; the long name wins over the number.
    QTest::newRow("0x50 is long") << ETCalendariumRenderer::monthText(3, 0x50) << "März";
    QTest::newRow("dd") << ETCalendariumRenderer::formatDate(QDate(2007, 1, 5), "dd") << "05";
    QTest::newRow("ddd on a Saturday") << ETCalendariumRenderer::formatDate(QDate(2007, 1, 6), "ddd") << "Sa";
    QTest::newRow("dddd") << ETCalendariumRenderer::formatDate(QDate(2007, 1, 7), "dddd") << "Sonntag";
    QTest::newRow("MMMM") << ETCalendariumRenderer::formatDate(QDate(2007, 10, 7), "MMMM") << "Oktober";
    // Days count from Monday = 1, so 3 is Wednesday; false asks for the long name.
    QTest::newRow("weekday long") << ETCalendariumRenderer::weekdayName(3, false) << "Mittwoch";
}

void TestCalendariumRenderer::texts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

// The flags combine a month bit (0x10 number, 0x20 short, 0x40 long) with a year bit (0x1 long,
// 0x2 short). 0x41 is long month and long year, 0x12 is month number and short year.
void TestCalendariumRenderer::titleText_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("title");
    QTest::newRow("long month, long year") << 0x41 << "May 2009";
    QTest::newRow("long month only: a trailing blank") << 0x40 << "May ";
    // Unlike yearText(), which answers 0x3 with the short year, the title has no year when both
    // bits are set. The blank after the month stays.
    QTest::newRow("both year bits: no year") << 0x43 << "May ";
    QTest::newRow("number and short year") << 0x12 << "5 '09";
}

// The title is checked as the return value of titleText() and again as the text that is drawn, so
// both have to agree to the last blank.
void TestCalendariumRenderer::titleText()
{
    QFETCH(int, flags);
    QFETCH(QString, title);
    CalendarLocale english(QStringLiteral("en_US"));
    auto grid = calendarGrid(QStringLiteral("Nur Monat"));
    // This is a copy. Changing it does not touch the grid until setParameters() hands it back.
    ETCalendariumParameters parameters = grid->parameters();
    parameters.setRenderFlags(flags);
    grid->setParameters(parameters, true);
    QCOMPARE(grid->renderer()->titleText(QDate(2009, 5, 1)), title);
    // The month-only layout draws just that.
    const QList<DrawnText> texts = drawnTexts(*grid, QDate(2009, 5, 1));
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.first().text, title);
}

// 0x4000 asks for all years and 0x8000 for the school year prefix. The grid has no page here, so
// the date passed in stands for a single month and one year is all that can be named.
void TestCalendariumRenderer::yearLabel_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("label");
    QTest::newRow("long") << 0x1 << "" << "2008";
    QTest::newRow("short, all years of a one-month date") << 0x4002 << "" << "'08";
    // The prefix is expected in German although the test runs with an English locale, so it does
    // not follow the locale.
    QTest::newRow("school year") << 0x8001 << "" << "Schuljahr 2008";
    QTest::newRow("month with all years") << 0x4021 << "" << "Sep 2008";
    // 0x20 puts the short month before the year only together with 0x4000: 0x4021 gives "Sep
    // 2008", 0x21 just "2008".
    QTest::newRow("month without all years") << 0x21 << "" << "2008";
}

void TestCalendariumRenderer::yearLabel()
{
    QFETCH(int, flags);
    QFETCH(QString, extra);
    QFETCH(QString, label);
    CalendarLocale english(QStringLiteral("en_US"));
    auto grid = calendarGrid(QStringLiteral("Jahreszahl"));
    ETCalendariumParameters parameters = grid->parameters();
    parameters.setRenderFlags(flags);
    parameters.setExtraInformation(extra);
    grid->setParameters(parameters, true);
    // The cast gives null if the schema leads to another renderer class, and QVERIFY then ends the
    // test before the pointer is used.
    const auto *renderer = qobject_cast<ETCalendariumRendererYearOnly *>(grid->renderer());
    QVERIFY(renderer);
    QCOMPARE(renderer->yearLabel(QDate(2008, 9, 1)), label);
}

// The period runs from September 2007 to August 2008. With 0x4000 both years are named, joined by
// a slash or by the extra information if there is some; without it the year of the last date
// remains. 0xC001 is 0x8000 + 0x4000 + 0x1.
void TestCalendariumRenderer::yearLabelOverThePeriod_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("label");
    QTest::newRow("school years") << 0xC001 << "" << "Schuljahr 2007/2008";
    QTest::newRow("school years short") << 0xC002 << "" << "Schuljahr '07/'08";
    QTest::newRow("hyphen between") << 0x4001 << "-" << "2007-2008";
    // %1 keeps the place of the short month name. It depends on the page the grid is on, so the
    // test fills it in later.
    QTest::newRow("month before each year") << 0x4021 << "" << "%1 2007/%1 2008";
    QTest::newRow("last year only") << 0x1 << "" << "2008";
}

// Here the grid is on a page of a document. The date passed to yearLabel() is invalid, so the
// years have to come from the start and second date of the document.
void TestCalendariumRenderer::yearLabelOverThePeriod()
{
    QFETCH(int, flags);
    QFETCH(QString, extra);
    QFETCH(QString, label);
    CalendarLocale english(QStringLiteral("en_US"));
    ETCalendariumParameters parameters;
    parameters.setColorSchema(QStringLiteral("Klassisch"));
    parameters.setLayoutSchema(QStringLiteral("Jahreszahl"));
    parameters.setRenderFlags(flags);
    parameters.setExtraInformation(extra);
    DocumentFixture fixture;
    ETPhotoFunModelCalendar *document = fixture.calendar(2);
    document->setStartDate(QDate(2007, 9, 1));
    document->setSecondDate(QDate(2008, 8, 31));
    ETPhotoFunPage *page = document->pageListModel()->pages().at(1);
    // Unlike the grids from calendarGrid(), this one is handed to the page and not deleted by the
    // test.
    auto *grid = new ETPhotoFunCalendarium(page, QRect(0, 0, 1000, 200), 0, parameters);
    page->addArea(grid, true);
    const auto *renderer = qobject_cast<ETCalendariumRendererYearOnly *>(grid->renderer());
    QVERIFY(renderer);
    const QString month = ETCalendariumConfig::instance()->monthShortName(renderer->monthStart(QDate()).month());
    // One arg() call replaces both %1 with the same month. Labels without the marker go round it,
    // since arg() warns when there is no place to fill.
    QCOMPARE(renderer->yearLabel(QDate()), label.contains(QLatin1String("%1")) ? label.arg(month) : label);
    // A period ending before it starts names no year.
    document->setSecondDate(QDate(2006, 8, 31));
    // The second date now lies before September 2007. With 0x4000 no year is left: 0xC001 gives
    // just "Schuljahr " and 0x4001 an empty text. Without 0x4000 the year of the second date is
    // still shown, so 0x1 gives "2006".
    QCOMPARE(renderer->yearLabel(QDate()), (flags & 0x8000 ? QStringLiteral("Schuljahr ") : QString())
                 + (flags & 0x4000 ? QString() : ETCalendariumRenderer::yearText(2006, flags)));
}

// ncal serves as an independent reference for the 48 months of four years. -M starts the weeks on
// Monday, -b prints one line per week and -h leaves the current day unmarked.
void TestCalendariumRenderer::weekRowsMatchNcal()
{
    if (!m_haveNcal)
        QSKIP("ncal is not installed");
    CalendarLocale english(QStringLiteral("en_US"));
    auto grid = calendarGrid(QStringLiteral("Monatsblatt"));
    for (int year = 2007; year <= 2010; ++year) {
        for (int month = 1; month <= 12; ++month) {
            QList<QStringList> expected;
            const QStringList lines = runNcal({"-Mbh", QString::number(month), QString::number(year)});
            QVERIFY(lines.size() > 2);
            // The first two lines hold the month title and the weekday names. Lines without
            // numbers are dropped, since numberRows() has no entry for them either.
            for (const QString &line : lines.mid(2)) {
                const QStringList numbers = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (!numbers.isEmpty())
                    expected.append(numbers);
            }
            // What is compared is which days share a row and their order in it, not the column a
            // day stands in.
            const QList<QStringList> rows = numberRows(drawnTexts(*grid, QDate(year, month, 1)));
            QVERIFY2(rows == expected, qPrintable(QStringLiteral("%1/%2").arg(month).arg(year)));
        }
    }
}

// With -w ncal prints the week numbers in a line below its day columns. They are compared with the
// headings that the week column layout draws.
void TestCalendariumRenderer::weekColumnsMatchNcal()
{
    if (!m_haveNcal)
        QSKIP("ncal is not installed");
    CalendarLocale english(QStringLiteral("en_US"));
    auto grid = calendarGrid(QStringLiteral("Wochenspalten"));
    // Headings are told from the other texts by this prefix, which is cut off again to leave the
    // bare week number.
    const QString label = ETCalendariumConfig::instance()->weekLabel() + QLatin1Char(' ');
    for (int year = 2007; year <= 2010; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const QStringList lines = runNcal({"-wM", QString::number(month), QString::number(year)});
            QStringList expected;
            // The week numbers are in the last line that is not blank, so the search goes
            // backwards past the empty end of the output.
            for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
                if (!line->trimmed().isEmpty()) {
                    expected = line->split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    break;
                }
            }
            // Keyed by horizontal position, so the weeks come out from left to right whatever
            // order they were drawn in.
            std::map<qreal, QString> weeks;
            for (const DrawnText &text : drawnTexts(*grid, QDate(year, month, 1))) {
                if (text.text.startsWith(label))
                    weeks[text.position.x()] = text.text.mid(label.size());
            }
            QStringList drawn;
            for (const auto &week : weeks)
                drawn.append(week.second);
            // Six columns are drawn for each month, the most a month can need: with 31 days and
            // the first on a Sunday, one day is in the first week and the last two are in the
            // sixth.
            QCOMPARE(drawn.size(), 6);
            // ncal lists only the weeks the month touches, so just as many columns are compared.
            // February 2010 starts on a Monday and has exactly four weeks, 5 to 8; the two columns
            // after them are left out of the comparison.
            QVERIFY2(drawn.mid(0, expected.size()) == expected,
                     qPrintable(QStringLiteral("%1/%2: %3 against %4")
                                    .arg(month)
                                    .arg(year)
                                    .arg(drawn.join(','), expected.join(','))));
        }
    }
}

// The extra information of this layout is the number of comment columns. It is limited to the
// range 0 to 10, so "12" gives 10 and "-3" gives 0; a text that is no number gives 0 too. The
// number of rows is the number of days in the month.
void TestCalendariumRenderer::dayListRows_data()
{
    QTest::addColumn<QDate>("month");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("commentColumns");
    QTest::newRow("February 2007") << QDate(2007, 2, 1) << "0" << 28 << 0;
    QTest::newRow("February 2008, leap year") << QDate(2008, 2, 1) << "2" << 29 << 2;
    QTest::newRow("more than ten columns give ten") << QDate(2009, 4, 1) << "12" << 30 << 10;
    QTest::newRow("negative") << QDate(2009, 4, 1) << "-3" << 30 << 0;
    QTest::newRow("no number") << QDate(2009, 4, 1) << "viele" << 30 << 0;
}

void TestCalendariumRenderer::dayListRows()
{
    QFETCH(QDate, month);
    QFETCH(QString, columns);
    QFETCH(int, rows);
    QFETCH(int, commentColumns);
    CalendarLocale english(QStringLiteral("en_US"));
    auto grid = calendarGrid(QStringLiteral("Tagesliste"));
    ETCalendariumParameters parameters = grid->parameters();
    parameters.setExtraInformation(columns);
    grid->setParameters(parameters, true);
    const QList<QStringList> numbers = numberRows(drawnTexts(*grid, month));
    QCOMPARE(numbers.size(), rows);
    // The comparison with a list of one entry also shows that the row holds no second number.
    QCOMPARE(numbers.first(), QStringList{"1"});
    QCOMPARE(numbers.last(), QStringList{QString::number(rows)});
    // The comment cells are bordered at the bottom: one line per cell.
    RecordingDevice device;
    QPainter painter(&device);
    // A second pass on a new device counts the lines. For February 2008 with two comment columns
    // that is 1 + 2 + 29 * (2 + 2) = 119; without comment columns February 2007 has 1 + 28 * 2 =
    // 57.
    grid->renderer()->render(&painter, QRect(0, 0, 1400, 1000), 0, month);
    painter.end();
    // Heading frames (1 + columns) and, per day, number and name cell and the comments.
    QCOMPARE(device.engine().lines.size(), 1 + commentColumns + rows * (2 + commentColumns));
}

void TestCalendariumRenderer::monthOffsetMovesEveryLayout_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("expected");
    QTest::newRow("week rows") << "Monatsblatt" << "February 2007";
    QTest::newRow("two weeks") << "Zwei Wochen" << "February 2007";
    QTest::newRow("one row") << "Monatsleiste" << "February 2007";
    QTest::newRow("month only") << "Nur Monat" << "February 2007";
}

// The month painted is January 2007 with an offset of 1. The title has to name February, and the
// days have to move along with it.
void TestCalendariumRenderer::monthOffsetMovesEveryLayout()
{
    QFETCH(QString, schema);
    QFETCH(QString, expected);
    CalendarLocale english(QStringLiteral("en_US"));
    auto grid = calendarGrid(schema);
    ETCalendariumParameters parameters = grid->parameters();
    parameters.setMonthOffset(1);
    grid->setParameters(parameters, true);
    QStringList texts;
    for (const DrawnText &text : drawnTexts(*grid, QDate(2007, 1, 1)))
        texts.append(text.text.trimmed());
    // The check looks for a whole text, not a part of one. On failure the joined list shows what
    // was drawn instead.
    QVERIFY2(texts.contains(expected), qPrintable(texts.join('|')));
    // February 2007 has 28 days.
    if (schema != QLatin1String("Nur Monat")) {
        // Finding 28 but not 29 shows that the days are those of February; January would have
        // both. Nur Monat draws only its title and is left out.
        QVERIFY(texts.contains(QStringLiteral("28")));
        QVERIFY(!texts.contains(QStringLiteral("29")));
    }
}

// The layout has one column per month. Months with fewer than 31 days leave rows at the bottom
// without a text, which the counts below make visible.
void TestCalendariumRenderer::yearLayoutEmptyRows()
{
    CalendarLocale english(QStringLiteral("en_US"));
    auto grid = calendarGrid(QStringLiteral("Jahresplaner"));
    const QList<DrawnText> texts = drawnTexts(*grid, QDate(2007, 1, 1), QRect(0, 0, 3600, 2400));
    // 365 days: a number and a weekday name each, and twelve month names.
    QCOMPARE(texts.size(), 365 * 2 + 12);
    int februaryNumbers = 0;
    // Twelve columns share a width of 3600, so each is 300 wide and February covers positions from
    // 300 up to, but not including, 600.
    const qreal columnWidth = 3600 / 12.0;
    for (const DrawnText &text : texts) {
        if (isNumber(text.text) && text.position.x() >= columnWidth && text.position.x() < 2 * columnWidth)
            ++februaryNumbers;
    }
    QCOMPARE(februaryNumbers, 28);
    // With extra information the label shows the weekday and the rest the number.
    ETCalendariumParameters parameters = grid->parameters();
    // Any text will do here, as the layout only has to see that the extra information is not
    // empty.
    parameters.setExtraInformation(QStringLiteral("x"));
    grid->setParameters(parameters, true);
    const QList<DrawnText> swapped = drawnTexts(*grid, QDate(2007, 1, 1), QRect(0, 0, 3600, 2400));
    // Text 1 is the label of 1 January 2007, a Monday. It shows the number without extra
    // information and the weekday with it.
    QCOMPARE(swapped.at(1).text, QStringLiteral(" Mo "));
    QCOMPARE(texts.at(1).text, QStringLiteral(" 1 "));
}

// The column inside is the pixel in the middle and edge the one in the top left corner. The value
// none is a pixel that was not painted.
void TestCalendariumRenderer::frame_data()
{
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("outline");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QRgb>("inside");
    QTest::addColumn<QRgb>("edge");
    const QRgb none = 0;
    // Without a background the outline is not drawn either, although its colour is valid.
    QTest::newRow("no background: nothing") << "" << "#ff0000" << 0 << none << none;
    QTest::newRow("transparent outline: filled only") << "#00ff00" << "" << 0 << qRgb(0, 255, 0) << qRgb(0, 255, 0);
    QTest::newRow("outlined rectangle") << "#00ff00" << "#ff0000" << 0 << qRgb(0, 255, 0) << qRgb(255, 0, 0);
    // An outline that cannot be read as a colour suppresses the background too. That differs from
    // a missing outline, where the area is still filled.
    QTest::newRow("unreadable outline: nothing") << "#00ff00" << "nix" << 0 << none << none;
    // An ellipse touches the middle of each side but does not reach the corner, so that pixel
    // stays transparent.
    QTest::newRow("ellipse") << "#00ff00" << "#ff0000" << 1 << qRgb(0, 255, 0) << none;
}

void TestCalendariumRenderer::frame()
{
    QFETCH(QString, background);
    QFETCH(QString, outline);
    QFETCH(int, shape);
    QFETCH(QRgb, inside);
    QFETCH(QRgb, edge);
    ETCalendariumParameters parameters;
    ETCalendariumColorSchema colors;
    // The colours are read from an element because a missing attribute and an unreadable one have
    // different results. An empty column leaves the attribute out instead of writing it empty.
    colors.read(LumoTest::parseElement(QStringLiteral("<calendararea schema=\"F\" %1 %2/>")
                                           .arg(background.isEmpty() ? QString() : "bgcolor=\"" + background + "\"",
                                                outline.isEmpty() ? QString() : "outlinecolor=\"" + outline + "\"")));
    parameters.colors() = colors;
    parameters.layout().setAreaShape(shape);
    ETPhotoFunCalendarium grid(ETPhotoFunAreaGeometry(), parameters);
    QImage image(100, 80, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content. It has to be cleared first, or an unpainted pixel could
    // not be recognised.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    grid.renderer()->drawFrame(&painter, QRectF(0, 0, 100, 80));
    painter.end();
    // qRgb() sets full opacity, so the comparison fails for a colour that is right but only partly
    // opaque.
    QCOMPARE(image.pixel(50, 40), inside);
    QCOMPARE(image.pixel(0, 0), edge);
}

void TestCalendariumRenderer::cellWithoutTextColour()
{
    ETCalendariumParameters parameters;
    parameters.colors().setCellColors(2, {Qt::blue, Qt::red, QColor(Qt::transparent)});
    ETCalendariumCellSettings settings;
    // 8 is the bit of the bottom side, which is why the line is expected at the lower edge of the
    // cell.
    settings.borderSides = 8;
    settings.borderSize = 1;
    parameters.layout().setCellSettings(2, settings);
    ETPhotoFunCalendarium grid(ETPhotoFunAreaGeometry(), parameters);
    RecordingDevice device;
    QPainter painter(&device);
    grid.renderer()->drawCell(&painter, QRectF(0, 0, 100, 50), 2, QStringLiteral("12"));
    // Explicit sides cannot add a border the layout does not have.
    grid.renderer()->drawCellFrame(&painter, QRectF(0, 0, 100, 50), 9, 15);
    painter.end();
    QVERIFY(device.engine().texts.isEmpty());
    // The one line comes from drawCell(). Type 9 has no settings, so drawCellFrame() adds nothing
    // even with all four side bits in 15.
    QCOMPARE(device.engine().lines.size(), 1);
    QCOMPARE(device.engine().lines.first(), QLineF(0, 50, 100, 50));
}

// size() is asked without a painter or a month, so each renderer has to work out its area from the
// parameters alone.
void TestCalendariumRenderer::sizesAreMeasured()
{
    CalendarLocale english(QStringLiteral("en_US"));
    const QStringList schemas{"Monatsblatt", "Zwei Wochen", "Nur Monat", "Tagesliste",
                              "Wochenspalten", "Jahresplaner", "Jahreszahl", "Monatsleiste"};
    for (const QString &schema : schemas) {
        auto grid = calendarGrid(schema);
        const QSize size = grid->renderer()->size();
        QVERIFY2(size.width() > 0 && size.height() > 0, qPrintable(schema));
        // Larger fonts want a larger area.
        ETCalendariumParameters larger = grid->parameters();
        // By the rule for font steps 10 doubles the size, for example 12 * (1 + 10 / 10) = 24
        // points. That is enough to make both width and height grow in each of the eight layouts.
        larger.setFontSize(10);
        grid->setParameters(larger, true);
        const QSize grown = grid->renderer()->size();
        QVERIFY2(grown.width() > size.width() && grown.height() > size.height(), qPrintable(schema));
    }
}

LUMO_TEST(TestCalendariumRenderer)
#include "tst_calendariumrenderer.moc"
