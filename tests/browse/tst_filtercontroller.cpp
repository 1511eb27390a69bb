#include "helddecodes.h"
#include "heldfolder.h"
#include "lumotest.h"
#include "waitingdialogshown.h"
#include "../items/photofixture.h"

#include "browse/etfiltercontroller.h"
#include "browse/etfiltersearch.h"
#include "browse/etimagelistmodel.h"
#include "core/etconfiggeneral.h"
#include "core/etshutdown.h"
#include "core/etuserprogress.h"
#include "items/etimage.h"
#include "items/etimagecachethread.h"
#include "items/etitemregistry.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etrequestercontroller.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSlider>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

namespace {

const QDateTime kFilterShotTime(QDate(2024, 7, 21), QTime(11, 15, 0));

// The waiting box shown now with its label; null when none is.
QProgressDialog *filterProgressShown(const QString &label)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QProgressDialog *>(widget);
        // A label too wide for the box is shortened there and whole in its tip.
        if (dialog && dialog->isVisible() && (dialog->labelText() == label || dialog->toolTip() == label))
            return dialog;
    }
    return nullptr;
}

// A progress box that handles events while it opens and takes a value, as a modal one does;
// it notes whether it was closed or dropped from within such a call. Before it handles the
// events of its first value, `first` runs.
class FilterModalProgress : public ETUserProgress
{
public:
    FilterModalProgress(std::shared_ptr<bool> goneWithin, std::function<void()> first)
        : m_goneWithin(std::move(goneWithin)), m_first(std::move(first))
    {
    }
    ~FilterModalProgress() override { close(0); }
    void open(const QString &, int, int) override { handleEvents(); }
    void setProgress(int) override
    {
        if (m_first)
            std::exchange(m_first, {})();
        handleEvents();
    }
    void close(int) override
    {
        if (m_inside > 0)
            *m_goneWithin = true;
    }

private:
    void handleEvents()
    {
        ++m_inside;
        QCoreApplication::processEvents();
        --m_inside;
    }

    std::shared_ptr<bool> m_goneWithin;
    std::function<void()> m_first;
    int m_inside = 0;
};

QStringList filterNames(const ETImageList &pictures)
{
    QStringList names;
    for (const ETImage *picture : pictures)
        names << picture->fileInfo().baseName();
    return names;
}

} // namespace

// "Ähnliche finden...": the dialog with its saved choices, and the pictures of the
// reference's folder that look like it or were taken on the same occasion.
class TestFilterController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sliderSetsThresholdAndCells_data();
    void sliderSetsThresholdAndCells();
    void savedChoicesAreReadPerField_data();
    void savedChoicesAreReadPerField();
    void dialogShowsAndSavesTheChoices();
    void cancelledDialogSavesButKeepsTheFilter();
    void burstsOfShots_data();
    void burstsOfShots();
    void folderHoldingOnlyTheReference();
    void cancelledComparisonKeepsWhatItFound();
    void cancelledWhileTheFolderIsRead();
    void newsWaitForTheBoxToReturn();
    void aDroppedSearchIsNotWaitedFor();
    void theEndDoesNotWaitForAFileThatDoesNotAnswer();
    void aPictureThatDoesNotAnswerIsLeftOut();

private:
    ETImage *shot(const QString &name, const QColor &colour, int secondsAfterStart);
    // Bursts of a holiday: three near-identical blue shots and a red one within a minute,
    // two more blue shots two hours later, a green one later still. The reference is a2.
    ETImage *holidayFolder();

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestFilterController::init()
{
    PhotoFixture::restart();
    ETFilterController::resetForTests();
    ETLeftSideController::resetForTests();
    PhotoFixture::resetSettings();
    // No file of these tests waits but one a test holds: a loaded machine, whose decodes sleep
    // for the processors now and then, does not leave a picture out of a search.
    ETImageCacheThread::setWaitLookForTests([](const QString &) { return false; });
    m_folder = std::make_unique<QTemporaryDir>();
}

void TestFilterController::cleanup()
{
    ETFilterController::setDialogScriptForTests(nullptr);
    ETFilterSearch::setPictureHookForTests({});
    ETRequesterController::installUserReport();
    ETImageCacheThread::setWaitLookForTests({});
    ETFilterController::resetForTests();
    ETLeftSideController::resetForTests();
    PhotoFixture::resetSettings();
    PhotoFixture::restart();
    m_folder.reset();
}

ETImage *TestFilterController::shot(const QString &name, const QColor &colour, int secondsAfterStart)
{
    const QImage picture = PhotoFixture::markedPicture(QSize(160, 120), colour);
    const QString path =
        PhotoFixture::writeBytes(*m_folder, name + QStringLiteral(".jpg"),
                                 PhotoFixture::datedJpeg(picture, kFilterShotTime.addSecs(secondsAfterStart)));
    return path.isEmpty() ? nullptr : ETItemRegistry::imageForFile(QFileInfo(path));
}

ETImage *TestFilterController::holidayFolder()
{
    shot(QStringLiteral("a1"), QColor(40, 60, 200), 0);
    ETImage *reference = shot(QStringLiteral("a2"), QColor(42, 62, 203), 1);
    shot(QStringLiteral("a3"), QColor(38, 60, 198), 3);
    shot(QStringLiteral("aother"), QColor(220, 30, 20), 40);
    shot(QStringLiteral("b1"), QColor(40, 60, 200), 7200);
    shot(QStringLiteral("b2"), QColor(41, 61, 201), 7205);
    shot(QStringLiteral("c"), QColor(30, 200, 40), 9000);
    return reference;
}

void TestFilterController::sliderSetsThresholdAndCells_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<int>("cells");
    QTest::newRow("0") << 0 << 0.05 << 9;
    QTest::newRow("8") << 8 << 0.13 << 9;
    QTest::newRow("9") << 9 << 0.14 << 8;
    QTest::newRow("12") << 12 << 0.17 << 7;
    QTest::newRow("15") << 15 << 0.20 << 5;
    QTest::newRow("17") << 17 << 0.22 << 4;
    QTest::newRow("18") << 18 << 0.23 << 4;
}

void TestFilterController::sliderSetsThresholdAndCells()
{
    QFETCH(int, slider);
    QFETCH(double, threshold);
    QFETCH(int, cells);
    QCOMPARE(ETFilterController::thresholdFor(slider), threshold);
    QCOMPARE(ETFilterController::cellsFor(slider), cells);
}

void TestFilterController::savedChoicesAreReadPerField_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("read");
    QTest::newRow("empty: all defaults") << "" << "1,1,8";
    QTest::newRow("one field") << "1" << "1,1,8";
    QTest::newRow("first unchecked") << "0" << "0,1,8";
    QTest::newRow("two fields") << "0,1" << "0,1,8";
    QTest::newRow("three fields") << "0,1,12" << "0,1,12";
    QTest::newRow("not numbers") << "x,y,z" << "0,0,8";
    QTest::newRow("slider out of range") << "1,0,19" << "1,0,8";
    QTest::newRow("more fields") << "1,0,3,7" << "1,0,3";
}

void TestFilterController::savedChoicesAreReadPerField()
{
    QFETCH(QString, setting);
    QFETCH(QString, read);
    QCOMPARE(ETFilterController::writeOptions(ETFilterController::readOptions(setting)), read);
}

void TestFilterController::dialogShowsAndSavesTheChoices()
{
    ETConfigGeneral::instance()->filterController = QStringLiteral("0,1");
    QStringList seen;
    ETFilterController::setDialogScriptForTests([&seen](QDialog &dialog) {
        auto *lookAlike = dialog.findChild<QCheckBox *>(QStringLiteral("lookAlike"));
        auto *occasion = dialog.findChild<QCheckBox *>(QStringLiteral("sameOccasion"));
        auto *slider = dialog.findChild<QSlider *>(QStringLiteral("slider"));
        if (!lookAlike || !occasion || !slider)
            return false;
        seen << QStringLiteral("%1 %2 %3 %4").arg(lookAlike->isChecked()).arg(occasion->isChecked())
                    .arg(slider->value()).arg(slider->isEnabled());
        seen << QStringLiteral("%1x%2 %3 %4 %5 %6")
                    .arg(dialog.minimumWidth())
                    .arg(dialog.maximumHeight())
                    .arg(dialog.isModal())
                    .arg(slider->maximum())
                    .arg(bool(dialog.windowFlags() & Qt::FramelessWindowHint))
                    .arg(dialog.windowTitle());
        // The slider follows the look-alike box.
        lookAlike->setChecked(true);
        lookAlike->setChecked(false);
        seen << QStringLiteral("%1").arg(slider->isEnabled());
        slider->setValue(12);
        return true;
    });
    ETFilterController *filter = ETFilterController::instance();
    QVERIFY(filter->showDialog());
    // The slider starts enabled whatever the box says; the dialog keeps a title bar.
    QCOMPARE(seen, (QStringList{"0 1 8 1", "500x250 1 18 0 Ähnliche finden", "0"}));
    QCOMPARE(ETConfigGeneral::instance()->filterController, QStringLiteral("0,1,12"));
    QVERIFY(!filter->lookAlikeChosen());
    QVERIFY(filter->sameOccasionChosen());
    QCOMPARE(filter->threshold(), 0.17);
    QCOMPARE(filter->countCells(), 7);
    // Saved, not only set.
    PhotoFixture::resetSettings();
    QCOMPARE(ETConfigGeneral::instance()->filterController, QStringLiteral("0,1,12"));
}

void TestFilterController::cancelledDialogSavesButKeepsTheFilter()
{
    ETConfigGeneral::instance()->filterController = QStringLiteral("1,1,8");
    ETFilterController::setDialogScriptForTests([](QDialog &dialog) {
        dialog.findChild<QCheckBox *>(QStringLiteral("sameOccasion"))->setChecked(false);
        dialog.findChild<QSlider *>(QStringLiteral("slider"))->setValue(18);
        return false;
    });
    ETImage *reference = holidayFolder();
    ETLeftSideController::instance()->searchResultList()->setImages({reference});
    ETFilterController *filter = ETFilterController::instance();
    filter->run(reference);
    QCOMPARE(ETConfigGeneral::instance()->filterController, QStringLiteral("1,0,18"));
    QVERIFY(filter->sameOccasionChosen());
    QCOMPARE(filter->threshold(), 0.13);
    QCOMPARE(filter->countCells(), 9);
    // Nothing was filtered.
    QCOMPARE(ETLeftSideController::instance()->searchResultList()->images(), ETImageList{reference});
}

void TestFilterController::burstsOfShots_data()
{
    QTest::addColumn<QString>("choices");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("look-alikes") << "1,0,8" << QStringList{"a2", "a1", "a3", "b1", "b2"};
    QTest::newRow("same occasion") << "0,1,8" << QStringList{"a2", "a1", "a3", "aother"};
    QTest::newRow("both, each once") << "1,1,8" << QStringList{"a2", "a1", "a3", "b1", "b2", "aother"};
    QTest::newRow("neither") << "0,0,8" << QStringList();
    QTest::newRow("nearly equal only") << "1,0,0" << QStringList{"a2", "a1", "a3", "b1", "b2"};
}

void TestFilterController::burstsOfShots()
{
    QFETCH(QString, choices);
    QFETCH(QStringList, shown);
    ETConfigGeneral::instance()->filterController = choices;
    ETFilterController::setDialogScriptForTests([](QDialog &) { return true; });
    ETImage *reference = holidayFolder();
    QVERIFY(reference);
    ETFilterController::instance()->run(reference);
    QTRY_VERIFY(!ETFilterController::instance()->isSearching());
    ETImageListModel *results = ETLeftSideController::instance()->searchResultList();
    QCOMPARE(filterNames(results->images()), shown);
    // The choices are there next time.
    QCOMPARE(ETConfigGeneral::instance()->filterController, choices);
}

void TestFilterController::folderHoldingOnlyTheReference()
{
    ETConfigGeneral::instance()->filterController = QStringLiteral("1,1,8");
    ETImage *reference = shot(QStringLiteral("alone"), Qt::yellow, 0);
    ETFilterController::setDialogScriptForTests([](QDialog &) { return true; });
    ETFilterController *filter = ETFilterController::instance();
    // Found by both criteria, shown once.
    const ETFilterSearch::Criteria both;
    const auto never = [] { return false; };
    const auto nothing = [](int) {};
    QCOMPARE(ETFilterSearch::lookAlikes(reference, {reference}, both, never, nothing), ETImageList{reference});
    QCOMPARE(ETFilterSearch::sameOccasion(reference, {reference}, never, nothing), ETImageList{reference});
    filter->run(reference);
    QTRY_VERIFY(!filter->isSearching());
    QCOMPARE(ETLeftSideController::instance()->searchResultList()->images(), ETImageList{reference});
    // Without a reference nothing is searched.
    filter->setReference(nullptr);
    filter->filter();
    QVERIFY(!filter->isSearching());
    QVERIFY(ETLeftSideController::instance()->searchResultList()->images().isEmpty());
    QVERIFY(ETFilterSearch::sameOccasion(reference, {}, never, nothing).isEmpty());
}

// The folder is listed, and its pictures compared, away from the window's thread; the
// waiting box's "Abbrechen" stops the comparison under way with what it found, and the
// search goes on with the same occasion.
void TestFilterController::cancelledComparisonKeepsWhatItFound()
{
    ETConfigGeneral::instance()->filterController = QStringLiteral("1,1,8");
    ETImage *reference = holidayFolder();
    ETFilterController::setDialogScriptForTests([](QDialog &) { return true; });
    ETFilterController *filter = ETFilterController::instance();
    auto atThird = std::make_shared<QSemaphore>();
    auto held = std::make_shared<std::atomic_bool>(false);
    auto onWindow = std::make_shared<std::atomic_bool>(false);
    QThread *window = QThread::currentThread();
    ETFilterSearch::setPictureHookForTests([=](ETFilterSearch::Step step, int index) {
        if (QThread::currentThread() == window)
            *onWindow = true;
        if (step == ETFilterSearch::LookAlikes && index == 2) {
            *held = true;
            atThird->tryAcquire(1, 30000);
        }
    });
    // Never held: it notes whether the window's thread lists the folder.
    HeldFolder folder(m_folder->path());
    folder.release();
    filter->run(reference);
    // The comparison waits at the third picture; the window goes on meanwhile.
    QTRY_VERIFY(*held);
    QProgressDialog *box = filterProgressShown(QStringLiteral("7 Vergleiche auf Ähnlichkeit..."));
    QVERIFY(box);
    QTRY_COMPARE(box->value(), 2);
    WaitingDialogShown::pressCancel(box);
    atThird->release();
    QTRY_VERIFY(!filter->isSearching());
    QCOMPARE(filterNames(ETLeftSideController::instance()->searchResultList()->images()),
             (QStringList{"a2", "a1", "a3", "aother"}));
    QVERIFY(!*onWindow);
    QVERIFY(!folder.readOnWindow());
}

// "Abbrechen" while the folder of a share that does not answer is read ends the search;
// the list stays as it was, and the answer, once it comes, reaches nobody.
void TestFilterController::cancelledWhileTheFolderIsRead()
{
    ETConfigGeneral::instance()->filterController = QStringLiteral("1,1,8");
    ETImage *reference = holidayFolder();
    ETLeftSideController::instance()->searchResultList()->setImages({reference});
    ETFilterController::setDialogScriptForTests([](QDialog &) { return true; });
    ETFilterController *filter = ETFilterController::instance();
    HeldFolder share(m_folder->path());
    QSignalSpy ended(filter, &ETFilterController::searchEnded);
    filter->run(reference);
    QTRY_VERIFY(share.isWaiting());
    QProgressDialog *box =
        filterProgressShown(QStringLiteral("Der Ordner %1 wird gelesen...").arg(QDir::toNativeSeparators(m_folder->path())));
    QVERIFY(box);
    WaitingDialogShown::pressCancel(box);
    QTRY_COMPARE(ended.size(), 1);
    QVERIFY(!filter->isSearching());
    share.release();
    QTRY_VERIFY(!share.isWaiting());
    QCoreApplication::processEvents();
    QCOMPARE(ETLeftSideController::instance()->searchResultList()->images(), ETImageList{reference});
    QCOMPARE(ended.size(), 1);
    QVERIFY(!share.readOnWindow());
}

// The progress box handles events while it opens and takes a value (a modal one does): what
// the search tells meanwhile, its next step and its end among it, waits until that call has
// returned, so that no box is closed or dropped under its own call.
void TestFilterController::newsWaitForTheBoxToReturn()
{
    ETConfigGeneral::instance()->filterController = QStringLiteral("1,1,8");
    ETImage *reference = holidayFolder();
    ETFilterController::setDialogScriptForTests([](QDialog &) { return true; });
    auto goneWithin = std::make_shared<bool>(false);
    auto atSecond = std::make_shared<QSemaphore>();
    auto atLast = std::make_shared<std::atomic_bool>(false);
    // The search waits after its first picture; the box's first value lets it tell all the
    // rest, its end but for the grouping, before the box handles events.
    ETFilterSearch::setPictureHookForTests([=](ETFilterSearch::Step step, int index) {
        if (step == ETFilterSearch::LookAlikes && index == 1)
            atSecond->tryAcquire(1, 30000);
        if (step == ETFilterSearch::SameOccasion && index == 6)
            *atLast = true;
    });
    ETUserProgress::setFactory([=] {
        return std::make_unique<FilterModalProgress>(goneWithin, [=] {
            atSecond->release();
            const QDeadlineTimer deadline(30000);
            while (!*atLast && !deadline.hasExpired())
                QThread::yieldCurrentThread();
        });
    });
    ETFilterController *filter = ETFilterController::instance();
    filter->run(reference);
    QTRY_VERIFY(!filter->isSearching());
    QVERIFY(*atLast);
    QCOMPARE(filterNames(ETLeftSideController::instance()->searchResultList()->images()),
             (QStringList{"a2", "a1", "a3", "b1", "b2", "aother"}));
    QVERIFY(!*goneWithin);
}

// A search whose thread waits for a picture (on a share that does not answer) is dropped at
// once, as the program's end drops it: nobody waits for its thread, which tells nobody once
// the picture has answered.
void TestFilterController::aDroppedSearchIsNotWaitedFor()
{
    ETConfigGeneral::instance()->filterController = QStringLiteral("1,1,8");
    ETImage *reference = holidayFolder();
    ETLeftSideController::instance()->searchResultList()->setImages({reference});
    ETFilterController::setDialogScriptForTests([](QDialog &) { return true; });
    auto answer = std::make_shared<QSemaphore>();
    auto held = std::make_shared<std::atomic_bool>(false);
    auto answered = std::make_shared<std::atomic_bool>(false);
    ETFilterSearch::setPictureHookForTests([=](ETFilterSearch::Step step, int index) {
        if (step == ETFilterSearch::LookAlikes && index == 1) {
            *held = true;
            answer->tryAcquire(1, 30000);
            *answered = true;
        }
    });
    ETFilterController *filter = ETFilterController::instance();
    QSignalSpy ended(filter, &ETFilterController::searchEnded);
    filter->run(reference);
    QTRY_VERIFY(*held);
    filter->stopSearch();
    QVERIFY(!*answered);
    QVERIFY(!filter->isSearching());
    answer->release();
    QVERIFY(ETFilterSearch::waitForThreadsLeftBehind(std::chrono::seconds(30)));
    QCoreApplication::processEvents();
    QCOMPARE(ETLeftSideController::instance()->searchResultList()->images(), ETImageList{reference});
    QVERIFY(ended.isEmpty());
}

// The search waits for a picture of a share that does not answer when the program ends, here
// for as long as the file does not answer: the end drops it without waiting, and its thread,
// once the file answers, tells nobody.
void TestFilterController::theEndDoesNotWaitForAFileThatDoesNotAnswer()
{
    // A patience no read reaches: the cache's decode of the file is never set aside, and the
    // search waits for it.
    const PhotoFixture::DecodeLimits limits(ETImageDecodeLimits{0, 3600000});
    ETConfigGeneral::instance()->filterController = QStringLiteral("1,1,8");
    ETImage *reference = holidayFolder();
    ETLeftSideController::instance()->searchResultList()->setImages({reference});
    ETFilterController::setDialogScriptForTests([](QDialog &) { return true; });
    HeldDecodes decodes(QStringLiteral("aother.jpg"));
    decodes.holdAtMost(std::chrono::seconds(30));
    ETFilterController *filter = ETFilterController::instance();
    QSignalSpy ended(filter, &ETFilterController::searchEnded);
    filter->run(reference);
    QTRY_VERIFY_WITH_TIMEOUT(decodes.reads(QStringLiteral("aother.jpg")) > 0, 30000);

    ETShutdown::runSteps();
    QVERIFY(!decodes.gaveUp());
    QVERIFY(!filter->isSearching());

    decodes.release();
    QVERIFY(ETFilterSearch::waitForThreadsLeftBehind(std::chrono::seconds(30)));
    QCoreApplication::processEvents();
    QCOMPARE(ETLeftSideController::instance()->searchResultList()->images(), ETImageList{reference});
    QVERIFY(ended.isEmpty());
    ETShutdown::resetForTests();
}

// A picture of the folder whose file does not answer: the search compares and groups the
// others and ends, without it.
void TestFilterController::aPictureThatDoesNotAnswerIsLeftOut()
{
    ETConfigGeneral::instance()->filterController = QStringLiteral("1,1,8");
    ETFilterController::setDialogScriptForTests([](QDialog &) { return true; });
    ETImage *reference = holidayFolder();
    HeldDecodes decodes([](const QString &path) { return QFileInfo(path).fileName() == QStringLiteral("a3.jpg"); });
    ETImageCacheThread::setWaitLookForTests([&decodes](const QString &path) { return decodes.holds(path); });
    const auto lookAtThreads =
        qScopeGuard([] { ETImageCacheThread::setWaitLookForTests([](const QString &) { return false; }); });
    ETFilterController *filter = ETFilterController::instance();
    filter->run(reference);
    QTRY_VERIFY_WITH_TIMEOUT(!filter->isSearching(), 30000);
    QCOMPARE(filterNames(ETLeftSideController::instance()->searchResultList()->images()),
             QStringList({"a2", "a1", "b1", "b2", "aother"}));
    QCOMPARE(decodes.reads(QStringLiteral("a3.jpg")), 1);
}

LUMO_TEST(TestFilterController)
#include "tst_filtercontroller.moc"
