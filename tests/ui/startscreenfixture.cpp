/*
 * Builds a temporary resource directory for start-screen tests and points process-wide application
 * state at it. The constructor redirects both resource paths, resets the singletons and then
 * writes the default files, so code run afterwards works from the temporary directory. A test then
 * adds or replaces files with write() and useLayout(), and fills the registry with addProduct()
 * and addFotoBook(), which share one XML builder. Paths, singletons and the exit code belong to
 * the process, so two fixtures must not be alive at the same time.
 */
#include "startscreenfixture.h"

#include "lumotestutil.h"

#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "catalog/ettransferconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "core/etshutdown.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etrequestercontroller.h"
#include "ui/etstartscreen.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QImage>

// Static so that the exit handler, which captures nothing, can write to it. The constructor sets
// it back to -1, which keeps a code from one test out of the next.
int StartScreenResources::exitCode = -1;
const QColor StartScreenResources::productColor(200, 40, 40);

namespace {

// Encodes a picture of one colour in memory. The fill is needed because a new QImage has
// uninitialised pixels.
QByteArray png(int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The ids tie in with other parts of the fixture: 1 and 2 each get a transfer list, and
// addFotoBook() uses 2.
const char *const DefaultXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<config>
 <orderways>both</orderways>
 <keyaccount type="foto">1</keyaccount>
 <keyaccount type="book">2</keyaccount>
</config>
)";

} // namespace

StartScreenResources::StartScreenResources()
{
    ETPlatformIndependent::setResourceDirectory(m_dir.path());
    ETPlatformIndependent::setResourceDirectoryCopy(m_dir.path());
    resetSingletons();
    exitCode = -1;
    ETShutdown::resetForTests();
    // The handler stores the code and returns, so the test process goes on after a shutdown
    // request.
    ETShutdown::setExitHandler([](int code) { exitCode = code; });

    write(QStringLiteral("default.xml"), DefaultXml);
    for (const char *name : {"paymentinfo.xml", "currencies.xml"}) {
        QFile shipped(LumoTest::shippedResource(QLatin1String(name)));
        // A shipped file that cannot be opened is skipped, and the directory then has no file of
        // that name.
        if (shipped.open(QIODevice::ReadOnly))
            write(QLatin1String(name), shipped.readAll());
    }
    // No key account offers pick-up at a store unless a test says so.
    write(QStringLiteral("transferlist.1.xml"), "<transferlist/>");
    write(QStringLiteral("transferlist.2.xml"), "<transferlist/>");
    write(QStringLiteral("startscreen/side.png"), png(150, 170, QColor(30, 90, 200)));
    write(QStringLiteral("startscreen/tab120.png"), png(120, 50, QColor(90, 160, 60)));
    write(QStringLiteral("startscreen/tab130.png"), png(130, 50, QColor(90, 160, 60)));
    write(QStringLiteral("startscreen/line.png"), png(814, 20, QColor(10, 10, 10)));
    write(QStringLiteral("startscreen/product.png"), png(60, 40, productColor));
    write(QStringLiteral("startscreen/deco.png"), png(30, 30, QColor(250, 200, 0)));
    write(QStringLiteral("startscreen/page.png"), png(814, 586, QColor(240, 240, 240)));
    write(QStringLiteral("help/start/buch.html"), "<html><body>Buch</body></html>");
}

StartScreenResources::~StartScreenResources()
{
    // The body runs before m_dir is destroyed, so the files still exist while the singletons are
    // reset.
    ETShutdown::resetForTests();
    ETPlatformIndependent::resetForTests();
    resetSingletons();
}

void StartScreenResources::resetSingletons()
{
    ETApplicationConfig::resetForTests();
    ETTransferConfig::resetForTests();
    ETKeyAccountManager::resetForTests();
    ETProductRegistry::resetForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    ETConfigGeneral::resetForTests();
    ETStartScreen::clearProductIdsForTests();
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
}

bool StartScreenResources::write(const QString &name, const QByteArray &bytes)
{
    return LumoTest::writeFile(m_dir.path() + QLatin1Char('/') + name, bytes);
}

// The read comes first in the condition: a missing fixture gives false and leaves an earlier
// layout.xml as it was.
bool StartScreenResources::useLayout(const QString &fixture)
{
    QFile file(LumoTest::dataPath(QStringLiteral("ui/startscreen/") + fixture));
    return file.open(QIODevice::ReadOnly) && write(QStringLiteral("startscreen/layout.xml"), file.readAll());
}

namespace {

// Names and codes enter the XML unescaped and through chained arg() calls, so they must not
// contain quotes, ampersands, angle brackets or percent markers. The format id is derived from the
// type code and lies between 0 and 99999; equal codes give equal ids, and different codes can in
// principle collide.
QDomElement productElement(QDomDocument &document, const QString &visibleName, const QString &typeCode,
                           int deliveryType, int cents)
{
    document.setContent(QStringLiteral(R"(<product visible_name="%1" format_id="%2">
 <prices><price discount_level="0" input_source="0" delivery_type="%3" price="%4" art_id="77"/></prices>
 <order_txt_lines head="[PHOTOPRODUCT]"><line>TYPE=%5</line></order_txt_lines>
 <printfun_info type="%5"/>
</product>)")
                            .arg(visibleName)
                            .arg(qHash(typeCode) % 100000)
                            .arg(deliveryType)
                            .arg(cents)
                            .arg(typeCode));
    return document.documentElement();
}

} // namespace

// An orderable product gets delivery type 0, any other gets 1. The price is fixed at 1000 cents.
ETProductAbstract *StartScreenResources::addProduct(int keyAccountId, const QString &visibleName,
                                                    const QString &typeCode, bool orderable)
{
    QDomDocument document;
    auto *product = new ETProductAbstract(keyAccountId,
                                          productElement(document, visibleName, typeCode, orderable ? 0 : 1, 1000));
    ETProductRegistry::instance()->addProduct(product);
    return product;
}

// The type code also serves as the visible name, and delivery type 0 makes the book orderable like
// the default of addProduct().
ETProductAbstract *StartScreenResources::addFotoBook(const QString &typeCode, int cents)
{
    QDomDocument document;
    auto *book = new ETProductFotoBook(2, productElement(document, typeCode, typeCode, 0, cents));
    ETProductRegistry::instance()->addProduct(book);
    return book;
}
