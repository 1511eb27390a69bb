#include "autobook/etautobookbuildersimple.h"

#include "catalog/etkeyaccountmanager.h"
#include "core/etfailureline.h"
#include "core/etfilehandler.h"
#include "core/etfolderjournal.h"
#include "core/etlogging.h"
#include "core/etnamealias.h"
#include "core/etuserreport.h"
#include "core/etxmlconfig.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "items/etimage.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etimagelist.h"
#include "items/etimageloader.h"
#include "items/etitemfotobook.h"
#include "items/etitemregistry.h"
#include "order/etfotobookoptimizer.h"
#include "order/etordergroup.h"
#include "order/etordertxtbuilder.h"
#include "platform/imaging/etimaging.h"
#include "platform/jpegcodec/etjpeg.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "wizard/etordercontroller.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

ETAutoBookBuilderSimple *&batchBookInstance()
{
    static ETAutoBookBuilderSimple *s_instance = nullptr;
    return s_instance;
}

const QString batchBookDescription = QStringLiteral("batchbook.xml");

QString batchBookTypeName(const QString &type)
{
    if (type == QLatin1String("A4 Square") || type == QLatin1String("Quad"))
        return QStringLiteral("21x21cm");
    if (type == QLatin1String("A5") || type == QLatin1String("Booklet"))
        return QStringLiteral("ALB13_26");
    return QStringLiteral("A4");
}

// The types a description may name, for the message about one it may not.
const QString batchBookTypes = QStringLiteral("A4 Upright, A4 Square, Quad, A5, Booklet");

int batchBookTypeCode(const QString &type)
{
    if (type == QLatin1String("A4 Upright"))
        return 6;
    if (type == QLatin1String("A4 Square") || type == QLatin1String("Quad"))
        return 8;
    if (type == QLatin1String("A5") || type == QLatin1String("Booklet"))
        return 13;
    return 0;
}

bool batchBookIsBooklet(const QString &type)
{
    return type == QLatin1String("A5") || type == QLatin1String("Booklet");
}

QString batchBookBackgroundTemplate(const QString &colour)
{
    if (colour == QLatin1String("Black"))
        return QStringLiteral("Schwarz");
    if (colour == QLatin1String("Grey"))
        return QStringLiteral("574");
    return QStringLiteral("Weiß");
}

QString batchBookCoverTemplate(const QString &colour)
{
    if (colour == QLatin1String("Red"))
        return QStringLiteral("clamp-ff0000");
    if (colour == QLatin1String("Blue"))
        return QStringLiteral("clamp-0000ff");
    return QStringLiteral("clamp-000000");
}

// The builder's warnings, as the batch run says each of its lines.
void batchBookWarning(const QString &line)
{
    qWarning().noquote() << ETUserReport::batchLine(line);
}

int batchBookLayout(const QString &name)
{
    static const QStringList names{QStringLiteral("1PerPage"), QStringLiteral("2PerPage"), QStringLiteral("3PerPage"),
                                   QStringLiteral("4PerPage"), QStringLiteral("5PerPage"), QStringLiteral("6PerPage")};
    const qsizetype index = names.indexOf(name);
    if (index < 0) {
        batchBookWarning(QStringLiteral("Layout attribute is missing!"));
        return 0;
    }
    return int(index) + 1;
}

bool batchBookHasLineBreak(const QString &name)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{0b}\\x{0c}\\x{85}\\x{2028}\\x{2029}]"));
    return name.contains(lineBreak);
}

// The order texts drop white space at the end of a line, and with it the end of such a name.
bool batchBookEndsInSpace(const QString &name)
{
    return !name.isEmpty() && name.back().isSpace();
}

// Whether the picture's data decode whole. A JPEG cut short or corrupt has a header that tells
// its size, so only reading all of its data tells; the JPEG reader does that at its smallest
// scale and names the damage. Other pictures are read once through the program's readers.
bool batchBookPictureIsWhole(const QFileInfo &file, QString *damage)
{
    if (ETImaging::guessFileType(file.absoluteFilePath()) == ETImaging::Jpeg)
        return ETJpeg::isIntact(file.absoluteFilePath(), damage);
    return !ETImageLoader::load(file).isNull();
}

// The name for a message: line breaks and other control characters as "?".
QString batchBookPrintable(const QString &name)
{
    QString printable = name;
    for (QChar &c : printable) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = QLatin1Char('?');
    }
    return printable;
}

QString batchBookTitleTemplate(const QString &bookTypeName, bool landscape)
{
    QString stem = QStringLiteral("a4");
    if (bookTypeName == QLatin1String("21x21cm"))
        stem = QStringLiteral("21x21cm");
    else if (bookTypeName == QLatin1String("ALB13_26"))
        stem = QStringLiteral("heft");
    return QStringLiteral("titlepage-%1-9x9-%2").arg(stem, landscape ? QStringLiteral("landscape")
                                                                      : QStringLiteral("portrait"));
}

} // namespace

ETAutoBookBuilderSimple *ETAutoBookBuilderSimple::instance()
{
    ETAutoBookBuilderSimple *&builder = batchBookInstance();
    if (!builder)
        builder = new ETAutoBookBuilderSimple;
    return builder;
}

void ETAutoBookBuilderSimple::resetForTests()
{
    delete batchBookInstance();
    batchBookInstance() = nullptr;
}

bool ETAutoBookBuilderSimple::fail(const QString &text, bool told)
{
    // The run's end tells it, once, unless it was told where it happened.
    m_errorText = text;
    m_errorTold = told;
    return false;
}

bool ETAutoBookBuilderSimple::readOrderDescription(const QString &path)
{
    m_descriptionPath.clear();
    m_requested = false;
    m_errorText.clear();
    m_errorTold = false;
    const QFileInfo given(path);
    m_descriptionPath = given.isDir() ? QDir(path).filePath(batchBookDescription) : path;
    const QFileInfo description(m_descriptionPath);
    if (!description.isFile()) {
        m_errorText = QStringLiteral("input %1 file not found").arg(m_descriptionPath);
        return false;
    }
    m_directory = QDir(description.absolutePath());
    m_root = readXmlFileWithoutReport(description);
    if (m_root.tagName() != QLatin1String("BatchBook")
        || m_root.firstChildElement(QStringLiteral("order-section")).isNull()) {
        m_errorText = QStringLiteral("error reading %1").arg(m_descriptionPath);
        return false;
    }
    const QString type = m_root.firstChildElement(QStringLiteral("order-section"))
                             .firstChildElement(QStringLiteral("photobook"))
                             .attribute(QStringLiteral("type"), QStringLiteral("A4 Upright"));
    m_bookTypeName = batchBookTypeName(type);
    m_requested = true;
    return true;
}

bool ETAutoBookBuilderSimple::prepare()
{
    if (m_root.isNull())
        return fail(QStringLiteral("no description read"));
    for (QDomElement section = m_root.firstChildElement(QStringLiteral("order-section")); !section.isNull();
         section = section.nextSiblingElement(QStringLiteral("order-section"))) {
        m_keyAccountId = section.attribute(QStringLiteral("keyaccountid"), QStringLiteral("0")).toInt();
        m_dealer = section.firstChildElement(QStringLiteral("dealer")).text();
        m_envelope = section.firstChildElement(QStringLiteral("envelope")).text();
        for (QDomElement book = section.firstChildElement(QStringLiteral("photobook")); !book.isNull();
             book = book.nextSiblingElement(QStringLiteral("photobook"))) {
            if (!readPhotoBook(book))
                return false;
        }
    }
    if (!computePageCount())
        return false;
    // The pictures of the book that is built are read whole once each; nothing else in the
    // run decodes them, as the order takes the files themselves. The run's line names a
    // damaged one, the readers' lines stay debug lines.
    const ETFailureLine::Scope quiet;
    QSet<const ETImage *> read;
    for (ETImage *picture : std::as_const(m_images)) {
        if (read.contains(picture))
            continue;
        read.insert(picture);
        QString damage;
        if (batchBookPictureIsWhole(picture->fileInfo(), &damage))
            continue;
        const QString refusal = QStringLiteral("picture %1 in %2 is damaged")
                                    .arg(picture->fileInfo().fileName(), m_directory.absolutePath());
        return fail(damage.isEmpty() ? refusal : QStringLiteral("%1 (%2)").arg(refusal, damage));
    }
    return true;
}

bool ETAutoBookBuilderSimple::readPhotoBook(const QDomElement &photoBook)
{
    const QString type = photoBook.attribute(QStringLiteral("type"), QStringLiteral("A4 Upright"));
    m_typeName = type;
    m_quantity = photoBook.attribute(QStringLiteral("quantity"), QStringLiteral("1")).toInt();
    m_coverColor = photoBook.attribute(QStringLiteral("covercolor"), QStringLiteral("Black"));
    const QDomElement pageDefault = photoBook.firstChildElement(QStringLiteral("pagedefault"));
    const QString layoutName = pageDefault.attribute(
        QStringLiteral("layout"), type == QLatin1String("A4 Upright") ? QStringLiteral("2PerPage")
                                                                       : QStringLiteral("1PerPage"));
    m_backgroundColor = pageDefault.attribute(QStringLiteral("bgcolor"), QStringLiteral("White"));
    // The title's font, text and picture are part of the description but not of the book.
    const QDomElement title = photoBook.firstChildElement(QStringLiteral("title"));
    qCDebug(lumoAutobook).noquote() << QStringLiteral("ETAutoBookBuilderSimple: title font %1, picture %2")
                              .arg(title.attribute(QStringLiteral("font"), QStringLiteral("Arial")),
                                   title.firstChildElement(QStringLiteral("image"))
                                       .firstChildElement(QStringLiteral("file"))
                                       .attribute(QStringLiteral("src"), QStringLiteral("none")));

    if (batchBookIsBooklet(type))
        m_coverColor = QStringLiteral("Black");
    m_backgroundTemplateName = batchBookBackgroundTemplate(m_backgroundColor);
    m_coverTemplateName = batchBookIsBooklet(type) ? QStringLiteral("Scharz") : batchBookCoverTemplate(m_coverColor);
    m_layout = batchBookLayout(layoutName);

    ETImageList pictures;
    m_rotations.clear();
    QDateTime running = QDateTime::currentDateTime().addYears(-10);
    const QDomElement images = photoBook.firstChildElement(QStringLiteral("images"));
    for (QDomElement image = images.firstChildElement(QStringLiteral("image")); !image.isNull();
         image = image.nextSiblingElement(QStringLiteral("image"))) {
        const QString source = image.firstChildElement(QStringLiteral("file")).attribute(QStringLiteral("src"));
        QString refusal;
        ETImage *picture = pictureFor(source, &refusal);
        if (!picture)
            return fail(refusal);
        m_rotations.insert(picture,
                           image.firstChildElement(QStringLiteral("rotate"))
                               .attribute(QStringLiteral("angle"), QStringLiteral("0"))
                               .toInt());
        // Pictures without a date keep their place behind the dated one before them.
        const QDateTime captured = picture->dateTime();
        if (captured.isNull()) {
            running = running.addSecs(1);
            picture->setCaptureTime(running);
        } else {
            running = captured;
        }
        pictures.append(picture);
    }
    m_images = pictures.sorted(true);
    m_skippedImages = 0;
    m_bookType = ETProductType(batchBookTypeCode(type));
    return true;
}

ETImage *ETAutoBookBuilderSimple::pictureFor(const QString &source, QString *refusal)
{
    const QString folder = m_directory.absolutePath();
    // Only a name inside the description's folder: whatever path the description gives is cut
    // to its last part, so no picture from elsewhere reaches the order.
    QString name = source;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    // The order text names the file on a line of its own.
    if (batchBookHasLineBreak(name)) {
        *refusal = QStringLiteral("picture name with a line break in %1: %2").arg(folder, batchBookPrintable(source));
        return nullptr;
    }
    if (batchBookEndsInSpace(name)) {
        *refusal = QStringLiteral("picture name ending in white space in %1: \"%2\"").arg(folder, source);
        return nullptr;
    }
    *refusal = QStringLiteral("picture %1 not found in %2").arg(source, folder);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return nullptr;
    const QFileInfo file(m_directory.filePath(name));
    if (!file.isFile())
        return nullptr;
    if (QFileInfo(ETNameAlias::canonicalPath(file.filePath())).absolutePath() != ETNameAlias::canonicalPath(folder))
        return nullptr;
    // Whatever its name says, a file whose content gives no picture size is no picture; the
    // run's line says so, the readers' lines stay debug lines.
    const ETFailureLine::Scope quiet;
    ETImage *picture = ETItemRegistry::imageForFile(file);
    if (!picture || picture->imageSize().isEmpty()) {
        *refusal = QStringLiteral("%1 in %2 is not a picture").arg(source, folder);
        return nullptr;
    }
    refusal->clear();
    return picture;
}

int ETAutoBookBuilderSimple::pageCountFor(int neededPages, int minPages, int maxPages)
{
    int pages = minPages;
    while (pages < neededPages && pages < maxPages)
        pages += 8;
    // A book beyond its largest page count cannot be made: the pictures that do not fit
    // were counted out before.
    return std::min(pages, maxPages);
}

bool ETAutoBookBuilderSimple::computePageCount()
{
    const int minPages = m_bookType.minPages();
    const int maxPages = m_bookType.maxPages();
    m_layouts.clear();
    for (const ETPhotoFunTemplate *layout : m_bookType.autoBookLayouts())
        m_layouts.append(layout->imageAreaCount());
    // The run's error tells it, once.
    if (m_layouts.isEmpty()) {
        if (batchBookTypeCode(m_typeName) == 0)
            return fail(QStringLiteral("no batch layouts for the book type \"%1\"; the types are %2")
                            .arg(m_typeName, batchBookTypes));
        return fail(QStringLiteral("no batch layouts for the book type %1").arg(m_bookType.toString()));
    }
    if (maxPages <= 0)
        return fail(QStringLiteral("no page counts for the book type %1").arg(m_bookType.toString()));
    const int capacity = m_layouts.last() * maxPages;
    m_imagesPerPage = m_layouts.first();
    const int wanted = std::clamp(m_layout, m_layouts.first(), std::max(m_layouts.first(), m_layouts.last()));
    if (m_layouts.contains(wanted))
        m_imagesPerPage = wanted;
    const int pictures = int(m_images.size());
    m_usedImages = std::min(pictures, capacity);
    if (pictures > m_usedImages) {
        m_skippedImages += pictures - m_usedImages;
        batchBookWarning(QStringLiteral("ETAutoBookBuilderSimple: %1 pictures do not fit into the book and are left out")
                             .arg(m_skippedImages));
    }
    const int needed = (m_usedImages + m_imagesPerPage - 1) / m_imagesPerPage;
    m_pageCount = pageCountFor(needed, minPages, maxPages);
    m_productType = m_bookType;
    return true;
}

ETPhotoFunTemplate *ETAutoBookBuilderSimple::findTemplate(const QString &name) const
{
    return ETPhotoFunTemplateRegistry::instance()->findTemplate(name);
}

bool ETAutoBookBuilderSimple::setBatchLayout(ETPhotoFunPage *page, int imagesPerPage)
{
    ETPhotoFunTemplate *layout = m_bookType.autoBookLayout(imagesPerPage);
    if (!layout) {
        batchBookWarning(QStringLiteral("Es konnte kein Template mit %1 Bilder gefunden werden!").arg(imagesPerPage));
        return false;
    }
    page->setTemplate(layout, 0);
    return true;
}

bool ETAutoBookBuilderSimple::isLandscape(ETImage *picture) const
{
    const int angle = m_rotations.value(picture);
    return picture->orientation() == 2 && angle != 90 && angle != 270;
}

void ETAutoBookBuilderSimple::placePicture(ETPhotoFunPage *page, int areaIndex, ETImage *picture)
{
    const ETPhotoFunAreaList frames = page->areasOfType(ETPhotoFunArea::ImageType);
    if (areaIndex >= frames.size())
        return;
    auto *frame = qobject_cast<ETPhotoFunImage *>(frames.at(areaIndex));
    if (!frame)
        return;
    frame->setSpecialBatchRotation(m_rotations.value(picture));
    frame->setETImage(picture, true, true);
}

bool ETAutoBookBuilderSimple::fill()
{
    ETPhotoFunPageListModel *pages = editor()->pageListModel();
    if (!pages)
        return fail(QStringLiteral("no photo book to fill"));
    // Page steps can overshoot a largest count that is no step away from the book's start.
    if (const ETPhotoFunModel *book = editor()->model(); book && book->numberOfNormalPages() > m_bookType.maxPages())
        editor()->changePageCount(m_bookType.maxPages(), true);
    ETPhotoFunTemplate *background = findTemplate(m_backgroundTemplateName);
    if (!background)
        batchBookWarning(QStringLiteral("Es konnte kein HintergrundTemplate %1 gefunden werden!").arg(m_backgroundTemplateName));
    const QList<ETPhotoFunPage *> normal = pages->normalPages();
    int left = m_usedImages;
    for (ETPhotoFunPage *page : normal) {
        page->removeAllAreas();
        if (background)
            page->setTemplate(background, 0);
        setBatchLayout(page, m_imagesPerPage);
        left -= m_imagesPerPage;
    }
    // The pictures the pages do not take yet: pages from the end take the next larger layout.
    int current = m_imagesPerPage;
    while (left > 0) {
        const qsizetype index = m_layouts.indexOf(current);
        if (index < 0 || index + 1 >= m_layouts.size()) {
            batchBookWarning(
                QStringLiteral("ETAutoBookBuilderSimple: %1 pictures find no page, the largest layout is used on every page")
                    .arg(left));
            break;
        }
        const int next = m_layouts.at(index + 1);
        const int difference = next - current;
        for (qsizetype row = normal.size() - 1; row >= 0 && left > 0; --row) {
            setBatchLayout(normal.at(row), next);
            left -= difference;
        }
        current = next;
        if (normal.isEmpty() || difference <= 0)
            break;
    }

    QList<ETImage *> placed;
    qsizetype next = m_skippedImages;
    const qsizetype end = m_skippedImages + m_usedImages;
    for (ETPhotoFunPage *page : normal) {
        const int frames = int(page->areasOfType(ETPhotoFunArea::ImageType).size());
        for (int frame = 0; frame < frames && next < end; ++frame) {
            ETImage *picture = m_images.at(next++);
            placePicture(page, frame, picture);
            placed.append(picture);
        }
    }

    int landscape = 0;
    for (ETImage *picture : std::as_const(placed))
        landscape += isLandscape(picture) ? 1 : 0;
    const int upright = int(placed.size()) - landscape;
    m_titleLandscape = landscape >= 9 || landscape >= upright;
    m_titlePicks.clear();
    if (m_usedImages > 0) {
        const int ofOrientation = m_titleLandscape ? landscape : upright;
        const int step = std::max(1, ofOrientation / 9);
        int counted = 0;
        for (qsizetype i = m_skippedImages; i < end && m_titlePicks.size() < 9; ++i) {
            ETImage *picture = m_images.at(i);
            if (isLandscape(picture) != m_titleLandscape)
                continue;
            ++counted;
            if (counted % step == 0)
                m_titlePicks.append(picture);
        }
    }
    fillCovers(m_titlePicks);
    return true;
}

QList<int> ETAutoBookBuilderSimple::titleArrangement(int picks)
{
    static const QList<QList<int>> arrangements{
        {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 1, 0, 1, 0}, {0, 0, 0, 1, 1, 1, 2, 2, 2},
        {0, 3, 1, 2, 0, 2, 1, 3, 0}, {0, 3, 1, 2, 4, 2, 1, 3, 0}, {0, 1, 2, 3, 2, 4, 2, 4, 5},
        {0, 1, 2, 1, 3, 5, 4, 5, 6}, {0, 1, 2, 3, 0, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7, 8}};
    if (picks < 1 || picks > 9)
        return {};
    return arrangements.at(picks - 1);
}

ETPhotoFunTemplate *ETAutoBookBuilderSimple::coverTemplate() const
{
    ETPhotoFunTemplate *cover = findTemplate(m_coverTemplateName);
    // The booklet's black cover is named without its "w"; the black background serves.
    if (!cover && m_coverTemplateName == QLatin1String("Scharz"))
        cover = findTemplate(QStringLiteral("Schwarz"));
    return cover;
}

void ETAutoBookBuilderSimple::fillCovers(const QList<ETImage *> &picks)
{
    ETPhotoFunPageListModel *pages = editor()->pageListModel();
    ETPhotoFunTemplate *cover = coverTemplate();
    if (!cover)
        batchBookWarning(QStringLiteral("ETAutoBookBuilderSimple: no cover template %1").arg(m_coverTemplateName));
    if (ETPhotoFunPage *front = pages->frontCover()) {
        const QString titleName = batchBookTitleTemplate(m_bookTypeName, m_titleLandscape);
        if (ETPhotoFunTemplate *title = findTemplate(titleName))
            front->setTemplate(title, 0);
        else
            batchBookWarning(QStringLiteral("ETAutoBookBuilderSimple: no title template %1").arg(titleName));
        if (cover)
            front->setTemplate(cover, 0);
        const QList<int> arrangement = titleArrangement(int(picks.size()));
        const int frames = int(front->areasOfType(ETPhotoFunArea::ImageType).size());
        for (int frame = 0; frame < std::min(frames, int(arrangement.size())); ++frame)
            placePicture(front, frame, picks.at(arrangement.at(frame)));
    }
    if (ETPhotoFunPage *back = pages->backCover()) {
        if (cover)
            back->setTemplate(cover, 0);
    }
}

bool ETAutoBookBuilderSimple::writeOrder()
{
    auto *book = qobject_cast<ETPhotoFunModelFotoBook *>(editor()->model());
    if (!book)
        return fail(QStringLiteral("no photo book to order"));
    // Every prepared file goes into the batch folder, which stays when the program ends.
    ETImageDiskHandlingPool *pool = ETImageDiskHandlingPool::instance();
    // The files of fixed names never go through a link someone placed in the folder.
    const QString folder = ETNameAlias::canonicalPath(m_directory.path());
    // A refused run leaves no half order: whatever step fails, the files the run made go
    // again. The order files are put in place last and together, so that those of an earlier
    // run stay as they were. The journal keeps that true when the run is killed: the next run
    // takes back what this one left before it starts.
    ETFolderJournal journal;
    QString journalError;
    if (!journal.begin(folder, &journalError))
        return fail(journalError);
    pool->setWorkDir(QDir(folder));
    pool->setJournal(&journal);
    const auto takeBackUnlessComplete = qScopeGuard([&] {
        pool->setJournal(nullptr);
        journal.takeBack();
    });

    auto *item = new ETItemFotoBook(book);
    book->setParent(item);
    // The basket frees the book with its item; the editor lets go of it then.
    QObject::connect(book, &ETPhotoFunModel::aboutToBeFreed, editor(), [book] {
        if (editor()->model() == book)
            editor()->setModel(nullptr);
    });
    ETOrderController *controller = ETOrderController::forProductType(8);
    if (!controller->addItems(m_quantity, ETOrderableItemList{item}, true, true)) {
        item->takeModel();
        delete item;
        return fail(QStringLiteral("could not put the photo book into the basket"));
    }

    const std::unique_ptr<ETFotoBookOptimizer> preparation(ETFotoBookOptimizer::create(nullptr));
    int steps = 0;
    for (int id : ETKeyAccountManager::instance()->keyAccountIds()) {
        if (ETOrder *order = ETOrderGroup::instance()->orderForKeyAccount(id))
            steps += preparation->addOrder(order);
    }
    if (steps > 0 && !preparation->run(true))
        return fail(QStringLiteral("could not prepare the order files in %1").arg(m_directory.absolutePath()),
                    preparation->failureReported());

    ETOrderTxtBuilder builder;
    builder.append(preparation->orderTxt());
    const QString cdText = builder.build(m_keyAccountId, m_dealer, QStringLiteral("FC"), m_envelope);
    const QString orderText = builder.build(m_keyAccountId, m_dealer, QStringLiteral("FT"), m_envelope);
    const QList<ETFileHandler::FileContent> orderFiles{
        {QFileInfo(folder + QStringLiteral("/Offline2.clt")), QByteArray()},
        {QFileInfo(folder + QStringLiteral("/00000000.txt")), ETOrderTxtBuilder::fileBytes(cdText)},
        {QFileInfo(folder + QStringLiteral("/order.txt")), ETOrderTxtBuilder::fileBytes(orderText)}};
    QString failed;
    QString reason;
    if (!ETFileHandler().writeFiles(orderFiles, nullptr, &failed, &reason, &journal)) {
        // A note the journal could not take is the journal's failure, not the order file's;
        // a folder that could not be synced is the folder's.
        if (failed == journal.path())
            return fail(QStringLiteral("cannot write %1: %2").arg(failed, reason));
        if (failed == folder)
            return fail(QStringLiteral("could not sync the folder %1: %2").arg(failed, reason));
        return fail(QStringLiteral("could not create %1: %2").arg(QFileInfo(failed).fileName(), reason));
    }
    // The order is in place; that its spares are gone may not last a power loss, after which
    // the next run would take the order back.
    if (const ETWriteFailure unsynced = journal.unsynced(); unsynced.failed())
        return fail(QStringLiteral("could not sync the folder %1: %2").arg(unsynced.path, unsynced.describe()));
    preparation->resetJobs();
    return true;
}
