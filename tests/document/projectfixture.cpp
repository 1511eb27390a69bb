/*
 * Extends a DocumentFixture to whole projects: it swaps in a wider set of book formats, registers
 * matching products and preview templates, and answers message boxes without showing them. The
 * DocumentFixture is built first, because the rest writes into its resource folder and fills
 * registries it has just reset, and it is also torn down first. Tests can exchange the small
 * formats, products and templates for the shipped ones, each by a separate call. snapshot() turns
 * a document into text, so that two states can be compared as strings.
 */
#include "projectfixture.h"

#include "lumotestutil.h"

#include "catalog/etproductcalendar.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttypeconfigfotobook.h"
#include "core/etfilehandler.h"
#include "core/etplatformindependent.h"
#include "core/etxmlconfig.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunsvgrenderer.h"
#include "document/etphotofuntext.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etrequestercontroller.h"

#include <QDomDocument>
#include <QFile>
#include <QImage>

namespace {

// One line per area: the common part first, then a piece for each kind that fits. The casts give
// null for other kinds, so those pieces are simply missing. Markers in arg() may have two digits,
// so %10 is the tenth value and not %1 followed by a zero.
QString describeArea(const ETPhotoFunArea *area)
{
    QString line = QStringLiteral("  area %1 rect %2,%3 %4x%5 rot %6 z %7 border %8 %9 editable %10")
                       .arg(area->areaType())
                       .arg(area->positionRect().x())
                       .arg(area->positionRect().y())
                       .arg(area->positionRect().width())
                       .arg(area->positionRect().height())
                       .arg(area->rotation())
                       .arg(area->zPosition())
                       .arg(area->borderWidth())
                       .arg(area->borderColor().isValid() ? area->borderColor().name() : QStringLiteral("-"))
                       .arg(area->isEditable());
    // File names go in without their folders, so pictures from different temporary folders give
    // the same line. Both names are passed in one arg() call, which keeps a "%2" inside the first
    // from being taken for a marker.
    if (const ETImage *image = area->image())
        line += QStringLiteral(" picture %1 original %2")
                    .arg(image->fileInfo().fileName(), image->originalImage()->fileInfo().fileName());
    if (const auto *frame = qobject_cast<const ETPhotoFunImage *>(area))
        line += QStringLiteral(" zoom %1 offset %2,%3 abk %4")
                    .arg(frame->zoom())
                    .arg(frame->offset().x())
                    .arg(frame->offset().y())
                    .arg(frame->autoCorrection());
    if (const auto *background = qobject_cast<const ETPhotoFunImageBackground *>(area))
        line += QStringLiteral(" zoom %1 offset %2,%3 abk %4 spread %5")
                    .arg(background->zoom())
                    .arg(background->offset().x())
                    .arg(background->offset().y())
                    .arg(background->autoCorrection())
                    .arg(background->isOnSpread());
    if (const auto *text = qobject_cast<const ETPhotoFunText *>(area))
        line += QStringLiteral(" text %1 spine %2").arg(text->text()).arg(text->isSpineText());
    if (const auto *calendar = qobject_cast<const ETPhotoFunCalendarium *>(area))
        line += QStringLiteral(" calendar %1 %2 %3 %4")
                    .arg(calendar->parameters().fontName())
                    .arg(calendar->parameters().fontSize())
                    .arg(calendar->parameters().extraInformation())
                    .arg(calendar->parameters().monthOffset());
    return line;
}

}

void ProjectFixture::addBookProduct(const QString &type, int pages)
{
    // arg() fills every occurrence of a marker, so "ALB15" and 24 give the name "Buch ALB15 24",
    // the order line "TYPE=ALB15_24", the size 24 and the print type "ALB15_24".
    QDomDocument document;
    document.setContent(QStringLiteral("<product visible_name=\"Buch %1 %2\"><order_txt_lines><l>TYPE=%1_%2</l>"
                                       "</order_txt_lines><size pages=\"%2\"/><printfun_info type=\"%1_%2\"/>"
                                       "</product>")
                            .arg(type)
                            .arg(pages));
    ETProductRegistry::instance()->addProduct(new ETProductFotoBook(1, document.documentElement()));
}

void ProjectFixture::addPreviewTemplate(const QString &product, int kind)
{
    // The registry owns the template and frees it when it is reset.
    auto *preview = new ETPhotoFunTemplate;
    // book() looks a preview up by this very name, so the prefix has to be the same in both
    // places.
    preview->setName(QStringLiteral("Vorschau ") + product);
    preview->setType(kind);
    preview->setProductTypeName(product);
    ETPhotoFunTemplateRegistry::instance()->append(preview);
}

ProjectFixture::ProjectFixture()
    : m_documents(std::make_unique<DocumentFixture>())
{
    // Boxes are logged and answered, never shown.
    ETRequesterController::setBatchMode(true);
    ETRequesterController::clearAnswers();
    // These registries and the renderer are not touched by DocumentFixture, so they are reset
    // here, before the products go in below.
    ETProductRegistry::resetForTests();
    ETItemRegistry::resetForTests();
    ETPhotoFunSVGRenderer::resetForTests();
    QByteArray spines;
    for (int pages = 0; pages <= 200; ++pages)
        spines += "<spine pages=\"" + QByteArray::number(pages) + "\" width=\"60\"/>";
    // Replaces the formats that DocumentFixture wrote to the same path. ALB15 is as it was there,
    // ALB32 is no longer available, and the calendars stay. ALB9 and ALB13 are booklets without
    // covers or spine, and ALB6 has a clamp margin and clamp covers.
    LumoTest::writeFile(ETPlatformIndependent::resourceDirectory() + QStringLiteral("/fotobook.xml"),
                        "<?xml version=\"1.0\"?><fotobooks>"
                        "<album name=\"ALB15\" safetymargin=\"50\" bleedmargin=\"30\" bleedmargincover=\"30\" "
                        "binding=\"hardcover\" orientation=\"portrait\" space=\"600cm2\">"
                        "<usablesize width=\"2100\" height=\"2970\"/>"
                        "<pages>hardcoverback, spine, hardcoverfront, normalpages</pages>"
                        "<spines>" + spines + "</spines></album>"
                        "<album name=\"ALB9\" safetymargin=\"50\" bleedmargin=\"30\" binding=\"booklet\" "
                        "orientation=\"portrait\" space=\"200cm2\"><usablesize width=\"1050\" height=\"1480\"/>"
                        "<pages>normalpages</pages></album>"
                        "<album name=\"ALB13\" safetymargin=\"50\" bleedmargin=\"30\" binding=\"booklet\" "
                        "orientation=\"landscape\" space=\"300cm2\"><usablesize width=\"2100\" height=\"1480\"/>"
                        "<pages>normalpages</pages></album>"
                        "<album name=\"ALB6\" safetymargin=\"50\" bleedmargin=\"30\" binding=\"clamp\" "
                        "normalpagehorizontalclamp=\"100\" orientation=\"landscape\" space=\"600cm2\">"
                        "<usablesize width=\"2970\" height=\"2100\"/>"
                        "<pages>clampcoverfront, normalpages, clampcoverback</pages></album></fotobooks>");
    // The reset comes after the new file is in place, so formats already read from the old one are
    // not kept.
    ETProductTypeConfigFotoBook::resetForTests();
    // ALB15 comes in 24, 32 and so on up to 96 pages, ten products. ALB9 starts at 26 and ends at
    // 98, ten as well, and ALB13 and ALB6 have four each, from 24 to 48. A count between the
    // steps, such as 30 for ALB15, has no product.
    for (int pages = 24; pages <= 96; pages += 8)
        addBookProduct(QStringLiteral("ALB15"), pages);
    for (int pages = 26; pages <= 98; pages += 8)
        addBookProduct(QStringLiteral("ALB9"), pages);
    for (int pages = 24; pages <= 48; pages += 8) {
        addBookProduct(QStringLiteral("ALB13"), pages);
        addBookProduct(QStringLiteral("ALB6"), pages);
    }
    addPreviewTemplate(QStringLiteral("ALB13"), ETPhotoFunTemplate::FotoBookPreviewKind);
    addPreviewTemplate(QStringLiteral("ALB6"), ETPhotoFunTemplate::FotoBookPreviewKind);
    addPreviewTemplate(QStringLiteral("ALB15"), ETPhotoFunTemplate::FotoBookPreviewKind);
    addPreviewTemplate(QStringLiteral("ALB9"), ETPhotoFunTemplate::FotoBookPreviewKind);
    addPreviewTemplate(QStringLiteral("CAL7"), ETPhotoFunTemplate::CalendarPreviewKind);
    // A calendar product carries no page count: there is no size element, and the type is the bare
    // "CAL7" where a book has "ALB15_24".
    QDomDocument calendar;
    calendar.setContent(QStringLiteral("<product visible_name=\"Kalender\"><order_txt_lines><l>TYPE=CAL7</l>"
                                       "</order_txt_lines><printfun_info type=\"CAL7\"/></product>"));
    ETProductRegistry::instance()->addProduct(new ETProductCalendar(1, calendar.documentElement()));
}

// The old file must go first because QFile::copy() does not overwrite. The formats are reset
// whether or not the copy worked, while the products and previews from the constructor stay
// registered.
bool ProjectFixture::useShippedBooks()
{
    const QString formats = ETPlatformIndependent::resourceDirectory() + QStringLiteral("/fotobook.xml");
    QFile::remove(formats);
    const bool copied = QFile::copy(LumoTest::shippedResource(QStringLiteral("fotobook.xml")), formats);
    ETProductTypeConfigFotoBook::resetForTests();
    return copied;
}

bool ProjectFixture::useShippedProducts()
{
    const ETXmlElement list =
        readXmlTreeFile(QFileInfo(LumoTest::shippedResource(QStringLiteral("productlist.2.xml"))));
    // Leaving before the reset keeps the fixture's own products when the list cannot be read. Once
    // it has been read, the shipped products take their place.
    if (list.isNull())
        return false;
    ETProductRegistry::resetForTests();
    ETProductRegistry::instance()->readProductList(2, list);
    return true;
}

bool ProjectFixture::loadShippedTemplates()
{
    const QString resources = ETPlatformIndependent::resourceDirectory();
    // The calendar layouts of the packages read their schemes.
    bool copied = true;
    for (const char *name : {"calendar_schema.xml", "calendar_layout.xml"}) {
        const QString target = resources + QLatin1Char('/') + QLatin1String(name);
        QFile::remove(target);
        // The copy stands to the left of && so that it is tried even after an earlier one failed;
        // the other way round the first failure would skip the remaining files. The folders below
        // follow the same pattern.
        copied = QFile::copy(LumoTest::shippedResource(QLatin1String(name)), target) && copied;
    }
    for (const char *sub : {"categories", "templates", "thumbnails"}) {
        const QString folder = QStringLiteral("photofun/") + QLatin1String(sub);
        copied = ETFileHandler().copyTree(LumoTest::shippedResource(folder), resources + QLatin1Char('/') + folder,
                                          QStringList(), nullptr)
            && copied;
    }
    // The packages are loaded once everything has been copied, and also when a copy failed, so the
    // result tells whether the files were complete and not whether the loading went well.
    ETPhotoFunTemplateRegistry::instance()->loadPackages(false);
    return copied;
}

ProjectFixture::~ProjectFixture()
{
    // The documents go before the product and item registries are reset, since their areas can
    // still point at images. Batch mode is switched off last, so a box raised while things are
    // taken down is still answered and not shown.
    m_documents.reset();
    ETProductRegistry::resetForTests();
    ETItemRegistry::resetForTests();
    ETRequesterController::clearAnswers();
    ETRequesterController::setBatchMode(false);
}

QString ProjectFixture::writePicture(const QString &folder, const QString &name, const QSize &size)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).absoluteFilePath(name);
    // An existing file is returned as it is, whatever size is asked for: a second call with the
    // same folder and name but 200 x 200 still gives the 100 x 100 picture of the first. Tests
    // that need another size need another name.
    if (!QFileInfo::exists(path)) {
        // A new QImage has undefined pixels, so it is filled before saving. The format is given by
        // name, so the file is a JPEG even if its name has another ending.
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(200, 60, 20));
        picture.save(path, "JPG", 90);
    }
    return path;
}

ETPhotoFunModelFotoBook *ProjectFixture::emptyBook()
{
    // An ALB15 document without pages or covers, owned by the inner DocumentFixture.
    return m_documents->book(0, false);
}

ETPhotoFunModelFotoBook *ProjectFixture::book(int normalPages)
{
    ETPhotoFunModelFotoBook *book = emptyBook();
    ETPhotoFunPageListModel *pages = book->pageListModel();
    // Unlike DocumentFixture::book(), which inserts the pages itself, this goes through the page
    // list model: first the preview template, then the number of normal pages. The template is the
    // one the constructor registered, so a test that resets the template registry beforehand would
    // have findTemplate() look for a preview that is gone.
    pages->setTemplate(ETPhotoFunTemplateRegistry::instance()->findTemplate(QStringLiteral("Vorschau ALB15")), false,
                       nullptr);
    pages->setNormalPageCount(normalPages, true);
    return book;
}

// A header line, then for each page its own line followed by those of its areas. Equal snapshots
// mean equal only in what is printed here; a property that tests should notice has to be added to
// the text. Each page must have a background, as its templates are read without a check.
QString ProjectFixture::snapshot(const ETPhotoFunModel *model)
{
    QStringList lines;
    lines << QStringLiteral("product %1 %2 theme %3 start %4")
                 .arg(model->productType().name())
                 .arg(model->productType().code())
                 .arg(model->themeId(), model->startDate().toString(Qt::ISODate));
    for (const ETPhotoFunPage *page : model->pages()) {
        QStringList templates;
        for (const ETPhotoFunTemplate *photoFunTemplate : page->background()->templates())
            templates << photoFunTemplate->key();
        // The map is held in a variable so that both iterators come from the same object. QMap
        // runs through its keys in ascending order, which keeps the line the same from run to run.
        const QMap<int, QString> missing = page->background()->missingTemplates();
        for (auto it = missing.cbegin(); it != missing.cend(); ++it)
            templates << QStringLiteral("missing %1 %2").arg(it.key()).arg(it.value());
        lines << QStringLiteral("page %1 number %2 templates %3")
                     .arg(page->pageType())
                     .arg(page->pageNumber())
                     .arg(templates.join(QLatin1Char('|')));
        // Sorting by z position makes the text follow the stacking of the areas, not the order in
        // which the page happens to hold them.
        for (const ETPhotoFunArea *area : page->areas().sortedByZPosition())
            lines << describeArea(area);
    }
    return lines.join(QLatin1Char('\n'));
}
