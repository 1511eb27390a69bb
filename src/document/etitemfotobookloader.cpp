/*
 * Writes a photo product as a "fotobook" element and builds a model back, either from that element
 * or from the key map of an older order text. Both loadFotoBook overloads end in buildFotoBook,
 * both loadOrderFileFotoBook overloads in buildOrderTextFotoBook; they differ in whether the
 * picture look-ups come with an ETProjectReading. Each builder settles the product before it
 * touches the page list, so a file refused for its product leaves the pages alone. After that the
 * order is template, page count, then the contents page by page, because the contents are put on
 * pages that must exist by then.
 */
#include "document/etitemfotobookloader.h"

#include "catalog/etproductabstract.h"
#include "catalog/etproductcalendar.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttype.h"
#include "catalog/etproducttypeconfig.h"
#include "core/etlogging.h"
#include "core/etuserquestions.h"
#include "core/etversionconfig.h"
#include "core/etxmlhelpers.h"
#include "core/etxmltree.h"
#include "core/etxmlwriter.h"
#include "document/etordertextkeymap.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "document/etphotofuntext.h"
#include "document/etprojectnumbers.h"
#include "document/etprojectreading.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateconfig.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/ettheme.h"
#include "templates/etthemelist.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QRegularExpression>

#include <list>
#include <map>
#include <memory>
#include <tuple>

namespace {

// Shared by writing and reading of "startdatecalendarium"; with another format the dates in
// existing projects would no longer parse and would be replaced by the fallback in buildFotoBook.
const QString projectDateFormat = QStringLiteral("dd.MM.yyyy");

// The file's program version is newer than ours. Compared in 64 bits: a number too large
// even for them is newer still.
bool projectIsNewer(const QString &text, qint64 ownVersion)
{
    const QString trimmed = text.trimmed();
    // A file without a version counts as not newer and is loaded.
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    const qint64 version = trimmed.toLongLong(&ok);
    if (ok)
        return version > ownVersion;
    // The conversion fails for overflow as well as for text that is no number, and this pattern
    // tells them apart: twenty nines are all digits and count as newer, while "abc" or "1.2" does
    // not.
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
    return digits.match(trimmed).hasMatch();
}

// "imagedir" names a folder inside the project folder (or the folder itself); anything
// that leaves it, also through a link, is ignored.
bool projectFolderContains(const QDir &projectFolder, const QString &path)
{
    // Canonical paths have links and ".." resolved and are empty for what does not exist, so a
    // missing folder is refused by the test for empty.
    const QString folder = projectFolder.canonicalPath();
    const QString target = QFileInfo(path).canonicalFilePath();
    if (folder.isEmpty() || target.isEmpty() || !QFileInfo(target).isDir())
        return false;
    // The slash belongs to the prefix: without it "/p/book2" would pass as lying inside "/p/book".
    return target == folder || target.startsWith(folder + QLatin1Char('/'));
}

// Where a page stands among a photo book's covers.
enum class FotoBookPageRole { Inner, Back, Spine, Front };

FotoBookPageRole fotoBookPageRole(const ETPhotoFunPage *page)
{
    // The first question answered with yes decides, so for a page that answers more than one the
    // order spine, front, back is part of the result.
    if (page->isSpine())
        return FotoBookPageRole::Spine;
    if (page->isFrontCover())
        return FotoBookPageRole::Front;
    if (page->isBackCover())
        return FotoBookPageRole::Back;
    return FotoBookPageRole::Inner;
}

// The stored page for every page of the book, null where none fits. Earlier versions of the
// type file listed the front cover first and the back cover last, and the pages were stored
// in that order; so the covers are matched by the page type each element names (a front or
// back cover by its kind, of a kind that serves both the last element as the front and the
// first as the back, a kind's only element as the front) and the inner pages in their order.
// Elements without a readable type keep the order of the file.
QList<ETXmlElement> fotoBookStoredPages(const QList<ETXmlElement> &elements, const ETPhotoFunPageListModel *pages)
{
    using P = ETPhotoFunPageProperties;
    // Both ways out return exactly this many entries, with default-made elements in the gaps, so
    // the caller can use an index in the result as the page row.
    const int rows = pages->rowCount();
    QList<int> types;
    // Per cover kind: how many elements have it, and the first of them.
    QHash<int, std::pair<int, qsizetype>> kinds;
    for (const ETXmlElement &element : elements) {
        bool ok = false;
        const int type = element.attribute(QStringLiteral("type")).toInt(&ok);
        if (!ok || type <= 0) {
            // One unreadable type gives up the matching for the whole book. With 3 elements and 5
            // rows the last two entries are empty; with 7 elements and 5 rows the last two
            // elements are left out.
            QList<ETXmlElement> inOrder = elements.mid(0, rows);
            inOrder.resize(rows);
            return inOrder;
        }
        if (type & P::CoverMask) {
            auto found = kinds.find(type);
            if (found == kinds.end())
                kinds.insert(type, {1, types.size()});
            else
                ++found->first;
        }
        // Keeps types parallel to elements; the second pass reads both with the same index.
        types.append(type);
    }
    std::map<FotoBookPageRole, std::list<ETXmlElement>> covers;
    std::list<ETXmlElement> inner;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const int type = types.at(i);
        if (!(type & P::CoverMask)) {
            inner.push_back(elements.at(i));
            continue;
        }
        // Front is the start value and stays for a kind that occurs once. Two elements of one
        // shared kind at index 0 and 27 come out as back (count above 1 and index equal to the
        // first) and front. An element of the plain front cover type is front however often it
        // occurs.
        FotoBookPageRole role = FotoBookPageRole::Front;
        if (type == P::Spine)
            role = FotoBookPageRole::Spine;
        else if (type == P::BackCover)
            role = FotoBookPageRole::Back;
        else if (type != P::FrontCover && kinds.value(type).first > 1 && kinds.value(type).second == i)
            role = FotoBookPageRole::Back;
        covers[role].push_back(elements.at(i));
    }
    QList<ETXmlElement> stored;
    for (int row = 0; row < rows; ++row) {
        // Each role has its own queue and a page takes the next element of its role, so the order
        // of the roles in the file does not matter. If the book has 26 inner pages and the file 24
        // inner elements, the last two inner pages get empty entries; elements still queued after
        // the last row are not used.
        const FotoBookPageRole role = fotoBookPageRole(pages->pageAt(row));
        std::list<ETXmlElement> &source = role == FotoBookPageRole::Inner ? inner : covers[role];
        if (source.empty()) {
            stored.append(ETXmlElement());
            continue;
        }
        stored.append(source.front());
        source.pop_front();
    }
    return stored;
}

}

ETItemFotoBookLoader *ETItemFotoBookLoader::instance()
{
    static ETItemFotoBookLoader *const loader = new ETItemFotoBookLoader;
    return loader;
}

ETProductAbstract *ETItemFotoBookLoader::productFor(const ETProductType &type)
{
    ETProductRegistry *registry = ETProductRegistry::instance();
    ETProductAbstract *product = nullptr;
    switch (type.category()) {
    case ETProductType::FotoBookCategory:
        product = registry->fotoBookProduct(type, 26);
        break;
    case ETProductType::CalendarCategory:
        product = registry->calendarProduct(type);
        break;
    case ETProductType::GiftCategory:
        // The same text is tried first as a type and then as a product name.
        product = registry->productWithType(type.name(), ETProductRegistry::AllKeyAccountTypes);
        if (!product)
            product = registry->productWithName(type.name(), ETProductRegistry::AllKeyAccountTypes);
        break;
    default:
        break;
    }
    // A product without a template counts as not found, since buildFotoBook takes the pages from
    // the template; the caller then needs to test for null only.
    return product && product->photoFunTemplate() ? product : nullptr;
}

void ETItemFotoBookLoader::writeFotoBook(ETXmlWriter &writer, ETPhotoFunModel *model, const QDir &projectFolder,
                                         const ETPreparedFiles *prepared, const QString &imageFolderText,
                                         const ETPictureFiles *pictureFiles, QStringList *writtenImages)
{
    // The attributes have to come before the first page, as XML keeps them in the start of the
    // element. buildFotoBook and pictureFolder() look most of them up by these names, so a renamed
    // one reads as missing and gets its default.
    writer.startElement(QLatin1StringView("fotobook"));
    const ETProductType type = model->productType();
    writer.attribute(QLatin1StringView("version"), QLatin1StringView("1.0"));
    writer.attribute(QLatin1StringView("theme"), model->themeId());
    writer.attribute(QLatin1StringView("productname"), type.name());
    writer.attribute(QLatin1StringView("producttype"), type.code());
    writer.attribute(QLatin1StringView("fotobooksize"), type.toString());
    writer.attribute(QLatin1StringView("totalpages"), model->numberOfPages());
    writer.attribute(QLatin1StringView("normalpages"), model->numberOfNormalPages());
    writer.attribute(QLatin1StringView("covercolor"), QLatin1StringView("000000"));
    writer.attribute(QLatin1StringView("startdatecalendarium"), model->startDate().toString(projectDateFormat));
    writer.attribute(QLatin1StringView("programversion"), ETVersionConfig::instance()->versionNumber());
    qCDebug(lumoDocument).noquote() << QStringLiteral("imageDir ") + imageFolderText;
    writer.attribute(QLatin1StringView("imagedir"), imageFolderText);

    // The pages go between beginDocument and endDocument and inside the still open "fotobook"
    // element. Loading compares the number of child elements with "totalpages" and matches the
    // elements to pages, so the pages must stay direct children here.
    ETPhotoFunSVGRenderer *renderer = ETPhotoFunSVGRenderer::instance();
    renderer->beginDocument(writtenImages);
    for (const ETPhotoFunPage *page : model->pages())
        renderer->renderPage(writer, page, projectFolder, prepared, pictureFiles);
    renderer->endDocument();
    writer.endElement();
}

QDir ETItemFotoBookLoader::pictureFolder(const ETXmlElement &root, const QDir &projectFolder, const QDir &imageFolder)
{
    // A missing attribute, the word "undefined" and an empty value all mean that no folder is
    // named. Otherwise the name is joined to the project folder and checked: "pictures" is taken
    // if it exists there, "../other" falls back to the image folder given by the caller.
    const QString imageDir = root.attribute(QStringLiteral("imagedir"), QStringLiteral("undefined"));
    if (imageDir != QLatin1String("undefined") && !imageDir.isEmpty()) {
        const QString named = projectFolder.path() + QLatin1Char('/') + imageDir;
        if (projectFolderContains(projectFolder, named))
            return QDir(named);
    }
    return imageFolder;
}

bool ETItemFotoBookLoader::loadFotoBook(const ETXmlElement &root, ETPhotoFunModel *model, const QDir &projectFolder,
                                        const QDir &imageFolder)
{
    if (root.isNull() || !model)
        return false;
    // No look-ups are at hand on this way in, so null goes along; the overload below passes those
    // of the reading, together with a picture folder that is already settled.
    return buildFotoBook(root, model, projectFolder, pictureFolder(root, projectFolder, imageFolder), nullptr);
}

bool ETItemFotoBookLoader::loadFotoBook(const ETProjectReading &reading, ETPhotoFunModel *model)
{
    if (reading.root.isNull() || !model)
        return false;
    return buildFotoBook(reading.root, model, reading.file.absoluteDir(), reading.pictureFolder, &reading.pictures);
}

bool ETItemFotoBookLoader::buildFotoBook(const ETXmlElement &root, ETPhotoFunModel *model, const QDir &projectFolder,
                                         const QDir &pictures, const ETProjectPictures *looked)
{
    if (root.isNull() || !model)
        return false;
    const QString themeName = attributeString(root, QStringLiteral("theme"), QStringLiteral("normal"));
    const QString productName = attributeString(root, QStringLiteral("productname"), QStringLiteral("ALB9_30"));
    // -1 stands for a missing code; the type is then made from the name alone.
    const int code = ETProjectNumbers::intAttribute(root, QStringLiteral("producttype"), -1);
    // Comes before the product search: a newer file may name a product that is unknown here, and
    // the failure would then be given as ProductUnknown instead of FileOfNewerVersion.
    if (projectIsNewer(root.attribute(QStringLiteral("programversion")),
                       ETVersionConfig::instance()->versionNumber())) {
        qWarning().noquote() << "ETItemFotoBookLoader::loadFotoBook: written by a newer program version";
        model->setLoadFailure(ETPhotoFunModel::FileOfNewerVersion);
        return false;
    }
    const ETProductType type = code == -1 ? ETProductType(productName) : ETProductType(productName, code);

    // Everything the pages are built from is found before the model changes.
    ETProductAbstract *product = productFor(type);
    if (!product) {
        qWarning() << "ETItemFotoBookLoader::loadFotoBook kein Produkt gefunden. +DROP";
        model->setLoadFailure(ETPhotoFunModel::ProductUnknown);
        return false;
    }

    const QString dateText = root.attribute(QStringLiteral("startdatecalendarium"));
    QDate startDate = QDate::fromString(dateText, projectDateFormat);
    // Missing text and an impossible day such as 31 February both parse to an invalid date; the
    // calendar then starts on 1 January of the current year.
    if (!startDate.isValid())
        startDate = QDate(QDate::currentDate().year(), 1, 1);

    // A theme this program does not know keeps its name, so that saving writes it back; only
    // a known theme can have expired.
    const bool knownTheme = ETThemeList::instance()->contains(themeName);
    const ETTheme theme = knownTheme ? ETThemeList::instance()->theme(themeName) : ETTheme(themeName);
    // The warning does not stop the load: the expired theme still goes to initTheme below.
    if (knownTheme && theme.isExpired())
        ETUserQuestions::instance()->warnThemeBookExpired(theme.id());

    const int normalPages = ETProjectNumbers::intAttribute(root, QStringLiteral("normalpages"), 26);
    // With a count of zero or less no element is read, and the pages stay as the template and
    // theme made them.
    const int totalPages = ETProjectNumbers::intAttribute(root, QStringLiteral("totalpages"), 30);

    ETPhotoFunPageListModel *pageList = model->pageListModel();
    // The model's pages change from here on and no failure return follows, so any new check that
    // can refuse a file belongs above this line.
    pageList->setTemplate(product->photoFunTemplate(), false, nullptr);
    // The template names the format; the file's own name of the type stays.
    model->setProductType(type);
    model->setStartDate(startDate);
    // With true the count is set without a question about pages that have content, as the photo
    // book converter does when nobody asked for the conversion. The model may end up with another
    // count than the file names, which is why the reading below is bounded by the model's own
    // number.
    pageList->setNormalPageCount(normalPages, true);
    model->initTheme(theme);

    int elements = 0;
    for (ETXmlElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        ++elements;
    // A wrong count is logged and no more; the pages are still filled as far as the elements go.
    if (elements != totalPages)
        qWarning().noquote() << QStringLiteral(
                                    "ETItemFotoBookLoader::loadFotoBook XML datei enthält falsche Anzahl an <svg> "
                                    "tags. %1, erwartet: %2")
                                    .arg(elements)
                                    .arg(totalPages);

    // Pages beyond the list have nothing to take an element; elements beyond "totalpages"
    // are ignored.
    ETPhotoFunSVGRenderer *renderer = ETPhotoFunSVGRenderer::instance();
    // With "totalpages" 30 and 28 pages in the model this is 28, so pageAt() below stays within
    // the list.
    const int pages = std::min(totalPages, model->numberOfPages());
    renderer->beginDocument(nullptr, looked);
    if (type.category() == ETProductType::FotoBookCategory) {
        QList<ETXmlElement> elements;
        for (ETXmlElement child = root.firstChildElement(); !child.isNull() && elements.size() < totalPages;
             child = child.nextSiblingElement())
            elements.append(child);
        const QList<ETXmlElement> stored = fotoBookStoredPages(elements, pageList);
        // The index is the page row. If the file counts 28 pages and the book has 30, an empty
        // entry in rows 0 to 27 is still handed to the renderer, while one in row 28 or 29 is
        // passed over.
        for (int i = 0; i < stored.size(); ++i) {
            // A page the file has nothing for: emptied when the file counted it, else as built.
            if (stored.at(i).isNull() && i >= pages)
                continue;
            ETPhotoFunPage *page = pageList->pageAt(i);
            // Updates stay off while the renderer fills the page; the switch back must follow each
            // read, or the page would be left with updates disabled.
            page->setUpdatesEnabled(false);
            renderer->readPageFromSvg(stored.at(i), pageList, page, projectFolder, pictures);
            page->setUpdatesEnabled(true);
        }
    } else {
        // Other products take their elements strictly in file order, whatever type they name. Once
        // the elements run out the null one is passed on for the remaining pages.
        ETXmlElement element = root.firstChildElement();
        for (int i = 0; i < pages; ++i) {
            ETPhotoFunPage *page = pageList->pageAt(i);
            page->setUpdatesEnabled(false);
            renderer->readPageFromSvg(element, pageList, page, projectFolder, pictures);
            page->setUpdatesEnabled(true);
            if (!element.isNull())
                element = element.nextSiblingElement();
        }
    }
    renderer->endDocument();
    // Areas have a switch of their own; it is turned on for the whole book after the last page is
    // read, including areas the renderer has added.
    for (ETPhotoFunPage *page : model->pages()) {
        for (ETPhotoFunArea *area : page->areas())
            area->setUpdatesEnabled(true);
    }
    return true;
}

namespace {

const QString orderTextAlbum = QStringLiteral("[PRODUCT].[PHOTOPRODUCT].(ALBUM).");

// Reads the keys of the album with the common prefix put in front, so callers name the rest only.
// Keys for a page end in the page number; keys for a picture or text end in a suffix which
// suffixesOnPage() finds and the caller appends to the other names, as in ALWIDTH or ALROT.
class OrderTextAlbum
{
public:
    explicit OrderTextAlbum(QMap<QString, QString> keys)
        : m_keys(std::move(keys))
    {
    }

    bool has(const QString &key) const { return m_keys.contains(orderTextAlbum + key); }
    // A missing key and an empty value look alike here; has() tells them apart.
    QString text(const QString &key) const { return m_keys.value(orderTextAlbum + key); }
    // Missing keys and texts that are no number read as the default.
    int number(const QString &key, int defaultValue = 0) const
    {
        return ETProjectNumbers::toInt(text(key), defaultValue);
    }
    // Millimetres as page units; a value whose tenfold leaves the int range reads as 0.
    int units(const QString &key) const { return ETProjectNumbers::truncateToInt(double(number(key)) * 10.0); }
    // The suffixes of the keys that start with the name and whose value is the page.
    QStringList suffixesOnPage(const QString &name, int page) const
    {
        QStringList suffixes;
        const QString start = orderTextAlbum + name;
        // The map is sorted, so all keys with the prefix stand together and the walk can end at
        // the first that lacks it. The suffixes come in text order, "10" before "2", and that is
        // the order in which the items are added to the page.
        for (auto it = m_keys.lowerBound(start); it != m_keys.cend() && it.key().startsWith(start); ++it) {
            // ALPAGENUMBER also starts with ALPAGE; without this test its value 1 would put a
            // picture with the suffix "NUMBER" on page 1.
            if (it.key().endsWith(QLatin1String("ALPAGENUMBER")))
                continue;
            bool ok = false;
            // Text that is no number converts to 0 and would match page 0, hence the test of ok.
            // It stands on the right of the && because the conversion on the left sets it first.
            if (it.value().trimmed().toInt(&ok) == page && ok)
                suffixes.append(it.key().mid(start.size()));
        }
        return suffixes;
    }

private:
    QMap<QString, QString> m_keys;
};

// A picture name from an older file: its last component at "/" or "\".
QString orderTextPictureName(const QString &name)
{
    // Without a separator both searches give -1 and the name is kept whole from index 0;
    // "a/b\c.jpg" gives "c.jpg". The results "." and ".." become empty, which the callers treat as
    // no picture, so what is joined to the folder is a plain name.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString last = name.mid(cut + 1);
    return last == QLatin1String("..") || last == QLatin1String(".") ? QString() : last;
}

ETPhotoFunTemplate *orderTextColourVariant(ETPhotoFunTemplate *base, int hue, int fading)
{
    // Variants live as long as the program, like every template (never destroyed at exit);
    // one per base and colouring.
    static auto *const configs = new std::list<ETPhotoFunTemplateConfig>;
    static auto *const variants =
        new std::map<std::tuple<const ETPhotoFunTemplate *, int, int>, std::unique_ptr<ETPhotoFunTemplate>>;
    // The subscript makes an empty entry on the first request, and as variant is a reference the
    // assignment below fills the map itself. The map keeps ownership; callers get a plain pointer.
    auto &variant = (*variants)[{base, hue, fading}];
    if (!variant) {
        const ETPhotoFunTemplateConfig wanted(hue, fading);
        const ETPhotoFunTemplateConfig *config = nullptr;
        // A colouring that the grid already has uses the grid's own entry; others get a
        // configuration of their own below.
        for (const ETPhotoFunTemplateConfig &entry : ETPhotoFunTemplateConfig::colorGrid()) {
            if (entry == wanted)
                config = &entry;
        }
        if (!config) {
            // A list keeps its entries in place when it grows, so pointers given to earlier
            // templates stay valid; in a vector they could dangle.
            configs->push_back(wanted);
            config = &configs->back();
        }
        variant = std::make_unique<ETPhotoFunTemplate>(base, config);
    }
    return variant.get();
}

// The pieces end in "; " because size and colour are appended directly behind them. Number 1,
// unknown numbers and a missing key, which reads as 0, give Arial.
QString orderTextFont(int number)
{
    switch (number) {
    case 2:
        return QStringLiteral("font-family:Times New Roman; ");
    case 3:
        return QStringLiteral("font-family:Courier; ");
    case 4:
        return QStringLiteral("font-family:Tahoma; ");
    case 5:
        return QStringLiteral("font-family:Verdana; ");
    case 6:
        return QStringLiteral("font-family:Elegant Script; ");
    case 7:
        return QStringLiteral("font-family:Helvetica; ");
    default:
        return QStringLiteral("font-family:Arial; ");
    }
}

// Turns three decimal parts into six hex digits: "255,128,0" gives ff8000, and "300,-5,10" is
// clamped to ff000a. Another number of parts or one part that is no number makes the whole colour
// black.
QString orderTextColour(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return QStringLiteral("000000");
    QString colour;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        if (!ok)
            return QStringLiteral("000000");
        // The width of 2 with a zero as filler matters: a part below 16 would otherwise give one
        // digit and shorten the colour.
        colour += QStringLiteral("%1").arg(std::clamp(value, 0, 255), 2, 16, QLatin1Char('0'));
    }
    return colour;
}

}

void ETItemFotoBookLoader::lookAtOrderTextPictures(const QMap<QString, QString> &keys, const QDir &folder,
                                                   ETProjectPictures *pictures, QStringList *photos)
{
    // Every picture key of the album ("FILE", "FILE2", ...), on whatever page it stands.
    const QString start = orderTextAlbum + QStringLiteral("FILE");
    for (auto it = keys.lowerBound(start); it != keys.cend() && it.key().startsWith(start); ++it) {
        // Name and path are formed as in buildOrderTextFotoBook, so both ask about the same file.
        const QString name = orderTextPictureName(it.value());
        if (name.isEmpty())
            continue;
        const QFileInfo file(folder.filePath(name));
        // A picture used on several pages is listed once.
        if (pictures->isFile(file) && !photos->contains(file.absoluteFilePath()))
            photos->append(file.absoluteFilePath());
    }
}

bool ETItemFotoBookLoader::loadOrderFileFotoBook(const QFileInfo &file, ETPhotoFunModel *model)
{
    if (!model)
        return false;
    ETProjectPictures pictures;
    return buildOrderTextFotoBook(ETOrderTextKeyMap::read(file), file, model, &pictures);
}

bool ETItemFotoBookLoader::loadOrderFileFotoBook(const ETProjectReading &reading, ETPhotoFunModel *model)
{
    if (!model)
        return false;
    // A copy, because the reading is const while the builder takes the look-ups by a pointer that
    // is not.
    ETProjectPictures pictures = reading.pictures;
    return buildOrderTextFotoBook(reading.orderText, reading.file, model, &pictures);
}

// Works in a fixed order: type and product are checked, the page list gets template and length,
// the covers their colour, the pages are emptied, and then each legacy page receives background,
// pictures and texts. Pictures go before texts because both draw on the same limit of areas.
// Content that has no page is put into one message at the end, and the load still succeeds.
bool ETItemFotoBookLoader::buildOrderTextFotoBook(const QMap<QString, QString> &keys, const QFileInfo &file,
                                                  ETPhotoFunModel *model, ETProjectPictures *pictures)
{
    const OrderTextAlbum album(keys);
    // An empty key map ends here too, so a file that yielded no keys is given as unreadable.
    if (!album.has(QStringLiteral("TYPE"))) {
        model->setLoadFailure(ETPhotoFunModel::FileUnreadable);
        return false;
    }
    const QString typeText = album.text(QStringLiteral("TYPE"));
    const ETProductType type(typeText);
    ETProductAbstract *product = ETProductRegistry::instance()->fotoBookProduct(type, 26);
    if (!product || !product->photoFunTemplate()) {
        qWarning() << "ETItemFotoBookLoader::loadOrderFileFotoBook kein Produkt gefunden. +DROP";
        model->setLoadFailure(ETPhotoFunModel::ProductUnknown);
        return false;
    }
    const int clamp = type.productTypeConfig()->normalPageHorizontalClamp(type);
    // For these types the picture and text of page 0 go into frames that the front cover already
    // has; for others they become new areas on the first row.
    const bool coverBook = typeText.contains(QLatin1String("ALB6")) || typeText.contains(QLatin1String("ALB7"))
        || typeText.contains(QLatin1String("ALB8"));
    const QDir folder = file.absoluteDir();
    ETPhotoFunTemplateRegistry *templates = ETPhotoFunTemplateRegistry::instance();

    ETPhotoFunPageListModel *pages = model->pageListModel();
    pages->setTemplate(product->photoFunTemplate(), false, nullptr);
    // Just the value "1" shows the page numbers; without the key the page list keeps its own
    // setting.
    if (album.has(QStringLiteral("ALPAGENUMBER")))
        pages->setPageNumbersVisible(album.text(QStringLiteral("ALPAGENUMBER")) == QLatin1String("1"));
    const int maxPage = album.number(QStringLiteral("ALMAXPAGE"));
    // The work is done in the condition. When addMissingPages() returns false the book stays
    // shorter than the file, and lastPage and the message at the end deal with the rest.
    while (pages->normalPageCount() < maxPage && pages->addMissingPages()) {
    }

    // Takes a null template and a missing cover alike, so the result of a template search can be
    // passed in untested.
    auto applyToCovers = [pages](ETPhotoFunTemplate *photoFunTemplate) {
        for (ETPhotoFunPage *cover : {pages->frontCover(), pages->backCover()}) {
            if (cover && photoFunTemplate)
                cover->setTemplate(photoFunTemplate, 0);
        }
    };
    if (album.has(QStringLiteral("ALCOLOR"))) {
        const int colour = album.number(QStringLiteral("ALCOLOR"));
        const QString name = colour == 2 ? QStringLiteral("clamp-ff0000")
            : colour == 3               ? QStringLiteral("clamp-0000ff")
                                        : QStringLiteral("clamp-000000");
        applyToCovers(templates->findTemplate(name));
    }

    // Legacy page 0 is the cover and keeps the literal indexes of each step; a book without
    // covers has no page for it. Legacy page n lies on the book's inner page n, its
    // pictures, texts and background together, however many cover rows come before it.
    const QList<ETPhotoFunPage *> inner = pages->normalPages();
    // Null for an empty list as well as for a book whose first row is no cover.
    ETPhotoFunPage *coverRow = pages->pageAt(0) && pages->pageAt(0)->isCover() ? pages->pageAt(0) : nullptr;
    // Page 1 is entry 0 of the inner pages. value() gives null past the end, so each use has to
    // test the result.
    auto legacyPage = [coverRow, &inner](int n) { return n == 0 ? coverRow : inner.value(n - 1); };
    // The older file measures from the spread's left edge: its odd pages stand on the right
    // half, behind the binding's clamp. Whatever side the page takes in the book, the picture
    // keeps its place on it.
    auto spreadOffset = [clamp](int n, const ETPhotoFunPage *target) {
        // For a page 2100 wide and a clamp of 50, page 3 is odd and its items move left by 2150,
        // while page 4 has an x offset of 0.
        const bool rightHalf = n % 2 == 1;
        return QPoint(rightHalf ? target->size().width() + clamp : 0, target->pageBundle().position(target).y());
    };
    // A file with 40 pages and a book with 26 inner pages give 26; both loops below include this
    // number and start at the cover, page 0.
    const int lastPage = int(std::min<qsizetype>(maxPage, inner.size()));
    // Done for all pages before anything is placed. A text box left over from the template could
    // otherwise be found by the merge search below and take a text from the file.
    for (int n = 0; n <= lastPage; ++n) {
        if (ETPhotoFunPage *page = legacyPage(n))
            page->removeAllAreas();
    }
    for (int n = 0; n <= lastPage; ++n) {
        const QString suffix = QString::number(n);
        ETPhotoFunTemplate *rear = nullptr;
        // The first character of the stored id is dropped before the conversion, so "X12" is
        // looked up as 12.
        if (album.has(QStringLiteral("ALREARID") + suffix))
            rear = templates->findByMulticolorId(
                ETProjectNumbers::toInt(album.text(QStringLiteral("ALREARID") + suffix).mid(1), 0));
        if (!rear)
            rear = templates->findTemplate(QStringLiteral("Weiß"));
        // -1 means not given. One of the two values is enough for a coloured variant; the other
        // then goes along as -1.
        const int hue = album.number(QStringLiteral("ALREARHUE") + suffix, -1);
        const int fading = album.number(QStringLiteral("ALREARFADING") + suffix, -1);
        if (rear && (hue != -1 || fading != -1))
            rear = orderTextColourVariant(rear, hue, fading);
        if (rear) {
            // The background of page 0 goes to front and back cover alike, whereas its pictures
            // and texts go to a single page.
            if (n == 0)
                applyToCovers(rear);
            else if (ETPhotoFunPage *page = legacyPage(n))
                page->setTemplate(rear, 0);
        }

        // Pictures and texts placed on this page; past the bound the rest of it is skipped,
        // said once.
        int placed = 0;
        bool full = false;
        // Pictures and texts share one count, as placed runs on from the first loop into the
        // second, and full keeps the message to one even when both loops meet the limit. Texts
        // merged into an existing box and items put into frames of the front cover do not count.
        auto roomLeft = [&]() {
            if (placed < MaxAreasPerPage)
                return true;
            if (!full)
                qWarning().noquote() << QStringLiteral("%1: page %2 has more than %3 areas, the rest of it is skipped")
                                            .arg(file.absoluteFilePath(), QString::number(n),
                                                 QString::number(MaxAreasPerPage));
            full = true;
            return false;
        };

        for (const QString &s : album.suffixesOnPage(QStringLiteral("ALPAGE"), n)) {
            if (!roomLeft())
                break;
            // The first picture's file key has no number: suffix "1" reads FILE, suffix "2" reads
            // FILE2. The other keys keep the 1, as in ALWIDTH1.
            const QString name = orderTextPictureName(album.text(s == QLatin1String("1") ? QStringLiteral("FILE")
                                                                                         : QStringLiteral("FILE") + s));
            const QFileInfo pictureFile(folder.filePath(name));
            // A null picture does not skip the entry: outside the front cover an empty frame still
            // takes its place on the page. An empty name is tested separately, since joined to the
            // folder it would give the folder itself.
            ETImage *picture = name.isEmpty() || !pictures->isFile(pictureFile)
                ? nullptr
                : ETItemRegistry::imageForListedFile(pictureFile.absoluteFilePath());
            // A file that has not answered yet is left out, as a missing one is.
            if (picture && picture->sizeAwaited())
                picture = nullptr;
            const double aspect = picture ? picture->aspectRatio() : 0.0;
            const int w = album.units(QStringLiteral("ALWIDTH") + s);
            // A picture of unknown proportions is placed square.
            const double height = aspect > 0 ? w / aspect : double(w);
            const int h = ETProjectNumbers::truncateToInt(height);
            // The file gives the centre, the frame needs its corner. With centre 1500, 1000, width
            // 1200 and aspect 1.5 the height is 800 and the corner 901, 601. The sums run in
            // double, so that a value outside the int range reaches truncateToInt instead of
            // overflowing.
            int x = ETProjectNumbers::truncateToInt(double(album.units(QStringLiteral("ALPOS_X") + s)) - w / 2 + 1);
            int y = ETProjectNumbers::truncateToInt(album.units(QStringLiteral("ALPOS_Y") + s) - height * 0.5 + 1);
            const int rotation = album.number(QStringLiteral("ALROT") + s);
            ETPhotoFunPage *target = nullptr;
            if (n == 0 && coverBook) {
                ETPhotoFunPage *front = pages->frontCover();
                if (!front)
                    continue;
                QString titleName = QStringLiteral("titlepage-") + type.toString();
                if (aspect <= 0)
                    titleName += QStringLiteral("-3");
                // Has to come before the search for the frame, so that the search sees the title
                // template's areas. If there is no template of that name, the cover is searched as
                // it stands.
                if (ETPhotoFunTemplate *title = templates->findTemplate(titleName))
                    front->setTemplate(title, 0);
                auto *frame = qobject_cast<ETPhotoFunImage *>(front->areas().nextImageArea(nullptr));
                if (!frame) {
                    qWarning() << "ETItemFotoBookLoader::loadOrderFileFotoBook firstImageArea auf FrontCover konnte "
                                  "nicht gefunden werden.";
                    continue;
                }
                frame->setETImage(picture, false, false);
                continue;
            }
            target = legacyPage(n);
            if (!target)
                continue;
            if (n == 0) {
                // On the cover row the page's own position within its bundle is taken off; for the
                // other pages spreadOffset() works out the half of the spread from the page
                // number.
                const QPoint position = target->pageBundle().position(target);
                x -= position.x();
                y -= position.y();
            } else {
                const QPoint offset = spreadOffset(n, target);
                x -= offset.x();
                y -= offset.y();
            }
            auto *frame = new ETPhotoFunImage(target, QRect(x, y, w, h), rotation, true);
            if (picture)
                frame->setETImage(picture, false, false);
            target->addArea(frame, true);
            ++placed;
        }

        for (const QString &s : album.suffixesOnPage(QStringLiteral("ALTEXTPAGE"), n)) {
            if (!roomLeft())
                break;
            const int w = album.units(QStringLiteral("ALTEXTWIDTH") + s);
            const int h = album.units(QStringLiteral("ALTEXTHEIGHT") + s);
            // Positions are centres here too, but the height comes from the file instead of from
            // an aspect ratio.
            int x = ETProjectNumbers::truncateToInt(double(album.units(QStringLiteral("ALTEXTPOS_X") + s)) - w / 2 + 1);
            int y = ETProjectNumbers::truncateToInt(double(album.units(QStringLiteral("ALTEXTPOS_Y") + s)) - h / 2 + 1);
            const int rotation = album.number(QStringLiteral("ALTEXTROT") + s);
            const QString align = album.text(QStringLiteral("ALTEXTALIGN") + s);
            const QString alignment = align.startsWith(QLatin1Char('C'))   ? QStringLiteral(" align=\"center\"")
                : align.startsWith(QLatin1Char('R'))                      ? QStringLiteral(" align=\"right\"")
                                                                           : QStringLiteral(" align=\"left\"");
            // Without font, size and colour keys the text is Arial, 14 pt and black.
            const QString style = orderTextFont(album.number(QStringLiteral("ALFREETEXTFONT") + s))
                + QStringLiteral("font-size:%1pt; ").arg(album.number(QStringLiteral("ALFONTSIZE") + s, 14))
                + QStringLiteral("color:#%1; ")
                      .arg(album.has(QStringLiteral("ALFONTCOLOR") + s)
                               ? orderTextColour(album.text(QStringLiteral("ALFONTCOLOR") + s))
                               : QStringLiteral("000000"));
            // The text is the customer's own: markup in it stays text.
            QString html = QStringLiteral("<div") + alignment + QStringLiteral("><span style=\"") + style
                + QStringLiteral("\">") + album.text(QStringLiteral("ALFREETEXT") + s).toHtmlEscaped()
                + QStringLiteral("</span></div>");
            // The file writes a line break as the two characters backslash and n. They are
            // replaced after the escaping, which would otherwise turn the inserted break into
            // visible text.
            html.replace(QStringLiteral("\\n"), QStringLiteral("<BR />"));

            if (n == 0 && coverBook) {
                // The title goes with the cover photo onto the front cover.
                ETPhotoFunPage *page = pages->frontCover();
                if (auto *text = page ? qobject_cast<ETPhotoFunText *>(page->areas().nextTextArea(nullptr)) : nullptr)
                    text->setText(html);
                continue;
            }
            ETPhotoFunPage *target = legacyPage(n);
            if (!target)
                continue;
            if (n == 0) {
                const QPoint position = target->pageBundle().position(target);
                x -= position.x() + target->geometry().outerSize().width();
                y -= position.y();
            } else {
                const QPoint offset = spreadOffset(n, target);
                x -= offset.x();
                y -= offset.y();
            }
            const QRect rect(x, y, w, h);
            // A text with the same rectangle and rotation as a box already on the page is appended
            // to that box, so several entries at one place become one area instead of lying on top
            // of each other.
            ETPhotoFunText *merged = nullptr;
            const ETPhotoFunAreaList texts = target->areasOfType(ETPhotoFunArea::TextType);
            for (qsizetype i = 0; i < std::min<qsizetype>(49, texts.size()) && !merged; ++i) {
                auto *candidate = qobject_cast<ETPhotoFunText *>(texts.at(i));
                if (candidate && candidate->rotation() == rotation && candidate->isPositionRect(rect))
                    merged = candidate;
            }
            if (merged) {
                merged->setText(merged->text() + html);
                continue;
            }
            auto *text = new ETPhotoFunText(target, rect, rotation, false);
            text->setText(html);
            target->addArea(text, true);
            ++placed;
        }
    }
    // What the book has no page for is named, never dropped silently.
    QStringList notTaken;
    // Asks for the same page that the loops above used for page 0: the front cover for a cover
    // book, the first row otherwise. A file with nothing on page 0 gives no message.
    const bool noPageForTheCover = coverBook ? !pages->frontCover() : !coverRow;
    if (noPageForTheCover
        && !(album.suffixesOnPage(QStringLiteral("ALPAGE"), 0).isEmpty()
             && album.suffixesOnPage(QStringLiteral("ALTEXTPAGE"), 0).isEmpty()))
        notTaken << QCoreApplication::translate("ETItemFotoBookLoader",
                                                "Die Seite 0 der Datei, ihr Einband, wurde nicht übernommen: das "
                                                "Fotobuch hat keinen Einband.");
    // With 40 pages in the file and 26 in the book the message names pages 27 to 40 and the limit
    // of 26.
    if (maxPage > lastPage)
        notTaken << pagesNotTakenText(lastPage + 1, maxPage, lastPage);
    // The book is complete by now, so this informs the customer and does not decide about the
    // load.
    if (!notTaken.isEmpty())
        ETUserQuestions::instance()->askLoadFotoBookFile(notTaken.join(QLatin1Char('\n')));
    return true;
}

QString ETItemFotoBookLoader::pagesNotTakenText(int first, int last, int bookPages)
{
    // Both ends are included, so equal numbers mean one page and take the singular text.
    if (first == last)
        return QCoreApplication::translate("ETItemFotoBookLoader",
                                           "Die Seite %1 der Datei wurde nicht übernommen: das Fotobuch hat "
                                           "höchstens %2 Seiten.")
            .arg(first)
            .arg(bookPages);
    // Each arg() call fills the lowest marker still open, so the calls must keep the order first,
    // last, limit.
    return QCoreApplication::translate("ETItemFotoBookLoader",
                                       "Die Seiten %1 bis %2 der Datei wurden nicht übernommen: das Fotobuch hat "
                                       "höchstens %3 Seiten.")
        .arg(first)
        .arg(last)
        .arg(bookPages);
}
