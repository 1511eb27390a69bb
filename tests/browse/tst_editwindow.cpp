/*
 * Drives ETEditWindowEasyCorrect as a customer would and checks what comes out, from single pixels
 * up to finished picture files. The first tests need no file: they set effects, sliders and turns
 * on a small picture and compare applyChanges(), the preview, hasChanges() and the lab correction
 * flag. The later ones write a picture into a fresh temporary folder, get its ETImage from the
 * registry and accept or cancel the window. A window that was given its photo by setPhoto() does
 * the work in the background after accept(), so those tests must let the event loop run or cancel.
 * Throughout, the customer's own file has to stay as it was.
 */
#include "helddecodes.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "../items/photofixture.h"

#include "browse/eteditwindoweasycorrect.h"
#include "core/etrundirectory.h"
#include "items/etedgefilter.h"
#include "items/etimage.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etitemregistry.h"
#include "items/imageeffects.h"
#include "ui/etrequestercontroller.h"
#include "ui/etslider.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>

namespace {

QImage greyPicture(int level)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(level, level, level));
    return image;
}

// Hashes the content, so that a rewritten file is noticed even if its size is the same. A file
// that can't be opened gives an empty array instead of a hash.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

} // namespace

class TestEditWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before every test function and every data row, but cleanupTestCase()
    // just once, after the last test.
    void init();
    void cleanupTestCase();

    void turnsThatCancelOut_data();
    void turnsThatCancelOut();
    void effectsDisableLabCorrection();
    void effectPixels_data();
    void effectPixels();
    void edgeEffectsRunTheirFilter_data();
    void edgeEffectsRunTheirFilter();
    void tabDecidesWhatCounts();
    void hueAloneChangesNothing();
    void brightnessAndTint();
    void mirrorsAndTurnsOfThePreview();
    void acceptedChangeMakesNewPicture();
    void cancelLeavesEverything();
    void fullPictureChangesInTheBackground();
    void cancelStopsTheBackgroundRun();
    void cancelDoesNotWaitForTheFile();
    void failedChangeChangesNothing_data();
    void failedChangeChangesNothing();
    void keepsItsFrame();

private:
    // Replaced by init(), so no test sees pictures written by another. A QTemporaryDir deletes its
    // folder with all its files when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestEditWindow::init()
{
    PhotoFixture::restart();
    // The assignment destroys the previous folder, so paths and files from an earlier test are no
    // longer usable from here on.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestEditWindow::cleanupTestCase()
{
    PhotoFixture::restart();
}

void TestEditWindow::turnsThatCancelOut_data()
{
    QTest::addColumn<int>("clockwise");
    QTest::addColumn<int>("counter");
    QTest::addColumn<bool>("changes");
    QTest::newRow("none") << 0 << 0 << false;
    // Quarter turns count by their sum: four clockwise make a full circle and leave the picture as
    // it was.
    QTest::newRow("four clockwise") << 4 << 0 << false;
    QTest::newRow("one each way") << 1 << 1 << false;
    QTest::newRow("one clockwise") << 1 << 0 << true;
    QTest::newRow("two counter") << 0 << 2 << true;
}

void TestEditWindow::turnsThatCancelOut()
{
    QFETCH(int, clockwise);
    QFETCH(int, counter);
    QFETCH(bool, changes);
    ETEditWindowEasyCorrect window(nullptr, greyPicture(100), true);
    for (int i = 0; i < clockwise; ++i)
        window.rotateCW();
    for (int i = 0; i < counter; ++i)
        window.rotateCCW();
    QCOMPARE(window.hasChanges(), changes);
    // Turning never touches the lab correction, which stays as the constructor's last argument set
    // it, even where the turns do change the picture.
    QCOMPARE(window.labCorrection(), true);
}

void TestEditWindow::effectsDisableLabCorrection()
{
    ETEditWindowEasyCorrect window(nullptr, greyPicture(100), true);
    QCheckBox *box = window.labCorrectionBox();
    // Box and window agree at the start because the constructor was given true.
    QVERIFY(box->isChecked() && box->isEnabled());
    window.effectChanged(ETEditWindowEasyCorrect::Sepia);
    QVERIFY(!box->isChecked());
    QVERIFY(!box->isEnabled());
    window.effectChanged(ETEditWindowEasyCorrect::OriginalColours);
    QVERIFY(box->isChecked() && box->isEnabled());
    // Also after the customer had switched it off.
    box->setChecked(false);
    window.effectChanged(ETEditWindowEasyCorrect::Sepia);
    window.effectChanged(ETEditWindowEasyCorrect::OriginalColours);
    QVERIFY(box->isChecked());

    window.setLabCorrectionVisible(false);
    // The window is never shown here, so isVisible() would be false in any case; isHidden() is
    // true only after the box itself was hidden.
    QVERIFY(box->isHidden());
}

void TestEditWindow::effectPixels_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<QRgb>("input");
    QTest::addColumn<QRgb>("output");
    // Sepia adds 25 to red and takes 25 from blue, and stops at the ends of the range: 240 + 25
    // gives 255, and in the next row 10 - 25 gives 0.
    QTest::newRow("sepia of grey 240") << 2 << qRgb(240, 240, 240) << qRgb(255, 240, 215);
    QTest::newRow("sepia of grey 10") << 2 << qRgb(10, 10, 10) << qRgb(35, 10, 0);
    // (200 * 11 + 100 * 16 + 50 * 5) / 32 = 126
    QTest::newRow("grey") << 1 << qRgb(200, 100, 50) << qRgb(126, 126, 126);
    // False colours are the negative with red and green exchanged: 255 - 100 = 155 goes to red and
    // 255 - 200 = 55 to green.
    QTest::newRow("false colours") << 3 << qRgb(200, 100, 50) << qRgb(155, 55, 205);
    QTest::newRow("negative") << 4 << qRgb(200, 100, 50) << qRgb(55, 155, 205);
    QTest::newRow("original") << 0 << qRgb(200, 100, 50) << qRgb(200, 100, 50);
}

void TestEditWindow::effectPixels()
{
    QFETCH(int, effect);
    QFETCH(QRgb, input);
    QFETCH(QRgb, output);
    QImage picture(3, 3, QImage::Format_ARGB32);
    // The half-transparent input shows whether an effect makes its result opaque. The comparison
    // below masks alpha out, and it is checked separately for real effects, as the original
    // colours needn't change it.
    picture.fill(qRgba(qRed(input), qGreen(input), qBlue(input), 90));
    ETEditWindowEasyCorrect window(nullptr, picture, true);
    window.effectChanged(effect);
    const QImage result = window.applyChanges(picture);
    QCOMPARE(result.pixel(1, 1) | 0xFF000000u, output);
    if (effect != 0)
        QCOMPARE(qAlpha(result.pixel(1, 1)), 255);
    // Pixel (10, 10) lies outside the 3 by 3 input, so this also relies on the preview being
    // scaled up.
    QCOMPARE(window.changedPreview().pixel(10, 10) | 0xFF000000u, output);
}

void TestEditWindow::edgeEffectsRunTheirFilter_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<unsigned>("filter");
    // Effect numbers of the window and type numbers of ETEdgeFilter are separate sequences, so
    // this table has to be kept in line with both.
    QTest::newRow("drawing 1") << 5 << 2u;
    QTest::newRow("relief") << 6 << 7u;
    QTest::newRow("drawing 2") << 7 << 1u;
    QTest::newRow("sharper") << 10 << 6u;
    QTest::newRow("x-ray") << 11 << 3u;
}

void TestEditWindow::edgeEffectsRunTheirFilter()
{
    QFETCH(int, effect);
    QFETCH(unsigned, filter);
    const QImage picture = PhotoFixture::markedPicture({16, 12}, QColor(180, 60, 90));
    ETEditWindowEasyCorrect window(nullptr, picture, true);
    window.effectChanged(effect);
    ETEdgeFilter edge(filter);
    QImage expected;
    // The expected picture comes from the filter itself; what is tested is that the window picks
    // the right type and passes the result on unaltered.
    edge.apply(expected, picture);
    QCOMPARE(window.applyChanges(picture), expected);
    QVERIFY(window.hasChanges());
}

void TestEditWindow::tabDecidesWhatCounts()
{
    const QImage picture = greyPicture(240);
    ETEditWindowEasyCorrect window(nullptr, picture, true);
    window.effectChanged(ETEditWindowEasyCorrect::Sepia);
    QCOMPARE(window.applyChanges(picture).pixel(0, 0), qRgb(255, 240, 215));
    // Changing the tab changes the mode. Sepia stays chosen on the first tab but doesn't count
    // while the second is open, so nothing is changed and the lab correction is on again.
    window.tabs()->setCurrentIndex(1);
    QCOMPARE(window.mode(), 1);
    QVERIFY(!window.hasChanges());
    QCOMPARE(window.applyChanges(picture).pixel(0, 0), qRgb(240, 240, 240));
    QCOMPARE(window.changedPreview().pixel(0, 0), qRgb(240, 240, 240));
    QVERIFY(window.labCorrection());
    window.tabs()->setCurrentIndex(0);
    // Back on the first tab the remembered sepia applies again without being chosen anew, and it
    // switches the lab correction off as before.
    QCOMPARE(window.applyChanges(picture).pixel(0, 0), qRgb(255, 240, 215));
    QVERIFY(!window.labCorrection());
}

void TestEditWindow::hueAloneChangesNothing()
{
    const QImage picture = PhotoFixture::markedPicture({8, 8}, QColor(30, 160, 90));
    ETEditWindowEasyCorrect window(nullptr, picture, true);
    window.tabs()->setCurrentIndex(1);
    // The hue only says which colour to tint with; as long as the intensity slider is untouched,
    // no value of it counts as a change. 360 is the full circle, one past the last hue in whole
    // degrees.
    for (int hue : {200, 360}) {
        window.hueSlider()->setValue(hue);
        QVERIFY(!window.hasChanges());
        // QImage compares the format along with the pixels, so the input is brought to RGB32
        // before it is compared with the result.
        QCOMPARE(window.applyChanges(picture), toRgb32Image(picture));
    }
}

void TestEditWindow::brightnessAndTint()
{
    const QImage picture = greyPicture(100);
    ETEditWindowEasyCorrect window(nullptr, picture, true);
    window.tabs()->setCurrentIndex(1);
    window.brightnessSlider()->setValue(50); // factor 1.5
    QVERIFY(window.hasChanges());
    QVERIFY(!window.labCorrection());
    QCOMPARE(window.applyChanges(picture).pixel(0, 0), qRgb(150, 150, 150));
    // A grey has no saturation to tint.
    window.hueSlider()->setValue(120);
    window.intensitySlider()->setValue(100);
    QCOMPARE(window.applyChanges(picture).pixel(0, 0), qRgb(150, 150, 150));
    // Brightness goes back to 0, factor 1, so that the value of 200 below is kept. Hue 120 and
    // intensity 100 are still set from above.
    window.brightnessSlider()->setValue(0);
    window.saturationSlider()->setValue(50); // factor 2
    const QImage red = PhotoFixture::markedPicture({4, 4}, QColor(200, 100, 100));
    // Saturation 127 doubled to 254, value 200; then fully tinted to the hue 120.
    const QRgb tinted = window.applyChanges(red).pixel(3, 3);
    // A saturation of 254 out of 255 leaves 200 * (1 - 254 / 255), less than 1, in red and blue;
    // the limit of 3 gives room for rounding in the colour conversion.
    QVERIFY2(qRed(tinted) < 3 && qGreen(tinted) == 200 && qBlue(tinted) < 3, qPrintable(QColor(tinted).name()));
}

void TestEditWindow::mirrorsAndTurnsOfThePreview()
{
    const QImage picture = PhotoFixture::markedPicture({40, 20}, Qt::white);
    ETEditWindowEasyCorrect window(nullptr, picture, true);
    // The preview keeps the proportions and brings the longer side to 360: 40 by 20 is enlarged
    // nine times.
    QCOMPARE(window.originalPreview().size(), QSize(360, 180));
    window.rotateCW();
    QCOMPARE(window.changedPreview().size(), QSize(180, 360));
    // Turned clockwise, the marked corner is at the top right.
    QCOMPARE(window.changedPreview().pixel(175, 2), qRgb(0, 0, 0));
    window.rotateCCW();
    window.mirrorHorizontal();
    // mirrorHorizontal() swaps top and bottom: the mark moves from the top left to the bottom
    // left.
    QCOMPARE(window.changedPreview().pixel(2, 177), qRgb(0, 0, 0));
    window.mirrorVertical();
    // mirrorVertical() swaps left and right, which takes the mark on to the bottom right.
    QCOMPARE(window.changedPreview().pixel(357, 177), qRgb(0, 0, 0));
    window.mirrorHorizontal();
    window.mirrorVertical();
    // Mirroring twice the same way cancels out, just as opposite turns do.
    QVERIFY(!window.hasChanges());
}

void TestEditWindow::acceptedChangeMakesNewPicture()
{
    const QString file = PhotoFixture::writePicture(*m_dir, QStringLiteral("own.jpg"),
                                                    PhotoFixture::markedPicture({64, 48}, QColor(10, 200, 10)));
    const QByteArray before = fileHash(file);
    const QDateTime modified = QFileInfo(file).lastModified();
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    ETEditWindowEasyCorrect window(nullptr, photo->image(ETImageCacheMidRes, 4, 0, nullptr), true);
    window.rotateCW();
    window.effectChanged(ETEditWindowEasyCorrect::Negative);
    // This window was not given its photo by setPhoto(), so accepting closes it at once and the
    // test makes the changed picture itself with applyToPhoto().
    window.findChild<QPushButton *>(QStringLiteral("acceptButton"))->click();
    QCOMPARE(window.result(), int(QDialog::Accepted));

    // The new ETImage belongs to the caller, hence the unique_ptr.
    std::unique_ptr<ETImage> changed(window.applyToPhoto(photo));
    QVERIFY(changed);
    QCOMPARE(changed->originalImage(), photo);
    QVERIFY(changed->fileInfo().absoluteFilePath() != QFileInfo(file).absoluteFilePath());
    const QImage result(changed->fileInfo().absoluteFilePath());
    QCOMPARE(result.size(), QSize(48, 64));
    // The green became its negative, magenta.
    const QRgb pixel = result.pixel(10, 40);
    // The exact negative of (10, 200, 10) is (245, 55, 245). The limits are loose because JPEG is
    // lossy.
    QVERIFY2(qRed(pixel) > 200 && qGreen(pixel) < 100 && qBlue(pixel) > 200, qPrintable(QColor(pixel).name()));
    QCOMPARE(fileHash(file), before);
    QCOMPARE(QFileInfo(file).lastModified(), modified);
    // The changed picture must be stored elsewhere; next to the customer's file nothing may
    // appear.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({"own.jpg"}));
}

void TestEditWindow::keepsItsFrame()
{
    ETEditWindowEasyCorrect window(nullptr, greyPicture(100), true);
    const Qt::WindowFlags flags = window.windowFlags();
    // Both flags are checked, as a window can have a frame and still lack its title bar.
    QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
}

void TestEditWindow::cancelLeavesEverything()
{
    const QString file = PhotoFixture::writePicture(*m_dir, QStringLiteral("own.jpg"),
                                                    PhotoFixture::markedPicture({64, 48}, Qt::blue));
    const QByteArray before = fileHash(file);
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    ETEditWindowEasyCorrect window(nullptr, photo->image(ETImageCacheMidRes, 4, 0, nullptr), false);
    window.mirrorVertical();
    window.findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QCOMPARE(fileHash(file), before);

    // Nothing changed: nothing to make, even when accepted.
    ETEditWindowEasyCorrect unchanged(nullptr, photo->image(ETImageCacheMidRes, 4, 0, nullptr), true);
    unchanged.accept();
    // Without a change applyToPhoto() returns null, which here means that there is nothing to do,
    // not that something failed.
    QVERIFY(!unchanged.applyToPhoto(photo));
    QCOMPARE(fileHash(file), before);
}

void TestEditWindow::fullPictureChangesInTheBackground()
{
    const QString file = PhotoFixture::writePicture(*m_dir, QStringLiteral("gross.jpg"),
                                                    PhotoFixture::markedPicture({1200, 800}, QColor(10, 200, 10)));
    const QByteArray before = fileHash(file);
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    ETEditWindowEasyCorrect window(nullptr, photo->image(ETImageCacheMidRes, 4, 0, nullptr), true);
    // Knowing its photo, the window changes the full picture itself after accept() and closes only
    // when that is done.
    window.setPhoto(photo);
    // The progress bar can only report itself visible if the window around it is shown.
    window.show();
    window.rotateCW();
    window.effectChanged(ETEditWindowEasyCorrect::Negative);
    // The spy must exist before the click, or it could miss the signal.
    QSignalSpy finished(&window, &QDialog::finished);
    window.findChild<QPushButton *>(QStringLiteral("acceptButton"))->click();

    // The window stays open with its progress while the full picture is changed, and what
    // would change the running work waits.
    QVERIFY(window.isApplying());
    QVERIFY(window.isVisible());
    QVERIFY(window.progressBar()->isVisible());
    QVERIFY(!window.tabs()->isEnabled());
    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("acceptButton"))->isEnabled());
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("cancelButton"))->isEnabled());
    // The event loop runs meanwhile; the window closes accepted once the photo is made.
    QVERIFY(finished.wait(60000));
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(!window.isApplying());
    QCOMPARE(window.progressBar()->value(), 100);

    std::unique_ptr<ETImage> changed(window.takeChangedPhoto());
    QVERIFY(changed);
    QCOMPARE(changed->originalImage(), photo);
    const QImage result(changed->fileInfo().absoluteFilePath());
    QCOMPARE(result.size(), QSize(800, 1200));
    const QRgb pixel = result.pixel(400, 600);
    QVERIFY2(qRed(pixel) > 200 && qGreen(pixel) < 100 && qBlue(pixel) > 200, qPrintable(QColor(pixel).name()));
    QCOMPARE(fileHash(file), before);
    // takeChangedPhoto() gives the picture away once; a second call finds nothing, so two owners
    // can't delete the same object.
    QVERIFY(!window.takeChangedPhoto());
}

void TestEditWindow::cancelStopsTheBackgroundRun()
{
    const QString file = PhotoFixture::writePicture(*m_dir, QStringLiteral("gross.jpg"),
                                                    PhotoFixture::markedPicture({1600, 1200}, Qt::blue));
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    // Listed before any run starts, so that the comparison at the end shows only what the runs
    // left behind.
    const QStringList poolBefore = QDir(ETRunDirectory::path()).entryList(QDir::Files);
    {
        ETEditWindowEasyCorrect window(nullptr, photo->image(ETImageCacheMidRes, 4, 0, nullptr), true);
        window.setPhoto(photo);
        window.tabs()->setCurrentIndex(1);
        window.brightnessSlider()->setValue(30);
        window.accept();
        QVERIFY(window.isApplying());
        // Stopped and joined at once; nothing is made.
        window.findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        QCOMPARE(window.result(), int(QDialog::Rejected));
        // No event loop runs between the click and these checks, so cancelling must have ended the
        // run by the time click() returns.
        QVERIFY(!window.isApplying());
        QVERIFY(!window.takeChangedPhoto());

        // A window that goes while it works takes its run down with it.
        ETEditWindowEasyCorrect closing(nullptr, photo->image(ETImageCacheMidRes, 4, 0, nullptr), true);
        closing.setPhoto(photo);
        closing.rotateCW();
        closing.accept();
        QVERIFY(closing.isApplying());
    }
    // No changed picture is left in the run directory.
    QCOMPARE(QDir(ETRunDirectory::path()).entryList(QDir::Files), poolBefore);
}

// "Abbrechen" while the full picture's file does not answer closes the window at once.
void TestEditWindow::cancelDoesNotWaitForTheFile()
{
    const QString file = PhotoFixture::writePicture(*m_dir, QStringLiteral("haengt.jpg"),
                                                    PhotoFixture::markedPicture({1200, 800}, Qt::blue));
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    // Declared outside the block below, so the hold outlives the window and covers its destructor
    // too.
    HeldDecodes held(QStringLiteral("haengt.jpg"));
    // A run that waits for the file after all lets it go, so that the fault fails the test.
    held.holdAtMost(std::chrono::seconds(5));
    {
        // The preview is a plain grey picture rather than one from the photo, so that making it
        // doesn't already need the held file.
        ETEditWindowEasyCorrect window(nullptr, greyPicture(100), true);
        window.setPhoto(photo);
        window.rotateCW();
        window.accept();
        QVERIFY(window.isApplying());
        // Without this the click could come before the run has reached the file, and the test
        // would pass without showing anything.
        held.waitUntilHeld();
        window.findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(!window.isApplying());
        QVERIFY(!window.takeChangedPhoto());
    }
    // Checked after the window is gone, so neither cancelling nor the destructor may have sat out
    // the five seconds.
    QVERIFY(!held.gaveUp());
    // The window's own thread must not have read the file either, as it would then have been the
    // one to hang.
    QVERIFY(held.readOnWindow().isEmpty());
}

void TestEditWindow::failedChangeChangesNothing_data()
{
    QTest::addColumn<bool>("pictureGone");
    QTest::newRow("picture file gone before the change") << true;
    QTest::newRow("changed picture cannot be stored") << false;
}

void TestEditWindow::failedChangeChangesNothing()
{
    QFETCH(bool, pictureGone);
    const QString file = PhotoFixture::writePicture(*m_dir, QStringLiteral("karte.jpg"),
                                                    PhotoFixture::markedPicture({640, 480}, QColor(10, 200, 10)));
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    QVERIFY(photo);

    // A file where the pool folder belongs: no copy can go into the pool, whoever runs this.
    const QString pool = ETImageDiskHandlingPool::instance()->imageDir().absolutePath();
    const QString poolAside = pool + QStringLiteral("-aside");
    // A failing QVERIFY leaves the function at once, so the pool folder is put back by a
    // destructor, which runs on every way out.
    struct PoolRestore {
        QString pool;
        QString aside;
        ~PoolRestore()
        {
            // If the folder was never moved, as in the row with the missing picture, there is
            // nothing to undo.
            if (!QFileInfo(aside).isDir())
                return;
            // The placeholder file has to go first, since the folder can't be renamed to a name
            // that is taken.
            QFile::remove(pool);
            QDir().rename(aside, pool);
        }
    } restore{pool, poolAside};
    if (!pictureGone) {
        QVERIFY(QDir().rename(pool, poolAside));
        QVERIFY(LumoTest::writeFile(pool, "no folder"));
    }

    // Boxes recorded earlier would spoil the count of exactly one below. The answer is queued in
    // advance because the box comes up inside correctPhoto(), before the test regains control.
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    ETEditWindowEasyCorrect::setScriptForTests([&](ETEditWindowEasyCorrect &window) {
        window.effectChanged(ETEditWindowEasyCorrect::Sepia);
        // The card is pulled while the window is open.
        if (pictureGone)
            QFile::remove(file);
        return true;
    });
    // Starts as true, and sepia on its own would switch it off; that it is still true afterwards
    // shows that a failed change doesn't pass on the window's setting.
    bool labCorrection = true;
    ETImage *changed = nullptr;
    const bool accepted = ETEditWindowEasyCorrect::correctPhoto(photo, &labCorrection, &changed);
    // The script holds references to locals of this function and must be removed before they go
    // out of scope; the leftover answers are cleared so that no later test gets them.
    ETEditWindowEasyCorrect::setScriptForTests({});
    ETRequesterController::clearAnswers();

    // As cancelled: no new picture, the lab's correction stays on, and the customer is told.
    QVERIFY(!accepted);
    QVERIFY(!changed);
    QVERIFY(labCorrection);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().icon, int(ETRequesterController::Warning));
    // The message has to tell the customer that the picture is unchanged; on failure the test
    // prints the text that was shown instead.
    QVERIFY2(boxes.first().text.contains(QStringLiteral("unverändert")), qPrintable(boxes.first().text));
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc code has to be included below it,
// where the full class is known.
LUMO_TEST(TestEditWindow)
#include "tst_editwindow.moc"
