/*
 * Sets up a small catalogue and the order singletons for tests. The constructor writes the
 * configuration, product lists and transfer lists as resources, then reload() resets the
 * singletons and has ETProductRegistry read the lists. Tests fetch products by their visible names
 * through product(). The singletons are shared by the whole process, so the destructor resets them
 * for the next user.
 */
#include "orderfixture.h"

#include "catalog/etproductimagedvd.h"
#include "catalog/etproductregistry.h"
#include "catalog/etstore.h"
#include "core/etappearanceconfig.h"
#include "core/etconfigeditor.h"
#include "items/etitemregistry.h"
#include "order/etordergroup.h"

namespace {

// Each key account number here is the number in a pair of files written by the constructor, such
// as productlist.5.xml and transferlist.5.xml for 5.
const QByteArray OrderDefaultXml = "<config><currency>EUR</currency><orderways>both</orderways>"
                                   "<hidepricesforcdorders enabled=\"no\"/>"
                                   "<keyaccount type=\"foto\">1</keyaccount>"
                                   "<keyaccount type=\"book\">2</keyaccount>"
                                   "<keyaccount type=\"budgetfoto\">5</keyaccount>"
                                   "<keyaccount type=\"card\">6</keyaccount></config>";

// A price's position in the list is its discount level: {200, 180, 160} gives levels 0 to 2. All
// levels share one article number, 1000 + formatId, so format 11 has 1011. The name goes into the
// XML as it stands and must not contain markup characters.
QByteArray printProduct(int formatId, const QByteArray &name, const QList<int> &levelPrices)
{
    QByteArray prices;
    for (int level = 0; level < levelPrices.size(); ++level) {
        prices += "<price discount_level=\"" + QByteArray::number(level) + "\" price=\""
            + QByteArray::number(levelPrices.at(level)) + "\" art_id=\"" + QByteArray::number(1000 + formatId)
            + "\"/>";
    }
    return "<product format_id=\"" + QByteArray::number(formatId) + "\" visible_name=\"" + name + "\"><prices>"
        + prices + "</prices><order_txt_lines head=\"[PHOTOPRODUCT]\"><line>TYPE=PRINT</line><line>SCALE="
        + QByteArray::number(formatId) + "</line></order_txt_lines></product>";
}

// Used by key accounts 1 and 5 alike. The transfer price falls with the discount level, from 495
// at level 0 to 295 and 95.
const QByteArray FotoFees = "<threshold level=\"1\">1000</threshold><threshold level=\"2\">2000</threshold>"
                            "<threshold level=\"3\">0</threshold>"
                            "<homog_min level=\"1\">25</homog_min><homog_min level=\"2\">50</homog_min>"
                            "<homog_min level=\"3\">100</homog_min><homog_min level=\"4\">0</homog_min>"
                            "<transfers><t discount_level=\"0\" price=\"495\" art_id=\"9000\"/>"
                            "<t discount_level=\"1\" price=\"295\" art_id=\"9000\"/>"
                            "<t discount_level=\"2\" price=\"95\" art_id=\"9000\"/></transfers>";

} // namespace

OrderTestPhoto::OrderTestPhoto(bool valid, int surcharge)
    : ETOrderableItem(QStringLiteral("Testbild"))
    , m_valid(valid)
    , m_surcharge(surcharge)
{
}

// Turns down a null product and the picture DVD and takes any other.
bool OrderTestPhoto::acceptsProduct(ETProductAbstract *product)
{
    return product && !dynamic_cast<ETProductImageDVD *>(product);
}

OrderFixture::OrderFixture()
    : m_resources(std::make_unique<CatalogResources>())
{
    CatalogResources &r = *m_resources;
    // The chain stops at the first file that fails, leaving m_valid false and the later files
    // unwritten; reload() below runs either way.
    m_valid = r.write(QStringLiteral("default.xml"), OrderDefaultXml) && r.copyShipped(QStringLiteral("currencies.xml"))
        && r.copyShipped(QStringLiteral("appearance.xml"))
        && r.write(QStringLiteral("productlist.1.xml"),
                   "<productlist>" + printProduct(10, "A", {100, 90, 80, 70}) + printProduct(11, "B", {200, 180, 160})
                       + printProduct(12, "C", {1})
                       + "<product format_id=\"30\" visible_name=\"Bilder-DVD\"><prices><price price=\"995\" "
                         "art_id=\"1030\"/></prices><order_txt_lines head=\"[ACCESSOIRE]\"><line>TYPE=IDVD1</line>"
                         "</order_txt_lines><printfun_info type=\"IDVD1\"/></product></productlist>")
        && r.write(QStringLiteral("transferlist.1.xml"), "<transferlist>" + FotoFees + "</transferlist>")
        && r.write(QStringLiteral("productlist.2.xml"),
                   "<productlist><product format_id=\"40\" visible_name=\"Buch\"><prices><price price=\"2995\" "
                   "art_id=\"4000\"/></prices></product></productlist>")
        && r.write(QStringLiteral("transferlist.2.xml"), "<transferlist/>")
        && r.write(QStringLiteral("productlist.5.xml"), "<productlist>" + printProduct(10, "A budget", {50}) + "</productlist>")
        && r.write(QStringLiteral("transferlist.5.xml"), "<transferlist>" + FotoFees + "</transferlist>")
        && r.write(QStringLiteral("productlist.6.xml"),
                   "<productlist><product format_id=\"60\" visible_name=\"Karte\"><prices><price price=\"500\" "
                   "art_id=\"6000\"/></prices></product></productlist>")
        && r.write(QStringLiteral("transferlist.6.xml"),
                   "<transferlist><transfers><t price=\"0\" art_id=\"9600\"/></transfers></transferlist>");
    reload();
}

// m_resources is released by hand, because a member's own destruction would come only after the
// whole body, and here the appearance settings are reset once the resources are gone.
OrderFixture::~OrderFixture()
{
    ETOrderGroup::resetForTests();
    ETProductRegistry::resetForTests();
    ETStore::clearStores();
    ETStore::setSelectedStoreName(QString());
    m_resources.reset();
    ETAppearanceConfig::resetForTests();
}

// The registry is reset before it loads, so the lists are read into a fresh one. Products fetched
// earlier came from the previous registry and should be fetched again.
void OrderFixture::reload()
{
    CatalogResources::resetSingletons();
    ETConfigEditor::resetForTests();
    ETAppearanceConfig::resetForTests();
    ETProductRegistry::resetForTests();
    ETProductRegistry::instance()->loadProductLists();
    ETOrderGroup::resetForTests();
}

// Searches all key account types, so Buch from account 2 is found as readily as A from account 1.
ETProductAbstract *OrderFixture::product(const QString &name) const
{
    return ETProductRegistry::instance()->productWithName(name, ETProductRegistry::AllKeyAccountTypes);
}
