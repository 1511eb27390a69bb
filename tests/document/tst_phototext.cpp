/*
 * Checks how a text area of a photo book page stores, changes and measures its rich text. Several
 * tests build an ETPhotoFunText from HTML, change it through its setters and parse what text()
 * gives back in a QTextDocument of their own, so formats are compared by character or paragraph
 * and not as markup. Texts reach an area through the constructor or through setText(), and the
 * tests on tables and bold try both ways. The last test uses an inotify watch to show that
 * handling a text does not open the picture it refers to.
 */
#include "documentfixture.h"
#include "lumotest.h"

#include "document/etmementoarea.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofuntext.h"
#include "document/etphotofuntextdocument.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Counts the times a file is opened, through inotify.
class OpenWatch
{
public:
    // The descriptor is non-blocking so that opens() can read until the queue is empty and then
    // return instead of waiting for the next event.
    explicit OpenWatch(const QString &path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }
    // Drains the queue, so each call counts only the opens since the call before. The kernel may
    // merge identical events that are still unread, which is why the test compares the result only
    // with zero.
    int opens()
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return count;
            for (char *p = buffer; p < buffer + length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                if (event->mask & IN_OPEN)
                    ++count;
                // Events vary in length: len bytes of name follow the fixed part, so the step must
                // include them to land on the next event.
                p += sizeof(inotify_event) + event->len;
            }
        }
    }

private:
    int m_fd;
    int m_watch = -1;
};

// Every character's format of a rich text, in document order.
QList<QTextCharFormat> characterFormats(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    QList<QTextCharFormat> formats;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The format is repeated for each character of the fragment, so an index in the list
            // is a character position: fragments "ab" and "cd" give four entries, with 0 for a and
            // 3 for d.
            for (int i = 0; i < fragment.length(); ++i)
                formats.append(fragment.charFormat());
        }
    }
    return formats;
}

QList<Qt::Alignment> blockAlignments(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    QList<Qt::Alignment> alignments;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        alignments.append(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
    return alignments;
}

} // namespace

class TestPhotoFunText : public QObject
{
    Q_OBJECT

private slots:
    void emptyAndPlainText_data();
    void emptyAndPlainText();
    void fontSizeReachesEveryCharacter();
    void alignmentReachesEveryParagraph();
    void qt4BoldStaysBold();
    void deepTablesLoseTheirStructure_data();
    void deepTablesLoseTheirStructure();
    void fitFollowsTheFontSize();
    void positionKeepsPageRotationAndZ();
    void mementoRestoresTextAndSpineFlag();
    void storedTextReadsNoFile();
};

void TestPhotoFunText::emptyAndPlainText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("plain");
    QTest::newRow("no text") << QString() << true << QString();
    // Emptiness is a matter of the stored string, not of what is visible: markup without
    // characters counts as content though its plain text is empty.
    QTest::newRow("tags without characters") << QStringLiteral("<html><body><p></p></body></html>") << false
                                             << QString();
    QTest::newRow("formatted") << QStringLiteral("<p>Sommer <b>2024</b></p>") << false << QStringLiteral("Sommer 2024");
    QTest::newRow("plain") << QStringLiteral("Ihr Text") << false << QStringLiteral("Ihr Text");
}

void TestPhotoFunText::emptyAndPlainText()
{
    QFETCH(QString, text);
    QFETCH(bool, empty);
    QFETCH(QString, plain);
    ETPhotoFunText area(ETPhotoFunAreaGeometry(), true, text, false);
    QCOMPARE(area.isEmpty(), empty);
    QCOMPARE(area.plainText(), plain);
    QVERIFY(area.canEditContent());
    area.clearContent();
    QVERIFY(area.isEmpty());
}

void TestPhotoFunText::fontSizeReachesEveryCharacter()
{
    ETPhotoFunText area(ETPhotoFunAreaGeometry(), true,
                        QStringLiteral("<p><span style=\"font-size:8pt; font-weight:700\">ab</span>"
                                       "<span style=\"font-size:30pt; font-style:italic\">cd</span></p>"),
                        false);
    area.setFontPointSize(12);
    const QList<QTextCharFormat> formats = characterFormats(area.text());
    QCOMPARE(formats.size(), 4);
    for (const QTextCharFormat &format : formats)
        QCOMPARE(format.fontPointSize(), 12.0);
    // Only the size may change: the first character stays bold and upright, the last stays italic
    // and not bold.
    QCOMPARE(formats.at(0).fontWeight(), int(QFont::Bold));
    QVERIFY(!formats.at(0).fontItalic());
    QVERIFY(formats.at(3).fontItalic());
    QVERIFY(formats.at(3).fontWeight() != int(QFont::Bold));
}

void TestPhotoFunText::alignmentReachesEveryParagraph()
{
    ETPhotoFunText area(ETPhotoFunAreaGeometry(), true,
                        QStringLiteral("<p align=\"right\">eins</p><p>zwei</p><p align=\"justify\">drei</p>"), false);
    area.setAlignment(Qt::AlignHCenter);
    QCOMPARE(blockAlignments(area.text()), QList<Qt::Alignment>(3, Qt::AlignHCenter));
    QCOMPARE(area.plainText(), QStringLiteral("eins\nzwei\ndrei"));
}

void TestPhotoFunText::deepTablesLoseTheirStructure_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("kept");
    QTest::newRow("three levels") << 3 << true;
    QTest::newRow("four levels") << 4 << false;
    // Laid out as it stands, this took minutes.
    QTest::newRow("25 levels") << 25 << false;
}

// Texts of files (set) and of templates (built with the text) alike.
void TestPhotoFunText::deepTablesLoseTheirStructure()
{
    QFETCH(int, depth);
    QFETCH(bool, kept);
    QString html = QStringLiteral("<p>vorher</p>");
    // Each table sits in the second cell of the one around it. The opening tags are upper case and
    // the closing ones lower case, so measuring the depth must not depend on case.
    for (int level = 0; level < depth; ++level)
        html += QStringLiteral("<TABLE border=1><tr><td>Zelle %1</td><td>").arg(level);
    html += QStringLiteral("innen");
    for (int level = 0; level < depth; ++level)
        html += QStringLiteral("</td></tr></table>");
    html += QStringLiteral("<p>nachher</p>");

    const QRegularExpression warning(QStringLiteral("tables %1 levels deep, more than 3").arg(depth));
    // An expected message is used up by one match and fails the test if it never comes, so it is
    // announced once before the constructor and again before setText().
    if (!kept)
        QTest::ignoreMessage(QtWarningMsg, warning);
    ETPhotoFunText fromTemplate(ETPhotoFunAreaGeometry(), true, html, false);
    ETPhotoFunText fromFile(nullptr, QRect(0, 0, 100, 100), 0, false);
    if (!kept)
        QTest::ignoreMessage(QtWarningMsg, warning);
    fromFile.setText(html);
    for (const ETPhotoFunText *area : {&fromTemplate, &fromFile}) {
        QCOMPARE(area->text().contains(QLatin1String("<table"), Qt::CaseInsensitive), kept);
        const QString plain = area->plainText();
        // Text before, inside and after the tables must survive whether or not the tables do,
        // including that of the outermost cell and of the deepest, which has number depth - 1.
        for (const QString &word : {QStringLiteral("vorher"), QStringLiteral("Zelle 0"),
                                    QStringLiteral("Zelle %1").arg(depth - 1), QStringLiteral("innen"),
                                    QStringLiteral("nachher")})
            QVERIFY2(plain.contains(word), qPrintable(word));
    }
}

void TestPhotoFunText::qt4BoldStaysBold()
{
    // Texts of projects written with Qt 4 carry bold as weight 600.
    const QString legacy = QStringLiteral("<p><span style=\" font-weight:600;\">fett</span> normal</p>");
    ETPhotoFunText fromTemplate(ETPhotoFunAreaGeometry(), true, legacy, false);
    ETPhotoFunText fromFile(nullptr, QRect(0, 0, 100, 100), 0, false);
    fromFile.setText(legacy);
    for (const ETPhotoFunText *area : {&fromTemplate, &fromFile}) {
        const QList<QTextCharFormat> formats = characterFormats(area->text());
        QCOMPARE(formats.first().fontWeight(), int(QFont::Bold));
        QCOMPARE(formats.last().fontWeight(), int(QFont::Normal));
    }
}

void TestPhotoFunText::fitFollowsTheFontSize()
{
    // Liberation Sans stands in for Arial; at 200 dpi one line of 12 pt is about 33 pixels,
    // a box 8 mm high is 63 pixels.
    ETPhotoFunText area(nullptr, QRect(0, 0, 800, 80), 0, false);
    area.setText(QStringLiteral("<p style=\"font-family:'Liberation Sans'\">Ferien am Meer</p>"));
    // 12 pt at 200 dpi is 12 / 72 * 200, about 33 pixels, which fits into the 63 pixels of the
    // box.
    area.setFontPointSize(12);
    QVERIFY(area.isQualityOk());
    // A line of 36 pt takes 100 pixels, more than 63, so the same text no longer fits. The answer
    // must not be one kept from the smaller size.
    area.setFontPointSize(36);
    QVERIFY(!area.isQualityOk());
}

void TestPhotoFunText::positionKeepsPageRotationAndZ()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    auto *area = new ETPhotoFunText(page, QRect(10, 10, 300, 100), 30, false);
    page->addArea(area, true);
    // Read after addArea(), so that the comparison covers only what setPosition() does.
    const double z = area->zPosition();
    area->setPosition(QRect(50, 60, 200, 90));
    QCOMPARE(area->positionRect(), QRect(50, 60, 200, 90));
    QCOMPARE(area->parentPage(), page);
    QCOMPARE(area->rotation(), 30);
    QCOMPARE(area->zPosition(), z);
}

void TestPhotoFunText::mementoRestoresTextAndSpineFlag()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    auto *area = new ETPhotoFunText(page, QRect(10, 10, 300, 100), 0, true);
    page->addArea(area, true);
    area->setText(QStringLiteral("<b>Rücken</b>"));
    area->setBorderWidth(5);
    const ETMementoPtr before = area->createMemento();
    area->setText(QStringLiteral("anders"));
    area->setBorderWidth(0);
    // The states differ in text and border width, so equals() must tell them apart; without this
    // check the last one would also pass with an equals() that is true for everything.
    QVERIFY(!before->equals(area->createMemento().get()));

    area->applyMemento(before.get());
    QCOMPARE(area->text(), QStringLiteral("<b>Rücken</b>"));
    QVERIFY(area->isSpineText());
    QCOMPARE(area->borderWidth(), 5);
    QVERIFY(before->equals(area->createMemento().get()));
}

void TestPhotoFunText::storedTextReadsNoFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("hostname"));
    // The height of 4000 pixels lets the control below tell from the layout alone that the picture
    // was loaded.
    QImage picture(400, 4000, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(path, "PNG"));
    const QString html = QStringLiteral("<p>Gruß<img src=\"%1\"><a href=\"%1\">x</a></p>").arg(path);

    // Set up after the picture is saved, so that writing it is not counted.
    OpenWatch watch(path);
    if (!watch.isValid())
        QSKIP("inotify is not available");
    // A plain document opens the file as soon as it lays the text out: the watch sees it.
    QTextDocument plain;
    plain.setHtml(html);
    QVERIFY(plain.size().height() > 1000);
    // This call also drains the events of the plain document, so the last check counts only what
    // the area caused. If the control sees no open, a zero there would prove nothing, hence the
    // skip.
    if (watch.opens() == 0)
        QSKIP("inotify reports no opens here");

    ETPhotoFunText area(nullptr, QRect(0, 0, 1000, 1000), 0, false);
    area.setText(html);
    QCOMPARE(area.plainText().left(4), QStringLiteral("Gruß"));
    area.setFontPointSize(14);
    area.setAlignment(Qt::AlignRight);
    QVERIFY(area.isQualityOk());
    QCOMPARE(watch.opens(), 0);
}

LUMO_TEST(TestPhotoFunText)
#include "tst_phototext.moc"
