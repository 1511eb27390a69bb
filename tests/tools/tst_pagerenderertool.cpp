/*
 * Starts the built page renderer as a child process and judges it by its exit code, its output and
 * the files it leaves. initTestCase saves one book project, which pagesAndTextLayers and spreads
 * both render; refusals writes its own broken files instead. Everything lies in one temporary
 * folder, with a separate output folder for each of the three, so that pictures from one are not
 * counted in another's checks.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/etproducttype.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpageproperties.h"
#include "document/etphotofuntext.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

// The page renderer tool run on project files: pictures of the pages and spreads, text
// layers with their fonts embedded, and clear refusals of what it cannot read.
class TestPageRendererTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pagesAndTextLayers();
    void spreads();
    void refusals_data();
    void refusals();

private:
    // The defaults stand for a run without a usable result: -1 matches none of the expected codes
    // 0, 1 and 2.
    struct Run
    {
        int exitCode = -1;
        QString output;
    };
    Run run(const QStringList &arguments) const;
    static QString runText(const QString &program, const QStringList &arguments);

    QTemporaryDir m_folder;
    QString m_project;
    QString m_previousResources;
};

void TestPageRendererTool::initTestCase()
{
    // The resource folder is a setting of the whole process, so the old value is kept for
    // cleanupTestCase to put back.
    m_previousResources = ETPlatformIndependent::resourceDirectory();
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETPhotoFunModelFotoBook book;
    book.setProductType(ETProductType(QStringLiteral("ALB15")));
    // The product's own page order: back cover, spine, front cover, the pages.
    for (int type : {ETPhotoFunPageProperties::BackCover, ETPhotoFunPageProperties::Spine,
                     ETPhotoFunPageProperties::FrontCover, ETPhotoFunPageProperties::NormalPage,
                     ETPhotoFunPageProperties::NormalPage})
        book.insertPage(book.numberOfPages() - 1, type, book.theme());
    QCOMPARE(book.pages().at(0)->pageType(), int(ETPhotoFunPageProperties::BackCover));
    QCOMPARE(book.pages().at(1)->pageType(), int(ETPhotoFunPageProperties::Spine));
    QCOMPARE(book.pages().at(2)->pageType(), int(ETPhotoFunPageProperties::FrontCover));
    // Index 3 is the first normal page. The tool numbers its files from 1, so this text is looked
    // for in seite-004.pdf.
    ETPhotoFunPage *inner = book.pages().at(3);
    auto *text = new ETPhotoFunText(inner, QRect(300, 300, 1500, 400), 0, false);
    inner->addArea(text, true);
    text->setText(QStringLiteral("Sommer am Meer"));
    m_project = m_folder.filePath(QStringLiteral("buch.qpb"));
    QVERIFY(book.save(QFileInfo(m_project)));
}

void TestPageRendererTool::cleanupTestCase()
{
    ETPlatformIndependent::setResourceDirectory(m_previousResources);
}

// Waits up to two minutes. A renderer that does not start, or does not finish in time, gives the
// default Run without output.
TestPageRendererTool::Run TestPageRendererTool::run(const QStringList &arguments) const
{
    QProcess process;
    // Error messages have to reach the output too, since refusals looks for the tool's name there.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(LUMO_PAGERENDERER_BINARY), arguments);
    Run result;
    if (!process.waitForFinished(120000))
        return result;
    // exitCode() means something only after a normal exit; a crash becomes -1, so it cannot pass
    // for an expected refusal.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

// Gives standard output only and ignores the exit code. A program that is not installed or takes
// over a minute yields an empty string, which then fails the caller's check.
QString TestPageRendererTool::runText(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

void TestPageRendererTool::pagesAndTextLayers()
{
    const QString out = m_folder.filePath(QStringLiteral("seiten"));
    const Run result = run({QStringLiteral("--pdf"), QStringLiteral("--width"), QStringLiteral("400"), m_project, out});
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    // The back cover, the front cover and the two inner pages; the spine of a book this thin
    // has no width.
    for (int page : {1, 3, 4, 5}) {
        const QImage image(QStringLiteral("%1/seite-%2.png").arg(out).arg(page, 3, 10, QLatin1Char('0')));
        QVERIFY(!image.isNull());
        // The width option sets the longer side, so the check holds for upright and oblong pages
        // alike.
        QCOMPARE(qMax(image.width(), image.height()), 400);
        QVERIFY(QFileInfo::exists(QStringLiteral("%1/seite-%2.pdf").arg(out).arg(page, 3, 10, QLatin1Char('0'))));
    }
    const QString pdf = out + QStringLiteral("/seite-004.pdf");
    QVERIFY(runText(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("Sommer am Meer")));
    // pdffonts prints two heading lines, then one line per font: three lines mean at least one
    // font, and mid(2) skips the headings.
    const QStringList fonts = runText(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(fonts.size() >= 3);
    for (const QString &line : fonts.mid(2))
        QVERIFY2(line.section(QLatin1Char(' '), 0, -1, QString::SectionSkipEmpty).contains(QStringLiteral(" yes ")),
                 qPrintable(line));
}

void TestPageRendererTool::spreads()
{
    const QString out = m_folder.filePath(QStringLiteral("doppelseiten"));
    const Run result = run({QStringLiteral("--spreads"), QStringLiteral("--width"), QStringLiteral("800"), m_project, out});
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    // The numbers have leading zeros, so the order by name puts the first spread first.
    const QStringList written = QDir(out).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    QVERIFY(written.size() >= 2);
    QCOMPARE(written.first(), QStringLiteral("doppelseite-001.png"));
    // The cover spread (back cover, spine, front cover side by side) is wider than high.
    const QImage cover(out + QStringLiteral("/doppelseite-001.png"));
    QCOMPARE(cover.width(), 800);
    QVERIFY(cover.height() < cover.width());
}

// Code 1 stands for a project that cannot be read, 2 for a bad option. The last two rows have an
// unreadable project as well, so their 2 shows that the option's refusal takes precedence.
void TestPageRendererTool::refusals_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    // A null string makes refusals write no file; an empty one would give an empty file.
    QTest::newRow("missing file") << QString() << QStringList() << 1;
    QTest::newRow("not XML") << QStringLiteral("\x01\x02 kein Projekt") << QStringList() << 1;
    QTest::newRow("cut off") << QStringLiteral("<fotobook productname=\"ALB15\"><page") << QStringList() << 1;
    // A reader that recursed for each element could run out of stack here, and that crash would
    // show as -1 instead of 1.
    QTest::newRow("deep nesting") << QStringLiteral("<a>").repeated(100000) << QStringList() << 1;
    QTest::newRow("width not a number") << QStringLiteral("x") << QStringList{QStringLiteral("--width"), QStringLiteral("breit")} << 2;
    QTest::newRow("width too large") << QStringLiteral("x") << QStringList{QStringLiteral("--width"), QStringLiteral("900000")} << 2;
}

void TestPageRendererTool::refusals()
{
    QFETCH(QString, content);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    const QString file = m_folder.filePath(QStringLiteral("kaputt.qpb"));
    // The rows share one file name, so a file left by an earlier row must not stand in for the
    // missing one.
    QFile::remove(file);
    if (!content.isNull())
        QVERIFY(LumoTest::writeFile(file, content.toUtf8()));
    const QString out = m_folder.filePath(QStringLiteral("nichts"));
    const Run result = run(options + QStringList{file, out});
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY(result.output.contains(QStringLiteral("pagerenderer")) || exitCode == 2);
    // The list is also empty when the folder does not exist, so the tool is free to create it or
    // not.
    QVERIFY(QDir(out).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty());
}

LUMO_TEST(TestPageRendererTool)
#include "tst_pagerenderertool.moc"
