/*
 * Tests the border settings of the dialog factory without a user: each data row queues an answer,
 * calls borderSettings with start values behind pointers, and compares the returned flag and the
 * three values left there. The queue belongs to the factory and outlives a test, so cleanup
 * empties it after each row. A further test switches batch mode on and expects a warning, a false
 * result and an untouched width.
 */
#include "lumotest.h"

#include "core/etplatformindependent.h"
#include "core/etuserreport.h"
#include "editor/etphotofundialogfactory.h"

class TestBorderDialog : public QObject
{
    Q_OBJECT

private slots:
    // The dialog paints with the shipped appearance colours.
    void initTestCase() { ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR)); }
    void cleanupTestCase() { ETPlatformIndependent::resetForTests(); }
    void cleanup() { ETPhotoFunDialogFactory::clearAnswers(); }
    void answers_data();
    void answers();
    void nothingShownInBatchMode();
};

void TestBorderDialog::answers_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("answeredWidth");
    QTest::addColumn<QColor>("answeredColor");
    QTest::addColumn<int>("answeredScope");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("width");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("scope");
    const QColor grey(QStringLiteral("#808080"));
    // The dialog starts at width 1500, grey, scope 0; -1 and an invalid colour leave the
    // dialog's values as they are.
    QTest::newRow("confirmed unchanged: the width box holds 1000 at most")
        << true << -1 << QColor() << 0 << true << 1000 << grey << 0;
    QTest::newRow("edited") << true << 25 << QColor(Qt::blue) << 2 << true << 25 << QColor(Qt::blue) << 2;
    QTest::newRow("page scope") << true << 0 << QColor() << 1 << true << 0 << grey << 1;
    QTest::newRow("cancelled: nothing changes") << false << 25 << QColor(Qt::blue) << 2 << false << 1500 << grey
                                                << 7;
}

void TestBorderDialog::answers()
{
    QFETCH(bool, accept);
    QFETCH(int, answeredWidth);
    QFETCH(QColor, answeredColor);
    QFETCH(int, answeredScope);
    QFETCH(bool, result);
    QFETCH(int, width);
    QFETCH(QColor, color);
    QFETCH(int, scope);
    ETPhotoFunDialogFactory::BorderAnswer answer;
    answer.accept = accept;
    // A negative width means the row leaves the box alone. Zero is a real answer, hence >= and not
    // >: the page scope row answers 0 and expects 0 back.
    if (answeredWidth >= 0)
        answer.width = answeredWidth;
    if (answeredColor.isValid())
        answer.color = answeredColor;
    answer.scope = answeredScope;
    ETPhotoFunDialogFactory::queueBorderAnswer(answer);

    int shownWidth = 1500;
    QColor shownColor(QStringLiteral("#808080"));
    // The start scope 7 is answered by no row, so finding 7 after the cancelled row shows that
    // nothing was written.
    int shownScope = 7;
    QCOMPARE(ETPhotoFunDialogFactory::instance()->borderSettings(&shownWidth, &shownColor, &shownScope), result);
    QCOMPARE(shownWidth, width);
    QCOMPARE(shownColor, color);
    QCOMPARE(shownScope, scope);
}

void TestBorderDialog::nothingShownInBatchMode()
{
    ETUserReport::setBatchMode(true);
    int width = 10;
    QColor color(Qt::red);
    int scope = 0;
    QTest::ignoreMessage(QtWarningMsg, "ETPhotoFunDialogFactory::borderSettings: no dialog can be shown here");
    const bool shown = ETPhotoFunDialogFactory::instance()->borderSettings(&width, &color, &scope);
    // Switched off before the checks: a failing QVERIFY returns at once and would leave batch mode
    // on for the tests that follow.
    ETUserReport::setBatchMode(false);
    QVERIFY(!shown);
    QCOMPARE(width, 10);
}

LUMO_TEST(TestBorderDialog)
#include "tst_borderdialog.moc"
