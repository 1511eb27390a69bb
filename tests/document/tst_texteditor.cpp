/*
 * Drives the text editor dialog as a user would and checks what reaches the text area behind it.
 * Each test puts a text area on the first normal page of a fresh book, and most then open its
 * editor through teEditWith, where a lambda types, clicks and closes the dialog before the area is
 * examined. The editor settings are shared through ETConfigEditor::instance(), so tests set them
 * before the dialog opens and cleanup() resets them afterwards. A QCOMPARE or QVERIFY that fails
 * inside such a lambda leaves only the lambda, and the test goes on after teEditWith.
 */
#include "documentfixture.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/etproducttypeconfigfotobook.h"
#include "core/etconfigeditor.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofuntext.h"
#include "editor/etphotofundialogfactory.h"
#include "editor/etphotofuntexteditor.h"
#include "ui/ettextedit.h"

#include <QAbstractTextDocumentLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {

// Returns the first page in document order that counts as normal, or null if the document has
// none. The tests use the result unchecked, so the book they create needs such a page.
ETPhotoFunPage *teFirstNormalPage(ETPhotoFunModel *document)
{
    for (ETPhotoFunPage *page : document->pages()) {
        if (page->isNormalPage())
            return page;
    }
    return nullptr;
}

// With empty html setText is not called at all, so the area stays as constructed and the editor
// meets it as a new text. The area is given to the page before its text is set.
ETPhotoFunText *teAddText(ETPhotoFunPage *page, const QRect &rect, const QString &html, bool spine = false)
{
    auto *text = new ETPhotoFunText(page, rect, 0, spine);
    page->addArea(text, true);
    if (!html.isEmpty())
        text->setText(html);
    return text;
}

// Compares the whole label, including the ampersand of a shortcut: "&Fett" finds the button,
// "Fett" does not. The result is null when no label matches.
QPushButton *teButton(QWidget *dialog, const QString &text)
{
    for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// Runs the editor of the area through the dialog factory; `work` plays the user on the
// shown dialog and ends it.
void teEditWith(ETPhotoFunText *area, const std::function<void(ETPhotoFunTextEditor *)> &work)
{
    // The hook runs in place of a modal event loop, so work is finished when editContent returns
    // and its results can be read right after teEditWith. A dialog of another type is rejected
    // without calling work.
    ETPhotoFunDialogFactory::setDialogHookForTests([&](QDialog *dialog) {
        auto *editor = qobject_cast<ETPhotoFunTextEditor *>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        editor->show();
        work(editor);
        editor->hide();
        // The result is whatever the click, key or reject() in work has set; hiding the dialog
        // does not change it.
        return editor->result();
    });
    area->editContent();
    // The hook refers to the parameters of this call, so it must not stay installed after the
    // function returns.
    ETPhotoFunDialogFactory::setDialogHookForTests({});
}

} // namespace

class TestTextEditor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and after every data row, so no queued dialog
    // answer or changed setting reaches the next one.
    void cleanup()
    {
        ETPhotoFunDialogFactory::clearAnswers();
        ETConfigEditor::resetForTests();
    }

    void livePreviewAndCancel_data();
    void livePreviewAndCancel();
    void escapeRestoresToo();
    void defaultsOfNewTexts();
    void spineSizesLimitedByTheBook();
    void fitWarningWhileTyping_data();
    void fitWarningWhileTyping();
    void colourChoice();
    void boldIsQtBold();
    void dialogKeepsItsTitleBar();
    void storedTextLoadsNoFiles();
};

// The third column is the area's text while the dialog is still open, the fourth its text after
// closing. Only with the live preview does the typing show early, and only OK keeps it.
void TestTextEditor::livePreviewAndCancel_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("whileTyping");
    QTest::addColumn<QString>("afterwards");
    QTest::newRow("live, OK") << true << true << "AltNeu" << "AltNeu";
    QTest::newRow("live, Abbruch restores") << true << false << "AltNeu" << "Alt";
    QTest::newRow("not live, OK") << false << true << "Alt" << "AltNeu";
    QTest::newRow("not live, Abbruch") << false << false << "Alt" << "Alt";
}

void TestTextEditor::livePreviewAndCancel()
{
    QFETCH(bool, live);
    QFETCH(bool, confirm);
    QFETCH(QString, whileTyping);
    QFETCH(QString, afterwards);

    DocumentFixture fixture;
    ETPhotoFunPage *page = teFirstNormalPage(fixture.book(2));
    ETPhotoFunText *area = teAddText(page, QRect(100, 100, 1500, 500), QStringLiteral("<p>Alt</p>"));
    const QString initial = area->text();
    ETConfigEditor::instance()->liveTextEditing = live;

    QString typed;
    teEditWith(area, [&](ETPhotoFunTextEditor *editor) {
        QCOMPARE(editor->findChild<QCheckBox *>(QStringLiteral("live"))->isChecked(), live);
        QTest::keyClicks(editor->textEdit(), QStringLiteral("Neu"));
        // Reads the area, not the edit, before any button is pressed. "AltNeu" also shows that the
        // cursor started behind the existing text.
        typed = area->plainText();
        teButton(editor, confirm ? QStringLiteral("OK") : QStringLiteral("Abbruch"))->click();
    });
    QCOMPARE(typed, whileTyping);
    QCOMPARE(area->plainText(), afterwards);
    // After cancelling, the full markup must be back as well; equal plain text alone would hide a
    // lost format.
    if (!confirm)
        QCOMPARE(area->text(), initial);
}

void TestTextEditor::escapeRestoresToo()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = teFirstNormalPage(fixture.book(2));
    ETPhotoFunText *area = teAddText(page, QRect(100, 100, 1500, 500), QStringLiteral("<p>Alt</p>"));
    const QString initial = area->text();
    ETConfigEditor::instance()->liveTextEditing = true;
    teEditWith(area, [&](ETPhotoFunTextEditor *editor) {
        QTest::keyClicks(editor->textEdit(), QStringLiteral("Neu"));
        // The key goes to the dialog itself rather than the edit, since QDialog turns Escape into
        // a rejection.
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    QCOMPARE(area->text(), initial);
}

void TestTextEditor::defaultsOfNewTexts()
{
    DocumentFixture fixture;
    ETPhotoFunModelFotoBook *book = fixture.book(2);
    ETPhotoFunPage *page = teFirstNormalPage(book);
    ETConfigEditor *settings = ETConfigEditor::instance();
    // The defaults have to be in place before the editor opens, since the checks below read them
    // from the edit as soon as it is shown.
    settings->setDefaultFont(QFont(QStringLiteral("DejaVu Serif"), 20));
    settings->setDefaultFontColor(QColor(Qt::red));
    settings->setDefaultTextAlignment(Qt::AlignRight);

    // An empty text starts with the defaults.
    ETPhotoFunText *fresh = teAddText(page, QRect(100, 100, 1500, 500), QString());
    teEditWith(fresh, [&](ETPhotoFunTextEditor *editor) {
        QCOMPARE(editor->textEdit()->currentFont().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(editor->textEdit()->textColor(), QColor(Qt::red));
        // The mask drops vertical flags, so that only the horizontal part is compared.
        QCOMPARE(editor->textEdit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QVERIFY(teButton(editor, QStringLiteral("&Rechts"))->isChecked());
        QCOMPARE(editor->findChild<QComboBox *>(QStringLiteral("comboSize"))->currentText(), QStringLiteral("20"));
        // Accepting stores what the text ends with as the new defaults.
        editor->textEdit()->setTextColor(QColor(Qt::blue));
        editor->textEdit()->setAlignment(Qt::AlignHCenter);
        QTest::keyClicks(editor->textEdit(), QStringLiteral("Titel"));
        teButton(editor, QStringLiteral("OK"))->click();
    });
    QCOMPARE(fresh->plainText(), QStringLiteral("Titel"));
    QCOMPARE(settings->defaultFontColor(), QColor(Qt::blue));
    QCOMPARE(settings->defaultTextAlignment(), Qt::AlignHCenter);
    // The font was not touched in the dialog, so its family has to survive the storing of the new
    // defaults.
    QCOMPARE(settings->defaultFont().family(), QStringLiteral("DejaVu Serif"));

    // An empty spine text does not.
    ETPhotoFunText *spine = teAddText(page, QRect(100, 700, 1500, 300), QString(), true);
    teEditWith(spine, [&](ETPhotoFunTextEditor *editor) {
        // Blue became the default colour when the first editor was accepted, so any other colour
        // here shows that the default was not applied.
        QVERIFY(editor->textEdit()->textColor() != QColor(Qt::blue));
        teButton(editor, QStringLiteral("Abbruch"))->click();
    });
}

void TestTextEditor::spineSizesLimitedByTheBook()
{
    DocumentFixture fixture;
    QByteArray spines;
    // Every page count from 0 to 20 gets an entry with the same limit, so the result does not
    // depend on which count the small book looks up.
    for (int pages = 0; pages <= 20; ++pages)
        spines += "<spine pages=\"" + QByteArray::number(pages) + "\" width=\"60\" maxfontheight=\"48\"/>";
    LumoTest::writeFile(ETPlatformIndependent::resourceDirectory() + QStringLiteral("/fotobook.xml"),
                        "<?xml version=\"1.0\"?><fotobooks>"
                        "<album name=\"ALB15\" safetymargin=\"50\" bleedmargin=\"30\" bleedmargincover=\"30\" "
                        "binding=\"hardcover\" orientation=\"portrait\" space=\"600cm2\">"
                        "<usablesize width=\"2100\" height=\"2970\"/>"
                        "<pages>hardcoverback, spine, hardcoverfront, normalpages</pages>"
                        "<spines>" + spines + "</spines></album></fotobooks>");
    // The order matters: the file is written first, then the configuration is reset, and only then
    // is the book created.
    ETProductTypeConfigFotoBook::resetForTests();
    ETPhotoFunPage *page = teFirstNormalPage(fixture.book(2));

    // Opens the editor for an area, reads the size list from top to bottom and rejects the dialog,
    // so that the area keeps its text. An entry that is no number would appear as 0.
    const auto offeredSizes = [](ETPhotoFunText *area) {
        QList<int> sizes;
        teEditWith(area, [&](ETPhotoFunTextEditor *editor) {
            const auto *combo = editor->findChild<QComboBox *>(QStringLiteral("comboSize"));
            for (int i = 0; i < combo->count(); ++i)
                sizes.append(combo->itemText(i).toInt());
            editor->reject();
        });
        return sizes;
    };
    const QList<int> spineSizes = offeredSizes(teAddText(page, QRect(100, 100, 1500, 300), QString(), true));
    QVERIFY(!spineSizes.isEmpty());
    // The maximum has to equal 48, which fails both when a larger size is offered and when the
    // list ends below the limit.
    QCOMPARE(*std::max_element(spineSizes.begin(), spineSizes.end()), 48);
    const QList<int> normalSizes = offeredSizes(teAddText(page, QRect(100, 500, 1500, 300), QString()));
    // The last four entries of an ordinary text all lie above 48, so the limit for spine texts
    // leaves them in place.
    QCOMPARE(normalSizes.mid(normalSizes.size() - 4), (QList<int>{96, 108, 120, 144}));
}

void TestTextEditor::fitWarningWhileTyping_data()
{
    QTest::addColumn<bool>("live");
    QTest::newRow("live") << true;
    QTest::newRow("not live") << false;
}

void TestTextEditor::fitWarningWhileTyping()
{
    QFETCH(bool, live);
    DocumentFixture fixture;
    ETPhotoFunPage *page = teFirstNormalPage(fixture.book(2));
    // A box of 3 x 1 cm takes a word, not a paragraph.
    ETPhotoFunText *area = teAddText(page, QRect(100, 100, 300, 100), QStringLiteral("<p>Hallo</p>"));
    QVERIFY(area->isQualityOk());
    ETConfigEditor::instance()->liveTextEditing = live;
    teEditWith(area, [&](ETPhotoFunTextEditor *editor) {
        QVERIFY(!editor->showsFitWarning());
        QTest::keyClicks(editor->textEdit(), QStringLiteral(" und viele Gruesse aus dem Urlaub am Meer"));
        // The warning follows the text held by the area. Without the live preview the area still
        // holds "Hallo", which fits, although the edit already shows the long text.
        QCOMPARE(editor->showsFitWarning(), live);
        // Switching the live preview on takes the text over at once.
        editor->findChild<QCheckBox *>(QStringLiteral("live"))->setChecked(true);
        QVERIFY(editor->showsFitWarning());
        teButton(editor, QStringLiteral("Abbruch"))->click();
    });
    // Cancelling has to put "Hallo" back even though the preview was switched on halfway through.
    QVERIFY(area->isQualityOk());
    // The check box stored the setting.
    QVERIFY(ETConfigEditor::instance()->liveTextEditing);
}

void TestTextEditor::colourChoice()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = teFirstNormalPage(fixture.book(2));
    ETPhotoFunText *area = teAddText(page, QRect(100, 100, 1500, 500), QStringLiteral("<p>Farbe</p>"));
    QColor answer;
    // The hook reads answer by reference, so each assignment below decides what the next click on
    // the swatch receives.
    ETPhotoFunDialogFactory::setColorHookForTests([&](const QColor &) { return answer; });
    teEditWith(area, [&](ETPhotoFunTextEditor *editor) {
        auto *swatch = editor->findChild<QPushButton *>(QStringLiteral("textColor"));
        const QColor before = editor->textEdit()->textColor();
        // Cancelled: an invalid colour changes nothing.
        answer = QColor();
        swatch->click();
        QCOMPARE(editor->textEdit()->textColor(), before);
        answer = QColor(Qt::blue);
        swatch->click();
        QCOMPARE(editor->textEdit()->textColor(), QColor(Qt::blue));
        // The button has to follow the edit, so that it shows the colour now in use.
        QCOMPARE(swatch->property("swatchColor").value<QColor>(), QColor(Qt::blue));
        teButton(editor, QStringLiteral("Abbruch"))->click();
    });
}

void TestTextEditor::boldIsQtBold()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = teFirstNormalPage(fixture.book(2));
    ETPhotoFunText *area = teAddText(page, QRect(100, 100, 1500, 500), QStringLiteral("<p>a</p>"));
    // Without the live preview the area gets its text only through OK, so the final check covers
    // the accepted result.
    ETConfigEditor::instance()->liveTextEditing = false;
    teEditWith(area, [&](ETPhotoFunTextEditor *editor) {
        QPushButton *bold = teButton(editor, QStringLiteral("&Fett"));
        bold->click();
        QTest::keyClicks(editor->textEdit(), QStringLiteral("fett"));
        QCOMPARE(editor->textEdit()->fontWeight(), int(QFont::Bold));
        // The second click changes the format for further typing only. The word "fett" keeps its
        // weight, which is what the check after the dialog looks for.
        bold->click();
        QCOMPARE(editor->textEdit()->fontWeight(), int(QFont::Normal));
        teButton(editor, QStringLiteral("OK"))->click();
    });
    QVERIFY2(area->text().contains(QStringLiteral("font-weight:700")), qPrintable(area->text()));
}

void TestTextEditor::dialogKeepsItsTitleBar()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = teFirstNormalPage(fixture.book(2));
    ETPhotoFunText *area = teAddText(page, QRect(100, 100, 1500, 500), QStringLiteral("<p>a</p>"));
    // The dialog is constructed directly and never shown, since its title, flags and modality can
    // be read without that.
    ETPhotoFunTextEditor editor(nullptr, area);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Texteingabe"));
    QVERIFY(!(editor.windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(editor.windowFlags() & Qt::WindowTitleHint);
    QVERIFY(editor.isModal());
}

void TestTextEditor::storedTextLoadsNoFiles()
{
    // A text from a project file that names a device as picture opens at once and reads
    // nothing: the edit lays its text out like the page does.
    DocumentFixture fixture;
    ETPhotoFunPage *page = teFirstNormalPage(fixture.book(2));
    // The pictures are named once by plain path and once by file URL, so both spellings are
    // covered. Reading from /dev/zero has no end, so a load attempt would show as a hang or as
    // exhausted memory.
    ETPhotoFunText *area = teAddText(page, QRect(100, 100, 1500, 500),
                                     QStringLiteral("<p>Bild <img src=\"/dev/zero\" width=\"20\"> "
                                                    "<img src=\"file:///dev/urandom\"></p>"));
    ETConfigEditor::instance()->liveTextEditing = true;
    teEditWith(area, [&](ETPhotoFunTextEditor *editor) {
        // Asking for the size forces a complete layout, the point at which pictures would be
        // requested.
        editor->textEdit()->document()->documentLayout()->documentSize();
        // Compares only the beginning, because each picture leaves a placeholder character in the
        // plain text.
        QVERIFY(editor->textEdit()->toPlainText().startsWith(QStringLiteral("Bild")));
        teButton(editor, QStringLiteral("OK"))->click();
    });
    QVERIFY(area->plainText().startsWith(QStringLiteral("Bild")));
}

LUMO_TEST(TestTextEditor)
#include "tst_texteditor.moc"
