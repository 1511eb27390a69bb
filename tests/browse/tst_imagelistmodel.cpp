#include "folderlists.h"
#include "heldpicturefiles.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "../items/photofixture.h"
#include "picturefixtures.h"
#include "rawnames.h"
#include "windowfilelooks.h"

#include "browse/etimagelistmodel.h"
#include "core/etapplicationconfig.h"
#include "core/etnamealias.h"
#include "core/etplatformindependent.h"
#include "items/etdroppedpictures.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etitemregistry.h"
#include "items/etphotolooks.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include <unistd.h>

class TestImageListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void modelTesterOverEveryChange();
    void directoryInNameOrderAndSorting();
    void sortByDateWaitsForTheCaptureTimes_data();
    void sortByDateWaitsForTheCaptureTimes();
    void sortByDateWaitsForAPictureBeingRead();
    void brokenMarkedVanishedSkipped();
    void duplicatesListedOnce();
    void imagesAtFollowsModelOrder();
    void reloadLastLoadedDirectory();
    void aLargeFolderIsTakenInSlices();
    void namesThatAreNoUtf8();
    void removeImages();
    void rolesAndFlags_data();
    void rolesAndFlags();
    void toolTipAsksTheHeader_data();
    void toolTipAsksTheHeader();
    void dragDataRoundTrip();
    void thumbnailArrivesAndRepaintsOneRow();
    void largeIconsComeFromMidResClass();
    void usedPictureGetsBadge();

private:
    QString picture(const QString &name, const QColor &colour = Qt::darkCyan);
    QStringList names(const ETImageListModel &model) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestImageListModel::init()
{
    PhotoFixture::restart();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestImageListModel::cleanupTestCase()
{
    PhotoFixture::restart();
}

QString TestImageListModel::picture(const QString &name, const QColor &colour)
{
    return PhotoFixture::writePicture(*m_dir, name, PhotoFixture::markedPicture({40, 30}, colour));
}

QStringList TestImageListModel::names(const ETImageListModel &model) const
{
    QStringList result;
    for (ETImage *photo : model.images())
        result.append(photo->visibleDescription());
    return result;
}

void TestImageListModel::modelTesterOverEveryChange()
{
    for (const char *name : {"a.jpg", "b.png", "c.jpg", "d.bmp"})
        QVERIFY(!picture(QLatin1String(name)).isEmpty());
    ETImageListModel model(ETImageListModel::DragEnabled);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(LumoTest::loadFolder(model, m_dir->path()));
    QCOMPARE(model.rowCount(), 4);
    model.sortByDate();
    model.sortByName();
    model.resizeIcons(120);
    model.removeImages(model.imagesAt({model.index(1)}));
    model.addImages(model.images());
    model.addImage(ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("e.jpg")))));
    QCOMPARE(model.rowCount(), 4);
    model.setImages({});
    QCOMPARE(model.rowCount(), 0);
}

void TestImageListModel::directoryInNameOrderAndSorting()
{
    for (const char *name : {"beach.jpg", "Cliff.JPG", "apple.jpg"})
        QVERIFY(!picture(QLatin1String(name)).isEmpty());
    // Not pictures by name, or no files at all.
    QVERIFY(PhotoFixture::writeBytes(*m_dir, QStringLiteral("notes.txt"), "text") != QString());
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.jpg")));

    ETImageListModel model(0);
    QVERIFY(LumoTest::loadFolder(model, m_dir->path()));
    QCOMPARE(names(model), QStringList({"Cliff.JPG", "apple.jpg", "beach.jpg"}));
    QCOMPARE(model.lastLoadedDirectory(), m_dir->path());
    model.sortByName();
    QCOMPARE(names(model), QStringList({"apple.jpg", "beach.jpg", "Cliff.JPG"}));

    const QDateTime base(QDate(2020, 5, 1), QTime(10, 0));
    const ETImageList photos = model.images();
    photos.at(0)->setCaptureTime(base.addSecs(60));  // apple
    photos.at(1)->setCaptureTime(base.addSecs(-60)); // beach
    photos.at(2)->setCaptureTime(base);              // Cliff
    model.sortByDate();
    // Once the pictures' other facts were read away from the window's thread.
    QTRY_COMPARE(names(model), QStringList({"beach.jpg", "Cliff.JPG", "apple.jpg"}));
}

void TestImageListModel::sortByDateWaitsForTheCaptureTimes_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QStringList>("shown");
    const QStringList byDate{"c.jpg", "a.jpg", "b.jpg", "d.png"};
    const QStringList byName{"a.jpg", "b.jpg", "c.jpg", "d.png"};
    QTest::newRow("nothing") << QString() << byDate;
    QTest::newRow("sorted by name") << QStringLiteral("name") << byName;
    QTest::newRow("a picture removed") << QStringLiteral("remove") << QStringList({"b.jpg", "c.jpg", "d.png"});
    QTest::newRow("a picture added") << QStringLiteral("add") << QStringList({"a.jpg", "b.jpg", "c.jpg", "d.png", "e.jpg"});
    QTest::newRow("sorted by date again") << QStringLiteral("date") << byDate;
    // Its capture time is not known: the window's thread does not look again.
    QTest::newRow("a picture's file gone before") << QStringLiteral("gone") << QStringList({"b.jpg", "c.jpg", "a.jpg", "d.png"});
}

// "Sortieren nach Aufnahmezeitpunkt" on pictures whose capture times nothing has read yet, of a
// folder that does not answer: the window's thread looks at none of their files and the list
// stays as it is; the sort comes once the times were read away from it, unless the list was
// changed or sorted otherwise meanwhile, which the late sort does not overwrite.
void TestImageListModel::sortByDateWaitsForTheCaptureTimes()
{
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, shown);
    const QDateTime base(QDate(2021, 3, 4), QTime(12, 0));
    const QList<QPair<const char *, int>> taken{{"a.jpg", 60}, {"b.jpg", 120}, {"c.jpg", 0}};
    for (const auto &[name, seconds] : taken) {
        QVERIFY(!PhotoFixture::writeBytes(*m_dir, QLatin1String(name),
                                          PhotoFixture::datedJpeg(PhotoFixture::markedPicture({40, 30}, Qt::gray),
                                                                  base.addSecs(seconds)))
                     .isEmpty());
    }
    // Without a capture time: the file's, which is later.
    QVERIFY(!picture(QStringLiteral("d.png")).isEmpty());
    ETImageListModel model(0);
    QVERIFY(LumoTest::loadFolder(model, m_dir->path()));
    const QStringList listed = names(model);
    QCOMPARE(listed, QStringList({"a.jpg", "b.jpg", "c.jpg", "d.png"}));
    const QString added = picture(QStringLiteral("e.jpg"));
    if (meanwhile == QLatin1String("gone"))
        QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("b.jpg"))));

    {
        WindowFileLooks looks(m_dir->path());
        HeldPictureFiles held(m_dir->path());
        model.sortByDate();
        QTRY_VERIFY(held.isHolding());
        QCOMPARE(names(model), listed);
        if (meanwhile == QLatin1String("name"))
            model.sortByName();
        else if (meanwhile == QLatin1String("remove"))
            model.removeImages({model.images().first()});
        else if (meanwhile == QLatin1String("add"))
            model.addImage(ETItemRegistry::imageForListedFile(added));
        else if (meanwhile == QLatin1String("date"))
            model.sortByDate();
        held.release();
        PhotoFixture::waitForLooks();
        QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
        QVERIFY2(held.openedOnWindow().isEmpty(), qPrintable(held.openedOnWindow().join(QLatin1Char(' '))));
    }
    QCoreApplication::processEvents();
    QCOMPARE(names(model), shown);
}

// The list's thumbnail of a picture is being read and does not answer: the date sort reads the
// other pictures' times, and that picture's once its read is done, without opening its file
// a second time meanwhile.
void TestImageListModel::sortByDateWaitsForAPictureBeingRead()
{
    const QDateTime base(QDate(2021, 3, 4), QTime(12, 0));
    const QList<QPair<const char *, int>> taken{{"a.jpg", 60}, {"b.jpg", 0}};
    for (const auto &[name, seconds] : taken) {
        QVERIFY(!PhotoFixture::writeBytes(*m_dir, QLatin1String(name),
                                          PhotoFixture::datedJpeg(PhotoFixture::markedPicture({40, 30}, Qt::gray),
                                                                  base.addSecs(seconds)))
                     .isEmpty());
    }
    // Held before the list asks for its thumbnails: the first read of it is the one held.
    const QString held = m_dir->filePath(QStringLiteral("a.jpg"));
    HeldPictureFiles files(m_dir->path(), {QStringLiteral("a.jpg")});
    ETImageListModel model(0);
    QVERIFY(LumoTest::loadFolder(model, m_dir->path()));
    QCOMPARE(names(model), QStringList({"a.jpg", "b.jpg"}));
    model.images().first()->thumbnail(2);
    QTRY_VERIFY(files.isHolding(held));

    model.sortByDate();
    QTRY_VERIFY(ETPhotoLooks::factsKnown(model.images().last()));
    QCOMPARE(names(model), QStringList({"a.jpg", "b.jpg"}));
    QCOMPARE(files.opens(held), 1);

    files.release();
    QTRY_COMPARE(names(model), QStringList({"b.jpg", "a.jpg"}));
    QVERIFY2(files.openedOnWindow().isEmpty(), qPrintable(files.openedOnWindow().join(QLatin1Char(' '))));
}

void TestImageListModel::brokenMarkedVanishedSkipped()
{
    const QString good = picture(QStringLiteral("good.jpg"));
    const QString broken = PhotoFixture::writeBytes(*m_dir, QStringLiteral("broken.jpg"), QByteArray(4096, 'x'));
    const QString vanished = picture(QStringLiteral("vanished.jpg"));
    QVERIFY(!broken.isEmpty());
    // A photo the registry already knows, whose file is gone by the time the folder is read.
    QVERIFY(ETItemRegistry::imageForFile(QFileInfo(vanished)));
    QVERIFY(QFile::remove(vanished));
    // A picture name that leads to a device, and one that leads nowhere.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_dir->filePath(QStringLiteral("device.jpg"))));
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("missing.jpg")),
                        m_dir->filePath(QStringLiteral("dangling.jpg"))));

    ETImageListModel model(0);
    QVERIFY(LumoTest::loadFolder(model, m_dir->path()));
    QCOMPARE(names(model), QStringList({"broken.jpg", "good.jpg"}));

    ETImage *brokenPhoto = model.images().at(0);
    QTRY_VERIFY(brokenPhoto->isBroken());
    QVERIFY(!model.images().at(1)->isBroken());
    const QImage shown = model.data(model.index(0), Qt::DecorationRole).value<QImage>();
    const QImage expected =
        ETAbstractItem::brokenImageIcon().scaled(QSize(70, 70), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(shown, expected);

    // Painted again and again, the broken photo's file is looked at away from the window's
    // thread only; written whole, it is a picture again and its thumbnail comes.
    {
        WindowFileLooks looks(m_dir->path());
        for (int paint = 0; paint < 3; ++paint)
            QCOMPARE(model.data(model.index(0), Qt::DecorationRole).value<QImage>(), expected);
        QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
        QSignalSpy repaint(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(!picture(QStringLiteral("broken.jpg"), Qt::red).isEmpty());
        // The test's own write is no look of the program.
        looks.clear();
        QTRY_VERIFY(!brokenPhoto->isBroken());
        // The views are told, and paint it again (the good photo's thumbnail may be told
        // meanwhile too).
        const auto toldOfTheBrokenRow = [&repaint] {
            return std::any_of(repaint.cbegin(), repaint.cend(), [](const QList<QVariant> &change) {
                return change.at(0).toModelIndex().row() <= 0 && change.at(1).toModelIndex().row() >= 0;
            });
        };
        QTRY_VERIFY(toldOfTheBrokenRow());
        model.data(model.index(0), Qt::DecorationRole);
        QTRY_VERIFY(ETImageCache::instance()->contains(brokenPhoto, ETImageCacheThumbnail));
        QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
    }

    // setFiles skips what is gone or cannot be loaded the same way.
    model.setFiles({good, vanished, m_dir->filePath(QStringLiteral("device.jpg")), m_dir->filePath("x.txt")});
    QCOMPARE(names(model), QStringList({"good.jpg"}));
}

void TestImageListModel::duplicatesListedOnce()
{
    ETImage *a = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("a.jpg"))));
    ETImage *b = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("b.jpg"))));
    ETImageListModel model(0);
    model.setImages({a, b, a});
    QCOMPARE(model.images(), ETImageList({a, b}));
    // Nothing new: the model is not reset, so views keep their selection.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.addImages({b, a, nullptr});
    QCOMPARE(model.images(), ETImageList({a, b}));
    model.addImage(a);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(resets.size(), 0);
    // A new picture among known ones is appended once, with one reset.
    model.addImages({a, b, a});
    ETImage *c = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("c.jpg"))));
    model.addImages({b, c, c});
    QCOMPARE(model.images(), ETImageList({a, b, c}));
    QCOMPARE(resets.size(), 1);
}

void TestImageListModel::imagesAtFollowsModelOrder()
{
    ETImageList photos;
    for (int i = 0; i < 5; ++i)
        photos.append(ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("p%1.jpg").arg(i)))));
    ETImageListModel model(0);
    model.setImages(photos);
    const QModelIndex outside = model.index(0).sibling(7, 0);
    QCOMPARE(model.imagesAt({model.index(3), model.index(1), model.index(3), outside}),
             ETImageList({photos.at(1), photos.at(3)}));
    QCOMPARE(model.indexOf(photos.at(4)).row(), 4);
    QVERIFY(!model.indexOf(nullptr).isValid());
    const QItemSelection all = model.selectAll();
    QCOMPARE(all.indexes().size(), 5);
    QVERIFY(ETImageListModel(0).selectAll().isEmpty());
}

void TestImageListModel::reloadLastLoadedDirectory()
{
    ETImageListModel model(0);
    model.reloadLastLoadedDirectory();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.lastLoadedDirectory().isEmpty());

    const QString first = picture(QStringLiteral("first.jpg"));
    QTemporaryDir other;
    const QString elsewhere = PhotoFixture::writePicture(other, QStringLiteral("elsewhere.jpg"),
                                                         PhotoFixture::markedPicture({9, 9}, Qt::red));
    QVERIFY(LumoTest::loadFolder(model, m_dir->path()));
    model.setFiles({elsewhere});
    QCOMPARE(names(model), QStringList({"elsewhere.jpg"}));
    picture(QStringLiteral("second.jpg"));
    model.reloadLastLoadedDirectory();
    QVERIFY(LumoTest::waitForFolder(model));
    QCOMPARE(names(model), QStringList({"first.jpg", "second.jpg"}));

    // A folder that cannot be read lists nothing and is remembered all the same.
    const QString gone = m_dir->filePath(QStringLiteral("no-such-folder"));
    QVERIFY(LumoTest::loadFolder(model, gone));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.lastLoadedDirectory(), gone);
    Q_UNUSED(first);
}

// A folder of more pictures than the list takes in one turn of the window's event loop: the
// window goes on between the slices, the list shows the folder whole once taken, and a
// folder chosen meanwhile is not overwritten by the rest of the take.
void TestImageListModel::aLargeFolderIsTakenInSlices()
{
    const QString one = picture(QStringLiteral("one.jpg"));
    // The folder's pictures as links to one.
    const auto largeFolder = [this, &one](const QString &name) {
        QStringList files;
        if (!QDir(m_dir->path()).mkpath(name))
            return files;
        for (int i = 0; i < 1200; ++i) {
            files << m_dir->filePath(QStringLiteral("%1/p%2.jpg").arg(name).arg(i, 4, 10, QLatin1Char('0')));
            if (::link(QFile::encodeName(one).constData(), QFile::encodeName(files.last()).constData()) != 0)
                return QStringList();
        }
        return files;
    };
    const QStringList large = largeFolder(QStringLiteral("large"));
    const QStringList left = largeFolder(QStringLiteral("left"));
    QVERIFY(!large.isEmpty() && !left.isEmpty());
    const auto registered = [](const QString &file) {
        return ETItemRegistry::instance()->imageAt(QFileInfo(file)) != nullptr;
    };
    ETImageListModel model(0);
    QSignalSpy loaded(&model, &ETImageListModel::directoryLoaded);
    // Noted from the event loop: some of the folder's photos made, not all, the list not
    // shown yet.
    QStringList taking = large;
    bool betweenSlices = false;
    // Where set, the folder chosen in the first turn between two slices.
    QString chooseBetweenSlices;
    QTimer turns;
    turns.setInterval(0);
    connect(&turns, &QTimer::timeout, [&] {
        if (betweenSlices || !registered(taking.first()) || registered(taking.last()) || !loaded.isEmpty())
            return;
        betweenSlices = true;
        if (!chooseBetweenSlices.isEmpty())
            model.loadDirectory(chooseBetweenSlices);
    });
    turns.start();
    model.loadDirectory(m_dir->filePath(QStringLiteral("large")));
    QVERIFY(LumoTest::waitForFolder(model));
    QVERIFY(betweenSlices);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(model.rowCount(), 1200);
    QCOMPARE(model.images().constLast()->fileInfo().absoluteFilePath(), large.last());

    // Another folder chosen while the pictures of one are being taken, between two of its
    // slices (a turn later the last slice may have been taken).
    taking = left;
    betweenSlices = false;
    chooseBetweenSlices = m_dir->path();
    loaded.clear();
    model.loadDirectory(m_dir->filePath(QStringLiteral("left")));
    QTRY_VERIFY(betweenSlices);
    QVERIFY(LumoTest::waitForFolder(model));
    QCOMPARE(names(model), QStringList{QStringLiteral("one.jpg")});
    QVERIFY(!registered(left.last()));
    QCoreApplication::processEvents();
    QCOMPARE(names(model), QStringList{QStringLiteral("one.jpg")});
    QCOMPARE(loaded.size(), 1);
}

void TestImageListModel::namesThatAreNoUtf8()
{
    // Named by another system in Latin-1, and one whose name, decoded, is too long for an
    // alias (each byte that is no character becomes three).
    const QByteArray native = QFile::encodeName(m_dir->path());
    const QByteArray kaese = native + "/K\xe4se.jpg";
    const QByteArray tooLong = native + '/' + QByteArray(100, '\xe4') + ".jpg";
    const auto removeNames = qScopeGuard([=] {
        for (const QByteArray &path : {kaese, tooLong, native + "/notiz\xe4.txt"})
            ::unlink(path.constData());
    });
    picture(QStringLiteral("a.jpg"));
    QVERIFY(RawNames::moveTo(picture(QStringLiteral("k.jpg"), Qt::blue), kaese));
    QVERIFY(RawNames::moveTo(picture(QStringLiteral("l.jpg")), tooLong));
    QVERIFY(RawNames::writeFile(native + "/notiz\xe4.txt", "text"));

    // The picture is listed by its alias and loads as any other.
    ETImageListModel model(0);
    QVERIFY(LumoTest::loadFolder(model, m_dir->path()));
    QCOMPARE(names(model), QStringList({QStringLiteral("K\ufffdse.jpg"), QStringLiteral("a.jpg")}));
    ETImage *photo = model.images().constFirst();
    QCOMPARE(photo->fileInfo().absoluteFilePath(), ETNameAlias::pathOf(m_dir->path(), "K\xe4se.jpg"));
    QCOMPARE(photo->imageSize(), QSize(40, 30));
    QVERIFY(LumoTest::factsKnown({photo}));
    QVERIFY(model.data(model.index(0), Qt::ToolTipRole).toString().contains(QStringLiteral("Dateiname: K\ufffdse.jpg")));
    model.data(model.index(0), Qt::DecorationRole);
    QTRY_VERIFY(ETImageCache::instance()->contains(photo, ETImageCacheThumbnail));
    const QImage shown = model.data(model.index(0), Qt::DecorationRole).value<QImage>();
    QCOMPARE(shown.size(), QSize(70, 52));
    QVERIFY(qBlue(shown.pixel(60, 40)) > 200);

    // The one without an alias is named.
    const QString unopened = QStringLiteral("Das Bild „%1.jpg“ wird nicht angezeigt, weil sein Name ungültige Zeichen "
                                            "enthält. Bitte benennen Sie es um.")
                                 .arg(QString(100, QChar(0xfffd)));
    QCOMPARE(model.notice(), unopened);

    // Another list of the folder holds the same picture.
    ETImageListModel other(0);
    QVERIFY(LumoTest::loadFolder(other, m_dir->path()));
    QCOMPARE(other.images().constFirst(), photo);
    other.setImages({});
    QVERIFY(other.notice().isEmpty());
}

void TestImageListModel::removeImages()
{
    ETImage *a = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("a.jpg"))));
    ETImage *b = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("b.jpg"))));
    ETImageListModel model(0);
    model.setImages({a, b});
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.removeImages({});
    QCOMPARE(resets.count(), 0);
    model.removeImages({a});
    QCOMPARE(model.images(), ETImageList({b}));
    // A removed photo no longer repaints the list.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    a->addUsage(1);
    QCOMPARE(changes.count(), 0);
    b->addUsage(1);
    QCOMPARE(changes.count(), 1);
}

void TestImageListModel::rolesAndFlags_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("draggable");
    QTest::newRow("current folder") << 10 << true;
    QTest::newRow("clipboard") << 7 << true;
    QTest::newRow("pool") << 1 << false;
}

void TestImageListModel::rolesAndFlags()
{
    QFETCH(int, options);
    QFETCH(bool, draggable);
    ETImage *a = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("a.jpg"))));
    a->setCaptureTime(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)));
    ETImageListModel model(options);
    model.setImages({a});
    const QModelIndex first = model.index(0);
    QVERIFY(model.flags(first) & Qt::ItemIsDropEnabled);
    QCOMPARE(bool(model.flags(first) & Qt::ItemIsDragEnabled), draggable);
    QVERIFY(!(model.flags(QModelIndex()) & Qt::ItemIsDragEnabled));
    QCOMPARE(model.data(first, ETImageListModel::ImageRole).value<ETImage *>(), a);
    QCOMPARE(model.data(first, Qt::SizeHintRole).toSize(), QSize(70, 70));
    QVERIFY(LumoTest::factsKnown({a}));
    QCOMPARE(model.data(first, Qt::ToolTipRole).toString(),
             QStringLiteral("Abmessungen: 40 x 30\nDateiname: a.jpg\nBild aufgenommen am: ")
                 + ETApplicationConfig::instance()->locale().toString(a->dateTime(), QLocale::ShortFormat));
    QVERIFY(!model.data(first, Qt::DisplayRole).isValid());
    QVERIFY(!model.data(first.sibling(1, 0), Qt::DecorationRole).isValid());
    QCOMPARE(model.mimeTypes(), QStringList({"text/uri-list"}));
}

void TestImageListModel::toolTipAsksTheHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("dimensions");
    QTest::newRow("PNG with 1 GB of compressed text") << PictureFixture::textChunkPng() << QStringLiteral("1 x 1");
    QTest::newRow("JPEG turned, without capture time")
        << PhotoFixture::cameraJpeg(PhotoFixture::markedPicture({40, 30}, Qt::darkCyan), 6,
                                    JpegFixture::Encoding::Baseline, false)
        << QStringLiteral("30 x 40");
}

// The tooltip is asked on the window's thread, which looks at no file for it: the picture's
// size comes from its header, read away from it, as the picture shows.
void TestImageListModel::toolTipAsksTheHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, dimensions);
    ETImage *photo = ETItemRegistry::imageForListedFile(PhotoFixture::writeBytes(*m_dir, QStringLiteral("b.jpg"), bytes));
    ETImageListModel model(10);
    model.setImages({photo});
    WindowFileLooks looks(m_dir->path());
    QVERIFY(!model.data(model.index(0), Qt::ToolTipRole).isValid());
    QVERIFY(LumoTest::factsKnown({photo}));
    const QString tip = model.data(model.index(0), Qt::ToolTipRole).toString();
    QVERIFY2(tip.startsWith(QStringLiteral("Abmessungen: %1\n").arg(dimensions)), qPrintable(tip));
    QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
}

void TestImageListModel::dragDataRoundTrip()
{
    ETImageList photos;
    for (const char *name : {"x.jpg", "y.png", "z.jpg"})
        photos.append(ETItemRegistry::imageForFile(QFileInfo(picture(QLatin1String(name)))));
    ETImageListModel source(ETImageListModel::DragEnabled);
    source.setImages(photos);
    std::unique_ptr<QMimeData> data(source.mimeData({source.index(2), source.index(0)}));
    QVERIFY(data->hasFormat(QStringLiteral("text/uri-list")));
    QCOMPARE(data->urls().size(), 2);
    // The same photos come back, not copies.
    QCOMPARE(ETDroppedPictures::registered(data.get()), std::optional<ETImageList>(ETImageList({photos.at(0), photos.at(2)})));
}

void TestImageListModel::thumbnailArrivesAndRepaintsOneRow()
{
    ETImage *a = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("a.jpg"), Qt::yellow)));
    ETImage *b = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("b.jpg"), Qt::blue)));
    ETImageListModel model(0);
    model.setImages({a, b});
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.data(model.index(1), Qt::DecorationRole);
    QTRY_VERIFY(ETImageCache::instance()->contains(b, ETImageCacheThumbnail));
    QTRY_VERIFY(!changes.isEmpty());
    for (const QList<QVariant> &change : std::as_const(changes)) {
        const QModelIndex topLeft = change.at(0).toModelIndex();
        QCOMPARE(topLeft, change.at(1).toModelIndex());
        QVERIFY(topLeft.row() == 0 || topLeft.row() == 1);
    }
    const QImage shown = model.data(model.index(1), Qt::DecorationRole).value<QImage>();
    QCOMPARE(shown.size(), QSize(70, 52));
    const QRgb pixel = shown.pixel(60, 40);
    QVERIFY(qBlue(pixel) > 200 && qRed(pixel) < 50 && qGreen(pixel) < 50);
}

void TestImageListModel::largeIconsComeFromMidResClass()
{
    ETImage *a = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("a.jpg"))));
    ETImageListModel model(0);
    model.setImages({a});
    QSignalSpy resized(&model, &ETImageListModel::iconsResized);
    model.resizeIcons(199);
    QCOMPARE(resized.takeFirst().at(0).toSize(), QSize(199, 199));
    model.data(model.index(0), Qt::DecorationRole);
    QTRY_VERIFY(ETImageCache::instance()->contains(a, ETImageCacheThumbnail));
    QVERIFY(!ETImageCache::instance()->contains(a, ETImageCacheMidRes));
    model.resizeIcons(200);
    QCOMPARE(model.data(model.index(0), Qt::SizeHintRole).toSize(), QSize(200, 200));
    model.data(model.index(0), Qt::DecorationRole);
    QTRY_VERIFY(ETImageCache::instance()->contains(a, ETImageCacheMidRes));
}

void TestImageListModel::usedPictureGetsBadge()
{
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    QVERIFY(!ETImageListModel::usedImageBadge().isNull());
    ETImage *a = ETItemRegistry::imageForFile(QFileInfo(picture(QStringLiteral("a.jpg"), Qt::white)));
    ETImageListModel model(0);
    model.setImages({a});
    model.data(model.index(0), Qt::DecorationRole);
    QTRY_VERIFY(ETImageCache::instance()->contains(a, ETImageCacheThumbnail));
    const QImage plain = model.data(model.index(0), Qt::DecorationRole).value<QImage>();

    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    a->addUsage(1);
    QCOMPARE(changes.count(), 1);
    const QImage badged = model.data(model.index(0), Qt::DecorationRole).value<QImage>();
    QCOMPARE(badged.size(), plain.size());
    QVERIFY(badged != plain);
    // The badge sits in the top-left corner; the rest of the thumbnail is untouched.
    QCOMPARE(badged.pixel(60, 45), plain.pixel(60, 45));

    // A badge as wide as the icons would hide the picture: it is left off.
    model.resizeIcons(20);
    const QImage tiny = model.data(model.index(0), Qt::DecorationRole).value<QImage>();
    a->addUsage(-1);
    QCOMPARE(model.data(model.index(0), Qt::DecorationRole).value<QImage>(), tiny);
    ETPlatformIndependent::resetForTests();
}

LUMO_TEST(TestImageListModel)
#include "tst_imagelistmodel.moc"
