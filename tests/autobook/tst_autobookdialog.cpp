/*
 * Drives ETAutoBookDialog and its option, help and content tabs through their accessors and
 * compares numbers, German texts and stored settings with fixed values. QtTest calls init() before
 * a test function or data row and cleanup() after it, so a test starts with a new AutoBookFixture.
 * dialogPictureFiles() gets photos from that fixture, and their paths go into the dialog's image
 * list model, from which page count, average, places and explanation follow. The configuration,
 * the requester controller and the mode switchboard are shared beyond a single test, so the order
 * of storing, resetting and building a dialog matters.
 */
#include "applicationlocale.h"
#include "autobookfixture.h"
#include "lumotest.h"
#include "windowfilelooks.h"

#include "autobook/etautobookdialog.h"
#include "autobook/etautobookdialogtabcontent.h"
#include "autobook/etautobookdialogtabhelp.h"
#include "autobook/etautobookdialogtaboptions.h"
#include "browse/etfolderview.h"
#include "browse/etimagelistmodel.h"
#include "core/etconfigeditor.h"
#include "core/etplatformindependent.h"
#include "document/etfotobookgauge.h"
#include "items/etimage.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelistmodel.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etphotofuntemplatelistview.h"
#include "ui/etrequestercontroller.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTreeView>

#include <memory>

namespace {

// Makes photos named d0, d1 and so on, taken one second apart so that no two share a time, and
// returns their absolute paths. The names start at d0 on each call, so a second call on the same
// fixture would use the same names again.
QStringList dialogPictureFiles(AutoBookFixture &fixture, int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i) {
        ETImage *photo = fixture.photo(QStringLiteral("d%1").arg(i), AutoBookFixture::start().addSecs(i));
        files << photo->fileInfo().absoluteFilePath();
    }
    return files;
}

} // namespace

// The dialog of the automatic photo book: its numbers (average, recommended pages, places,
// gauge), its explanation, its options with their stored defaults and its help and content
// tabs, on the shipped A4 landscape book (26 to 58 pages).
class TestAutoBookDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // QtTest pairs a slot with its data slot by name: averageForPages_data() fills the rows that
    // averageForPages() fetches. Renaming one without the other breaks the pair.
    void averageForPages_data();
    void averageForPages();
    void recommendedPages_data();
    void recommendedPages();
    void picturesSetPagesAndAverage();
    void pagesAndAverageSetThePlaces();
    void keptContentLeavesNoFreePage();
    void okNeedsPicturesOnTheFirstTab();
    void okWithoutPicturesAndContent();
    void startPicturesAreTakenOnce();
    void bindingOfTheBook();
    void optionDefaults();
    void optionsSavedLoadedAndReset();
    void backgroundChoiceSwitch();
    void helpTabDecidesTheFirstTab();
    void removedContentUpdatesTheDialog();
    void folderNamesShowWhole_data();
    void folderNamesShowWhole();

private:
    // One test object serves all the slots, so the fixture is built in init() and dropped in
    // cleanup() instead of living as long as the class.
    std::unique_ptr<AutoBookFixture> m_fixture;
};

// Boxes recorded by an earlier test are cleared here, because two tests check the record itself:
// one expects exactly one box, another none.
void TestAutoBookDialog::init()
{
    m_fixture = std::make_unique<AutoBookFixture>();
    ETRequesterController::clearRecordedBoxes();
}

// Also runs after a failed test. An answer left in the queue or start pictures nobody took would
// otherwise reach the next dialog, and the pictures would name files of a fixture that is gone.
void TestAutoBookDialog::cleanup()
{
    ETRequesterController::clearAnswers();
    ETModeSwitchboard::instance()->setStartImages({});
    ETModeSwitchboard::instance()->setSelectionDirectory(QString());
    m_fixture.reset();
}

// Averages are whole tenths of a picture per page. 10 pictures on 4 pages give 100 / 4 = 25, and
// since 10 does not divide evenly by 4 one tenth is added: 26. 8 on 4 divides evenly and stays at
// 20. 2 on 4 would fall below one picture a page and is lifted to 10. With zero or negative pages
// there is nothing to divide by, and 30 is expected.
void TestAutoBookDialog::averageForPages_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("tenths");
    QTest::newRow("10 on 4: 25 and one more for the rest") << 10 << 4 << 26;
    QTest::newRow("8 on 4") << 8 << 4 << 20;
    QTest::newRow("2 on 4: at least one") << 2 << 4 << 10;
    QTest::newRow("no free page") << 10 << 0 << 30;
    QTest::newRow("fewer than no free page") << 10 << -3 << 30;
}

void TestAutoBookDialog::averageForPages()
{
    QFETCH(int, pictures);
    QFETCH(int, pages);
    QFETCH(int, tenths);
    QCOMPARE(ETAutoBookDialog::averageTenthsFor(pictures, pages), tenths);
}

// The rows rest on 3.5 pictures a page, rounded up, and on page counts that grow in steps of 8
// from the minimum. 100 pictures need 28.6, so 29 pages, and the next step after 26 is 34. With 4
// pages taken the need is 33, which still fits 34. For 90 pictures between 24 and 26 the step
// would lead to 32, so the maximum of 26 is expected.
void TestAutoBookDialog::recommendedPages_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("taken");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("pages");
    QTest::newRow("70 pictures: 20 raised to the minimum") << 70 << 0 << 26 << 100 << 26;
    QTest::newRow("100 pictures: 29 up to 26 + 8") << 100 << 0 << 26 << 100 << 34;
    QTest::newRow("the taken pages count") << 100 << 4 << 26 << 100 << 34;
    QTest::newRow("beyond the maximum") << 500 << 0 << 26 << 100 << 100;
    QTest::newRow("steps stay below the maximum") << 90 << 0 << 24 << 26 << 26;
    QTest::newRow("no pictures") << 0 << 0 << 24 << 26 << 24;
}

void TestAutoBookDialog::recommendedPages()
{
    QFETCH(int, pictures);
    QFETCH(int, taken);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, pages);
    QCOMPARE(ETAutoBookDialog::recommendedPages(pictures, taken, minimum, maximum), pages);
}

void TestAutoBookDialog::picturesSetPagesAndAverage()
{
    // The average in the program's language, whatever the system's.
    const LumoTest::ApplicationLocale german(QStringLiteral("de_DE"));
    ETAutoBookDialog dialog(nullptr, ETProductType(6), 0);
    // The slider counts tenths, so its starting value of 30 stands for 3.0 pictures a page. With 0
    // as the last constructor argument the dialog offers neither the box for starting from scratch
    // nor a content tab, and both accessors return null.
    QCOMPARE(dialog.pageCountBox()->minimum(), 26);
    QCOMPARE(dialog.pageCountBox()->maximum(), 58);
    QCOMPARE(dialog.imagesPerPageSlider()->value(), 30);
    QVERIFY(!dialog.startFromScratchBox());
    QVERIFY(!dialog.contentTab());

    // No picture yet: nothing is spread, no average is named.
    QCOMPARE(dialog.explanationLabel()->text(),
             QStringLiteral("<b>Noch keine Bilder gewählt:</b> Ziehen Sie Ihre Bilderordner oder einzelne Bilder in "
                            "das Feld darunter."));
    dialog.pageCountBox()->setValue(30);
    QVERIFY(!dialog.explanationLabel()->text().contains(QStringLiteral("Ø")));

    dialog.imageListModel()->setFiles(dialogPictureFiles(*m_fixture, 90));
    QCOMPARE(dialog.lastControl(), int(ETAutoBookDialog::PicturePool));
    // 90 pictures at 3.5 want 26 pages; on them 3.5 pictures a page, within the slider.
    QCOMPARE(dialog.pageCount(), 26);
    // 900 / 26 is 34 with a remainder, hence 35 tenths. The slider's own maximum may be lower, so
    // the expected value is capped by it and the checks below use the value really set.
    QCOMPARE(dialog.imagesPerPageSlider()->value(), std::min(35, dialog.imagesPerPageSlider()->maximum()));
    const int tenths = dialog.imagesPerPageSlider()->value();
    QCOMPARE(dialog.averageLabel()->text(), QStringLiteral(" (%1,%2)").arg(tenths / 10).arg(tenths % 10));
    QVERIFY2(dialog.explanationLabel()->text().startsWith(QStringLiteral("<b>Empfehlung:</b> 90 Bilder werden auf 26 Seiten")),
             qPrintable(dialog.explanationLabel()->text()));
    // Places are the average times the pages, in whole numbers: at 35 tenths, 35 * 26 / 10 gives
    // 91, enough for the 90 pictures.
    QCOMPARE(dialog.countImageSpacesWithCurrentSettings(), dialog.imagesPerPageSlider()->value() * 26 / 10);
    QCOMPARE(dialog.reservedPages(), 0);
}

void TestAutoBookDialog::pagesAndAverageSetThePlaces()
{
    ETAutoBookDialog dialog(nullptr, ETProductType(6), 0);
    dialog.imageListModel()->setFiles(dialogPictureFiles(*m_fixture, 50));
    // 50 pictures need just 15 pages at 3.5 each, so the minimum of 26 holds. On 26 pages that is
    // 500 / 26 = 19 with a remainder, so 20 tenths.
    QCOMPARE(dialog.pageCount(), 26);
    QCOMPARE(dialog.imagesPerPageSlider()->value(), 20);
    // The customer takes more pictures a page: pages stay free for nothing.
    dialog.imagesPerPageSlider()->setValue(25);
    QCOMPARE(dialog.lastControl(), int(ETAutoBookDialog::ImagesPerPageControl));
    // 25 tenths on 26 pages make 65 places. The 50 pictures fill 50 / 2.5 = 20 pages, which leaves
    // 6 reserved.
    QCOMPARE(dialog.countImageSpacesWithCurrentSettings(), 65);
    QCOMPARE(dialog.reservedPages(), 26 - 20);
    QCOMPARE(dialog.imagesPerPage(), 2.5);
    QVERIFY2(dialog.explanationLabel()->text().contains(
                 QStringLiteral("<b>Ihre Einstellungen:</b> 50 Bilder werden auf 20 von 26 Seiten verteilt")),
             qPrintable(dialog.explanationLabel()->text()));
    // The gauge compares the pictures per page, 50 / 26 or about 1.92, with the 2.5 asked for,
    // which gives about 0.77. The expected value is written in the same order of floating point
    // steps.
    QCOMPARE(dialog.gauge()->level(), 50.0 / 26 / 2.5);

    // A page count chosen by hand brings the average back to the pictures.
    dialog.pageCountBox()->setValue(34);
    // The control used last decides which number gives way: after the slider the pages in use
    // changed, after the page box the slider does. 500 / 34 is 14 with a remainder, so 15 tenths,
    // and the 51 places that makes leave no page reserved.
    QCOMPARE(dialog.lastControl(), int(ETAutoBookDialog::PageControl));
    QCOMPARE(dialog.imagesPerPageSlider()->value(), 15);
    QCOMPARE(dialog.reservedPages(), 0);
}

void TestAutoBookDialog::keptContentLeavesNoFreePage()
{
    // A last argument above zero stands for pages the book already holds, and it brings the box
    // for starting from scratch, which is checked at first. Unchecking it keeps those 66 pages.
    ETAutoBookDialog dialog(nullptr, ETProductType(6), 66);
    QVERIFY(dialog.startFromScratchBox());
    QVERIFY(dialog.startFromScratch());
    dialog.imageListModel()->setFiles(dialogPictureFiles(*m_fixture, 5));
    dialog.startFromScratchBox()->setChecked(false);
    QVERIFY(!dialog.startFromScratch());
    // 66 pages kept of a book of at most 58: no page is free, the gauge shows it full.
    QCOMPARE(dialog.gauge()->level(), 1.0);
    QCOMPARE(dialog.explanationLabel()->text(),
             QStringLiteral("<b><i>Die gewählten Inhalte passen nicht in das Buch. Löschen Sie zunächst Inhalte, oder "
                            "bestellen Sie mehr Seiten!</i></b>"));
    // The answer has to be queued before okPressed(), which asks through the requester controller.
    // The result staying Rejected shows that the dialog was not accepted, and index 1 is the
    // pictures tab.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    dialog.okPressed();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QCOMPARE(dialog.tabWidget()->currentIndex(), 1);
}

// Whether OK is enabled depends on the current tab as well as on the pictures. On tab 0 it takes
// at least one picture, while on tab 1 it is enabled with none. Both ways of changing the state
// are tried, switching the tab and adding a file.
void TestAutoBookDialog::okNeedsPicturesOnTheFirstTab()
{
    ETAutoBookDialog dialog(nullptr, ETProductType(6), 0);
    dialog.tabWidget()->setCurrentIndex(0);
    QVERIFY(!dialog.isComplete());
    QVERIFY(!dialog.okButton()->isEnabled());
    dialog.tabWidget()->setCurrentIndex(1);
    QVERIFY(dialog.isComplete());
    QVERIFY(dialog.okButton()->isEnabled());
    dialog.tabWidget()->setCurrentIndex(0);
    dialog.imageListModel()->setFiles(dialogPictureFiles(*m_fixture, 1));
    QVERIFY(dialog.okButton()->isEnabled());
}

// An empty choice is accepted without a question, so no answer is queued here. Compare
// keptContentLeavesNoFreePage(), where a box comes up and the dialog stays open.
void TestAutoBookDialog::okWithoutPicturesAndContent()
{
    ETAutoBookDialog dialog(nullptr, ETProductType(6), 0);
    dialog.okPressed();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestAutoBookDialog::startPicturesAreTakenOnce()
{
    const QStringList files = dialogPictureFiles(*m_fixture, 3);
    ETModeSwitchboard *shell = ETModeSwitchboard::instance();
    // Four paths are handed over, but the text file is not a picture and the test never creates
    // it, so three images are expected.
    shell->setStartImages(files + QStringList{m_fixture->folder() + QStringLiteral("/keins.txt")});
    shell->setSelectionDirectory(m_fixture->folder());
    // They come once listed away from the window's thread, which looks at none of them.
    WindowFileLooks looks(m_fixture->folder());
    ETAutoBookDialog dialog(nullptr, ETProductType(6), 0);
    // The pictures arrive after the constructor has returned, so the test waits for them while
    // events are processed. Afterwards the switchboard has to be empty, or the next dialog would
    // take the same pictures again.
    QTRY_COMPARE(dialog.selectedImages().size(), 3);
    QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
    QTRY_COMPARE(QDir(dialog.folderView()->selectedPath()), QDir(m_fixture->folder()));
    QVERIFY(shell->startImages().isEmpty());
    QVERIFY(shell->selectionDirectory().isEmpty());
}

void TestAutoBookDialog::bindingOfTheBook()
{
    ETAutoBookDialog dialog(nullptr, ETProductType(6), 0);
    QAbstractButton *checked = dialog.bindingButtons()->checkedButton();
    QVERIFY(checked);
    QCOMPARE(dialog.bindingType(), ETProductType(6));
    QCOMPARE(dialog.bindingButtons()->id(checked), 1);
}

void TestAutoBookDialog::optionDefaults()
{
    ETAutoBookDialogTabOptions options;
    // The masks hold one bit per chosen option: 7 is 1 + 2 + 4 and so three options, 1 is a single
    // one. That fits the seven names expected below, three evaluators, one background and three
    // layouts, in the order in which the box lists are joined.
    QCOMPARE(options.evaluatorMask(), 7);
    QCOMPARE(options.backgroundMask(), 1);
    QCOMPARE(options.layoutMask(), 7);
    QVERIFY(options.automaticBackgroundBox()->isChecked());
    QStringList checked;
    for (QCheckBox *box : options.evaluatorBoxes() + options.backgroundBoxes() + options.layoutBoxes()) {
        if (box->isChecked())
            checked << box->text();
    }
    QCOMPARE(checked, (QStringList{QStringLiteral("bevorzugt ähnliche Bilder entfernen"),
                                   QStringLiteral("bevorzugt verwackelte/unscharfe Bilder entfernen"),
                                   QStringLiteral("bevorzugt schlecht belichtete Bilder entfernen"),
                                   QStringLiteral("weiß benutzen"), QStringLiteral("platzsparend, möglichst große Bilder"),
                                   QStringLiteral("lockere Verteilung"), QStringLiteral("angekippt, überlappend")}));
    QCOMPARE(options.layoutBoxes().at(3)->toolTip(),
             QStringLiteral("Layouts mit Flächen zulassen, die ein Seitenverhältnis extremer als 16:9 aufweisen"));
}

void TestAutoBookDialog::optionsSavedLoadedAndReset()
{
    {
        ETAutoBookDialogTabOptions options;
        // None of the three values equals its default of 7, 1 and 7, so a load that fell back to
        // the defaults would show. 2 | 16 is the 18 read back below.
        options.setFilters(9, 2 | 16, 8);
        options.saveFilters();
    }
    // Read back from the store.
    ETConfigEditor::resetForTests();
    QCOMPARE(ETConfigEditor::instance()->autoFilterFlags, 9);
    QCOMPARE(ETConfigEditor::instance()->autoBackgroundFlags, 18);
    QCOMPARE(ETConfigEditor::instance()->autoLayoutFlags, 8);
    QCOMPARE(ETConfigEditor::instance()->autoBackgroundTheme, QString());

    ETAutoBookDialogTabOptions options;
    QCOMPARE(options.evaluatorMask(), 9);
    QCOMPARE(options.backgroundMask(), 18);
    QCOMPARE(options.layoutMask(), 8);
    // The factory's choice changes the boxes, not what is stored.
    options.findChildren<QPushButton *>().at(0)->click();
    QCOMPARE(options.evaluatorMask(), 7);
    QCOMPARE(options.backgroundMask(), 1);
    QCOMPARE(options.layoutMask(), 7);
    QCOMPARE(ETConfigEditor::instance()->autoFilterFlags, 9);
    // Despite its name this brings back the stored values 9, 18 and 8, not the factory's 7, 1 and
    // 7, which the click before had put into the boxes.
    options.setFiltersToDefault();
    QCOMPARE(options.evaluatorMask(), 9);
    QCOMPARE(options.backgroundMask(), 18);
    QCOMPARE(options.layoutMask(), 8);
}

void TestAutoBookDialog::backgroundChoiceSwitch()
{
    // The mask 1 | 4 | 32 is 37. Turning the automatic choice off greys the boxes out but leaves
    // their check marks, so the mask must read 37 both before and after.
    ETAutoBookDialogTabOptions options;
    options.setFilters(7, 1 | 4 | 32, 7);
    options.automaticBackgroundBox()->setChecked(false);
    for (QCheckBox *box : options.backgroundBoxes())
        QVERIFY(!box->isEnabled());
    // The states stay and still count.
    QCOMPARE(options.backgroundMask(), 1 | 4 | 32);
    options.automaticBackgroundBox()->setChecked(true);
    for (QCheckBox *box : options.backgroundBoxes())
        QVERIFY(box->isEnabled());
}

void TestAutoBookDialog::helpTabDecidesTheFirstTab()
{
    {
        ETAutoBookDialog dialog(nullptr, ETProductType(6), 0);
        QCOMPARE(dialog.tabWidget()->currentIndex(), 0);
        QCOMPARE(dialog.helpTab()->stepCount(), 3);
        QVERIFY(!dialog.helpTab()->dontShowAgainBox()->isChecked());
        // Ticking the box changes the setting at once, without the dialog being accepted. The
        // reset below then makes the configuration read its store again, which shows that the
        // choice was saved as well.
        dialog.helpTab()->dontShowAgainBox()->setChecked(true);
        QVERIFY(!ETConfigEditor::instance()->autoBookWizardStartOnHelp);
    }
    ETConfigEditor::resetForTests();
    QVERIFY(!ETConfigEditor::instance()->autoBookWizardStartOnHelp);
    // The setting is looked at when a dialog is built, so a second one is needed to see it open on
    // the pictures tab instead of the help.
    ETAutoBookDialog dialog(nullptr, ETProductType(6), 0);
    QCOMPARE(dialog.tabWidget()->currentIndex(), 1);
    QCOMPARE(dialog.tabWidget()->currentWidget(), dialog.picturesTab());
    QVERIFY(dialog.helpTab()->dontShowAgainBox()->isChecked());
}

void TestAutoBookDialog::removedContentUpdatesTheDialog()
{
    ETAutoBookDialogTabContent content(nullptr, ETProductType(6));
    // The spy has to be connected before templates are added, because it counts each of the two
    // additions and then the removal: 2, then 3.
    QSignalSpy updates(&content, &ETAutoBookDialogTabContent::updatePagesAndGauge);
    ETPhotoFunTemplate pages[2];
    content.chosenModel()->addTemplates(ETPhotoFunTemplateList(&pages[0]));
    content.chosenModel()->addTemplates(ETPhotoFunTemplateList(&pages[1]));
    QCOMPARE(updates.size(), 2);
    QCOMPARE(content.chosenCount(), 2);
    content.chosenView()->selectionModel()->select(content.chosenModel()->index(0, 0), QItemSelectionModel::Select);
    content.deleteSelectedContent();
    QCOMPARE(updates.size(), 3);
    // The list holds pointers to the test's own pages, so comparing addresses shows that the
    // selected first page went and the second stayed.
    QCOMPARE(content.chosenContent().templates(), QList<ETPhotoFunTemplate *>{&pages[1]});

    // Only web addresses of the theme are opened.
    QList<QUrl> opened;
    // The replacement opener records addresses instead of starting a browser. It refers to the
    // local list, so it is taken out again at the end of the test.
    ETPlatformIndependent::setUrlOpenerForTests([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    // QtTest fails a test when an announced message does not come, so this line also checks that
    // the refusal is logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused to open the content address")));
    content.downloadMoreBackgrounds();
    QVERIFY(opened.isEmpty());
    ETPlatformIndependent::setUrlOpenerForTests({});
}

void TestAutoBookDialog::folderNamesShowWhole_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("fitsThePanel");

    // The tree shows every folder on the way to the fixture's: the dialog is made as wide as
    // that depth needs for this one to fit the panel once it has grown.
    QTest::newRow("wider than the panel at first") << "Geburtstag Robert" << true;
    // The slashes make nested folders, and the last name alone is longer than the panel may get.
    QTest::newRow("longer than the panel may grow")
        << "Urlaub 2023/Wanderung Samaria-Schlucht/Tag 3 Abstieg zum Libyschen Meer bei Agia Roumeli und Rückfahrt"
        << false;
}

// The folder tree beside the pictures shows every name whole: the panel grows for the names
// shown while the pictures keep the larger part of the tab, and past that the tree scrolls
// sideways.
void TestAutoBookDialog::folderNamesShowWhole()
{
    QFETCH(QString, folder);
    QFETCH(bool, fitsThePanel);
    const QString path = m_fixture->folder() + QLatin1Char('/') + folder;
    QVERIFY(QDir().mkpath(path));
    ETAutoBookDialog dialog(nullptr, ETProductType(6), 0);
    dialog.tabWidget()->setCurrentWidget(dialog.picturesTab());
    QTreeView *tree = dialog.folderView()->treeView();
    if (fitsThePanel) {
        // The widest row the path gives, roughly: each name indented as deep as it lies, with
        // room for its icon. The panel starts at about a quarter of the tab and may grow to
        // nearly half of it; a tab about three times that row starts the panel narrower than
        // the row and lets it grow past it.
        int row = 0;
        const QStringList names = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (int depth = 0; depth < names.size(); ++depth) {
            // Deeper names are indented further, so a short name far down can need more room than
            // a long one near the root. The widest of them counts, with 24 pixels to spare.
            row = std::max(row, (depth + 1) * tree->indentation() + tree->fontMetrics().horizontalAdvance(names.at(depth))
                                    + tree->style()->pixelMetric(QStyle::PM_SmallIconSize) + 24);
        }
        // For a row of 360 pixels this gives 360 * 100 / 36 + 60 = 1060. A quarter of that is 265,
        // narrower than the row, while nearly half is wider, so the panel has to grow and can. The
        // size is set before show() so that the first layout uses it.
        dialog.setFixedSize(std::max(dialog.width(), row * 100 / 36 + 60), dialog.height());
    }
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.folderView()->selectPath(path));
    QTRY_COMPARE(QDir(dialog.folderView()->selectedPath()), QDir(path));

    // The widest row shown, as the view measures it.
    const auto widestRow = [tree] { return static_cast<QAbstractItemView *>(tree)->sizeHintForColumn(0); };
    QTRY_VERIFY(tree->header()->sectionSize(0) >= widestRow());
    QCOMPARE(tree->textElideMode(), Qt::ElideNone);
    auto *splitter = qobject_cast<QSplitter *>(dialog.picturesTab());
    QVERIFY(splitter);
    if (fitsThePanel) {
        // A column no wider than the viewport leaves nothing to scroll. In the other case the
        // column must stay wider than the panel, so the scroll bar gets a range.
        QTRY_VERIFY(tree->header()->sectionSize(0) <= tree->viewport()->width());
        QCOMPARE(tree->horizontalScrollBar()->maximum(), 0);
    } else {
        QTRY_VERIFY(tree->horizontalScrollBar()->maximum() > 0);
    }
    // Holds for both rows: however long the names are, the pictures at index 1 keep more width
    // than the tree.
    QVERIFY(splitter->sizes().at(0) < splitter->sizes().at(1));
}

// The class with Q_OBJECT stands in a source file, so its moc output has to be included below,
// after the class is defined.
LUMO_TEST(TestAutoBookDialog)
#include "tst_autobookdialog.moc"
