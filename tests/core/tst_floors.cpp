#include "lumotest.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QPair>
#include <QRegularExpression>
#include <QSet>

#include <tuple>

// The ground (src/core) stands on nothing but itself and the platform layers: a header
// from a subsystem folder above it would tie batch modes and threads to the GUI again.
// Above the ground every include runs down the floors or stays on its floor: ground,
// model, services, screens, shell. A lower floor tells the user something through a hook
// (ETUserReport, ETUserQuestions) or a signal, never by including a screen.
class TestFloors : public QObject
{
    Q_OBJECT

private slots:
    void groundIncludesNothingFromAbove();
    void includeScanFindsAForbiddenLine();
    void everyIncludeRunsDownTheFloors();
    void upwardScanNamesFileAndLine();
    void platformFoldersIncludeNoCircle();
    void circleScanFindsTheFoldersOnIt();
    void readmeCountsTheModelFloorsIncludes();

private:
    struct UpwardInclude {
        int line;
        QString header;
    };
    static QStringList forbiddenIncludes(const QString &source);
    // The floor of a folder of src/; 0 for a name that is none of them.
    static int floorOf(const QString &folder);
    // The includes of a file in the folder that name a folder of a higher floor.
    static QList<UpwardInclude> upwardIncludes(const QString &folder, const QString &source);
    // The folders from whose includes, followed folder by folder, a way leads back to them.
    static QStringList foldersInACircle(const QMap<QString, QSet<QString>> &includes);
};

namespace {

// The one table of the floors; the README's Layout section shows the same.
const QList<QPair<int, QStringList>> &floorTable()
{
    static const QList<QPair<int, QStringList>> table = {
        {1, {QStringLiteral("platform"), QStringLiteral("core")}},
        {2,
         {QStringLiteral("catalog"), QStringLiteral("items"), QStringLiteral("templates"), QStringLiteral("document"),
          QStringLiteral("calendar"), QStringLiteral("order")}},
        {3, {QStringLiteral("transfer")}},
        {4,
         {QStringLiteral("ui"), QStringLiteral("editor"), QStringLiteral("browse"), QStringLiteral("wizard"),
          QStringLiteral("autobook")}},
        {5, {QStringLiteral("app")}},
    };
    return table;
}

} // namespace

LUMO_TEST(TestFloors)

QStringList TestFloors::forbiddenIncludes(const QString &source)
{
    // Any quoted include whose first folder is not core/ or platform/ is from above; a quoted
    // include without a folder would be found beside the including file, outside the rule.
    // Angle brackets name the system's headers, unless they name one of our folders.
    static const QRegularExpression include(
        QStringLiteral(R"re(^\s*#\s*include\s*(?:"([^"]*)"|<([^>]*)>))re"), QRegularExpression::MultilineOption);
    static const QRegularExpression ourFolder(
        QStringLiteral("^(?:app|ui|items|catalog|document|templates|editor|calendar|order|transfer|wizard|browse|autobook)/"));
    QStringList found;
    QRegularExpressionMatchIterator it = include.globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString quoted = match.captured(1);
        const QString angled = match.captured(2);
        if (!quoted.isNull() && !quoted.startsWith(QLatin1String("core/"))
            && !quoted.startsWith(QLatin1String("platform/")))
            found << quoted;
        else if (!angled.isNull() && ourFolder.match(angled).hasMatch())
            found << angled;
    }
    return found;
}

void TestFloors::groundIncludesNothingFromAbove()
{
    const QString ground = QStringLiteral(LUMO_SOURCE_DIR) + QStringLiteral("/src/core");
    QDirIterator files(ground, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int seen = 0;
    QStringList offences;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        ++seen;
        for (const QString &target : forbiddenIncludes(QString::fromUtf8(file.readAll())))
            offences << QStringLiteral("%1 includes %2").arg(QFileInfo(path).fileName(), target);
    }
    QVERIFY2(seen > 0, "no sources found under src/core");
    QVERIFY2(offences.isEmpty(), qPrintable(offences.join(QLatin1Char('\n'))));
}

int TestFloors::floorOf(const QString &folder)
{
    for (const auto &[floor, folders] : floorTable()) {
        if (folders.contains(folder))
            return floor;
    }
    return 0;
}

QList<TestFloors::UpwardInclude> TestFloors::upwardIncludes(const QString &folder, const QString &source)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*["<]([a-z]+)/[^">]*[">])re"));
    QList<UpwardInclude> found;
    const int own = floorOf(folder);
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = include.match(lines.at(i));
        if (!match.hasMatch())
            continue;
        const int floor = floorOf(match.captured(1));
        if (own > 0 && floor > own) {
            const QString text = match.captured(0);
            const qsizetype open = text.indexOf(QRegularExpression(QStringLiteral("[\"<]")));
            found.append({i + 1, text.mid(open + 1, text.size() - open - 2)});
        }
    }
    return found;
}

void TestFloors::everyIncludeRunsDownTheFloors()
{
    const QDir sources(QStringLiteral(LUMO_SOURCE_DIR) + QStringLiteral("/src"));
    QDirIterator files(sources.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int seen = 0;
    QStringList offences;
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = sources.relativeFilePath(path);
        const QString folder = relative.section(QLatin1Char('/'), 0, 0);
        if (!relative.contains(QLatin1Char('/')))
            continue;
        QVERIFY2(floorOf(folder) > 0, qPrintable(QStringLiteral("src/%1 is on no floor").arg(folder)));
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        ++seen;
        for (const UpwardInclude &up : upwardIncludes(folder, QString::fromUtf8(file.readAll())))
            offences << QStringLiteral("src/%1:%2 includes %3").arg(relative).arg(up.line).arg(up.header);
    }
    QVERIFY2(seen > 0, "no sources found under src");
    QVERIFY2(offences.isEmpty(), qPrintable(offences.join(QLatin1Char('\n'))));
}

void TestFloors::upwardScanNamesFileAndLine()
{
    const QString source = QStringLiteral("#include \"document/etphotofunmodel.h\"\n"
                                          "#include \"catalog/etproduct.h\"\n"
                                          "\n"
                                          "  #  include \"ui/etrequestercontroller.h\"\n"
                                          "#include <QString>\n"
                                          "#include <app/etroot.h>\n"
                                          "#include \"etlocal.h\"\n");
    const QList<UpwardInclude> fromOrder = upwardIncludes(QStringLiteral("order"), source);
    QCOMPARE(fromOrder.size(), 2);
    QCOMPARE(fromOrder.at(0).line, 4);
    QCOMPARE(fromOrder.at(0).header, QStringLiteral("ui/etrequestercontroller.h"));
    QCOMPARE(fromOrder.at(1).line, 6);
    QCOMPARE(fromOrder.at(1).header, QStringLiteral("app/etroot.h"));
    // The shell stands on every floor; a model folder may use its own floor.
    QVERIFY(upwardIncludes(QStringLiteral("app"), source).isEmpty());
    QCOMPARE(upwardIncludes(QStringLiteral("catalog"), source).size(), 2);
    QCOMPARE(floorOf(QStringLiteral("transfer")), 3);
    QCOMPARE(floorOf(QStringLiteral("tests")), 0);
}

QStringList TestFloors::foldersInACircle(const QMap<QString, QSet<QString>> &includes)
{
    QStringList found;
    for (auto it = includes.cbegin(); it != includes.cend(); ++it) {
        QSet<QString> reached;
        QList<QString> next = it.value().values();
        while (!next.isEmpty()) {
            const QString folder = next.takeLast();
            if (folder == it.key()) {
                found << folder;
                break;
            }
            if (reached.contains(folder))
                continue;
            reached.insert(folder);
            next << includes.value(folder).values();
        }
    }
    return found;
}

// The stand-ins of src/platform stand on each other one way: folders that include each other,
// directly or through others, are one layer in several places, none of them understood alone.
void TestFloors::platformFoldersIncludeNoCircle()
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"(platform/([a-z]+)/[^"]*)")re"));
    const QDir platform(QStringLiteral(LUMO_SOURCE_DIR) + QStringLiteral("/src/platform"));
    QDirIterator files(platform.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    QMap<QString, QSet<QString>> includes;
    QList<std::tuple<QString, QString, QString>> lines;
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = platform.relativeFilePath(path);
        const QString folder = relative.section(QLatin1Char('/'), 0, 0);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QStringList source = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < source.size(); ++i) {
            const QRegularExpressionMatch match = include.match(source.at(i));
            if (!match.hasMatch() || match.captured(2) == folder)
                continue;
            includes[folder].insert(match.captured(2));
            const QString line =
                QStringLiteral("src/platform/%1:%2 includes %3").arg(relative).arg(i + 1).arg(match.captured(1));
            lines.append({folder, match.captured(2), line});
        }
    }
    QVERIFY2(!includes.isEmpty(), "no includes between the folders of src/platform found");
    const QStringList circle = foldersInACircle(includes);
    QStringList offences;
    for (const auto &[from, to, line] : lines) {
        if (circle.contains(from) && circle.contains(to))
            offences << line;
    }
    QVERIFY2(circle.isEmpty(), qPrintable(offences.join(QLatin1Char('\n'))));
}

void TestFloors::circleScanFindsTheFoldersOnIt()
{
    const auto folders = [](std::initializer_list<const char *> names) {
        QSet<QString> set;
        for (const char *name : names)
            set.insert(QLatin1String(name));
        return set;
    };
    // "imaging" and "libraries" lead into the circle of three without standing on it.
    QMap<QString, QSet<QString>> includes = {
        {QStringLiteral("imaging"), folders({"jpegcodec", "basics"})},
        {QStringLiteral("jpegcodec"), folders({"basics"})},
        {QStringLiteral("basics"), folders({"recorder"})},
        {QStringLiteral("libraries"), folders({"imaging", "recorder"})},
    };
    QVERIFY(foldersInACircle(includes).isEmpty());
    includes[QStringLiteral("recorder")] = folders({"jpegcodec"});
    QCOMPARE(foldersInACircle(includes),
             QStringList({QStringLiteral("basics"), QStringLiteral("jpegcodec"), QStringLiteral("recorder")}));
}

void TestFloors::includeScanFindsAForbiddenLine()
{
    const QString source = QStringLiteral("#include \"core/etmath.h\"\n"
                                          "#include \"platform/keyring/etkeyring.h\"\n"
                                          "  #  include \"ui/etrequestercontroller.h\"\n"
                                          "#include <QString>\n"
                                          "#include \"etlocal.h\"\n"
                                          "#include <QtCore/QFile>\n"
                                          "#include <items/etimage.h>\n");
    QCOMPARE(forbiddenIncludes(source),
             QStringList({QStringLiteral("ui/etrequestercontroller.h"), QStringLiteral("etlocal.h"),
                          QStringLiteral("items/etimage.h")}));
}

// Inside the model floor the folders use each other both ways; the README says how often
// the order catalog, items, templates, document, calendar, order is run against. The test
// prints the count per pair of folders and holds the README's total to the code's.
void TestFloors::readmeCountsTheModelFloorsIncludes()
{
    const QStringList order = {QStringLiteral("catalog"),  QStringLiteral("items"),    QStringLiteral("templates"),
                               QStringLiteral("document"), QStringLiteral("calendar"), QStringLiteral("order")};
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*["<]([a-z]+)/[^">]*[">])re"),
                                            QRegularExpression::MultilineOption);
    const QString sources = QStringLiteral(LUMO_SOURCE_DIR) + QStringLiteral("/src/");
    QMap<QPair<int, int>, int> counts;
    int total = 0;
    for (int from = 0; from < order.size(); ++from) {
        QDirIterator files(sources + order.at(from), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            QRegularExpressionMatchIterator it = include.globalMatch(QString::fromUtf8(file.readAll()));
            while (it.hasNext()) {
                const int to = int(order.indexOf(it.next().captured(1)));
                if (to > from) {
                    ++counts[{from, to}];
                    ++total;
                }
            }
        }
    }
    QStringList pairs;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        pairs << QStringLiteral("%1 -> %2: %3").arg(order.at(it.key().first), order.at(it.key().second)).arg(it.value());
    qInfo("%d includes run against the model floor's order (%s)", total, qPrintable(pairs.join(QStringLiteral(", "))));

    QFile readme(QStringLiteral(LUMO_SOURCE_DIR) + QStringLiteral("/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    static const QRegularExpression stated(QStringLiteral(R"re((\d+) includes run against it)re"));
    const QRegularExpressionMatch match = stated.match(QString::fromUtf8(readme.readAll()).simplified());
    QVERIFY2(match.hasMatch(), "the README names no count of includes against the model floor's order");
    QCOMPARE(match.captured(1).toInt(), total);
}

#include "tst_floors.moc"
