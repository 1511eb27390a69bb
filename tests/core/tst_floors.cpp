#include "lumotest.h"

#include <QDirIterator>
#include <QRegularExpression>

// The ground (src/core) stands on nothing but itself and the platform layers: a header
// from a subsystem folder above it would tie batch modes and threads to the GUI again.
class TestFloors : public QObject
{
    Q_OBJECT

private slots:
    void groundIncludesNothingFromAbove();
    void includeScanFindsAForbiddenLine();

private:
    static QStringList forbiddenIncludes(const QString &source);
};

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

#include "tst_floors.moc"
