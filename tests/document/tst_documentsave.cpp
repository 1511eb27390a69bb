#include "configtesthelpers.h"
#include "fulldisk.h"
#include "heldpicturefiles.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "projectfixture.h"
#include "sharekernelfiles.h"
#include "unprivilegedcase.h"
#include "waitingdialogshown.h"
#include "windowfilelooks.h"

#include "core/etfilehandler.h"
#include "core/etplatformindependent.h"
#include "core/etsafefile.h"
#include "core/etthreadcount.h"
#include "core/etuserquestions.h"
#include "document/eteditoraction.h"
#include "document/etphotofunareageometry.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunsvgrenderer.h"
#include "document/etphotofuntext.h"
#include "document/etundomanager.h"
#include "items/etimage.h"
#include "items/etimagelist.h"
#include "items/etimagefoldercopy.h"
#include "items/etitemregistry.h"
#include "items/etwindowpicturewait.h"
#include "platform/picturebasics/etpicturefile.h"
#include "platform/picturebasics/etpicturefiledoor.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etrequestercontroller.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <optional>

#include <sys/stat.h>

namespace {

QByteArray documentSaveBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList documentSaveFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name);
}

// Saves with the clip identifiers counted from 1, as a fresh program would.
bool documentSaveFresh(ETPhotoFunModel *model, const QString &path)
{
    ETPhotoFunSVGRenderer::resetForTests();
    return model->save(QFileInfo(path));
}

// The photo dropped onto an empty spot of the page as the editor drops it, one undo step;
// the new frame.
ETPhotoFunImage *documentSaveDrop(ETPhotoFunModel *model, ETPhotoFunPage *page, ETImage *photo)
{
    ETImageList photos;
    photos.append(photo);
    const std::unique_ptr<QMimeData> data(photos.toMimeData());
    ETUndoManager *undo = ETUndoManager::instance();
    undo->beginMacro(QStringLiteral("Drag'n'Drop"));
    const ETPhotoFunAreaGeometry spot(page, QRect(200, 300, 900, 600), 0);
    const bool dropped = model->dropOnPage(spot, data.get(), nullptr);
    undo->endMacro(QStringLiteral("Drag'n'Drop"));
    const ETPhotoFunAreaList frames = page->areasOfType(ETPhotoFunArea::ImageType);
    return dropped && !frames.hasNoContent() ? qobject_cast<ETPhotoFunImage *>(frames.last()) : nullptr;
}

// The frame taken off its page as the editor's delete does it, one undo step.
void documentSaveRemove(ETPhotoFunArea *frame)
{
    ETEditorActionModifyPageBundle action(ETEditorActionModifyPageBundle::RemoveArea);
    action.setPage(frame->parentPage());
    action.setTargetArea(frame);
    action.execute();
}

// The pictures a project file names, as paths beside the file.
QStringList documentSaveNamedPictures(const QString &projectFile)
{
    static const QRegularExpression href(QStringLiteral("xlink:href=\"([^\"]+)\""));
    QStringList paths;
    QRegularExpressionMatchIterator it = href.globalMatch(QString::fromUtf8(documentSaveBytes(projectFile)));
    while (it.hasNext())
        paths << QFileInfo(projectFile).absoluteDir().absoluteFilePath(it.next().captured(1));
    return paths;
}

// The pictures of the image areas of a project loaded afresh from disk that can be read.
int documentSaveReadablePictures(const QString &projectFile)
{
    ETPhotoFunModelFotoBook loaded{QFileInfo(projectFile)};
    int readable = 0;
    for (const ETPhotoFunArea *area : loaded.pageListModel()->areas(ETPhotoFunArea::ImageType)) {
        if (area->image() && !area->image()->fullImage().isNull())
            ++readable;
    }
    return readable;
}

// The retry question as the customer meets it, who makes room on the disk before he says
// "Ja" the first time; everything else as the installed questions answer it.
class DocumentSaveMakingRoom : public ETUserQuestions
{
public:
    explicit DocumentSaveMakingRoom(std::function<void()> makeRoom)
        : m_makeRoom(std::move(makeRoom))
    {
        ETUserQuestions::setInstance(this);
    }
    ~DocumentSaveMakingRoom() override { ETUserQuestions::setInstance(ETRequesterController::instance()); }
    DocumentSaveMakingRoom(const DocumentSaveMakingRoom &) = delete;
    DocumentSaveMakingRoom &operator=(const DocumentSaveMakingRoom &) = delete;

    QString writeFailureText(const ETWriteFailure &failure) const override
    {
        return ETRequesterController::instance()->writeFailureText(failure);
    }
    bool askRetrySave(const QString &reason) override
    {
        const bool declined = ETRequesterController::instance()->askRetrySave(reason);
        if (!declined && m_makeRoom)
            std::exchange(m_makeRoom, nullptr)();
        return declined;
    }

private:
    std::function<void()> m_makeRoom;
};

} // namespace

// A photo book as the editor builds one: three photos in frames on the first spread and a
// text, saved through the document with its side folder.
class TestDocumentSave : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void savedLoadedSavedIsIdentical();
    void shippedPreviewTemplateRoundTrip();
    void spreadBackgroundRoundTrip();
    void secondSaveCopiesNothingAndDropsRemovedPictures();
    void saveAsLeavesTheOldSideFolder();
    void failedWriteKeepsFileAndPictures();
    void fullDiskKeepsProjectAndBackup_data();
    void fullDiskKeepsProjectAndBackup();
    void readOnlyFolder();
    void missingPictureReportedAfterSaving();
    void undoAndRedoAcrossPlacementAndSave();
    void undoAfterSaveKeepsPicturesWhoseOriginalsAreGone_data();
    void undoAfterSaveKeepsPicturesWhoseOriginalsAreGone();
    void basketCopyLeavesTheDocumentAlone();
    void sideFolderNames_data();
    void sideFolderNames();
    void hostileProjectDeletesNothingOutside();
    void saveAsOverAnotherProjectTwice();
    void fileChangedSinceTheSaveIsReadAgain();
    void savedOverFileNamesWhatGoes_data();
    void savedOverFileNamesWhatGoes();
    void failedSaveTakesBackItsCopies_data();
    void failedSaveTakesBackItsCopies();
    void failedSaveLeavesNoTraceInTheNames_data();
    void failedSaveLeavesNoTraceInTheNames();
    void fullSideFolderIsToldAndTriedAgain_data();
    void fullSideFolderIsToldAndTriedAgain();
    void aHeldPictureHoldsTheSaveNotTheWindow_data();
    void aHeldPictureHoldsTheSaveNotTheWindow();
    void aSaveTakesTheSharesKeptPlace_data();
    void aSaveTakesTheSharesKeptPlace();
    void noThreadForTheCopiesFailsTheSave_data();
    void noThreadForTheCopiesFailsTheSave();

private:
    ETPhotoFunModelFotoBook *placedBook();
    ETPhotoFunModelFotoBook *bookShowing(const QString &photo);
    QString picture(int n) const;

    std::unique_ptr<ProjectFixture> m_fixture;
    QList<ETPhotoFunImage *> m_frames;
};

void TestDocumentSave::init()
{
    m_fixture = std::make_unique<ProjectFixture>();
    ETRequesterController::clearRecordedBoxes();
    m_frames.clear();
}

void TestDocumentSave::cleanup()
{
    ETSafeFile::setFaultForTests(std::nullopt);
    ETUndoManager::instance()->clear();
    m_fixture.reset();
}

QString TestDocumentSave::picture(int n) const
{
    return ProjectFixture::writePicture(m_fixture->path(QStringLiteral("fotos")),
                                        QStringLiteral("bild%1.jpg").arg(n), QSize(300 + 20 * n, 200));
}

ETPhotoFunModelFotoBook *TestDocumentSave::placedBook()
{
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    ETPhotoFunPage *left = pages->firstPage();
    ETPhotoFunPage *right = pages->nextPage(left);
    const QList<ETPhotoFunPage *> targets{left, left, right};
    for (int n = 0; n < 3; ++n) {
        auto *frame = static_cast<ETPhotoFunImage *>(
            pages->appendImageArea(ETPhotoFunAreaGeometry(targets.at(n), QRect(100 + 900 * (n % 2), 200, 800, 600), 0)));
        frame->setETImage(ETItemRegistry::imageForFile(QFileInfo(picture(n))), false, false);
        m_frames << frame;
    }
    auto *text = static_cast<ETPhotoFunText *>(
        pages->appendTextArea(ETPhotoFunAreaGeometry(right, QRect(100, 2000, 1500, 300), 0)));
    text->setText(QStringLiteral("Sommer <am> See & Berge"));
    return book;
}

// A book of one frame showing the photo.
ETPhotoFunModelFotoBook *TestDocumentSave::bookShowing(const QString &photo)
{
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    auto *frame = static_cast<ETPhotoFunImage *>(
        pages->appendImageArea(ETPhotoFunAreaGeometry(pages->firstPage(), QRect(100, 200, 800, 600), 0)));
    frame->setETImage(ETItemRegistry::imageForFile(QFileInfo(photo)), false, false);
    return book;
}

void TestDocumentSave::savedLoadedSavedIsIdentical()
{
    ETPhotoFunModelFotoBook *book = placedBook();
    const QString file = m_fixture->path(QStringLiteral("Urlaub.qpb"));
    QVERIFY(documentSaveFresh(book, file));
    QCOMPARE(book->fileInfo().absoluteFilePath(), QFileInfo(file).absoluteFilePath());
    const QString side = m_fixture->path(QStringLiteral("Urlaub_qpb-Dateien"));
    QCOMPARE(documentSaveFiles(side), (QStringList{"bild0.jpg", "bild1.jpg", "bild2.jpg"}));
    // The frames show the copies, which are write-protected.
    for (ETPhotoFunImage *frame : std::as_const(m_frames)) {
        QCOMPARE(frame->image()->fileInfo().absolutePath(), QDir(side).absolutePath());
        QVERIFY(!QFileInfo(frame->image()->fileInfo().absoluteFilePath()).isWritable()
                || QFileInfo(side).ownerId() == 0);
    }
    const QByteArray first = documentSaveBytes(file);
    QVERIFY(first.contains("imagedir=\"Urlaub_qpb-Dateien\""));
    QVERIFY(first.contains("Urlaub_qpb-Dateien/bild1.jpg"));
    QVERIFY(ETUndoManager::instance()->commandQueue().isClean());

    auto loaded = std::make_unique<ETPhotoFunModelFotoBook>(QFileInfo(file));
    // Frame offsets are stored in picture units, so the loaded document may differ from the
    // built one by a unit; what it writes does not.
    QCOMPARE(loaded->pageListModel()->areas(ETPhotoFunArea::ImageType | ETPhotoFunArea::TextType).size(), 4);
    QVERIFY(ETUndoManager::instance()->commandQueue().isClean());
    QVERIFY(documentSaveFresh(loaded.get(), file));
    QCOMPARE(documentSaveBytes(file), first);
    QCOMPARE(documentSaveFiles(side), (QStringList{"bild0.jpg", "bild1.jpg", "bild2.jpg"}));

    // A reset keeps the pages but nothing on them, and forgets the file.
    const int pageCount = loaded->numberOfPages();
    loaded->reset();
    QVERIFY(loaded->fileInfo().fileName().isEmpty());
    QCOMPARE(loaded->numberOfPages(), pageCount);
    QCOMPARE(loaded->pageListModel()->areas(ETPhotoFunArea::ImageType).size(), 0);
    QVERIFY(!loaded->save());
}

void TestDocumentSave::shippedPreviewTemplateRoundTrip()
{
    // The shipped package with its preview templates, layouts and backgrounds.
    const QString photofun = ETPlatformIndependent::resourceDirectory() + QStringLiteral("/photofun");
    for (const char *sub : {"categories", "templates", "thumbnails"}) {
        QVERIFY(ETFileHandler().copyTree(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR "/photofun/") + QLatin1String(sub),
                                         photofun + QLatin1Char('/') + QLatin1String(sub), QStringList(), nullptr));
    }
    ETPhotoFunTemplateRegistry::instance()->loadPackages(false);
    ETPhotoFunTemplate *preview =
        ETPhotoFunTemplateRegistry::instance()->findTemplate(QStringLiteral("Fotobuch Groß, Hardcover"));
    QVERIFY(preview);

    auto book = std::make_unique<ETPhotoFunModelFotoBook>();
    book->pageListModel()->setTemplate(preview, false, nullptr);
    QCOMPARE(book->productType(), ETProductType(QStringLiteral("ALB15")));
    QCOMPARE(book->numberOfNormalPages(), book->defaultSellingPages());
    ETPhotoFunPageListModel *pages = book->pageListModel();
    ETPhotoFunPage *first = pages->firstPage();
    // Three photos onto the first spread, frames made where the layout has none.
    pages->fillEmptyImageAreasOrCreateNew(pages->indexOf(first), {ETItemRegistry::imageForFile(QFileInfo(picture(0))),
                                                                  ETItemRegistry::imageForFile(QFileInfo(picture(1))),
                                                                  ETItemRegistry::imageForFile(QFileInfo(picture(2)))});
    QCOMPARE(first->pageBundle().areasOfType(ETPhotoFunArea::ImageType).size() >= 3, true);
    auto *text = static_cast<ETPhotoFunText *>(
        pages->appendTextArea(ETPhotoFunAreaGeometry(pages->nextPage(first), QRect(100, 2000, 1500, 300), 0)));
    text->setText(QStringLiteral("Unser Sommer"));

    const QString file = m_fixture->path(QStringLiteral("A4.qpb"));
    QVERIFY(documentSaveFresh(book.get(), file));
    const QByteArray saved = documentSaveBytes(file);
    QCOMPARE(documentSaveFiles(m_fixture->path(QStringLiteral("A4_qpb-Dateien"))),
             (QStringList{"bild0.jpg", "bild1.jpg", "bild2.jpg"}));
    auto loaded = std::make_unique<ETPhotoFunModelFotoBook>(QFileInfo(file));
    QCOMPARE(loaded->numberOfPages(), book->numberOfPages());
    QVERIFY(documentSaveFresh(loaded.get(), file));
    // The stacking across each spread came back as it was written.
    QCOMPARE(documentSaveBytes(file), saved);
    QVERIFY(saved.contains("Unser Sommer"));
}

void TestDocumentSave::spreadBackgroundRoundTrip()
{
    ETPhotoFunModelFotoBook *book = placedBook();
    ETPhotoFunPage *right = book->pageListModel()->pageAt(6);
    right->setImageBackground(ETItemRegistry::imageForFile(QFileInfo(picture(3))), true, true);
    book->pageListModel()->pageAt(8)->setImageBackground(ETItemRegistry::imageForFile(QFileInfo(picture(4))), false,
                                                         true);
    const QString file = m_fixture->path(QStringLiteral("Flaeche.qpb"));
    QVERIFY(documentSaveFresh(book, file));
    const QByteArray saved = documentSaveBytes(file);
    QVERIFY(saved.contains("useOnCompleteBundle=\"1\""));
    auto loaded = std::make_unique<ETPhotoFunModelFotoBook>(QFileInfo(file));
    QVERIFY(documentSaveFresh(loaded.get(), file));
    QCOMPARE(QString::fromUtf8(documentSaveBytes(file)).split(QLatin1Char('\n')),
             QString::fromUtf8(saved).split(QLatin1Char('\n')));
}

void TestDocumentSave::secondSaveCopiesNothingAndDropsRemovedPictures()
{
    ETPhotoFunModelFotoBook *book = placedBook();
    const QString file = m_fixture->path(QStringLiteral("Urlaub.qpb"));
    const QString side = m_fixture->path(QStringLiteral("Urlaub_qpb-Dateien"));
    QVERIFY(book->save(QFileInfo(file)));
    // A file the user put into the folder is none of the project's.
    QVERIFY(QFile::copy(picture(7), side + QStringLiteral("/eigenes.jpg")));
    QVERIFY(book->save());
    QCOMPARE(documentSaveFiles(side), (QStringList{"bild0.jpg", "bild1.jpg", "bild2.jpg", "eigenes.jpg"}));

    m_frames.at(1)->parentPage()->deleteArea(m_frames.at(1), true);
    QVERIFY(book->save());
    QCOMPARE(documentSaveFiles(side), (QStringList{"bild0.jpg", "bild2.jpg", "eigenes.jpg"}));
    QVERIFY(!documentSaveBytes(file).contains("bild1.jpg"));
    // The photo in its own folder was never touched.
    QVERIFY(QFileInfo::exists(picture(1)));

    // Loaded again, the project knows its pictures: a removed one goes at the next save.
    auto loaded = std::make_unique<ETPhotoFunModelFotoBook>(QFileInfo(file));
    ETPhotoFunArea *frame = loaded->pageListModel()->areas(ETPhotoFunArea::ImageType).at(0);
    frame->parentPage()->deleteArea(frame, true);
    QVERIFY(loaded->save());
    QCOMPARE(documentSaveFiles(side), (QStringList{"bild2.jpg", "eigenes.jpg"}));
}

void TestDocumentSave::saveAsLeavesTheOldSideFolder()
{
    ETPhotoFunModelFotoBook *book = placedBook();
    QVERIFY(book->save(QFileInfo(m_fixture->path(QStringLiteral("Alt.qpb")))));
    QVERIFY(book->save(QFileInfo(m_fixture->path(QStringLiteral("Neu.qpb")))));
    const QStringList all{"bild0.jpg", "bild1.jpg", "bild2.jpg"};
    QCOMPARE(documentSaveFiles(m_fixture->path(QStringLiteral("Neu_qpb-Dateien"))), all);
    m_frames.at(0)->parentPage()->deleteArea(m_frames.at(0), true);
    QVERIFY(book->save());
    QCOMPARE(documentSaveFiles(m_fixture->path(QStringLiteral("Neu_qpb-Dateien"))), all.mid(1));
    QCOMPARE(documentSaveFiles(m_fixture->path(QStringLiteral("Alt_qpb-Dateien"))), all);
    QVERIFY(documentSaveBytes(m_fixture->path(QStringLiteral("Alt.qpb"))).contains("bild0.jpg"));
}

void TestDocumentSave::failedWriteKeepsFileAndPictures()
{
    ETPhotoFunModelFotoBook *book = placedBook();
    const QString file = m_fixture->path(QStringLiteral("Urlaub.qpb"));
    QVERIFY(book->save(QFileInfo(file)));
    const QByteArray saved = documentSaveBytes(file);
    m_frames.at(2)->parentPage()->deleteArea(m_frames.at(2), true);

    // A folder in the way of the new file: the write fails, so nothing may be cleaned up.
    const QString other = m_fixture->path(QStringLiteral("Anders.qpb"));
    QVERIFY(QDir().mkpath(other));
    QVERIFY(!book->save(QFileInfo(other)));
    QCOMPARE(book->fileInfo().absoluteFilePath(), QFileInfo(file).absoluteFilePath());

    QVERIFY(QFile::rename(file, file + QStringLiteral(".kopie")));
    QVERIFY(QDir().mkpath(file));
    QVERIFY(!book->save());
    QVERIFY(QFileInfo::exists(m_fixture->path(QStringLiteral("Urlaub_qpb-Dateien/bild2.jpg"))));
    QVERIFY(QDir().rmdir(file));
    // A side folder that cannot be made: nothing is written at all.
    const QString blocked = m_fixture->path(QStringLiteral("Block.qpb"));
    QVERIFY(LumoTest::writeFile(m_fixture->path(QStringLiteral("Block_qpb-Dateien")), "kein Ordner"));
    QVERIFY(!book->save(QFileInfo(blocked)));
    QVERIFY(!QFileInfo::exists(blocked));
    QCOMPARE(book->fileInfo().absoluteFilePath(), QFileInfo(file).absoluteFilePath());
    QVERIFY(QFile::rename(file + QStringLiteral(".kopie"), file));
    QCOMPARE(documentSaveBytes(file), saved);
    QVERIFY(book->save());
    QVERIFY(!QFileInfo::exists(m_fixture->path(QStringLiteral("Urlaub_qpb-Dateien/bild2.jpg"))));
}

void TestDocumentSave::fullDiskKeepsProjectAndBackup_data()
{
    QTest::addColumn<LumoTest::FullDisk::Kind>("kind");
    QTest::addColumn<qint64>("roomLeft");
    QTest::newRow("tmpfs") << LumoTest::FullDisk::Mounted << qint64(0);
    // Room for the save's journal, not for the project.
    QTest::newRow("tmpfs, a page left") << LumoTest::FullDisk::Mounted << qint64(4096);
    QTest::newRow("injected") << LumoTest::FullDisk::Injected << qint64(0);
}

void TestDocumentSave::fullDiskKeepsProjectAndBackup()
{
    QFETCH(LumoTest::FullDisk::Kind, kind);
    QFETCH(qint64, roomLeft);
    const QString folder = m_fixture->path(QStringLiteral("platte"));
    LumoTest::FullDisk disk(kind, folder);
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    ETPhotoFunModelFotoBook *book = placedBook();
    auto *text = static_cast<ETPhotoFunText *>(book->pageListModel()->nextPage(book->pageListModel()->firstPage())
                                                   ->areasOfType(ETPhotoFunArea::TextType)
                                                   .first());
    const QString file = folder + QStringLiteral("/Urlaub.qpb");
    const QString backup = file + QLatin1Char('~');
    QVERIFY(book->save(QFileInfo(file)));
    const QByteArray first = documentSaveBytes(file);
    text->setText(QStringLiteral("Zweiter Stand"));
    QVERIFY(book->save());
    const QByteArray second = documentSaveBytes(file);
    QCOMPARE(documentSaveBytes(backup), first);

    // Saved twice on the full disk: the file and its backup stay as they were, nothing else
    // of the save is left, and the customer hears that the disk is full.
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList before = QDir(folder).entryList(everything);
    QVERIFY(disk.makeFull(roomLeft));
    for (const QString &words : {QStringLiteral("Dritter Stand"), QStringLiteral("Vierter Stand")}) {
        text->setText(words);
        ETRequesterController::clearRecordedBoxes();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Datenträger voll")));
        QVERIFY(!book->save());
        QCOMPARE(documentSaveBytes(file), second);
        QCOMPARE(documentSaveBytes(backup), first);
        QStringList after = QDir(folder).entryList(everything);
        after.removeAll(QStringLiteral(".filler"));
        QCOMPARE(after, before);
        const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().text.contains(QStringLiteral("weil der Datenträger voll ist")),
                 qPrintable(boxes.first().text));
    }

    disk.makeRoom();
    QVERIFY(book->save());
    QVERIFY(documentSaveBytes(file).contains("Vierter Stand"));
    QCOMPARE(documentSaveBytes(backup), second);
}

void TestDocumentSave::readOnlyFolder()
{
    LUMO_RUN_UNPRIVILEGED();
    ETPhotoFunModelFotoBook *book = placedBook();
    const QString folder = m_fixture->path(QStringLiteral("gesperrt"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Urlaub.qpb");
    QVERIFY(book->save(QFileInfo(file)));
    const QByteArray saved = documentSaveBytes(file);
    m_frames.at(0)->setETImage(ETItemRegistry::imageForFile(QFileInfo(picture(5))), false, false);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(folder + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("The user may write into read-only folders");
    }
    QVERIFY(!book->save());
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(documentSaveBytes(file), saved);
}

void TestDocumentSave::missingPictureReportedAfterSaving()
{
    ETPhotoFunModelFotoBook *book = placedBook();
    const QString gone = picture(1);
    QVERIFY(QFile::remove(gone));
    const QString file = m_fixture->path(QStringLiteral("Urlaub.qpb"));
    QVERIFY(book->save(QFileInfo(file)));
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(book->missingPicturesOfLastSave(), QStringList{gone});
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first().text.contains(gone));
    QCOMPARE(documentSaveFiles(m_fixture->path(QStringLiteral("Urlaub_qpb-Dateien"))),
             (QStringList{"bild0.jpg", "bild2.jpg"}));
}

void TestDocumentSave::undoAndRedoAcrossPlacementAndSave()
{
    ETPhotoFunModelFotoBook *book = placedBook();
    ETUndoManager *undo = ETUndoManager::instance();
    const QString file = m_fixture->path(QStringLiteral("Urlaub.qpb"));
    const QString side = m_fixture->path(QStringLiteral("Urlaub_qpb-Dateien"));
    QVERIFY(documentSaveFresh(book, file));
    const QByteArray saved = documentSaveBytes(file);

    ETPhotoFunImage *frame = m_frames.at(0);
    const ETMementoPtr before = frame->createMemento();
    frame->setETImage(ETItemRegistry::imageForFile(QFileInfo(picture(4))), false, false);
    undo->pushModifyArea(QStringLiteral("Bild austauschen"), before, frame->createMemento(), true);
    QVERIFY(!undo->commandQueue().isClean());
    QVERIFY(documentSaveFresh(book, file));
    QVERIFY(undo->commandQueue().isClean());
    const QByteArray changed = documentSaveBytes(file);
    QVERIFY(changed.contains("bild4.jpg"));
    QVERIFY(!changed.contains("bild0.jpg"));
    // The replaced photo's copy stays while undo can bring it back.
    QCOMPARE(documentSaveFiles(side), (QStringList{"bild0.jpg", "bild1.jpg", "bild2.jpg", "bild4.jpg"}));

    const auto showing = [frame](const char *name) { return frame->image()->fileInfo().fileName() == QLatin1String(name); };
    while (undo->canUndo() && !showing("bild0.jpg"))
        undo->undo();
    QVERIFY(showing("bild0.jpg"));
    QVERIFY(!undo->commandQueue().isClean());
    while (undo->canRedo() && !showing("bild4.jpg"))
        undo->redo();
    QVERIFY(showing("bild4.jpg"));
    QVERIFY(documentSaveFresh(book, file));
    QCOMPARE(documentSaveBytes(file), changed);

    // Undone after the save, the first photo comes back with its copy, and the file is the
    // first one again; the other copy waits for redo.
    while (undo->canUndo() && !showing("bild0.jpg"))
        undo->undo();
    QVERIFY(documentSaveFresh(book, file));
    QCOMPARE(documentSaveBytes(file), saved);
    QCOMPARE(documentSaveFiles(side), (QStringList{"bild0.jpg", "bild1.jpg", "bild2.jpg", "bild4.jpg"}));
    QVERIFY(book->missingPicturesOfLastSave().isEmpty());
    // An emptied history brings nothing back: the copy kept for it goes.
    undo->clear();
    QCOMPARE(documentSaveFiles(side), (QStringList{"bild0.jpg", "bild1.jpg", "bild2.jpg"}));
}

void TestDocumentSave::undoAfterSaveKeepsPicturesWhoseOriginalsAreGone_data()
{
    QTest::addColumn<bool>("removeFrame");
    // The frame taken off, or another photo put into it, as the editor does either.
    QTest::newRow("frame removed") << true;
    QTest::newRow("picture replaced") << false;
}

void TestDocumentSave::undoAfterSaveKeepsPicturesWhoseOriginalsAreGone()
{
    QFETCH(bool, removeFrame);
    ETUndoManager *undo = ETUndoManager::instance();
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    // A photo on a camera card, which is taken out later.
    const QString card =
        ProjectFixture::writePicture(m_fixture->path(QStringLiteral("karte")), QStringLiteral("p.jpg"));
    ETPhotoFunImage *frame = documentSaveDrop(book, pages->firstPage(), ETItemRegistry::imageForFile(QFileInfo(card)));
    QVERIFY(frame);
    const QString file = m_fixture->path(QStringLiteral("Urlaub.qpb"));
    const QString side = m_fixture->path(QStringLiteral("Urlaub_qpb-Dateien"));
    QVERIFY(book->save(QFileInfo(file)));
    QCOMPARE(documentSaveFiles(side), QStringList{"p.jpg"});

    if (removeFrame) {
        documentSaveRemove(frame);
    } else {
        ETImage *other = ETItemRegistry::imageForFile(QFileInfo(picture(3)));
        undo->beginMacro(QStringLiteral("Bild austauschen"));
        pages->overwriteImageAreas(pages->indexOf(frame->parentPage()), frame, {other});
        undo->endMacro(QStringLiteral("Bild austauschen"));
        QCOMPARE(frame->image(), other);
    }
    QVERIFY(book->save());
    QVERIFY(!documentSaveBytes(file).contains("p.jpg"));
    // Undo can bring the picture back: its copy stays.
    QVERIFY(documentSaveFiles(side).contains(QStringLiteral("p.jpg")));

    QVERIFY(QFile::remove(card));
    QVERIFY(undo->undo());
    const ETPhotoFunAreaList frames = pages->areas(ETPhotoFunArea::ImageType);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first()->image()->fileInfo().fileName(), QStringLiteral("p.jpg"));
    QVERIFY(book->save());
    QVERIFY(book->missingPicturesOfLastSave().isEmpty());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QVERIFY(documentSaveBytes(file).contains("Urlaub_qpb-Dateien/p.jpg"));
    QVERIFY(documentSaveFiles(side).contains(QStringLiteral("p.jpg")));
    QCOMPARE(documentSaveReadablePictures(file), 1);
}

void TestDocumentSave::basketCopyLeavesTheDocumentAlone()
{
    ETPhotoFunModelFotoBook *book = placedBook();
    const QString file = m_fixture->path(QStringLiteral("Urlaub.qpb"));
    const QString side = m_fixture->path(QStringLiteral("Urlaub_qpb-Dateien"));
    const QStringList names{"bild0.jpg", "bild1.jpg", "bild2.jpg"};
    QVERIFY(book->save(QFileInfo(file)));
    QList<ETImage *> shown;
    for (const ETPhotoFunImage *frame : std::as_const(m_frames))
        shown << frame->image();

    // Handed to the basket twice, each time followed by a save of the project.
    for (const QString &copyName :
         {QStringLiteral("pool/fotobookitem.qpb"), QStringLiteral("pool/fotobookitem_1.qpb")}) {
        const QString copy = m_fixture->path(copyName);
        QVERIFY(QDir().mkpath(QFileInfo(copy).absolutePath()));
        QVERIFY(book->saveCopy(QFileInfo(copy)));
        QCOMPARE(book->fileInfo().absoluteFilePath(), QFileInfo(file).absoluteFilePath());
        QVERIFY(ETUndoManager::instance()->commandQueue().isClean());
        for (int n = 0; n < m_frames.size(); ++n)
            QCOMPARE(m_frames.at(n)->image(), shown.at(n));
        // The copy has its pictures of its own and reads back whole.
        const QString copySide = QFileInfo(copy).absolutePath() + QLatin1Char('/') + QFileInfo(copy).completeBaseName()
            + QStringLiteral("_qpb-Dateien");
        QCOMPARE(documentSaveFiles(copySide), names);
        for (const QString &named : documentSaveNamedPictures(copy))
            QCOMPARE(QFileInfo(named).absolutePath(), QFileInfo(copySide).absoluteFilePath());
        QCOMPARE(documentSaveReadablePictures(copy), 3);

        QVERIFY(book->save());
        QCOMPARE(documentSaveFiles(side), names);
        // The previous file names no picture that went.
        const QStringList before = documentSaveNamedPictures(file + QLatin1Char('~'));
        QCOMPARE(before.size(), 3);
        for (const QString &named : before)
            QVERIFY2(QFileInfo::exists(named), qPrintable(named));
        QCOMPARE(documentSaveNamedPictures(file), before);
    }
    QCOMPARE(documentSaveReadablePictures(file), 3);
}

void TestDocumentSave::sideFolderNames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::newRow("project") << "Urlaub.qpb" << "Urlaub_qpb-Dateien";
    QTest::newRow("two dots") << "Urlaub.2026.qpc" << "Urlaub.2026_qpc-Dateien";
    QTest::newRow("no suffix") << "Urlaub" << "Urlaub_-Dateien";
}

void TestDocumentSave::sideFolderNames()
{
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QCOMPARE(ETPhotoFunModel::sideFolderName(QFileInfo(m_fixture->path(file))), folder);
}

void TestDocumentSave::hostileProjectDeletesNothingOutside()
{
    // A project whose pictures lie outside its folder, named by climbing paths: loading
    // takes nothing from there, and saving deletes nothing there.
    ETPhotoFunModelFotoBook *book = placedBook();
    const QString inner = m_fixture->path(QStringLiteral("projekt"));
    QVERIFY(QDir().mkpath(inner));
    const QString file = inner + QStringLiteral("/Urlaub.qpb");
    QVERIFY(book->save(QFileInfo(file)));
    QByteArray bytes = documentSaveBytes(file);
    bytes.replace("imagedir=\"Urlaub_qpb-Dateien\"", "imagedir=\"../..\"");
    bytes.replace("Urlaub_qpb-Dateien/bild0.jpg", "../../fotos/bild0.jpg");
    const QString outside = QFileInfo(picture(0)).absoluteFilePath();
    bytes.replace(QFileInfo(m_fixture->path(QStringLiteral("projekt/Urlaub_qpb-Dateien/bild1.jpg")))
                      .absoluteFilePath()
                      .toUtf8(),
                  outside.toUtf8());
    LumoTest::writeFile(file, bytes);

    auto loaded = std::make_unique<ETPhotoFunModelFotoBook>(QFileInfo(file));
    for (const ETPhotoFunArea *area : loaded->pageListModel()->areas(ETPhotoFunArea::ImageType)) {
        if (area->image())
            QVERIFY(area->image()->fileInfo().absoluteFilePath().startsWith(QFileInfo(inner).absoluteFilePath()));
    }
    for (ETPhotoFunArea *area : loaded->pageListModel()->areas(ETPhotoFunArea::ImageType))
        area->parentPage()->deleteArea(area, true);
    QVERIFY(loaded->save());
    QVERIFY(QFileInfo::exists(outside));
    QVERIFY(QFileInfo::exists(picture(1)));
    QVERIFY(QFileInfo::exists(picture(2)));
}

// Each save over the project replaces it and what it named: the side folder holds only the
// pictures the project now names.
void TestDocumentSave::saveAsOverAnotherProjectTwice()
{
    const QString file = m_fixture->path(QStringLiteral("Reise.qpb"));
    const QString side = m_fixture->path(QStringLiteral("Reise_qpb-Dateien"));
    // Each earlier book is closed before the next is saved over its file.
    ETPhotoFunModelFotoBook *first = placedBook();
    QVERIFY(first->save(QFileInfo(file)));
    QVERIFY(LumoTest::writeFile(side + QStringLiteral("/eigenes.txt"), "des Kunden"));
    first->reset();
    ETUndoManager::instance()->clear();
    // Other photos of the same name each time.
    for (const QString &other : {QStringLiteral("zweite"), QStringLiteral("dritte")}) {
        const QString photo = ProjectFixture::writePicture(m_fixture->path(other), QStringLiteral("bild0.jpg"),
                                                           other == QLatin1String("zweite") ? QSize(90, 60)
                                                                                            : QSize(60, 90));
        ETPhotoFunModelFotoBook *book = bookShowing(photo);
        QVERIFY(book->save(QFileInfo(file)));
        const QStringList files = documentSaveFiles(side);
        QCOMPARE(files.size(), 2);
        QVERIFY(files.contains(QStringLiteral("eigenes.txt")));
        const QString copy = files.at(files.indexOf(QStringLiteral("eigenes.txt")) == 0 ? 1 : 0);
        QVERIFY2(documentSaveBytes(file).contains("Reise_qpb-Dateien/" + copy.toUtf8()), qPrintable(copy));
        QCOMPARE(QImageReader(side + QLatin1Char('/') + copy).size(), QImageReader(photo).size());
        book->reset();
        ETUndoManager::instance()->clear();
    }
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

// What a save remembers of the file it wrote counts only while the file is unchanged: a file
// another program wrote since is read again.
void TestDocumentSave::fileChangedSinceTheSaveIsReadAgain()
{
    const QString file = m_fixture->path(QStringLiteral("Reise.qpb"));
    const QString side = m_fixture->path(QStringLiteral("Reise_qpb-Dateien"));
    ETPhotoFunModelFotoBook *first = bookShowing(picture(0));
    QVERIFY(first->save(QFileInfo(file)));
    const QStringList copies = documentSaveFiles(side);
    QCOMPARE(copies.size(), 1);
    first->reset();
    ETUndoManager::instance()->clear();

    const QString old = ProjectFixture::writePicture(side, QStringLiteral("alt.jpg"), QSize(40, 30));
    QVERIFY(LumoTest::writeFile(file, "<fotobook version=\"1.0\"><svg><g><image xlink:href=\"Reise_qpb-Dateien/alt.jpg\" "
                                      "width=\"40\" height=\"30\"/></g></svg></fotobook>"));
    ETPhotoFunModelFotoBook *second = bookShowing(picture(1));
    QVERIFY(second->save(QFileInfo(file)));
    QVERIFY(!QFileInfo::exists(old));
    QVERIFY(QFileInfo::exists(side + QLatin1Char('/') + copies.first()));
}

// Saving over a file takes from its side folder only the pictures a readable project names
// there; a file cut off, beyond the bounds or of another kind takes nothing.
void TestDocumentSave::savedOverFileNamesWhatGoes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("oldPictureGoes");
    QTest::addColumn<QString>("logged");
    const QString parseError = QStringLiteral("^Error parsing ");
    const QString refused = QStringLiteral("^XML file .* refused: ");
    const QByteArray image = "<image xlink:href=\"Reise_qpb-Dateien/alt.jpg\" width=\"10\" height=\"10\"/>";
    const QByteArray project = "<fotobook version=\"1.0\"><svg><g>" + image + "</g></svg>";
    QTest::newRow("project") << project + "</fotobook>" << true << QString();
    QTest::newRow("cut off after the picture") << project << false << parseError;
    QTest::newRow("malformed after the picture") << project + "<x></fotobook>" << false << parseError;
    QTest::newRow("other root") << "<calendar>" + image + "</calendar>" << false << QString();
    QTest::newRow("document type with entities")
        << "<!DOCTYPE fotobook [<!ENTITY e \"x\">]>" + project + "</fotobook>" << false << refused;
    QTest::newRow("deeper than the bounds")
        << project + QByteArray("<g>").repeated(300) + QByteArray("</g>").repeated(300) + "</fotobook>" << false
        << refused;
}

void TestDocumentSave::savedOverFileNamesWhatGoes()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, oldPictureGoes);
    QFETCH(QString, logged);
    const QString file = m_fixture->path(QStringLiteral("Reise.qpb"));
    const QString old = ProjectFixture::writePicture(m_fixture->path(QStringLiteral("Reise_qpb-Dateien")),
                                                     QStringLiteral("alt.jpg"), QSize(40, 30));
    QVERIFY(LumoTest::writeFile(file, content));
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(logged));
    ETPhotoFunModelFotoBook *book = bookShowing(picture(0));
    QVERIFY(book->save(QFileInfo(file)));
    QCOMPARE(!QFileInfo::exists(old), oldPictureGoes);
    QCOMPARE(documentSaveFiles(m_fixture->path(QStringLiteral("Reise_qpb-Dateien"))).size(), oldPictureGoes ? 1 : 2);
}

void TestDocumentSave::failedSaveTakesBackItsCopies_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("cause");
    const QString unknown = QStringLiteral("Bitte prüfen Sie, ob der Datenträger voll ist und ob Sie dort schreiben "
                                           "dürfen.");
    const QString system = QStringLiteral("Das System meldet: ");
    QTest::newRow("folder in place of the project file")
        << "project" << "Urlaub.qpb konnte nicht geschrieben" << system + QString::fromLocal8Bit(std::strerror(EISDIR));
    QTest::newRow("file in place of the side folder") << "side folder" << "nicht in den Ordner" << unknown;
    QTest::newRow("side folder write-protected")
        << "read-only" << "nicht in den Ordner"
        << "konnte nicht geschrieben werden.\nBitte prüfen Sie, ob Sie dort schreiben dürfen.";
    QTest::newRow("second picture unreadable") << "picture" << "nicht in den Ordner" << unknown;
    QTest::newRow("copy fails to be written")
        << "input/output" << "nicht in den Ordner" << system + QString::fromLocal8Bit(std::strerror(EIO));
}

// A save that fails leaves the side folder as it found it, the frames on their photos, and
// says why in one box: a refusal of the system as a question of permission, another error
// of the system in its own words, a failure whose cause is not known with what to check.
void TestDocumentSave::failedSaveTakesBackItsCopies()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    QFETCH(QString, cause);
    if (obstacle == QLatin1String("read-only"))
        LUMO_RUN_UNPRIVILEGED();
    ETPhotoFunModelFotoBook *book = placedBook();
    const QString file = m_fixture->path(QStringLiteral("Urlaub.qpb"));
    const QString side = m_fixture->path(QStringLiteral("Urlaub_qpb-Dateien"));
    if (obstacle == QLatin1String("project")) {
        QVERIFY(QDir().mkpath(file));
    } else if (obstacle == QLatin1String("side folder")) {
        QVERIFY(LumoTest::writeFile(side, "kein Ordner"));
    } else if (obstacle == QLatin1String("picture")) {
        // The first picture is copied before the second fails.
        const QString second = m_frames.at(1)->image()->fileInfo().absoluteFilePath();
        QVERIFY(QFile::remove(second));
        QVERIFY(QDir().mkpath(second));
    } else if (obstacle == QLatin1String("input/output")) {
        ETSafeFile::Fault fault{side + QLatin1Char('/'), 0, EIO};
        fault.copiesToo = true;
        ETSafeFile::setFaultForTests(fault);
    } else {
        QVERIFY(QDir().mkpath(side));
        QVERIFY(QFile::copy(picture(0), side + QStringLiteral("/bild0.jpg")));
        QFile::setPermissions(side, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QFile probe(side + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(side, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("The user may write into read-only folders");
        }
    }
    const bool hadSideFolder = QFileInfo(side).isDir();
    const QStringList before = hadSideFolder ? documentSaveFiles(side) : QStringList();
    QStringList shown;
    for (const ETPhotoFunImage *frame : std::as_const(m_frames))
        shown << frame->image()->fileInfo().absoluteFilePath();

    const CapturedWarnings warnings;
    QVERIFY(!book->save(QFileInfo(file)));
    QFile::setPermissions(side, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!hadSideFolder && obstacle != QLatin1String("side folder"))
        QVERIFY(!QFileInfo::exists(side));
    else if (QFileInfo(side).isDir())
        QCOMPARE(documentSaveFiles(side), before);
    QStringList after;
    for (const ETPhotoFunImage *frame : std::as_const(m_frames))
        after << frame->image()->fileInfo().absoluteFilePath();
    QCOMPARE(after, shown);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, ETRequesterController::instance()->titleWriteError());
    QVERIFY2(boxes.first().text.contains(reason), qPrintable(boxes.first().text));
    QVERIFY2(boxes.first().text.contains(cause), qPrintable(boxes.first().text));

    // Once the way is clear the save goes through.
    if (obstacle == QLatin1String("project"))
        QVERIFY(QDir().rmdir(file));
    else if (obstacle == QLatin1String("side folder"))
        QVERIFY(QFile::remove(side));
    else if (obstacle == QLatin1String("picture"))
        QVERIFY(QDir().rmdir(m_fixture->path(QStringLiteral("fotos/bild1.jpg"))) && !picture(1).isEmpty());
    else if (obstacle == QLatin1String("input/output"))
        ETSafeFile::setFaultForTests(std::nullopt);
    QVERIFY(book->save(QFileInfo(file)));
    QCOMPARE(documentSaveFiles(side).size(), obstacle == QLatin1String("read-only") ? 4 : 3);
}

void TestDocumentSave::failedSaveLeavesNoTraceInTheNames_data()
{
    LumoTest::FullDisk::addKindRows();
}

// A save that failed on a full disk after it had copied the pictures: the next save names
// the copies as the first save of a fresh program would, and nothing else is left behind.
void TestDocumentSave::failedSaveLeavesNoTraceInTheNames()
{
    QFETCH(LumoTest::FullDisk::Kind, kind);
    const QString folder = m_fixture->path(QStringLiteral("platte"));
    LumoTest::FullDisk disk(kind, folder);
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    ETPhotoFunModelFotoBook *book = placedBook();
    const QString file = folder + QStringLiteral("/Urlaub.qpb");
    const QString side = folder + QStringLiteral("/Urlaub_qpb-Dateien");
    // Room for the three small pictures (a page of the tmpfs each), none for the project.
    QVERIFY(disk.makeFull(kind == LumoTest::FullDisk::Mounted ? 3 * 4096 : 0));
    {
        const CapturedWarnings warnings;
        QVERIFY(!book->save(QFileInfo(file)));
    }
    disk.makeRoom();
    const auto everything = [](const QString &path) {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    if (kind == LumoTest::FullDisk::Injected)
        QVERIFY(everything(folder).isEmpty());

    QVERIFY(book->save(QFileInfo(file)));
    const QStringList names{"bild0.jpg", "bild1.jpg", "bild2.jpg"};
    QCOMPARE(everything(folder), (QStringList{"Urlaub.qpb", "Urlaub_qpb-Dateien"}));
    QCOMPARE(everything(side), names);
    QStringList named;
    for (const QString &path : documentSaveNamedPictures(file))
        named << QFileInfo(path).fileName();
    named.sort();
    QCOMPARE(named, names);
    for (const ETPhotoFunImage *frame : std::as_const(m_frames))
        QCOMPARE(frame->image()->fileInfo().absolutePath(), QDir(side).absolutePath());
}

void TestDocumentSave::fullSideFolderIsToldAndTriedAgain_data()
{
    LumoTest::FullDisk::addKindRows();
}

// A saved book takes a new picture and is saved again on a disk that has no room for its copy:
// the customer hears that the disk is full and is offered another try, as when the project
// file itself does not fit; he makes room, says "Ja", and the book is saved.
void TestDocumentSave::fullSideFolderIsToldAndTriedAgain()
{
    QFETCH(LumoTest::FullDisk::Kind, kind);
    const QString folder = m_fixture->path(QStringLiteral("platte"));
    LumoTest::FullDisk disk(kind, folder);
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    ETPhotoFunModelFotoBook *book = placedBook();
    const QString file = folder + QStringLiteral("/Urlaub.qpb");
    const QString side = folder + QStringLiteral("/Urlaub_qpb-Dateien");
    QVERIFY(book->save(QFileInfo(file)));
    const QByteArray saved = documentSaveBytes(file);
    m_frames.at(0)->setETImage(ETItemRegistry::imageForFile(QFileInfo(picture(5))), false, false);
    QVERIFY(disk.makeFull(0, true));

    {
        const CapturedWarnings warnings;
        QVERIFY(!book->save(QFileInfo(file)));
    }
    QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    const QString told = boxes.first().text;
    QVERIFY2(told.startsWith(QStringLiteral("Die Bilder konnten nicht in den Ordner %1 kopiert werden.\n").arg(side)),
             qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("weil der Datenträger voll ist.\nBitte schaffen Sie Platz und versuchen "
                                          "Sie es noch einmal.")),
             qPrintable(told));
    QVERIFY2(!told.contains(QStringLiteral("dürfen")), qPrintable(told));
    QCOMPARE(documentSaveBytes(file), saved);

    // The editor's "Speichern": the same words with the offer to try again.
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    {
        const CapturedWarnings warnings;
        const DocumentSaveMakingRoom customer([&disk] { disk.makeRoom(); });
        QVERIFY(book->saveOfferingRetry());
    }
    boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().buttons[0], int(ETRequesterController::Yes));
    QCOMPARE(boxes.first().buttons[1], int(ETRequesterController::No));
    QVERIFY2(boxes.first().text.contains(told + QStringLiteral("\nWollen Sie es nocheinmal versuchen?")),
             qPrintable(boxes.first().text));
    QVERIFY(documentSaveFiles(side).contains(QStringLiteral("bild5.jpg")));
    QVERIFY(documentSaveBytes(file).contains("bild5.jpg"));
    QCOMPARE(m_frames.at(0)->image()->fileInfo().absolutePath(), QDir(side).absolutePath());
}

void TestDocumentSave::aHeldPictureHoldsTheSaveNotTheWindow_data()
{
    QTest::addColumn<bool>("basket");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("save, cancelled") << false << true;
    QTest::newRow("save, answered") << false << false;
    QTest::newRow("basket copy, cancelled") << true << true;
    QTest::newRow("basket copy, answered") << true << false;
}

// A picture of a share that does not answer holds up the save of its book ("Speichern") or
// the copy for the basket ("Zur Bestellung"), not the window: its file is read away from the
// window's thread behind the waiting box, which names it. "Abbrechen" ends it at once, and
// nobody is asked or told anything: the project file stays as it was, byte for byte, and no
// copy is left; once the file answers, the save is the one made without a window.
void TestDocumentSave::aHeldPictureHoldsTheSaveNotTheWindow()
{
    QFETCH(bool, basket);
    QFETCH(bool, cancel);
    ETPhotoFunModelFotoBook *book = placedBook();
    const QString file = m_fixture->path(QStringLiteral("Urlaub.qpb"));
    const QString side = m_fixture->path(QStringLiteral("Urlaub_qpb-Dateien"));
    QVERIFY(book->save(QFileInfo(file)));
    // Since then a picture of the share took the middle frame.
    const QString share = m_fixture->path(QStringLiteral("teilen"));
    const QString shared = ProjectFixture::writePicture(share, QStringLiteral("h01.jpg"), QSize(320, 200));
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(shared));
    m_frames.at(1)->setETImage(photo, false, false);
    const QByteArray before = documentSaveBytes(file);
    const QStringList sideBefore = documentSaveFiles(side);
    const QString copy = m_fixture->path(QStringLiteral("pool/fotobookitem.qpb"));
    const QString copySide = m_fixture->path(QStringLiteral("pool/fotobookitem_qpb-Dateien"));
    QVERIFY(QDir().mkpath(QFileInfo(copy).absolutePath()));

    ETRequesterController::setBatchMode(false);
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    ETWindowPictureWait::setPatienceForTests(20);
    const auto restore = qScopeGuard([] {
        ETWindowPictureWait::setPatienceForTests(0);
        ETRequesterController::clearAnswers();
        ETRequesterController::setBatchMode(true);
    });
    bool saved = false;
    QString named;
    int ticks = 0;
    {
        HeldPictureFiles held(share);
        const WindowFileLooks looks(share);
        const HeldPictureFiles::Watch watch(held, [&] {
            ++ticks;
            QProgressDialog *box = WaitingDialogShown::visible();
            if (!named.isEmpty() || !held.isHolding() || !box
                || !box->labelText().contains(QLatin1String("antwortet nicht")))
                return;
            named = box->labelText();
            if (cancel)
                WaitingDialogShown::pressCancel(box);
            else
                held.release();
        });
        saved = basket ? book->saveCopy(QFileInfo(copy)) : book->saveOfferingRetry();
        QCOMPARE(held.isHolding(), cancel);
        QCOMPARE(held.openedOnWindow(), QStringList());
        QCOMPARE(looks.paths(), QStringList());
    }
    // Named with the one text of the waits for pictures' files, the window's timers running.
    QCOMPARE(named.split(QLatin1Char('\n')).first(),
             ETWindowPictureWait::noAnswerText(QStringLiteral("h01.jpg")).split(QLatin1Char('\n')).first());
    QVERIFY(ticks > 1);
    QVERIFY(!WaitingDialogShown::visible());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QTRY_COMPARE(ETImageFolderCopy::threadsUnderWay(), 0);
    QCOMPARE(saved, !cancel);
    QCOMPARE(book->saveWasCancelled(), cancel);
    QCOMPARE(book->fileInfo().absoluteFilePath(), QFileInfo(file).absoluteFilePath());
    if (cancel) {
        // Nothing written, nothing left: the file a copy was waiting for takes no name.
        QCOMPARE(documentSaveBytes(file), before);
        QCOMPARE(documentSaveFiles(side), sideBefore);
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(!QFileInfo::exists(copySide) || documentSaveFiles(copySide).isEmpty());
        QCOMPARE(m_frames.at(1)->image(), photo);
        return;
    }
    if (basket) {
        QCOMPARE(documentSaveBytes(file), before);
        QCOMPARE(documentSaveFiles(copySide), (QStringList{"bild0.jpg", "bild2.jpg", "h01.jpg"}));
        QCOMPARE(documentSaveReadablePictures(copy), 3);
        QCOMPARE(m_frames.at(1)->image(), photo);
        return;
    }
    QCOMPARE(documentSaveFiles(side), (QStringList{"bild0.jpg", "bild2.jpg", "h01.jpg"}));
    QCOMPARE(m_frames.at(1)->image()->fileInfo().absoluteFilePath(), QDir(side).absoluteFilePath(QStringLiteral("h01.jpg")));
    QCOMPARE(m_frames.at(1)->image()->originalImage(), photo);
    QCOMPARE(documentSaveReadablePictures(file), 3);
}

void TestDocumentSave::aSaveTakesTheSharesKeptPlace_data()
{
    QTest::addColumn<bool>("actHangs");
    QTest::newRow("the looks hang") << false;
    QTest::newRow("an act hangs in the kept place") << true;
}

// A share (the fixture's file system, as the kernel's files stand in to tell: a FUSE share
// that takes 8 readers) whose other files hang in 7 looks, the list's decodes: a save whose
// pictures answer takes the place the looks leave free and goes through without naming a
// picture. Where another act hangs in that place, the save's copy waits for the share and its
// box says so, never that the picture does not answer; once that act's file answers, the save
// goes through.
void TestDocumentSave::aSaveTakesTheSharesKeptPlace()
{
    QFETCH(bool, actHangs);
    ETPhotoFunModelFotoBook *book = placedBook();
    const QString file = m_fixture->path(QStringLiteral("Urlaub.qpb"));
    const QString side = m_fixture->path(QStringLiteral("Urlaub_qpb-Dateien"));
    QVERIFY(book->save(QFileInfo(file)));
    const QString share = m_fixture->path(QStringLiteral("teilen"));
    QStringList hanging;
    for (int i = 1; i <= 8; ++i)
        hanging.append(ProjectFixture::writePicture(share, QStringLiteral("h%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                                                    QSize(160, 120)));
    const QString answering = ProjectFixture::writePicture(share, QStringLiteral("h20.jpg"), QSize(320, 200));
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(answering));
    m_frames.at(1)->setETImage(photo, false, false);
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(share).constData(), &status), 0);
    const ShareKernelFiles kernel(status.st_dev, "fuse.sshfs",
                                  {{QStringLiteral("max_background"), "12\n"}, {QStringLiteral("waiting"), "0\n"}});

    ETRequesterController::setBatchMode(false);
    ETWindowPictureWait::setPatienceForTests(20);
    const auto restore = qScopeGuard([] {
        ETWindowPictureWait::setPatienceForTests(0);
        ETRequesterController::clearAnswers();
        ETRequesterController::setBatchMode(true);
    });
    // Go after the held files: a failing check lets the readers go first.
    std::vector<std::future<void>> readers;
    QStringList held;
    for (const QString &path : hanging)
        held.append(QFileInfo(path).fileName());
    if (!actHangs)
        held.removeLast();
    HeldPictureFiles files(share, held);
    for (const QString &name : std::as_const(held)) {
        const bool act = name == QStringLiteral("h08.jpg");
        readers.push_back(std::async(std::launch::async, [path = QDir(share).filePath(name), act] {
            std::optional<ETPictureFileDoor::Act> forTheCustomer;
            if (act)
                forTheCustomer.emplace();
            closePictureFile(openPictureFileForReading(path));
        }));
        QTRY_VERIFY(files.isHolding(QDir(share).filePath(name)));
    }
    QStringList named;
    bool saved = false;
    {
        const HeldPictureFiles::Watch watch(files, [&] {
            QProgressDialog *box = WaitingDialogShown::visible();
            const QString text = box ? box->labelText() : QString();
            if (!text.contains(QStringLiteral("„h20.jpg“")) || named.contains(text))
                return;
            named.append(text);
            files.release(QStringLiteral("h08.jpg"));
        });
        saved = book->saveOfferingRetry();
    }
    QVERIFY(saved);
    QCOMPARE(files.opens(answering), 1);
    QVERIFY(documentSaveFiles(side).contains(QStringLiteral("h20.jpg")));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    // The looks still hang.
    QVERIFY(files.isHolding(hanging.first()));
    if (actHangs)
        QCOMPARE(named, QStringList{ETWindowPictureWait::shareWaitText(
                            QStringLiteral("h20.jpg"), {ShareKernelFiles::mountPoint(), 8})});
    else
        QCOMPARE(named, QStringList());
    files.release();
    for (std::future<void> &reader : readers)
        reader.get();
}

void TestDocumentSave::noThreadForTheCopiesFailsTheSave_data()
{
    QTest::addColumn<bool>("basket");
    QTest::newRow("save") << false;
    QTest::newRow("basket copy") << true;
}

// Where the system gives no thread for the copies of a save's pictures, they are not made on
// the window's thread instead (a share that does not answer would hold it): the save fails
// with the system's words, leaving the project file, its side folder and the frames as they
// were; once a thread is given, the same save goes through.
void TestDocumentSave::noThreadForTheCopiesFailsTheSave()
{
    QFETCH(bool, basket);
    ETPhotoFunModelFotoBook *book = placedBook();
    const QString file = m_fixture->path(QStringLiteral("Urlaub.qpb"));
    const QString side = m_fixture->path(QStringLiteral("Urlaub_qpb-Dateien"));
    QVERIFY(book->save(QFileInfo(file)));
    // Since then a picture not yet in the side folder took a frame.
    const QString added = ProjectFixture::writePicture(m_fixture->path(QStringLiteral("neu")),
                                                       QStringLiteral("neu.jpg"), QSize(320, 200));
    m_frames.at(1)->setETImage(ETItemRegistry::imageForFile(QFileInfo(added)), false, false);
    const QByteArray before = documentSaveBytes(file);
    const QStringList sideBefore = documentSaveFiles(side);
    QStringList shown;
    for (const ETPhotoFunImage *frame : std::as_const(m_frames))
        shown << frame->image()->fileInfo().absoluteFilePath();
    const QString copy = m_fixture->path(QStringLiteral("pool/fotobookitem.qpb"));
    const QString copySide = m_fixture->path(QStringLiteral("pool/fotobookitem_qpb-Dateien"));
    QVERIFY(QDir().mkpath(QFileInfo(copy).absolutePath()));

    ETRequesterController::setBatchMode(false);
    ETThreadCount::setNoThreadsForTests(true);
    const auto restore = qScopeGuard([] {
        ETThreadCount::setNoThreadsForTests(false);
        ETRequesterController::clearAnswers();
        ETRequesterController::setBatchMode(true);
    });
    const CapturedWarnings warnings;
    ETWriteFailure failure;
    const QString systemSays = QString::fromLocal8Bit(std::strerror(EAGAIN));
    if (basket) {
        QVERIFY(!book->saveCopy(QFileInfo(copy), &failure));
        QCOMPARE(failure.error, EAGAIN);
        QCOMPARE(failure.reason, systemSays);
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(!QFileInfo::exists(copySide) || documentSaveFiles(copySide).isEmpty());
    } else {
        ETRequesterController::queueAnswer(ETRequesterController::Ok);
        QVERIFY(!book->save(QFileInfo(file)));
        QVERIFY(!book->saveWasCancelled());
        const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().title, ETRequesterController::instance()->titleWriteError());
        QVERIFY2(boxes.first().text.contains(QLatin1String("nicht in den Ordner")), qPrintable(boxes.first().text));
        QVERIFY2(boxes.first().text.contains(systemSays), qPrintable(boxes.first().text));
    }
    QCOMPARE(documentSaveBytes(file), before);
    QCOMPARE(documentSaveFiles(side), sideBefore);
    QStringList after;
    for (const ETPhotoFunImage *frame : std::as_const(m_frames))
        after << frame->image()->fileInfo().absoluteFilePath();
    QCOMPARE(after, shown);
    QCOMPARE(ETImageFolderCopy::threadsUnderWay(), 0);

    ETThreadCount::setNoThreadsForTests(false);
    if (basket) {
        QVERIFY(book->saveCopy(QFileInfo(copy)));
        QVERIFY(documentSaveFiles(copySide).contains(QLatin1String("neu.jpg")));
    } else {
        QVERIFY(book->save(QFileInfo(file)));
        QVERIFY(documentSaveFiles(side).contains(QLatin1String("neu.jpg")));
    }
}

LUMO_TEST(TestDocumentSave)
#include "tst_documentsave.moc"
