/*
 * Builds the surroundings of the preparation tests: resets process-wide singletons, writes product
 * lists and page geometry into the order fixture's resource directory, and produces photos,
 * designed documents and comparable XML. The order fixture comes first, because the list files are
 * written through its resources and take effect when it reloads. Tests then ask for pictures or,
 * after the document setup has run once, for books and calendars whose album names match the
 * written geometry. Teardown works on the same singletons and empties them while the temporary
 * folders still exist, since the folders are members and go after the destructor body. A nested
 * guard switches batch mode off for a limited scope.
 */
#include "preparationfixture.h"

#include "core/etconfiggeneral.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etitemregistry.h"
#include "order/etcustomer.h"
#include "ui/etrequestercontroller.h"

#include "catalog/etproductcalendar.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttypeconfigcalendar.h"
#include "catalog/etproducttypeconfigfotobook.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpageproperties.h"
#include "document/etundomanager.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"

#include <QDomDocument>
#include <QFile>
#include <QPainter>

namespace {

// Builds one product element for a product list. The article number is 1000 plus the format, so
// format 10 gets article 1010 and format 11 gets 1011, and the format also appears as the SCALE
// line of the order text. The name goes into the attribute unescaped, so it must not contain
// quotes, ampersands or angle brackets.
QByteArray preparationPrintProduct(int formatId, const QByteArray &name, int width, int height)
{
    return "<product format_id=\"" + QByteArray::number(formatId) + "\" visible_name=\"" + name
        + "\"><size width=\"" + QByteArray::number(width) + "\" height=\"" + QByteArray::number(height)
        + "\" dots_per_mm=\"0\" left=\"0\" top=\"0\"/><prices><price price=\"100\" art_id=\""
        + QByteArray::number(1000 + formatId) + "\"/></prices><order_txt_lines head=\"[PHOTOPRODUCT]\">"
          "<line>TYPE=PRINT</line><line>SCALE=" + QByteArray::number(formatId) + "</line></order_txt_lines></product>";
}

// Appends one line for the element, indented by two spaces per level, and then recurses into its
// child elements. Only elements and attributes are written: text and comments between the tags
// leave no trace. At depth 1, a "b" element with y=2 and x=1 becomes two spaces followed by b
// x="1" y="2".
void preparationCanonical(const QDomElement &element, int depth, QString &out)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        // Both values are passed to one arg() call, so a "%1" or "%2" inside an attribute value is
        // not replaced a second time.
        attributes.append(QStringLiteral("%1=\"%2\"").arg(attribute.name(), attribute.value()));
    }
    // The attribute map gives no dependable order. Without sorting, two equal elements could
    // produce different lines.
    attributes.sort();
    out += QString(depth * 2, QLatin1Char(' ')) + element.tagName();
    if (!attributes.isEmpty())
        out += QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    out += QLatin1Char('\n');
    // Children keep their document order, so two trees that differ only in the order of sibling
    // elements compare as different.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        preparationCanonical(child, depth + 1, out);
}

} // namespace

// Takes over from the order fixture, which has already read its own lists by the time this body
// runs. The singletons are reset before anything here uses them, and the product list of key
// account 1 is replaced afterwards. A failed step shows up only in m_valid, so a test has to check
// isValid() before it goes on.
PreparationFixture::PreparationFixture()
    : m_order(std::make_unique<OrderFixture>())
{
    ETImageCache::resetForTests();
    ETItemRegistry::resetForTests();
    ETImageDiskHandlingPool::resetForTests();
    ETConfigGeneral::instance()->useExifOrientation = true;
    ETCustomer::resetForTests();
    // Boxes are logged and answered, never shown.
    ETRequesterController::setBatchMode(true);
    // The conditions are evaluated from left to right, so the list is written only when the order
    // fixture and both temporary folders are usable.
    m_valid = m_order->isValid() && m_pool.isValid() && m_photos.isValid()
        && m_order->resources().write(
            QStringLiteral("productlist.1.xml"),
            "<productlist>" + preparationPrintProduct(10, "10x15", 1200, 1800)
                + preparationPrintProduct(11, "20x30", 2000, 3000)
                + "<product format_id=\"30\" visible_name=\"Bilder-DVD\"><prices><price price=\"995\" "
                  "art_id=\"1030\"/></prices><order_txt_lines head=\"[ACCESSOIRE]\"><line>TYPE=IDVD1</line>"
                  "</order_txt_lines><printfun_info type=\"IDVD1\"/></product></productlist>");
    // The order fixture read its own list when it was constructed. The replacement counts only
    // once the lists are read again.
    m_order->reload();
    // Pool files go into the temporary folder that pool() returns, so a test can look at them
    // there and they disappear with the fixture.
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(m_pool.path()));
}

// Writes the geometry and list files, reloads, and then refills the singletons that depend on
// them. The result covers only the file writing: the later steps run even after a failed write, so
// the caller has to check it before using a document. A second call would add the templates and
// both products to what is there or reset again, hence one call per test.
bool PreparationFixture::prepareDocuments()
{
    QByteArray spines;
    // Covers every page count from 0 to 200 with the same width, so changing the number of pages
    // in a test does not change the spine.
    for (int pages = 0; pages <= 200; ++pages)
        spines += "<spine pages=\"" + QByteArray::number(pages) + "\" width=\"60\"/>";
    CatalogResources &r = m_order->resources();
    // The writes are chained, so the first failure skips the remaining files and the theme copy.
    const bool written =
        r.write(QStringLiteral("fotobook.xml"),
                "<?xml version=\"1.0\"?><fotobooks>"
                "<album name=\"ALB15\" safetymargin=\"50\" bleedmargin=\"30\" bleedmargincover=\"30\" "
                "binding=\"hardcover\" orientation=\"portrait\" space=\"600cm2\">"
                "<usablesize width=\"2100\" height=\"2970\"/>"
                "<pages>hardcoverback, spine, hardcoverfront, normalpages</pages>"
                "<spines>" + spines + "</spines></album>"
                "<album name=\"ALB6\" safetymargin=\"50\" bleedmargin=\"30\" bleedmargincover=\"0\" "
                "normalpagehorizontalclamp=\"100\" binding=\"clamp\" productionPageNumbering=\"cover_is_1\" "
                "space=\"600cm2\"><usablesize width=\"2970\" height=\"2100\"/>"
                "<pages>clampcoverback, clampcoverfront, normalpages</pages></album></fotobooks>")
        && r.write(QStringLiteral("calendar.xml"),
                   "<?xml version=\"1.0\"?><calendars>"
                   "<album name=\"CAL7\" safetymargin=\"40\" bleedmargin=\"30\" space=\"200cm2\" "
                   "productionPageNumbering=\"calendar_duplex\">"
                   "<usablesize width=\"2100\" height=\"1000\"/>"
                   "<pages>calendarfront, duplexmonthcalendar, calendarback</pages></album></calendars>")
        && r.write(QStringLiteral("productlist.6.xml"),
                   "<productlist><product format_id=\"60\" visible_name=\"Karte\"><size width=\"1500\" "
                   "height=\"1050\" dots_per_mm=\"0\" left=\"0\" top=\"0\"/><prices><price price=\"500\" "
                   "art_id=\"6000\"/></prices></product></productlist>")
        && QDir().mkpath(ETPlatformIndependent::resourceDirectory() + QStringLiteral("/photofun/themes"))
        && r.copyShipped(QStringLiteral("photofun/themes/normal.xml"));
    // Reloading comes before the two products are added by hand below, because those are in no
    // list file and reading the lists cannot bring them back.
    m_order->reload();
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(m_pool.path()));
    ETProductTypeConfigFotoBook::resetForTests();
    ETProductTypeConfigCalendar::resetForTests();
    ETThemeList::resetForTests();
    // The theme list was just emptied, so the normal theme copied above has to be loaded
    // explicitly before documents ask for their theme.
    ETThemeList::instance()->load();
    ETPhotoFunTemplateRegistry::resetForTests();
    // Loading a project needs the product's preview template; the registry owns it and frees
    // it when it is reset.
    for (const auto &[product, kind] : {std::pair{QStringLiteral("ALB15"), int(ETPhotoFunTemplate::FotoBookPreviewKind)},
                                        std::pair{QStringLiteral("CAL7"), int(ETPhotoFunTemplate::CalendarPreviewKind)}}) {
        auto *preview = new ETPhotoFunTemplate;
        preview->setName(QStringLiteral("Vorschau ") + product);
        preview->setType(kind);
        preview->setProductTypeName(product);
        ETPhotoFunTemplateRegistry::instance()->append(preview);
    }
    QDomDocument book;
    book.setContent(QStringLiteral("<product visible_name=\"Fotobuch\"><prices><price price=\"2995\" art_id=\"4015\"/>"
                                   "</prices><order_txt_lines head=\"[FOTOBOOK]\"><l>TYPE=ALB15_24</l>"
                                   "</order_txt_lines><size pages=\"24\"/><printfun_info type=\"ALB15_24\"/></product>"));
    // The product is given to the registry directly under key account 2. Its type ALB15_24 starts
    // with the album name ALB15 that newBook() uses.
    ETProductRegistry::instance()->addProduct(new ETProductFotoBook(2, book.documentElement()));
    QDomDocument calendar;
    calendar.setContent(QStringLiteral("<product visible_name=\"Kalender\"><prices><price price=\"1995\" "
                                       "art_id=\"4007\"/></prices><order_txt_lines head=\"[CALENDAR]\">"
                                       "<line>TYPE=CAL7</line></order_txt_lines><printfun_info type=\"CAL7\"/></product>"));
    ETProductRegistry::instance()->addProduct(new ETProductCalendar(2, calendar.documentElement()));
    return written;
}

// Builds the page sequence from the front. The index passed is that of the last page so far: -1
// for the empty document, then 0 and 1, so each page goes behind the one before it. With
// normalPages 0 the book consists of its cover pages alone.
ETPhotoFunModelFotoBook *PreparationFixture::newBook(int normalPages)
{
    auto *document = new ETPhotoFunModelFotoBook;
    document->setProductType(ETProductType(QStringLiteral("ALB15")));
    document->insertPage(-1, ETPhotoFunPageProperties::BackCover, document->theme());
    document->insertPage(0, ETPhotoFunPageProperties::Spine, document->theme());
    document->insertPage(1, ETPhotoFunPageProperties::FrontCover, document->theme());
    // The number of pages is read again in each round because the document grows. A fixed index
    // would put later pages in front of earlier ones.
    for (int i = 0; i < normalPages; ++i)
        document->insertPage(document->numberOfPages() - 1, ETPhotoFunPageProperties::NormalPage, document->theme());
    return document;
}

// Works like newBook() but without a spine, as in the page list of ALB6, so the front cover
// follows at index 0 instead of 1.
ETPhotoFunModelFotoBook *PreparationFixture::newClampBook(int normalPages)
{
    auto *document = new ETPhotoFunModelFotoBook;
    document->setProductType(ETProductType(QStringLiteral("ALB6")));
    document->insertPage(-1, ETPhotoFunPageProperties::BackCover, document->theme());
    document->insertPage(0, ETPhotoFunPageProperties::FrontCover, document->theme());
    for (int i = 0; i < normalPages; ++i)
        document->insertPage(document->numberOfPages() - 1, ETPhotoFunPageProperties::NormalPage, document->theme());
    return document;
}

// Appends in reading order. The back page is inserted after the loop because it has to be the last
// page, and without it the calendar ends with its last month page.
ETPhotoFunModelCalendar *PreparationFixture::newCalendar(int monthPages, bool withBack)
{
    auto *document = new ETPhotoFunModelCalendar;
    document->setProductType(ETProductType(QStringLiteral("CAL7")));
    document->insertPage(-1, ETPhotoFunPageProperties::CalendarFront, document->theme());
    for (int i = 0; i < monthPages; ++i)
        document->insertPage(document->numberOfPages() - 1, ETPhotoFunPageProperties::NormalPage, document->theme());
    if (withBack)
        document->insertPage(document->numberOfPages() - 1, ETPhotoFunPageProperties::CalendarBack, document->theme());
    return document;
}

// Takes the shared state down in dependency order. The basket is released explicitly, because as a
// member it would otherwise be destroyed only after this body had already reset the item registry.
// Unused answers are dropped before batch mode ends, so they cannot reach a later test.
PreparationFixture::~PreparationFixture()
{
    ETUndoManager::instance()->clear();
    // The basket's lines name the photos: it goes before the registry that owns them.
    m_order.reset();
    ETImageDiskHandlingPool::resetForTests();
    ETItemRegistry::resetForTests();
    ETImageCache::resetForTests();
    ETCustomer::resetForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    ETProductTypeConfigFotoBook::resetForTests();
    ETProductTypeConfigCalendar::resetForTests();
    ETThemeList::resetForTests();
    ETRequesterController::clearAnswers();
    ETRequesterController::setBatchMode(false);
}

// The picture goes through a real file, so the code under test reads it from disk like any photo.
// JPEG is lossy even at quality 95, so pixels must be compared with some tolerance, as
// cornerColours() does. Returns null when the file cannot be written; otherwise the registry owns
// the photo.
ETImage *PreparationFixture::photo(const QString &name, const QImage &picture)
{
    const QString path = m_photos.filePath(name);
    if (!picture.save(path, "JPEG", 95))
        return nullptr;
    return ETItemRegistry::imageForFile(QFileInfo(path));
}

// Writes the two bytes that open a JPEG file, followed by plain text. The file has a JPEG's
// beginning but no image data to decode.
ETImage *PreparationFixture::brokenPhoto(const QString &name)
{
    const QString path = m_photos.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("\xff\xd8 no picture") < 0)
        return nullptr;
    // Closing flushes the buffered bytes, so the registry finds the complete file on disk.
    file.close();
    return ETItemRegistry::imageForFile(QFileInfo(path));
}

// Each mark covers a fifth of the width and height: a 100 x 50 picture gets marks of 20 x 10.
// Below 5 pixels a side the division gives 0 and no mark is drawn.
QImage PreparationFixture::cornerPicture(const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QPainter painter(&picture);
    const int w = size.width() / 5;
    const int h = size.height() / 5;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(size.width() - w, 0, w, h, Qt::green);
    painter.fillRect(0, size.height() - h, w, h, Qt::blue);
    painter.fillRect(size.width() - w, size.height() - h, w, h, Qt::yellow);
    return picture;
}

// Probes one tenth in from each edge, which is the middle of a mark made by cornerPicture(). At
// width 100 the probes are at x = 10 and x = 90, inside marks covering 0 to 19 and 80 to 99. The
// marks scale with the picture, so this also holds for resized copies. Sides need at least 10
// pixels, as otherwise the right and bottom probes fall outside.
QStringList PreparationFixture::cornerColours(const QImage &picture)
{
    const int dx = picture.width() / 10;
    const int dy = picture.height() / 10;
    const QList<QPoint> probes = {QPoint(dx, dy), QPoint(picture.width() - dx, dy),
                                  QPoint(dx, picture.height() - dy),
                                  QPoint(picture.width() - dx, picture.height() - dy)};
    QStringList names;
    for (const QPoint &probe : probes) {
        const QColor c = picture.pixelColor(probe);
        // Grey is the answer for whatever matches no mark. The colour ranges below do not overlap
        // and leave room for JPEG and scaling losses, so their order does not affect the result.
        QString name = QStringLiteral("grey");
        if (c.red() > 180 && c.green() > 180 && c.blue() < 90)
            name = QStringLiteral("yellow");
        else if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
            name = QStringLiteral("red");
        else if (c.green() > 100 && c.red() < 90 && c.blue() < 90)
            name = QStringLiteral("green");
        else if (c.blue() > 180 && c.red() < 90 && c.green() < 90)
            name = QStringLiteral("blue");
        names.append(name);
    }
    return names;
}

// Starts the recursion at depth 0, so the given element stands unindented and its surroundings do
// not matter.
QString PreparationFixture::canonicalXml(const QDomElement &element)
{
    QString out;
    preparationCanonical(element, 0, out);
    return out;
}

// Queues a single Ok, which answers the first box shown.
PreparationFixture::WithWindow::WithWindow()
{
    ETRequesterController::setBatchMode(false);
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
}

// An answer that no box used is dropped, so it cannot answer a later one. Batch mode is switched
// on regardless of what it was before, which fits only inside a living PreparationFixture.
PreparationFixture::WithWindow::~WithWindow()
{
    ETRequesterController::clearAnswers();
    ETRequesterController::setBatchMode(true);
}
