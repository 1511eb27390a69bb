/*
 * Checks the dialog that asks which of several related book types to use: the radio buttons it
 * shows, the one checked at the start, and what selectedType() returns afterwards. A static hook
 * set through setRelatedTypesForTests() supplies the related types, and the dialog already calls
 * it while being built, so the hook has to be set before the dialog is constructed. The calendar
 * test sets no hook and so relies on the dialog's own lookup.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etappearanceconfig.h"
#include "core/etplatformindependent.h"
#include "ui/etselectbooktypedialog.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

Q_DECLARE_METATYPE(ETProductType)

namespace {

QList<ETProductType> types(const QList<int> &codes)
{
    QList<ETProductType> result;
    for (int code : codes)
        result << ETProductType(code);
    return result;
}

} // namespace

class TestSelectBookTypeDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void offeredTypes_data();
    void offeredTypes();
    void relatedTypesOfACalendar();
    void okAndCancel();
};

void TestSelectBookTypeDialog::initTestCase()
{
    // Holds for the whole run; only cleanupTestCase() undoes it.
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ETAppearanceConfig::resetForTests();
}

void TestSelectBookTypeDialog::cleanup()
{
    // Runs after each data row too. The hook in offeredTypes() captures that function's locals by
    // reference, so it must not outlive the call.
    ETSelectBookTypeDialog::setRelatedTypesForTests({});
}

void TestSelectBookTypeDialog::cleanupTestCase()
{
    ETAppearanceConfig::resetForTests();
    ETPlatformIndependent::resetForTests();
}

void TestSelectBookTypeDialog::offeredTypes_data()
{
    // Shipped bindings: 15 hardcover, 14 softcover, 6 clamp.
    QTest::addColumn<int>("given");
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("choice");
    QTest::addColumn<int>("selected");
    // One offered type still gets a checked radio button, but does not count as a choice.
    QTest::newRow("single type") << 15 << QList<int>{15} << QStringList{"Hardcover"} << false << 15;
    QTest::newRow("the book's own type is checked")
        << 15 << QList<int>{6, 15, 14} << QStringList{"Leinencover", "Hardcover", "Softcover"} << true << 15;
    QTest::newRow("own type not offered: the first")
        << 20 << QList<int>{15, 14} << QStringList{"Hardcover", "Softcover"} << true << 15;
    // Code 6 wins over the first entry although it comes last: given 20 and the list 15, 14, 6,
    // the result is 6, while 15, 14 alone gives 15.
    QTest::newRow("own type not offered: the clamp binding")
        << 20 << QList<int>{15, 14, 6} << QStringList{"Hardcover", "Softcover", "Leinencover"} << true << 6;
    QTest::newRow("nothing offered") << 15 << QList<int>{} << QStringList{} << false
                                     << int(ETProductType::UnknownCode);
}

void TestSelectBookTypeDialog::offeredTypes()
{
    QFETCH(int, given);
    QFETCH(QList<int>, offered);
    QFETCH(QStringList, names);
    QFETCH(bool, choice);
    QFETCH(int, selected);
    QList<std::pair<int, int>> asked; // type code and binding mask of each question
    // Records each question and answers with the row's list, whatever was asked.
    ETSelectBookTypeDialog::setRelatedTypesForTests([&](const ETProductType &type, int mask) {
        asked.append({type.code(), mask});
        return types(offered);
    });
    ETSelectBookTypeDialog dialog(ETProductType(given), 6);

    // A question above the choice, and room for the whole title.
    auto *question = dialog.findChild<QLabel *>(QStringLiteral("bookTypeQuestion"));
    QVERIFY(question && !question->text().isEmpty());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Der LUMO FOTOBUCH Assistent"));
    QVERIFY(dialog.minimumWidth() > dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()));

    QStringList shown;
    int checked = 0;
    for (QRadioButton *button : dialog.findChildren<QRadioButton *>()) {
        shown << button->text();
        QVERIFY(!button->toolTip().isEmpty());
        checked += button->isChecked() ? 1 : 0;
    }
    // Compares order as well as content, so the buttons must follow the order of the offered list.
    QCOMPARE(shown, names);
    QCOMPARE(checked, offered.isEmpty() ? 0 : 1);
    QCOMPARE(dialog.hasChoice(), choice);
    QCOMPARE(dialog.hasChoice(), choice);
    // Built once, then asked anew by each hasChoice().
    QCOMPARE(asked, (QList<std::pair<int, int>>{{given, 6}, {given, 6}, {given, 6}}));
    QCOMPARE(dialog.selectedType().code(), selected);
}

void TestSelectBookTypeDialog::relatedTypesOfACalendar()
{
    // A calendar offers only itself.
    ETSelectBookTypeDialog dialog(ETProductType(107), 0xffff);
    QVERIFY(!dialog.hasChoice());
    QCOMPARE(dialog.selectedType(), ETProductType(107));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog.autoFillBackground());
}

void TestSelectBookTypeDialog::okAndCancel()
{
    ETSelectBookTypeDialog::setRelatedTypesForTests([](const ETProductType &, int) { return types({15, 14}); });
    for (const auto &[text, result] : {std::pair{"Ok", QDialog::Accepted}, std::pair{"Abbrechen", QDialog::Rejected}}) {
        ETSelectBookTypeDialog dialog(ETProductType(15), 6);
        // The dialog starts on its own type 15, so clicking the last button, 14, makes a change
        // that can be told apart from the preset.
        dialog.findChildren<QRadioButton *>().last()->click();
        // Queued before exec(), which blocks in its own event loop; the click is delivered from
        // there and ends the dialog. Passing the dialog as context drops the timer if the dialog
        // is destroyed first.
        QTimer::singleShot(0, &dialog, [&dialog, text = QString::fromLatin1(text)] {
            for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
                if (button->text() == text)
                    button->click();
            }
        });
        QCOMPARE(dialog.exec(), int(result));
        // The clicked type is reported after Abbrechen too, so callers have to look at the result
        // of exec() to notice a cancel.
        QCOMPARE(dialog.selectedType(), ETProductType(14));
    }
}

LUMO_TEST(TestSelectBookTypeDialog)
#include "tst_selectbooktypedialog.moc"
