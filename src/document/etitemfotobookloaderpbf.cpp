/*
 * Builds the pages of an ETPhotoFunModel from a "photobook_def" tree. loadPbfFotoBook clears the
 * results of the previous run, picks the product, grows the page list and gives each "page_def" to
 * loadPbfFotoPage, which passes its print areas to loadPrintDef; from there frames, labels and
 * backgrounds reach the pages. The row index is handed on from spread to spread, so the order in
 * the file decides which page is filled. Trouble met on the way rarely stops the import: it is
 * kept in members, which summaryText turns into one message at the end. lookAtPictures resolves
 * files through the same pictureFileOf as the import, so both arrive at the same paths.
 */
#include "document/etitemfotobookloaderpbf.h"

#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttype.h"
#include "core/etuserquestions.h"
#include "core/etxmlconfig.h"
#include "document/etitemfotobookloader.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofuntext.h"
#include "document/etprojectnumbers.h"
#include "document/etprojectreading.h"
#include "items/etimage.h"
#include "items/etimageloader.h"
#include "items/etitemregistry.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDomNamedNodeMap>
#include <QDomNodeList>
#include <QRegularExpression>

#include <set>

namespace {

// Millimetres of the file as page units.
int pbfUnits(const QDomElement &element, const QString &name)
{
    // One millimetre is ten units, and the fraction is cut off, not rounded: 12.37 becomes 123.7
    // and then 123. A missing attribute counts as 0.
    return ETProjectNumbers::truncateToInt(ETProjectNumbers::doubleAttribute(element, name, 0.0) * 10.0);
}

// A box as the file gives it, by its centre. Users derive the left and top edge as centre minus
// half the size, in whole units.
struct PbfBox {
    int centreX = 0;
    int centreY = 0;
    int width = 0;
    int height = 0;
};

PbfBox pbfBox(const QDomElement &element)
{
    return {pbfUnits(element, QStringLiteral("client_h_center")), pbfUnits(element, QStringLiteral("client_v_center")),
            pbfUnits(element, QStringLiteral("client_h_size")), pbfUnits(element, QStringLiteral("client_v_size"))};
}

// Only logs: an attribute outside the known set never stops the import. The text needs a %1 for
// the attribute's name.
void pbfWarnAttributes(const QDomElement &element, const std::set<QString> &known, const QString &text)
{
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QString name = attributes.item(i).nodeName();
        if (!known.count(name))
            qWarning().noquote() << text.arg(name);
    }
}

// A file name of an older program: its last component at "/" or "\".
QString pbfFileName(const QString &name)
{
    // lastIndexOf gives -1 where there is no separator, so cut + 1 is 0 and the whole name stays.
    // Both separators are searched because Qt does not split at a backslash on every platform:
    // "C:\Bilder\a.jpg" gives "a.jpg" everywhere.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString last = name.mid(cut + 1);
    // These two would name a folder instead of a file in it. The empty result is treated as an
    // unsupported file by pictureFileOf.
    return last == QLatin1String("..") || last == QLatin1String(".") ? QString() : last;
}

// "#BBGGRR" as the style colour "RRGGBB"; empty for anything else.
QString pbfColour(const QString &text)
{
    // Static, so that the pattern is compiled once for all labels.
    static const QRegularExpression colour(QStringLiteral("^#([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})$"));
    const QRegularExpressionMatch match = colour.match(text.trimmed());
    if (!match.hasMatch())
        return QString();
    // The first and last pair change places: "#FF8000" is captured as FF, 80, 00 and returned as
    // "0080FF".
    return match.captured(3) + match.captured(2) + match.captured(1);
}

// Gives a whole attribute with a leading space, so html can put it straight behind "<div". Text
// that is no number counts as 0 and, like any other value, gives no attribute.
QString pbfAlignment(const QString &text)
{
    switch (ETProjectNumbers::toInt(text, 0)) {
    case 1:
        return QStringLiteral(" align=\"left\"");
    case 2:
        return QStringLiteral(" align=\"right\"");
    case 3:
        return QStringLiteral(" align=\"center\"");
    default:
        return QString();
    }
}

QString pbfNumber(double value)
{
    // Six significant digits without trailing zeros: 12.0 becomes "12" and 10.5 stays "10.5".
    return QString::number(value, 'g', 6);
}

// The pieces of a label's markup, each complete with its own separator so that html only has to
// join them. Without a "font" element they all stay empty and the text gets a plain div and span.
struct PbfStyle {
    QString alignment;
    QString family;
    QString size;
    QString colour;

    // The style of a "font": its name escaped, its size and colour from parsed numbers.
    void read(const QDomElement &font, bool scaled)
    {
        alignment = pbfAlignment(font.attribute(QStringLiteral("alignment")));
        // The name comes from the file and ends up inside a quoted style attribute; escaping turns
        // a quote in it into an entity, so it cannot end the attribute early.
        family = QStringLiteral("font-family:") + font.attribute(QStringLiteral("name")).toHtmlEscaped()
            + QStringLiteral("; ");
        bool ok = false;
        // The number is read with a decimal point whatever the system's language is.
        const double points = font.attribute(QStringLiteral("size")).trimmed().toDouble(&ok);
        size.clear();
        if (ok && qIsFinite(points)) {
            // Labels inside the book are set a little smaller than the older program did.
            size = scaled ? QStringLiteral("font-size:%1pt; ").arg(ETProjectNumbers::truncateToInt(0.9 * points))
                          : QStringLiteral("font-size:%1pt; ").arg(pbfNumber(points));
        }
        const QString rgb = pbfColour(font.attribute(QStringLiteral("color")));
        colour = rgb.isEmpty() ? QString() : QStringLiteral("color:#") + rgb;
    }

    // The text is inserted as it is, so the caller must pass it escaped already, as loadText
    // returns it.
    QString html(const QString &text) const
    {
        return QStringLiteral("<div") + alignment + QStringLiteral("><span style=\"") + family + size + colour
            + QStringLiteral("\">") + text + QStringLiteral("</span></div>");
    }
};

QString pbfCoverTemplate(const QString &fileName)
{
    // The order matters: the first word found anywhere in the file name wins, with upper and lower
    // case told apart. A name with both "Black" and "Red" takes the first rule.
    const std::pair<const char *, const char *> rules[] = {
        {"Black", "clamp-000000"}, {"White", "Schwarzer Einband"}, {"Blue", "clamp-0000ff"},
        {"Red", "clamp-ff0000"},   {"Bordeaux", "clamp-ff0000"},
    };
    for (const auto &rule : rules) {
        if (fileName.contains(QLatin1String(rule.first)))
            return QLatin1String(rule.second);
    }
    // Also the result for an empty name, which is what loadPbfFotoPage passes when the cover photo
    // has no "file" element.
    return QStringLiteral("clamp-000000");
}

QString pbfBookSize(const QString &productId)
{
    if (productId == QLatin1String("Photobooks.A5"))
        return QStringLiteral("A5");
    if (productId == QLatin1String("Photobooks.Sqr21"))
        return QStringLiteral("21x21cm");
    if (productId == QLatin1String("Photobooks.A4"))
        return QStringLiteral("A4");
    // Every other product id, a missing one included, is read as the smallest size instead of
    // being refused.
    return QStringLiteral("A6");
}

}

ETItemFotoBookLoaderPBF *ETItemFotoBookLoaderPBF::instance()
{
    // Created at the first call and kept until the program ends. All imports share its members, so
    // one must be finished before the next begins; the static lookAtPictures does not touch them.
    static ETItemFotoBookLoaderPBF *const loader = new ETItemFotoBookLoaderPBF;
    return loader;
}

QString ETItemFotoBookLoaderPBF::summaryText() const
{
    // Page numbers count from 1, so 0 can stand for "none left out".
    const QString pages = m_firstPageNotTaken > 0
        ? ETItemFotoBookLoader::pagesNotTakenText(m_firstPageNotTaken, m_lastPageNotTaken, m_bookPages)
        : QString();
    // With pages missing but no flag set, the sentence about the pages stands alone, without the
    // introduction about elements.
    if (!m_unsupportedPictures && !m_picturesOutsidePage && !m_textsMayBeCut)
        return pages;
    QString text = QCoreApplication::translate("ETItemFotoBookLoaderPBF",
                                               "Nicht alle Elemente des Fotobuchs konnten korrekt geladen werden.\n"
                                               "Bitte prüfen Sie \n");
    if (m_unsupportedPictures)
        text += QCoreApplication::translate("ETItemFotoBookLoaderPBF", "\n- nicht unterstützte Bilddatei-Typen");
    if (m_picturesOutsidePage)
        text += QCoreApplication::translate("ETItemFotoBookLoaderPBF",
                                            "\n- Bilder, die außerhalb einer Seite liegen, oder darüber hinausragen");
    if (m_textsMayBeCut)
        text += QCoreApplication::translate("ETItemFotoBookLoaderPBF",
                                            "\n- Texte, die aufgrund der Schriftgröße nicht vollständig angezeigt "
                                            "werden");
    if (!pages.isEmpty())
        text += QStringLiteral("\n\n") + pages;
    return text;
}

bool ETItemFotoBookLoaderPBF::loadPbfFile(const ETProjectReading &reading, ETPhotoFunModel *model)
{
    // A null root means that the reading beforehand brought no document.
    if (reading.olderBook.isNull()) {
        qWarning().noquote() << QStringLiteral("Could not open config file: %1").arg(reading.file.absoluteFilePath());
        return false;
    }
    return loadPbfFotoBook(reading.olderBook, model, reading.file, reading.pictures);
}

QDir ETItemFotoBookLoaderPBF::pictureFolder(const QFileInfo &file)
{
    // completeBaseName drops only the last suffix: "Urlaub.2010.pbf" leads to
    // "Urlaub.2010-Dateien".
    return QDir(file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral("-Dateien"));
}

void ETItemFotoBookLoaderPBF::lookAtPictures(const QDomElement &root, const QDir &pictureFolder,
                                             ETProjectPictures *pictures, QStringList *photos)
{
    // The files of the photos of every print area, the cover's too (loadPhotoDef).
    const QDomNodeList areas = root.elementsByTagName(QStringLiteral("picture_def"));
    // Only photos inside a "picture_def" are visited. A "photo_def" directly under a page or print
    // area names a cover or background template, not a picture file of the customer.
    for (int i = 0; i < areas.count(); ++i) {
        for (QDomElement photo = areas.at(i).firstChildElement(QStringLiteral("photo_def")); !photo.isNull();
             photo = photo.nextSiblingElement(QStringLiteral("photo_def"))) {
            for (QDomElement file = photo.firstChildElement(QStringLiteral("file")); !file.isNull();
                 file = file.nextSiblingElement(QStringLiteral("file"))) {
                // Needed for the call but not used here; the import finds unsupported types again
                // and sets its flag in loadFileElement.
                bool unsupported = false;
                const QString path = pictureFileOf(file, pictureFolder, pictures, &unsupported);
                // A photo used on several pages is listed once, at the place of its first use.
                if (!path.isEmpty() && !photos->contains(path))
                    photos->append(path);
            }
        }
    }
}

bool ETItemFotoBookLoaderPBF::loadPbfFotoBook(const QDomElement &root, ETPhotoFunModel *model, const QFileInfo &file)
{
    // For a tree whose picture files were not looked at beforehand: the run starts with an empty
    // record.
    return loadPbfFotoBook(root, model, file, ETProjectPictures());
}

bool ETItemFotoBookLoaderPBF::loadPbfFotoBook(const QDomElement &root, ETPhotoFunModel *model, const QFileInfo &file,
                                              const ETProjectPictures &looked)
{
    // Everything a former import left is cleared before the first return, so that a failed import
    // does not show old flags. m_bookPages needs no reset: it is read only when
    // m_firstPageNotTaken is set, and both are set together.
    m_pictures = looked;
    m_unsupportedPictures = false;
    m_picturesOutsidePage = false;
    m_textsMayBeCut = false;
    m_firstPageNotTaken = 0;
    m_lastPageNotTaken = 0;
    m_path = file.absoluteFilePath();
    if (root.isNull() || !model) {
        qWarning() << "Could not read rootElement.";
        return false;
    }
    if (root.tagName() != QLatin1String("photobook_def")) {
        qWarning().noquote() << QStringLiteral("unexpected root tag %1 instead of photobook_def.").arg(root.tagName());
        return false;
    }
    // The two page counts are known but not used; the number of pages follows from the "page_def"
    // elements below.
    pbfWarnAttributes(root, {QStringLiteral("product_id"), QStringLiteral("min_page_count"),
                             QStringLiteral("max_page_count")},
                      QStringLiteral("ETItemFotoBookLoaderPBF::loadPbfFotoBook: unexpected attribute of "
                                     "photobook_def (%1)."));

    const ETProductType type(pbfBookSize(root.attribute(QStringLiteral("product_id"))));
    ETProductFotoBook *product = ETProductRegistry::instance()->fotoBookProduct(type, 26);
    // Tested before the page list is touched. The reason is left on the model, since the return
    // value alone does not tell a wrong root from an unknown product.
    if (!product || !product->photoFunTemplate()) {
        qWarning() << "ETItemFotoBookLoaderPBF::loadPbfFotoBook kein Produkt gefunden. +DROP";
        model->setLoadFailure(ETPhotoFunModel::ProductUnknown);
        return false;
    }

    ETPhotoFunPageListModel *pages = model->pageListModel();
    pages->setTemplate(product->photoFunTemplate(), false, nullptr);
    // Two inner pages at least, and two more for each "page_def" with the tag "7": three of them
    // ask for 8 pages.
    int wanted = 2;
    for (QDomElement child = root.firstChildElement(QStringLiteral("page_def")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("page_def"))) {
        const bool twoPages = child.attribute(QStringLiteral("tag")) == QLatin1String("7");
        // Stops counting shortly before the largest int, so that the addition cannot overflow.
        if (twoPages && wanted < std::numeric_limits<int>::max() - 2)
            wanted += 2;
    }
    // The pages must exist before the spreads are read, because loadPrintDef only looks rows up
    // and adds none. The loop also ends when addMissingPages refuses; spreads beyond that point
    // are then counted as not taken.
    while (pages->normalPageCount() < wanted && pages->addMissingPages()) {
    }
    model->initTheme(ETThemeList::instance()->theme(QStringLiteral("normal")));

    const QDir pictures = pictureFolder(file);
    // pageIndex is the row of the spread's first page and is moved on by loadPbfFotoPage. position
    // counts every child element, skipped ones too, and serves only the log.
    int pageIndex = 0;
    int position = 0;
    for (QDomElement child = root.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement(), ++position) {
        if (child.tagName() == QLatin1String("document_elements"))
            continue;
        if (child.tagName() == QLatin1String("page_def")) {
            // A page that cannot be read is logged and the rest of the book is still imported.
            if (!loadPbfFotoPage(child, pages, pageIndex, pictures))
                qWarning().noquote()
                    << QStringLiteral("ETItemFotoBookLoaderPBF::loadPbfFotoBook: could not read page %1).")
                           .arg(position);
            continue;
        }
        qWarning().noquote()
            << QStringLiteral("ETItemFotoBookLoaderPBF::loadPbfFotoBook: unexpected subnode of photobook_def (%1).")
                   .arg(child.tagName());
    }

    const QString summary = summaryText();
    // Shown once after the last page, when all flags are final. The import still counts as a
    // success, whatever had to be left out.
    if (!summary.isEmpty())
        ETUserQuestions::instance()->askLoadFotoBookFile(summary);
    return true;
}

// Reads one spread and moves the index on whatever its children held, so an empty spread uses up
// its rows too. With the first inner page in row 3 the index runs 0, max(2, 3) = 3, 5, 7.
bool ETItemFotoBookLoaderPBF::loadPbfFotoPage(const QDomElement &pageDef, ETPhotoFunPageListModel *pageList,
                                              int &pageIndex, const QDir &pictureFolder)
{
    if (pageDef.isNull()) {
        qWarning() << "Could not read page element.";
        return false;
    }
    if (pageDef.tagName() != QLatin1String("page_def")) {
        qWarning().noquote() << QStringLiteral("unexpected page tag %1 instead of page_def.").arg(pageDef.tagName());
        return false;
    }
    // The size of the whole spread, not of one page; loadPrintDef needs its width to shift the
    // areas.
    const QSize spread(pbfUnits(pageDef, QStringLiteral("client_h_size")),
                       pbfUnits(pageDef, QStringLiteral("client_v_size")));
    pbfWarnAttributes(pageDef, {QStringLiteral("client_h_size"), QStringLiteral("client_v_size"), QStringLiteral("tag"),
                                QStringLiteral("fixed")},
                      QStringLiteral("ETItemFotoBookLoaderPBF::loadPbfFotoPage: unexpected attribute of "
                                     "page_def (%1)."));
    // Children are taken in file order. Both a "photo_def" here and a "print_def" with tag 0 set
    // the front cover's template, so the later of the two is applied last. The result of
    // loadPrintDef is not used: one bad area does not stop the spread.
    for (QDomElement child = pageDef.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("print_def")) {
            loadPrintDef(child, pageList, pageIndex, spread, pictureFolder);
        } else if (child.tagName() == QLatin1String("photo_def")) {
            const QString name =
                pbfCoverTemplate(child.firstChildElement(QStringLiteral("file")).attribute(QStringLiteral("filename")));
            ETPhotoFunTemplate *cover = ETPhotoFunTemplateRegistry::instance()->findTemplate(name);
            // Front and back get the same template. A book without one of the covers, or a name
            // the registry does not know, changes nothing.
            for (ETPhotoFunPage *page : {pageList->frontCover(), pageList->backCover()}) {
                if (page && cover)
                    page->setTemplate(cover, 0);
            }
        } else {
            qWarning().noquote()
                << QStringLiteral("ETItemFotoBookLoaderPBF::loadPbfFotoPage: unexpected subnode of page_def (%1).")
                       .arg(child.tagName());
        }
    }
    // The first spread is the cover's; the following ones hold the inner pages from the
    // book's first inner page on, however many cover rows come before it.
    pageIndex = std::max(pageIndex + 2, pageList->indexOf(pageList->firstPage()));
    return true;
}

// Reads one print area. Its tag selects the target: 0 is the front cover, 1 the page at the index,
// 2 the page after it; other tags are passed over without an error.
bool ETItemFotoBookLoaderPBF::loadPrintDef(const QDomElement &printDef, ETPhotoFunPageListModel *pageList,
                                           int pageIndex, const QSize &spreadSize, const QDir &pictureFolder)
{
    if (printDef.isNull()) {
        qWarning() << "Could not read area element.";
        return false;
    }
    if (printDef.tagName() != QLatin1String("print_def"))
        return false;
    const int centreX = pbfUnits(printDef, QStringLiteral("client_h_center"));
    // Cut to whole millimetres before the conversion, unlike pbfUnits: 148.7 becomes 148 and then
    // 1480, not 1487.
    const int height = ETProjectNumbers::truncateToInt(
                           double(ETProjectNumbers::truncateToInt(
                               ETProjectNumbers::doubleAttribute(printDef, QStringLiteral("client_v_size"), 0.0)))
                           * 10.0);
    const int tag = ETProjectNumbers::intAttribute(printDef, QStringLiteral("tag"), -1);

    if (tag == 0) {
        ETPhotoFunPage *front = pageList->frontCover();
        if (!front)
            return true;
        QString name = QStringLiteral("titlepage-") + pageList->productType().toString();
        // Compares the area's height with its horizontal centre. A centre of 105 mm gives 1050,
        // and with a height of 1480 the suffix is added; a centre of 157.5 mm gives 1575 and the
        // plain name stays.
        if (height >= centreX)
            name += QStringLiteral("-3");
        // An unknown name keeps the present template. This comes before the text and image areas
        // are looked up, so that they are those of the page with its final template.
        if (ETPhotoFunTemplate *title = ETPhotoFunTemplateRegistry::instance()->findTemplate(name))
            front->setTemplate(title, 0);
        const QDomElement label = printDef.firstChildElement(QStringLiteral("label_def"));
        if (!label.isNull()) {
            QString text;
            PbfStyle style;
            // Text and font are collected first and joined afterwards, because they may come in
            // either order.
            for (QDomElement child = label.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
                if (child.tagName() == QLatin1String("text"))
                    text = loadText(child);
                else if (child.tagName() == QLatin1String("font"))
                    style.read(child, false);
            }
            // The title goes into the first text area; a template without one leaves it out.
            if (auto *area = qobject_cast<ETPhotoFunText *>(front->areas().nextTextArea(nullptr)))
                area->setText(style.html(text));
        }
        const QDomElement picture = printDef.firstChildElement(QStringLiteral("picture_def"));
        auto *frame = qobject_cast<ETPhotoFunImage *>(front->areas().nextImageArea(nullptr));
        if (!picture.isNull() && frame) {
            // The frame's size as the file has it, not that of the template's area: loadPhotoDef
            // compares it with the photo's size, and both must come from the same source.
            const QSize frameSize(pbfUnits(picture, QStringLiteral("client_h_size")),
                                  ETProjectNumbers::truncateToInt(
                                      double(ETProjectNumbers::truncateToInt(ETProjectNumbers::doubleAttribute(
                                          picture, QStringLiteral("client_v_size"), 0.0)))
                                      * 10.0));
            // Only the first photo is used for the title. Without one a null element is passed,
            // which loadPhotoDef accepts.
            loadPhotoDef(picture.firstChildElement(QStringLiteral("photo_def")), frame, frameSize, pictureFolder);
        }
        return true;
    }

    if (tag != 1 && tag != 2)
        return true;
    const int row = tag == 1 ? pageIndex : pageIndex + 1;
    ETPhotoFunPage *page = pageList->pageAt(row);
    // Past the cover spread every page is an inner page; one the book has no room for is
    // named at the end.
    if (pageIndex > 0 && (!page || !page->isNormalPage())) {
        // Counts from 1 at the first inner page: row 29 with the first page in row 3 is 29 - 3 + 1
        // = 27. An index of -1 for a book without inner pages is raised to 0.
        const int number = row - std::max(pageList->indexOf(pageList->firstPage()), 0) + 1;
        // The 0 for "none" must not enter the minimum, or it would always win. Together with the
        // maximum below, pages 27 and 28 become the range 27 to 28.
        m_firstPageNotTaken = m_firstPageNotTaken > 0 ? std::min(m_firstPageNotTaken, number) : number;
        m_lastPageNotTaken = std::max(m_lastPageNotTaken, number);
        m_bookPages = pageList->normalPageCount();
        return true;
    }
    // Reached only on the cover spread, where a missing page is no loss to report.
    if (!page)
        return true;
    // Evens out the difference between the book's two pages and the spread of the file: with pages
    // 2100 wide and a spread of 4170, every area moves 4200 - 4170 = 30 units to the right. A
    // wider spread gives a negative shift.
    const QPoint offset(2 * page->size().width() - spreadSize.width(), 0);
    // The areas the template brought along make room, so that the page holds those of the file.
    page->removeAllAreas();
    int placed = 0;
    for (QDomElement child = printDef.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const bool isArea =
            child.tagName() == QLatin1String("picture_def") || child.tagName() == QLatin1String("label_def");
        // Tested only when a further area turns up, so a page with exactly the limit is complete
        // and gives no warning. Backgrounds do not count.
        if (isArea && placed >= MaxAreasPerPage) {
            qWarning().noquote() << QStringLiteral("%1: page %2 has more than %3 areas, the rest of it is skipped")
                                        .arg(m_path, QString::number(pageList->indexOf(page)),
                                             QString::number(MaxAreasPerPage));
            break;
        }
        ETPhotoFunArea *area = nullptr;
        if (child.tagName() == QLatin1String("photo_def"))
            loadBackgroundPhotoDef(child, page);
        else if (child.tagName() == QLatin1String("picture_def"))
            area = loadPictureDef(child, page, offset, pictureFolder);
        else if (child.tagName() == QLatin1String("label_def"))
            area = loadLabelDef(child, page, offset);
        if (area) {
            page->addArea(area, true);
            ++placed;
        }
    }
    return true;
}

void ETItemFotoBookLoaderPBF::loadBackgroundPhotoDef(const QDomElement &photoDef, ETPhotoFunPage *page)
{
    ETPhotoFunTemplateRegistry *templates = ETPhotoFunTemplateRegistry::instance();
    for (QDomElement file = photoDef.firstChildElement(QStringLiteral("file")); !file.isNull();
         file = file.nextSiblingElement(QStringLiteral("file"))) {
        const QString name = file.attribute(QStringLiteral("filename"));
        // Without a backslash this is 0, the start of the name.
        const qsizetype start = name.lastIndexOf(QLatin1Char('\\')) + 1;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The file name without folder and suffix is the number: "Muster\17.jpg" gives "17". A dot
        // counts only behind the start, so one in a folder name does not cut anything.
        const QString number = dot > start ? name.mid(start, dot - start) : name.mid(start);
        bool ok = false;
        const int id = number.toInt(&ok);
        // A name that is no number and a number without a template both end at the white
        // background.
        ETPhotoFunTemplate *background = ok ? templates->findByMulticolorId(id) : nullptr;
        if (!background)
            background = templates->findTemplate(QStringLiteral("Weiß"));
        // With several "file" elements the last one found decides.
        if (background)
            page->setTemplate(background, 0);
    }
}

ETPhotoFunArea *ETItemFotoBookLoaderPBF::loadPictureDef(const QDomElement &pictureDef, ETPhotoFunPage *page,
                                                        const QPoint &offset, const QDir &pictureFolder)
{
    const PbfBox box = pbfBox(pictureDef);
    // The file measures from the corner of the spread, the page from its own, so the page's place
    // in the spread is subtracted.
    const QPoint pagePosition = page->pageBundle().position(page);
    // A centre of 3150, a width of 1000, a page starting at 2100 and a shift of 30 give 3150 - 500
    // - 2100 + 30 = 580.
    const int x = box.centreX - box.width / 2 - pagePosition.x() + offset.x();
    const int y = box.centreY - box.height / 2 - pagePosition.y() + offset.y();
    const QSize outer = page->outerSize();
    // Only noted for the summary; the frame is still created at the place and size the file gives.
    if (x < 0 || outer.width() < x || y < 0 || outer.height() < y || outer.width() < box.width
        || outer.height() < box.height)
        m_picturesOutsidePage = true;
    // The fraction is cut off and the sign is turned round for the frame: 12.7 becomes 12 and is
    // passed as -12.
    const int angle = ETProjectNumbers::truncateToInt(
        ETProjectNumbers::doubleAttribute(pictureDef, QStringLiteral("angle"), 0.0));
    auto *frame = new ETPhotoFunImage(page, QRect(x, y, box.width, box.height), -angle, true);
    for (QDomElement photo = pictureDef.firstChildElement(QStringLiteral("photo_def")); !photo.isNull();
         photo = photo.nextSiblingElement(QStringLiteral("photo_def")))
        loadPhotoDef(photo, frame, QSize(box.width, box.height), pictureFolder);
    // Returned even when no photo could be loaded, so the page keeps an empty frame in that place.
    return frame;
}

void ETItemFotoBookLoaderPBF::loadPhotoDef(const QDomElement &photoDef, ETPhotoFunImage *area, const QSize &frameSize,
                                           const QDir &pictureFolder)
{
    if (photoDef.isNull() || !area)
        return;
    const PbfBox box = pbfBox(photoDef);
    // The photo's box is measured inside its frame. A centre of 500 and a width of 1200 give a
    // left edge of -100, and in a frame 1000 wide a scale of 1.2: the photo sticks out by 100 on
    // either side.
    const QPoint offset(box.centreX - box.width / 2, box.centreY - box.height / 2);
    // A frame without width gives no scale.
    const double factor = frameSize.width() != 0 ? double(box.width) / frameSize.width() : 1.0;
    for (QDomElement file = photoDef.firstChildElement(QStringLiteral("file")); !file.isNull();
         file = file.nextSiblingElement(QStringLiteral("file"))) {
        // Null for a picture that is unsupported, missing or without a known size; the frame then
        // keeps what it had.
        ETImage *picture = loadFileElement(file, pictureFolder);
        if (!picture)
            continue;
        // The order counts: the picture is first fitted to the frame, then enlarged by the scale,
        // which is relative to the frame's width, and moved last, as the offset belongs to the
        // photo in its final size.
        area->setContent(picture, offset.x(), offset.y(), 1.0, false);
        area->optiFillContent();
        // A photo whose width is 0 or negative in the file gives no usable scale and stays as
        // fitted.
        if (factor > 0 && qIsFinite(factor))
            area->zoomBy(factor);
        area->moveContent(offset);
    }
}

ETPhotoFunArea *ETItemFotoBookLoaderPBF::loadLabelDef(const QDomElement &labelDef, ETPhotoFunPage *page,
                                                      const QPoint &offset)
{
    const PbfBox box = pbfBox(labelDef);
    const QPoint pagePosition = page->pageBundle().position(page);
    // Same conversion from spread to page as in loadPictureDef, but a label beyond the page sets
    // no flag.
    const int x = box.centreX - box.width / 2 - pagePosition.x() + offset.x();
    const int y = box.centreY - box.height / 2 - pagePosition.y() + offset.y();
    const int angle = ETProjectNumbers::truncateToInt(
        ETProjectNumbers::doubleAttribute(labelDef, QStringLiteral("angle"), 0.0));
    auto *area = new ETPhotoFunText(page, QRect(x, y, box.width, box.height), -angle, false);
    QString text;
    PbfStyle style;
    for (QDomElement child = labelDef.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // Several text elements are joined in file order; the font may stand before or after them,
        // since the markup is built after the loop.
        if (child.tagName() == QLatin1String("text"))
            text += loadText(child);
        else if (child.tagName() == QLatin1String("font"))
            style.read(child, true);
    }
    // An empty label remains as an empty text area. The flag goes up for every label with text, as
    // nothing here measures whether it fits.
    if (!text.isEmpty()) {
        area->setText(style.html(text));
        m_textsMayBeCut = true;
    }
    return area;
}

QString ETItemFotoBookLoaderPBF::pictureFileOf(const QDomElement &fileElement, const QDir &pictureFolder,
                                               ETProjectPictures *pictures, bool *unsupported)
{
    const QString name = pbfFileName(fileElement.attribute(QStringLiteral("filename")));
    // Only the bare name is used, so the path stays inside the picture folder whatever folders the
    // file names.
    const QFileInfo file(pictureFolder.filePath(name));
    // An empty name would make the path the folder itself, hence the separate test. The flag is
    // only ever set, so the caller must start with false.
    if (name.isEmpty() || !ETImageLoader::loaderForSuffix(file.suffix().toUpper())) {
        *unsupported = true;
        return QString();
    }
    // The copy beside the book comes before the original. A file of a known type that is found in
    // neither place gives an empty path without the flag.
    if (pictures->isFile(file))
        return file.absoluteFilePath();
    // The original is taken only from an absolute path to a picture file that exists.
    const QFileInfo original(fileElement.attribute(QStringLiteral("original_filename")));
    // A relative path would be resolved against the program's working directory and could hit a
    // file that has nothing to do with the book.
    if (original.filePath().isEmpty() || !original.isAbsolute() || !ETImageLoader::canLoad(original.suffix().toLower())
        || !pictures->isFile(original))
        return QString();
    return original.absoluteFilePath();
}

ETImage *ETItemFotoBookLoaderPBF::loadFileElement(const QDomElement &fileElement, const QDir &pictureFolder)
{
    bool unsupported = false;
    // m_pictures carries over what the reading beforehand found out about the files.
    const QString path = pictureFileOf(fileElement, pictureFolder, &m_pictures, &unsupported);
    if (unsupported)
        m_unsupportedPictures = true;
    ETImage *picture = path.isEmpty() ? nullptr : ETItemRegistry::imageForListedFile(path);
    // Null makes loadPhotoDef go on to the next "file" element.
    return picture && !picture->sizeAwaited() ? picture : nullptr;
}

QString ETItemFotoBookLoaderPBF::loadText(const QDomElement &textElement) const
{
    auto clean = [](QString text, const QString &lineBreak) {
        // The customer's text stays text; markup is added only for the line breaks.
        text = text.toHtmlEscaped();
        // The file writes a line break as the two characters backslash and n. Replacing them after
        // the escaping keeps the added tag intact: "a<b\nc" becomes "a&lt;b<BR />c".
        text.replace(QStringLiteral("\\n"), lineBreak);
        // Placeholders for page numbers would otherwise be printed as they are.
        text.remove(QStringLiteral("{lPageNo}"));
        text.remove(QStringLiteral("{rPageNo}"));
        return text;
    };
    QString text = clean(textElement.attribute(QStringLiteral("value")), QStringLiteral("<BR />"));
    for (QDomElement paragraph = textElement.firstChildElement(QStringLiteral("paragraph")); !paragraph.isNull();
         paragraph = paragraph.nextSiblingElement(QStringLiteral("paragraph")))
        text = clean(paragraph.attribute(QStringLiteral("value")), QStringLiteral("\n"));
    return text;
}
