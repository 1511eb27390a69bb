/*
 * Tests the batch run that turns a calendar description in XML into PDF pages and PNG pictures.
 * Most tests write a description into a directory of their own, start the program through
 * runCalendarBatch() and judge its exit code, its output and the files it leaves. PDF contents are
 * examined with the poppler tools, and tests that need them are skipped where these are missing.
 * File naming and the reuse of the picture are tested inside this process instead. Lengths in the
 * descriptions are tenths of a millimetre, and the pictures have 200 dots per inch.
 */
#include "fulldisk.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "calendartesthelpers.h"

#include "calendar/etgeneratecalendarienaspdf.h"

#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// An exit code of -1 with empty output means that the program did not start, did not finish in
// time or crashed. A test for failure must therefore look at the output too, as -1 also counts as
// not 0.
struct CalendarRun {
    int exitCode = -1;
    QString output;
};

// Starts the program with -G and the given words, in workingDirectory so that relative file names
// are resolved there. Both output channels are merged, which lets a test count the lines of the
// two together.
CalendarRun runCalendarBatch(const QStringList &words, const QString &workingDirectory,
                             const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(workingDirectory);
    process.start(LumoTest::lumoBinary(), QStringList{QStringLiteral("-G")} + words);
    CalendarRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        return run;
    }
    run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool haveTools(const QStringList &tools)
{
    for (const QString &tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
    }
    return true;
}

// Centres of the runs of dark pixels along one row of a picture.
QList<int> darkRuns(const QImage &image, int y, int from, int to)
{
    QList<int> centres;
    int start = -1;
    for (int x = from; x <= to; ++x) {
        const QRgb pixel = image.pixel(x, y);
        // qGray() ignores alpha, and a fully transparent pixel can be stored as black, so the
        // alpha test keeps the empty ground of a PNG from counting as a line.
        const bool dark = qAlpha(pixel) > 128 && qGray(pixel) < 220;
        if (dark && start < 0)
            start = x;
        if (!dark && start >= 0) {
            // x is the first pixel after the run. Dark pixels 10 to 13 end at x = 14 and give (10
            // + 14 - 1) / 2 = 11. A run that still goes on at the last column is not added.
            centres.append((start + x - 1) / 2);
            start = -1;
        }
    }
    return centres;
}

// The second template leaves out both sizes and so shows what is carried over from the first. Its
// offsetmonth of 2 turns January into March. A total_png of 1 by 0 still asks for a picture.
const char kTwoTemplates[] = R"(<calendars>
 <template>
  <total width="2000" height="1500"/>
  <total_png width="1" height="0"/>
  <calendararea left="100" top="200" right="1899" bottom="1399" colorschema="Klassisch" layoutschema="Monatsblatt"/>
 </template>
 <ignored/>
 <template>
  <calendararea left="100" top="100" right="1099" bottom="799" colorschema="Klassisch" layoutschema="Monatsblatt"
                offsetmonth="2"/>
 </template>
</calendars>)";

} // namespace

class TestGenerateCalendarien : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileNames_data();
    void fileNames();
    void twoTemplates();
    void pdfAndPngAgree();
    void pngOnlyWhenAsked();
    void keptPictureStartsEmpty();
    void failures_data();
    void failures();
    void fullDisk_data();
    void fullDisk();

private:
    QTemporaryDir m_dir;
};

void TestGenerateCalendarien::initTestCase()
{
    CalendarTest::useShippedResources();
    QVERIFY(m_dir.isValid());
}

// The number goes before the last point, but the PNG name is cut at the first one: a.b.pdf as
// third file gives a.b_3.pdf, while its picture becomes a.png and then a_3.png. Number 1 changes
// nothing.
void TestGenerateCalendarien::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QString>("png");
    QTest::newRow("first keeps the name") << "cal.pdf" << 1 << "cal.pdf" << "cal.png";
    QTest::newRow("second") << "cal.pdf" << 2 << "cal_2.pdf" << "cal_2.png";
    QTest::newRow("two points") << "a.b.pdf" << 3 << "a.b_3.pdf" << "a_3.png";
    QTest::newRow("no suffix") << "cal" << 2 << "cal_2" << "cal_2.png";
}

void TestGenerateCalendarien::fileNames()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(QString, pdf);
    QFETCH(QString, png);
    QCOMPARE(ETGenerateCalendarienAsPDF::numberedFileName(name, number), pdf);
    QCOMPARE(ETGenerateCalendarienAsPDF::numberedFileName(ETGenerateCalendarienAsPDF::pngFileName(name), number), png);
}

void TestGenerateCalendarien::twoTemplates()
{
    if (!haveTools({"pdfinfo", "pdffonts", "pdftotext"}))
        QSKIP("poppler-utils are not installed");
    const QString work = m_dir.filePath(QStringLiteral("two"));
    QVERIFY(LumoTest::writeFile(work + QStringLiteral("/cal.xml"), kTwoTemplates));
    const CalendarRun run = runCalendarBatch({"01.2007", "de_DE", "cal.xml", "cal.pdf"}, work);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QString out = work + QStringLiteral("/GenerateCalendarienToPDF/");
    QVERIFY(QFileInfo::exists(out + "cal.png"));
    // The PNG size does not reset between templates.
    QVERIFY(QFileInfo::exists(out + "cal_2.png"));
    const QImage png(out + "cal.png");
    // 254 tenths of a millimetre make an inch, so 2000 become 1574.8 dots and 1500 become 1181.1,
    // rounded to 1575 x 1181. The numbers in total_png do not set the size.
    QCOMPARE(png.size(), QSize(qRound(2000 * 200 / 254.0), qRound(1500 * 200 / 254.0)));

    const struct {
        const char *file;
        const char *month;
        const char *lastDay;
    } expected[] = {{"cal.pdf", "Januar 2007", "31"}, {"cal_2.pdf", "März 2007", "31"}};
    for (const auto &pdf : expected) {
        const QString path = out + QLatin1String(pdf.file);
        const QString info = runTool("pdfinfo", {path});
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("(A1)")), qPrintable(info));
        const QStringList fonts = runTool("pdffonts", {path}).split('\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!fonts.isEmpty());
        for (const QString &font : fonts)
            QVERIFY2(font.contains(QStringLiteral(" yes ")), qPrintable(font));
        const QString text = runTool("pdftotext", {path, "-"});
        QVERIFY2(text.contains(QString::fromUtf8(pdf.month)), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String(pdf.lastDay)), qPrintable(text));
    }
    // January 2007 has no 32nd, March's grid starts on a Thursday: 1 to 31 only.
    QVERIFY(!runTool("pdftotext", {out + "cal_2.pdf", "-"}).contains(QStringLiteral("Februar")));
}

void TestGenerateCalendarien::pdfAndPngAgree()
{
    if (!haveTools({"pdftoppm"}))
        QSKIP("poppler-utils are not installed");
    const QString work = m_dir.filePath(QStringLiteral("agree"));
    QVERIFY(LumoTest::writeFile(work + QStringLiteral("/cal.xml"), kTwoTemplates));
    const CalendarRun run = runCalendarBatch({"06.2008", "en_US", "cal.xml", "grid.pdf", "out"}, work);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QString base = work + QStringLiteral("/out/grid");
    // Rendered at 200 dots per inch like the PNG, so that a pixel has the same size in both
    // pictures and positions can be compared directly.
    runTool("pdftoppm", {"-r", "200", "-png", "-singlefile", base + ".pdf", base + "-page"});
    const QImage page(base + "-page.png");
    const QImage png(base + ".png");
    QVERIFY(!page.isNull() && !png.isNull());

    // The template lies centred on the page, as the program places it.
    QPdfWriter writer(m_dir.filePath(QStringLiteral("probe.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A1));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(200);
    const double perMm = double(writer.width()) / writer.widthMM();
    // A1 is 594 x 841 mm and the template 200 x 150 mm, which leaves 197 mm at the side and 345.5
    // mm above, about 1551 and 2720 dots.
    const QPointF origin((writer.width() - 200 * perMm) / 2, (writer.height() - 150 * perMm) / 2);

    // A line through the last week row, below its numbers: only grid lines cross it.
    const double areaTop = 200 * 200 / 254.0;
    const double areaHeight = 1200 * 200 / 254.0;
    // The top eighth of the area is skipped and the rest divided into seven rows of about 118
    // dots. 6.9 rows down lies in the last tenth of the seventh: 157.5 + 118.1 + 815.0 gives pixel
    // row 1090.
    const int pngY = int(areaTop + areaHeight * 0.125 + (areaHeight * 0.875 / 7) * 6.9);
    const QList<int> inPng = darkRuns(png, pngY, 0, png.width() - 1);
    const QList<int> inPage = darkRuns(page, int(pngY + origin.y()), int(origin.x()), int(origin.x()) + png.width() - 1);
    // Seven day columns are bounded by eight vertical lines. Comparing the counts first keeps the
    // loop below from pairing different lines or running past the shorter list.
    QCOMPARE(inPng.size(), 8);
    QCOMPARE(inPage.size(), inPng.size());
    for (int i = 0; i < inPng.size(); ++i)
        QVERIFY2(qAbs(inPage.at(i) - origin.x() - inPng.at(i)) <= 1.0,
                 qPrintable(QStringLiteral("line %1: %2 against %3").arg(i).arg(inPage.at(i) - origin.x()).arg(inPng.at(i))));
}

// A total_png of 0 x 0 asks for no picture, and the second template, which has no such element,
// follows the first. The exact file list also shows that the nested output folder was created.
void TestGenerateCalendarien::pngOnlyWhenAsked()
{
    const QString work = m_dir.filePath(QStringLiteral("nopng"));
    QVERIFY(LumoTest::writeFile(work + QStringLiteral("/cal.xml"),
                                "<c><template><total width=\"1000\" height=\"800\"/><total_png width=\"0\" height=\"0\"/>"
                                "<calendararea left=\"0\" top=\"0\" right=\"999\" bottom=\"799\" colorschema=\"Blau\" "
                                "layoutschema=\"Nur Monat\"/></template>"
                                "<template><calendararea left=\"0\" top=\"0\" right=\"999\" bottom=\"799\"/></template></c>"));
    const CalendarRun run = runCalendarBatch({"02.2010", "fr_FR", "cal.xml", "a.b.pdf", "sub/dir"}, work);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QStringList written = QDir(work + QStringLiteral("/sub/dir")).entryList(QDir::Files, QDir::Name);
    QCOMPARE(written, (QStringList{"a.b.pdf", "a.b_2.pdf"}));
}

void TestGenerateCalendarien::keptPictureStartsEmpty()
{
    // The PNG's picture is kept from one template to the next of the same size: the second
    // must not show what the first drew.
    const auto job = [](const QRect &area) {
        ETCalendarTemplateJob template_;
        template_.totalSize = QSize(1000, 1400);
        // This is not the size of the picture, just the request for one; the size follows from
        // totalSize.
        template_.pngSize = QSize(1, 1);
        ETCalendarAreaJob areaJob;
        areaJob.rect = area;
        areaJob.parameters.setColorSchema(QStringLiteral("Blau"));
        areaJob.parameters.setLayoutSchema(QStringLiteral("Monatsblatt"));
        template_.areas.append(areaJob);
        return template_;
    };
    // The two areas do not overlap: y runs from 50 to 649 in one and from 750 to 1349 in the
    // other. Anything in the upper half of the second picture is thus left over from the first.
    const QRect top(QPoint(50, 50), QPoint(949, 649));
    const QRect bottom(QPoint(50, 750), QPoint(949, 1349));
    const QString out = m_dir.filePath(QStringLiteral("kept"));
    QVERIFY(QDir().mkpath(out));
    // Called in this process because a batch run would begin with a new generator, and so without
    // a picture kept from the call before.
    ETGenerateCalendarienAsPDF *generator = ETGenerateCalendarienAsPDF::instance();
    QVERIFY(generator->renderTemplate(out, QDate(2024, 5, 1), QStringLiteral("unten.pdf"), job(bottom)));
    const QImage alone(out + QStringLiteral("/unten.png"));
    QVERIFY(generator->renderTemplate(out, QDate(2024, 5, 1), QStringLiteral("oben.pdf"), job(top)));
    QVERIFY(generator->renderTemplate(out, QDate(2024, 5, 1), QStringLiteral("unten.pdf"), job(bottom)));
    const QImage after(out + QStringLiteral("/unten.png"));
    QVERIFY(!alone.isNull());
    QCOMPARE(after, alone);
    const double perTenth = 200 / 254.0;
    // (500, 300) in tenths lies inside the top area and becomes pixel (393, 236). The check on
    // oben.png proves that this point really gets painted; without it, alpha 0 in the other
    // picture would say little.
    const QPoint inTop(int(500 * perTenth), int(300 * perTenth));
    QCOMPARE(QImage(out + QStringLiteral("/oben.png")).pixelColor(inTop).alpha(), 255);
    QCOMPARE(after.pixelColor(inTop).alpha(), 0);
}

void TestGenerateCalendarien::failures_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("line");
    QTest::newRow("too few words") << QStringList{"01.2007", "de_DE", "cal.xml"} << QByteArray(kTwoTemplates)
                                   << "Usage: lumo -G MM.yyyy en_US XML-File outputfile [outputfolder]";
    QTest::newRow("missing description") << QStringList{"01.2007", "de_DE", "nichts.xml", "cal.pdf"}
                                         << QByteArray(kTwoTemplates) << "File does not exist: ";
    QTest::newRow("no month") << QStringList{"13.2007", "de_DE", "cal.xml", "cal.pdf"} << QByteArray(kTwoTemplates)
                              << "Not a month in the form MM.yyyy: 13.2007";
    QTest::newRow("broken description") << QStringList{"01.2007", "de_DE", "cal.xml", "cal.pdf"}
                                        << QByteArray("<calendars><template>") << "Error parsing ";
    QTest::newRow("too deep a description")
        << QStringList{"01.2007", "de_DE", "cal.xml", "cal.pdf"}
        << (QByteArray("<c>") + QByteArray("<template>").repeated(5000)) << " refused: more than 256 levels of nesting";
    // Both lengths still fit into a 32-bit int, so the numbers themselves can be read, and it is
    // the making of the picture that has to fail.
    QTest::newRow("a picture too large to make")
        << QStringList{"01.2007", "de_DE", "cal.xml", "cal.pdf"}
        << QByteArray("<c><template><total width=\"2000000000\" height=\"2000000000\"/><total_png width=\"1\"/>"
                      "<calendararea left=\"0\" top=\"0\" right=\"99\" bottom=\"99\" colorschema=\"Klassisch\" "
                      "layoutschema=\"Monatsblatt\"/></template></c>")
        << "Cannot make a picture of 2000000000 x 2000000000";
    QTest::newRow("template without areas")
        << QStringList{"01.2007", "de_DE", "cal.xml", "cal.pdf"}
        << QByteArray("<c><template><total width=\"100\" height=\"100\"/></template></c>") << "Template 1 of ";
    // cal.xml is the description file, so no folder can be made under it. The next row names
    // taken.pdf, which failures() creates as a folder beforehand.
    QTest::newRow("output folder under a file") << QStringList{"01.2007", "de_DE", "cal.xml", "cal.pdf", "cal.xml/x"}
                                                << QByteArray(kTwoTemplates) << "Cannot create the folder ";
    QTest::newRow("output file is a folder") << QStringList{"01.2007", "de_DE", "cal.xml", "taken.pdf", "out"}
                                             << QByteArray(kTwoTemplates) << "Cannot write ";
}

void TestGenerateCalendarien::failures()
{
    QFETCH(QStringList, words);
    QFETCH(QByteArray, description);
    QFETCH(QString, line);
    // The rows use the same file names, so each gets a folder named after its tag: "no month"
    // becomes no_month.
    const QString work = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(LumoTest::writeFile(work + QStringLiteral("/cal.xml"), description));
    QVERIFY(QDir().mkpath(work + QStringLiteral("/out/taken.pdf")));
    const CalendarRun run = runCalendarBatch(words, work);
    QVERIFY2(run.exitCode != 0, qPrintable(run.output));
    // Said once, in one line; only the usage has its example line besides.
    const QStringList lines = run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const int expected = QTest::currentDataTag() == QLatin1String("too few words") ? 2 : 1;
    // The size is compared first, so that first() is not called on an empty list, which is what an
    // abnormal end of the program leaves.
    QVERIFY2(lines.size() == expected && lines.first().contains(line), qPrintable(run.output));
    QVERIFY(!QFileInfo::exists(work + QStringLiteral("/GenerateCalendarienToPDF/cal.pdf")));
}

void TestGenerateCalendarien::fullDisk_data()
{
    QTest::addColumn<LumoTest::FullDisk::Kind>("kind");
    QTest::addColumn<qint64>("roomLeft");
    QTest::addColumn<QString>("lost");
    // With 20480 bytes the PDF of some 12 KB fits and the PNG of some 140 KB does not, so cal.pdf
    // remains. Without any room not even an empty cal.pdf may be left.
    QTest::addColumn<QStringList>("kept");
    using LumoTest::FullDisk;
    // A page of the first template takes some 12 KB, its picture some 140 KB.
    QTest::newRow("tmpfs, no room") << FullDisk::Mounted << qint64(0) << "cal.pdf" << QStringList();
    QTest::newRow("injected, no room") << FullDisk::Injected << qint64(0) << "cal.pdf" << QStringList();
    // A program started on an injected fault gets no room at all.
    QTest::newRow("tmpfs, room for the page") << FullDisk::Mounted << qint64(20480) << "cal.png"
                                              << QStringList{QStringLiteral("cal.pdf")};
}

void TestGenerateCalendarien::fullDisk()
{
    // The PDF writer answered true for an empty or cut file, and the run ended with 0. The
    // file that did not fit is told once, and the run ends there: nothing after it fits either.
    QFETCH(LumoTest::FullDisk::Kind, kind);
    QFETCH(qint64, roomLeft);
    QFETCH(QString, lost);
    QFETCH(QStringList, kept);
    const QString work = m_dir.filePath(QStringLiteral("full-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(LumoTest::writeFile(work + QStringLiteral("/cal.xml"), kTwoTemplates));
    LumoTest::FullDisk disk(kind, work + QStringLiteral("/out"));
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    QVERIFY(disk.makeFull(roomLeft));
    const CalendarRun run =
        runCalendarBatch({"01.2007", "de_DE", "cal.xml", "cal.pdf", "out"}, work, disk.environment());
    QVERIFY2(run.exitCode != 0, qPrintable(run.output));
    // The whole output must be this one line, so a further message about the PNG or the second
    // template after the first loss fails the test.
    QCOMPARE(run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList{QStringLiteral("Cannot write %1/out/%2: the disk is full").arg(work, lost)});
    QCOMPARE(QDir(work + QStringLiteral("/out")).entryList(QDir::Files), kept);
}

LUMO_TEST(TestGenerateCalendarien)
#include "tst_generatecalendarien.moc"
