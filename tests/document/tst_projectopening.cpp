#include "heldpicturefiles.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "projectfixture.h"
#include "waitingdialogshown.h"
#include "windowfilelooks.h"

#include "app/etapplicationcontroller.h"
#include "core/etxmlconfig.h"
#include "document/etphotofunareageometry.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpagerenderer.h"
#include "document/etprojectfile.h"
#include "document/etprojectopening.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "platform/picturebasics/etpicturefiledoor.h"
#include "ui/etprogrammode.h"
#include "ui/etprogrammodeid.h"
#include "ui/etrequestercontroller.h"

#include <QProgressDialog>
#include <QSignalSpy>

namespace {

// The photo of the opened document whose file has that name; null when no area shows one.
ETImage *openedPicture(const ETPhotoFunModel *document, const QString &name)
{
    for (const ETPhotoFunPage *page : document->pages()) {
        for (const ETPhotoFunArea *area : page->areas()) {
            if (area->image() && area->image()->fileInfo().fileName() == name)
                return area->image();
        }
    }
    return nullptr;
}

// Copies the files right in the folder into another (made when missing).
bool openingCopyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &file : QDir(from).entryInfoList(QDir::Files)) {
        if (!QFile::copy(file.absoluteFilePath(), QDir(to).filePath(file.fileName())))
            return false;
    }
    return true;
}

} // namespace

// Opening a project for the window: the project file, its pictures' files and their sizes are
// read away from the window's thread, whose window goes on meanwhile; the document comes as
// it was saved, also when a picture's file does not answer.
class TestProjectOpening : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void heldPicturesHoldTheBookNotTheWindow();
    void pictureThatDoesNotAnswerKeepsItsPlace();
    void importsLeaveOutAPictureThatDoesNotAnswer_data();
    void importsLeaveOutAPictureThatDoesNotAnswer();
    void cancelledOpeningOpensNothing();
    void openedAgainAfterACancelledOpening();

private:
    // A book with cropped pictures in frames and as a background, saved as "Reise.qpb" with
    // its pictures in its side folder, and copied with them into the folder `m_shared`, where
    // no photo stands for a file yet (as a share opened for the first time). The book's
    // snapshot (ProjectFixture::snapshot).
    QString saveSharedBook();
    // The project in the shared folder opened through the editor's road.
    void openSharedBook();

    std::unique_ptr<ProjectFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_shared;
};

void TestProjectOpening::init()
{
    m_fixture = std::make_unique<ProjectFixture>();
    m_shared = std::make_unique<QTemporaryDir>();
    ETRequesterController::clearRecordedBoxes();
    ETApplicationController::instance()->mode(ModeFotoBookEditor)->setController(
        ETPhotoFunControllerFotoBook::instance());
}

void TestProjectOpening::cleanup()
{
    ETProjectOpening::setBoundsForTests(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    // The opened book goes before the photos it shows.
    DocumentFixture::replaceEditorDocument(ETPhotoFunControllerFotoBook::instance(), new ETPhotoFunModelFotoBook);
    ETApplicationController::resetForTests();
    ETUndoManager::instance()->clear();
    m_shared.reset();
    m_fixture.reset();
}

QString TestProjectOpening::saveSharedBook()
{
    const QString side = m_fixture->path(QStringLiteral("Reise_qpb-Dateien"));
    const QString beach = ProjectFixture::writePicture(side, QStringLiteral("strand.jpg"), QSize(600, 400));
    const QString mountain = ProjectFixture::writePicture(side, QStringLiteral("berg.jpg"), QSize(400, 600));
    const QString original =
        ProjectFixture::writePicture(m_fixture->path(QStringLiteral("originale")), QStringLiteral("berg-original.jpg"));

    ETPhotoFunModelFotoBook *book = m_fixture->book(4);
    ETPhotoFunPage *left = book->pageListModel()->pageAt(3);
    ETPhotoFunPage *right = book->pageListModel()->pageAt(4);
    auto *frame = new ETPhotoFunImage(left, QRect(100, 200, 900, 600), 12, true);
    left->addArea(frame, true);
    frame->setContent(ETItemRegistry::imageForFile(QFileInfo(beach)), -30, -20, 1.25, true);
    auto *turned = new ETPhotoFunImage(left, QRect(1100, 200, 500, 700), -90, true);
    left->addArea(turned, true);
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(mountain));
    photo->setOriginalImage(ETItemRegistry::imageForFile(QFileInfo(original)));
    turned->setContent(photo, 0, -50, 2.0, false);
    // A crop that fitting the picture anew would change: smaller than its frame, off centre.
    auto *small = new ETPhotoFunImage(right, QRect(200, 300, 800, 800), 0, true);
    right->addArea(small, true);
    small->setContent(ETItemRegistry::imageForFile(QFileInfo(beach)), 17, 23, 0.5, false);
    auto *background = new ETPhotoFunImageBackground(right, false, true);
    right->addArea(background, true);
    background->setContent(ETItemRegistry::imageForFile(QFileInfo(mountain)), -40, -60, 4.0, true);

    const QString project = m_fixture->path(QStringLiteral("Reise.qpb"));
    if (!ETProjectFile::instance()->save(QFileInfo(project), book, nullptr, QStringLiteral("Reise_qpb-Dateien"))
        || !QFile::copy(project, m_shared->filePath(QStringLiteral("Reise.qpb")))
        || !openingCopyFolder(side, m_shared->filePath(QStringLiteral("Reise_qpb-Dateien"))))
        return QString();
    return ProjectFixture::snapshot(book);
}

void TestProjectOpening::openSharedBook()
{
    const QFileInfo project(m_shared->filePath(QStringLiteral("Reise.qpb")));
    ETApplicationController::instance()->loadProjectFromFile(project);
}

void TestProjectOpening::heldPicturesHoldTheBookNotTheWindow()
{
    const QString saved = saveSharedBook();
    QVERIFY(!saved.isEmpty());
    ETProjectOpening::setBoundsForTests(std::chrono::minutes(10), std::chrono::minutes(10));
    ETRequesterController::setBatchMode(false);
    ETApplicationController *application = ETApplicationController::instance();
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    {
        // Neither the project's file nor its pictures' are looked at on the window's thread.
        WindowFileLooks looks(m_shared->path());
        HeldPictureFiles held(m_shared->filePath(QStringLiteral("Reise_qpb-Dateien")));
        openSharedBook();
        // The window goes on behind its waiting box while the pictures do not answer.
        QTRY_VERIFY(held.isHolding());
        QProgressDialog *box = WaitingDialogShown::visible();
        QVERIFY(box);
        QCOMPARE(box->labelText(), QStringLiteral("Lade Editor"));
        QCOMPARE(ETProjectOpening::underWay(), 1);
        QVERIFY(application->currentModeId() != ModeFotoBookEditor);

        held.release();
        QTRY_COMPARE(ETProjectOpening::underWay(), 0);
        QCOMPARE(application->currentModeId(), int(ModeFotoBookEditor));
        QVERIFY(!WaitingDialogShown::visible());
        QVERIFY2(held.openedOnWindow().isEmpty(), qPrintable(held.openedOnWindow().join(QLatin1Char(' '))));
        QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
    }
    // As saved: every frame, crop and picture.
    QCOMPARE(ProjectFixture::snapshot(editor->model()), saved);
    QCOMPARE(openedPicture(editor->model(), QStringLiteral("strand.jpg"))->imageSize(), QSize(600, 400));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestProjectOpening::pictureThatDoesNotAnswerKeepsItsPlace()
{
    const QString saved = saveSharedBook();
    QVERIFY(!saved.isEmpty());
    // The picture that does not answer is set aside soon, and the opening waits a second.
    ETProjectOpening::setBoundsForTests(std::chrono::milliseconds(50), std::chrono::seconds(1));
    ETRequesterController::setBatchMode(false);
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    const QString pictures = m_shared->filePath(QStringLiteral("Reise_qpb-Dateien"));
    WindowFileLooks looks(pictures);
    HeldPictureFiles held(pictures, {QStringLiteral("strand.jpg")});
    openSharedBook();
    QTRY_COMPARE(ETProjectOpening::underWay(), 0);
    QTRY_VERIFY(held.isHolding(QDir(pictures).filePath(QStringLiteral("strand.jpg"))));
    ETPhotoFunModel *book = editor->model();
    QCOMPARE(ProjectFixture::snapshot(book), saved);

    // The picture takes the size it was saved with until its file answers: it is painted,
    // judged and saved as it was, without the window's thread waiting for its file.
    ETImage *beach = openedPicture(book, QStringLiteral("strand.jpg"));
    QVERIFY(beach->sizeAwaited());
    QCOMPARE(beach->imageSize(), QSize(600, 400));
    const QSignalSpy told(beach, &ETImage::imageDataChanged);
    for (ETPhotoFunPage *page : book->pages()) {
        QImage image(200, 300, QImage::Format_ARGB32_Premultiplied);
        ETPhotoFunPageRenderer::paintToImage(ETPhotoFunRenderOptions(), &image, page, {}, 0);
        for (const ETPhotoFunArea *area : page->areas())
            area->isQualityOk();
    }
    // Placed once more by a click on another book's page: it takes half the page in the
    // stored proportions.
    ETPhotoFunModelFotoBook *other = m_fixture->book(2);
    ETPhotoFunPage *page = other->pageListModel()->pageAt(2);
    const ETPhotoFunArea *placed =
        other->pageListModel()->addImageAreaForImage(ETPhotoFunAreaGeometry(page, QPoint(10, 10), 0), beach);
    QVERIFY(placed);
    QVERIFY(qAbs(double(placed->size().width()) / placed->size().height() - 1.5) < 0.01);
    QTemporaryDir again;
    const QString copy = again.filePath(QStringLiteral("Reise.qpb"));
    QVERIFY(ETProjectFile::instance()->save(QFileInfo(copy), book, nullptr, QStringLiteral("Reise_qpb-Dateien")));
    QVERIFY2(held.openedOnWindow().isEmpty(), qPrintable(held.openedOnWindow().join(QLatin1Char(' '))));
    QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
    const QDomElement root = readXmlFile(QFileInfo(copy));
    const QDomNodeList images = root.elementsByTagName(QStringLiteral("image"));
    int beaches = 0;
    for (int i = 0; i < images.size(); ++i) {
        const QDomElement image = images.at(i).toElement();
        if (!image.attribute(QStringLiteral("xlink:href")).endsWith(QLatin1String("strand.jpg")))
            continue;
        ++beaches;
        QCOMPARE(image.attribute(QStringLiteral("width")), QStringLiteral("600"));
        QCOMPARE(image.attribute(QStringLiteral("height")), QStringLiteral("400"));
    }
    QCOMPARE(beaches, 2);

    // Once the file answers, the picture has its own size and its views are told.
    held.release();
    QTRY_VERIFY(!beach->sizeAwaited());
    QTRY_VERIFY(!told.isEmpty());
    QCOMPARE(beach->imageSize(), QSize(600, 400));
    QCOMPARE(ProjectFixture::snapshot(book), saved);
}

void TestProjectOpening::importsLeaveOutAPictureThatDoesNotAnswer_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("pictureFolder");
    QTest::newRow("order text") << "auftrag.txt"
                                << QByteArray("; order text\r\n[MAIN]\r\nVERSION=3\r\n[PRODUCT]\n[PHOTOPRODUCT]\n"
                                              "(ALBUM)\nTYPE=ALB15_24\nALMAXPAGE=2\n"
                                              "FILE=haengt.jpg\nALPAGE1=1\nALWIDTH1=100\nALPOS_X1=60\nALPOS_Y1=80\n"
                                              "FILE2=da.jpg\nALPAGE2=2\nALWIDTH2=50\nALPOS_X2=260\nALPOS_Y2=30\n")
                                << "";
    const QByteArray book =
        "<photobook_def product_id=\"Photobooks.A4\">"
        "<page_def client_h_size=\"594\" client_v_size=\"210\" tag=\"7\"><print_def client_h_center=\"148.5\" "
        "client_v_center=\"105\" client_h_size=\"297\" client_v_size=\"210\" tag=\"1\"/></page_def>"
        "<page_def client_h_size=\"594\" client_v_size=\"210\" tag=\"7\"><print_def client_h_center=\"148.5\" "
        "client_v_center=\"105\" client_h_size=\"297\" client_v_size=\"210\" tag=\"1\">"
        "<picture_def client_h_center=\"50\" client_v_center=\"50\" client_h_size=\"40\" client_v_size=\"30\">"
        "<photo_def client_h_center=\"50\" client_v_center=\"50\" client_h_size=\"40\" client_v_size=\"30\">"
        "<file filename=\"haengt.jpg\"/></photo_def></picture_def>"
        "<picture_def client_h_center=\"150\" client_v_center=\"50\" client_h_size=\"40\" client_v_size=\"30\">"
        "<photo_def client_h_center=\"150\" client_v_center=\"50\" client_h_size=\"40\" client_v_size=\"30\">"
        "<file filename=\"da.jpg\"/></photo_def></picture_def></print_def></page_def></photobook_def>";
    QByteArray scrambled = book;
    for (qsizetype i = 0; i < scrambled.size(); ++i)
        scrambled[i] = char(scrambled[i] ^ ETXmlScrambleKey[i % 9]);
    QTest::newRow("older book") << "buch.pbf" << scrambled << "buch-Dateien";
}

void TestProjectOpening::importsLeaveOutAPictureThatDoesNotAnswer()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, pictureFolder);
    if (fileName.endsWith(QLatin1String(".pbf")))
        QVERIFY(m_fixture->useShippedBooks());
    ETProjectOpening::setBoundsForTests(std::chrono::milliseconds(50), std::chrono::seconds(2));
    // The same import twice: once with the picture's file missing, once with a file that
    // does not answer. The older files keep no size of a picture to place it by.
    QString missingSnapshot;
    QString heldSnapshot;
    for (const bool missing : {true, false}) {
        QTemporaryDir folder;
        const QString pictures = QDir(folder.path()).filePath(pictureFolder);
        QVERIFY(LumoTest::writeFile(QDir(folder.path()).filePath(fileName), content));
        ProjectFixture::writePicture(pictures, QStringLiteral("da.jpg"), QSize(400, 300));
        if (!missing)
            ProjectFixture::writePicture(pictures, QStringLiteral("haengt.jpg"), QSize(300, 400));
        ETRequesterController::setBatchMode(false);
        // What the older file had that the book cannot take is told in a box.
        for (int i = 0; i < 4; ++i)
            ETRequesterController::queueAnswer(ETRequesterController::Ok);
        WindowFileLooks looks(pictures);
        HeldPictureFiles held(pictures, {QStringLiteral("haengt.jpg")});
        QObject context;
        ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
        bool opened = false;
        ETProjectOpening::start(QFileInfo(QDir(folder.path()).filePath(fileName)), &context,
                                [&](const ETProjectReading &reading) {
                                    book->loadFrom(reading);
                                    opened = true;
                                });
        QTRY_VERIFY(opened);
        QCOMPARE(book->loadFailure(), ETPhotoFunModel::NoLoadFailure);
        QVERIFY(openedPicture(book, QStringLiteral("da.jpg")));
        QVERIFY(!openedPicture(book, QStringLiteral("haengt.jpg")));
        QVERIFY2(held.openedOnWindow().isEmpty(), qPrintable(held.openedOnWindow().join(QLatin1Char(' '))));
        QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
        (missing ? missingSnapshot : heldSnapshot) = ProjectFixture::snapshot(book);
        ETRequesterController::setBatchMode(true);
        ETRequesterController::clearAnswers();
    }
    QCOMPARE(heldSnapshot, missingSnapshot);
}

void TestProjectOpening::cancelledOpeningOpensNothing()
{
    QVERIFY(!saveSharedBook().isEmpty());
    ETProjectOpening::setBoundsForTests(std::chrono::minutes(10), std::chrono::minutes(10));
    ETRequesterController::setBatchMode(false);
    ETApplicationController *application = ETApplicationController::instance();
    const int before = application->currentModeId();
    ETPhotoFunModel *document = ETPhotoFunControllerFotoBook::instance()->model();
    HeldPictureFiles held(m_shared->filePath(QStringLiteral("Reise_qpb-Dateien")));
    openSharedBook();
    QTRY_VERIFY(held.isHolding());
    WaitingDialogShown::pressCancel(WaitingDialogShown::visible());
    QTRY_COMPARE(ETProjectOpening::underWay(), 0);
    QTRY_VERIFY(!WaitingDialogShown::visible());
    // The pictures answer after all: nothing comes of it.
    held.release();
    QTRY_VERIFY(!held.isHolding());
    QCoreApplication::processEvents();
    QCOMPARE(application->currentModeId(), before);
    QCOMPARE(ETPhotoFunControllerFotoBook::instance()->model(), document);
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

// The book is opened again after an opening was cancelled while its first picture did not
// answer: that picture's file, and the one the second opening waits for, are not opened again
// by the editor's pages, which wait for their reads and show them once they answer.
void TestProjectOpening::openedAgainAfterACancelledOpening()
{
    QVERIFY(!saveSharedBook().isEmpty());
    ETProjectOpening::setBoundsForTests(std::chrono::milliseconds(50), std::chrono::seconds(1));
    ETRequesterController::setBatchMode(false);
    const QDir pictures(m_shared->filePath(QStringLiteral("Reise_qpb-Dateien")));
    HeldPictureFiles held(pictures.path());
    openSharedBook();
    QTRY_VERIFY(held.isHolding());
    WaitingDialogShown::pressCancel(WaitingDialogShown::visible());
    QTRY_COMPARE(ETProjectOpening::underWay(), 0);

    openSharedBook();
    QTRY_COMPARE(ETApplicationController::instance()->currentModeId(), int(ModeFotoBookEditor));
    QTRY_COMPARE(ETProjectOpening::underWay(), 0);
    ETPhotoFunModel *book = ETPhotoFunControllerFotoBook::instance()->model();
    for (ETPhotoFunPage *page : book->pages()) {
        QImage image(200, 300, QImage::Format_ARGB32_Premultiplied);
        ETPhotoFunPageRenderer::paintToImage(ETPhotoFunRenderOptions(), &image, page, {}, 0);
    }
    QTRY_VERIFY(ETPictureFileDoor::waiting() > 0);
    for (const QString &name : {QStringLiteral("strand.jpg"), QStringLiteral("berg.jpg")})
        QVERIFY2(held.opens(pictures.filePath(name)) <= 1, qPrintable(name));

    held.release();
    for (const QString &name : {QStringLiteral("strand.jpg"), QStringLiteral("berg.jpg")})
        QTRY_VERIFY2(!openedPicture(book, name)->sizeAwaited(), qPrintable(name));
    QCOMPARE(openedPicture(book, QStringLiteral("strand.jpg"))->imageSize(), QSize(600, 400));
}

LUMO_TEST(TestProjectOpening)
#include "tst_projectopening.moc"
