#include "preparationfixture.h"

#include "core/etconfiggeneral.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etitemregistry.h"
#include "wizard/etcustomer.h"

#include <QFile>
#include <QPainter>

namespace {

QByteArray preparationPrintProduct(int formatId, const QByteArray &name, int width, int height)
{
    return "<product format_id=\"" + QByteArray::number(formatId) + "\" visible_name=\"" + name
        + "\"><size width=\"" + QByteArray::number(width) + "\" height=\"" + QByteArray::number(height)
        + "\" dots_per_mm=\"0\" left=\"0\" top=\"0\"/><prices><price price=\"100\" art_id=\""
        + QByteArray::number(1000 + formatId) + "\"/></prices><order_txt_lines head=\"[PHOTOPRODUCT]\">"
          "<line>TYPE=PRINT</line><line>SCALE=" + QByteArray::number(formatId) + "</line></order_txt_lines></product>";
}

void preparationCanonical(const QDomElement &element, int depth, QString &out)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes.append(QStringLiteral("%1=\"%2\"").arg(attribute.name(), attribute.value()));
    }
    attributes.sort();
    out += QString(depth * 2, QLatin1Char(' ')) + element.tagName();
    if (!attributes.isEmpty())
        out += QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    out += QLatin1Char('\n');
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        preparationCanonical(child, depth + 1, out);
}

} // namespace

PreparationFixture::PreparationFixture()
    : m_order(std::make_unique<OrderFixture>())
{
    ETImageCache::resetForTests();
    ETItemRegistry::resetForTests();
    ETImageDiskHandlingPool::resetForTests();
    ETConfigGeneral::instance()->useExifOrientation = true;
    ETCustomer::resetForTests();
    m_valid = m_order->isValid() && m_pool.isValid() && m_photos.isValid()
        && m_order->resources().write(
            QStringLiteral("productlist.1.xml"),
            "<productlist>" + preparationPrintProduct(10, "10x15", 1200, 1800)
                + preparationPrintProduct(11, "20x30", 2000, 3000)
                + "<product format_id=\"30\" visible_name=\"Bilder-DVD\"><prices><price price=\"995\" "
                  "art_id=\"1030\"/></prices><order_txt_lines head=\"[ACCESSOIRE]\"><line>TYPE=IDVD1</line>"
                  "</order_txt_lines><printfun_info type=\"IDVD1\"/></product></productlist>");
    m_order->reload();
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(m_pool.path()));
}

PreparationFixture::~PreparationFixture()
{
    // The basket's lines name the photos: it goes before the registry that owns them.
    m_order.reset();
    ETImageDiskHandlingPool::resetForTests();
    ETItemRegistry::resetForTests();
    ETImageCache::resetForTests();
    ETCustomer::resetForTests();
}

ETImage *PreparationFixture::photo(const QString &name, const QImage &picture)
{
    const QString path = m_photos.filePath(name);
    if (!picture.save(path, "JPEG", 95))
        return nullptr;
    return ETItemRegistry::imageForFile(QFileInfo(path));
}

ETImage *PreparationFixture::brokenPhoto(const QString &name)
{
    const QString path = m_photos.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("\xff\xd8 no picture") < 0)
        return nullptr;
    file.close();
    return ETItemRegistry::imageForFile(QFileInfo(path));
}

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

QString PreparationFixture::canonicalXml(const QDomElement &element)
{
    QString out;
    preparationCanonical(element, 0, out);
    return out;
}
