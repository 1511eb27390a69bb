/*
 * Checks the XML documents that ETOrderXMLBuilder writes for the order server, either as exact
 * text or by parsing them back and looking at element names, order and content. The documents are
 * inspected and not sent. The builder takes much of its input from process-wide objects: customer
 * data from ETCustomer, session ids from ETKeyAccountManager, and the server address and
 * certificate setting that decide whether payment data is written at all. Each test that depends
 * on customer values therefore fills the customer anew, and tests that change a session or the
 * network settings undo this before the next one runs.
 */
#include "lumotest.h"
#include "orderserverprocess.h"

#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "order/etcustomer.h"
#include "order/etcustomerdescription.h"
#include "transfer/etnetworkingaction.h"
#include "transfer/etorderxmlbuilder.h"

#include <QDomDocument>
#include <QScopeGuard>

namespace {

// The element names of the root's children in order.
QStringList builderChildNames(const QString &document)
{
    QDomDocument parsed;
    parsed.setContent(document);
    QStringList names;
    // Stepping from element to element skips the white space between them. A repeated element is
    // listed twice, so comparing the list also finds duplicates and a wrong order.
    for (QDomElement child = parsed.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        names.append(child.tagName());
    return names;
}

// The returned element holds its own reference to the node, so its children can still be read
// after the local document is gone.
QDomElement builderRoot(const QString &document)
{
    QDomDocument parsed;
    parsed.setContent(document);
    return parsed.documentElement();
}

// Clears the customer first, so that values of an earlier test cannot show up in a document. An
// empty list therefore gives an empty customer.
void builderSetCustomer(const QList<QPair<QString, QString>> &values)
{
    ETCustomer *customer = ETCustomer::instance();
    customer->clear();
    for (const auto &value : values)
        customer->setValue(value.first, value.second);
}

} // namespace

// The request documents that need no basket, as the server reads them.
class TestOrderXmlBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void goldenDocuments_data();
    void goldenDocuments();
    void placeholderExactlyOnceFirst();
    void sessionElementOfTheKeyAccount();
    void registrationAndChangeFields();
    void creditCardBlock_data();
    void creditCardBlock();
    void debitBlocks();
    void paymentBlocksOnlyWhenProtected_data();
    void paymentBlocksOnlyWhenProtected();
    void loginDataChange_data();
    void loginDataChange();
    void couponAndShippingAddress();
};

// Without stored sessions the builder writes an empty session element, which the expected texts in
// goldenDocuments_data rely on for key account 1.
void TestOrderXmlBuilder::initTestCase()
{
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETApplicationConfig::resetForTests();
    for (int id : ETKeyAccountManager::instance()->keyAccountIds())
        ETKeyAccountManager::instance()->clearSessionId(id);
}

// Customer and sessions belong to the whole process, so both are emptied here together with the
// settings.
void TestOrderXmlBuilder::cleanupTestCase()
{
    ETCustomer::instance()->clear();
    for (int id : ETKeyAccountManager::instance()->keyAccountIds())
        ETKeyAccountManager::instance()->clearSessionId(id);
    ETApplicationConfig::resetForTests();
    ETPlatformIndependent::resetForTests();
}

// The documents are built while the rows are made, so the test itself only compares two strings.
// The expected texts fix the layout too: one space of indentation per level, a line end after the
// root, and empty elements written as an opening and a closing tag instead of the short form.
void TestOrderXmlBuilder::goldenDocuments_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("golden");

    const ETOrderXMLBuilder builder;
    QTest::newRow("login") << builder.loginRequest(QStringLiteral("anna@example.org"), QStringLiteral("geheim"))
                           << "<login_request>\n <ocsid></ocsid>\n <login>anna@example.org</login>\n"
                              " <pwd>geheim</pwd>\n</login_request>\n";
    // The less-than sign and the ampersand are escaped, while the greater-than sign stays as it
    // is, which XML allows in text. The empty password still gets its element.
    QTest::newRow("login with markup") << builder.loginRequest(QStringLiteral("a<b>&c"), QString())
                                       << "<login_request>\n <ocsid></ocsid>\n <login>a&lt;b>&amp;c</login>\n"
                                          " <pwd></pwd>\n</login_request>\n";
    QTest::newRow("security question") << builder.securityQuestionRequest(QStringLiteral("anna@example.org"))
                                       << "<secquestion_request>\n <ocsid></ocsid>\n"
                                          " <login>anna@example.org</login>\n</secquestion_request>\n";
    QTest::newRow("security answer") << builder.securityAnswerRequest(QStringLiteral("anna"), QStringLiteral("Bello"))
                                     << "<secanswer_request>\n <ocsid></ocsid>\n <login>anna</login>\n"
                                        " <sec_answer>Bello</sec_answer>\n</secanswer_request>\n";
    // The condition attribute is not an argument; the builder adds it by itself, as it does with
    // additional_fields for the credit cards.
    QTest::newRow("coupon check") << builder.couponCheckRequest(QStringLiteral("SOMMER"))
                                  << "<couponcheck_request condition=\"yes\">\n <ocsid></ocsid>\n"
                                     " <couponid>SOMMER</couponid>\n</couponcheck_request>\n";
    QTest::newRow("config") << builder.configRequest() << "<config_request>\n <ocsid></ocsid>\n</config_request>\n";
    QTest::newRow("address info") << builder.addressInfoRequest()
                                  << "<addressinfo_request>\n <ocsid></ocsid>\n</addressinfo_request>\n";
    QTest::newRow("user info") << builder.userInfoRequest()
                               << "<userinfo_request>\n <ocsid></ocsid>\n</userinfo_request>\n";
    QTest::newRow("credit cards") << builder.creditCardsRequest()
                                  << "<creditcards_request additional_fields=\"yes\">\n <ocsid></ocsid>\n"
                                     "</creditcards_request>\n";
    // The three store searches share one root name and differ in the single element after the
    // session: zip, city or loc_id.
    QTest::newRow("stores by zip") << builder.locationListByZipRequest(QStringLiteral("50667"))
                                   << "<locationlist_request>\n <ocsid></ocsid>\n <zip>50667</zip>\n"
                                      "</locationlist_request>\n";
    // The umlaut stays a plain character and is not turned into a numeric reference.
    QTest::newRow("stores by city") << builder.locationListByCityRequest(QStringLiteral("Köln"))
                                    << "<locationlist_request>\n <ocsid></ocsid>\n <city>Köln</city>\n"
                                       "</locationlist_request>\n";
    QTest::newRow("stores by id") << builder.locationListByIdRequest(QStringLiteral("17"))
                                  << "<locationlist_request>\n <ocsid></ocsid>\n <loc_id>17</loc_id>\n"
                                     "</locationlist_request>\n";
    // The argument becomes the mode attribute. The order finish below has no such argument and
    // writes the mode "normal".
    QTest::newRow("end of session") << builder.endSessionRequest(QStringLiteral("abort"))
                                    << "<endsession_request mode=\"abort\">\n <ocsid></ocsid>\n</endsession_request>\n";
    // These two builders take a key account and look up its session themselves. Account 1 has none
    // after initTestCase, so the element stays empty, just as in the documents that leave it for
    // the sender to fill.
    QTest::newRow("order finish without a session")
        << builder.orderFinishRequest(1)
        << "<orderfinish_request mode=\"normal\">\n <ocsid></ocsid>\n</orderfinish_request>\n";
    QTest::newRow("upload control without a session")
        << builder.uploadControlRequest(1, QStringLiteral("bulk_start"))
        << "<uploadctrl_request action=\"bulk_start\">\n <ocsid></ocsid>\n</uploadctrl_request>\n";
}

void TestOrderXmlBuilder::goldenDocuments()
{
    QFETCH(QString, document);
    QFETCH(QString, golden);
    // Compares the text and not the parsed trees, so a change in indentation or line ends fails as
    // well.
    QCOMPARE(document, golden);
}

// The session id is filled into the finished document later, so each request needs one empty
// session element, and as the first child. The list mixes requests with arguments, requests fed
// from the customer and one with a null argument, since none of these may drop or double the
// placeholder.
void TestOrderXmlBuilder::placeholderExactlyOnceFirst()
{
    const ETOrderXMLBuilder builder;
    const QStringList documents = {
        builder.loginRequest(QStringLiteral("x"), QStringLiteral("y")), builder.couponCheckRequest(QStringLiteral("c")),
        builder.userAddRequest(), builder.userChangeRequest(), builder.favoriteStoreChangeRequest(),
        builder.creditCardUpdateRequest(), builder.debitUpdateRequest(),
        builder.loginDataChangeRequest(true, true, true, QStringLiteral("e"), QStringLiteral("p"), QStringLiteral("q"),
                                       QStringLiteral("a")),
        builder.securityAnswerRequest(QStringLiteral("l"), QStringLiteral("a")), builder.creditCardsRequest(),
        builder.locationListByCityRequest(QStringLiteral("c")), builder.articleListRequest(QStringLiteral("1")),
        builder.transferListRequest(QString()), builder.countryListRequest(), builder.paymentInfoRequest()};
    for (const QString &document : documents) {
        // Counted in the raw text, because a short-form empty element would parse the same way but
        // would not be the placeholder.
        QCOMPARE(document.count(QStringLiteral("<ocsid></ocsid>")), 1);
        // value(0) gives an empty string for a root without children, so such a document fails the
        // comparison instead of reading past the list.
        QCOMPARE(builderChildNames(document).value(0), QStringLiteral("ocsid"));
    }
}

// Covers both ways a session id gets into a document: written by the builder for a key account,
// and filled in by ETNetworkingAction afterwards. Both must escape it.
void TestOrderXmlBuilder::sessionElementOfTheKeyAccount()
{
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const int id = manager->defaultKeyAccount();
    // A session id with markup stays text: the server gets it back exactly.
    const QString hostile = QStringLiteral("s1</ocsid><pwd>x</pwd><ocsid>&amp;");
    // The session needs an end in the future; ten minutes outlast the test.
    manager->setSession(id, hostile, QDateTime::currentDateTimeUtc().addSecs(600));
    const ETOrderXMLBuilder builder;
    // The last document asks for key account 0 and is expected to carry the session stored for the
    // default key account.
    for (const QString &document : {builder.orderFinishRequest(id), builder.uploadControlRequest(id, QStringLiteral("stop")),
                                    builder.endSessionRequestForKeyAccount(0, QStringLiteral("normal"))}) {
        // A single child proves that the markup in the id did not become elements; the text below
        // proves that nothing of it was lost.
        QCOMPARE(builderChildNames(document), QStringList{QStringLiteral("ocsid")});
        QCOMPARE(builderRoot(document).firstChildElement().text(), hostile);
    }
    // The action fills a placeholder the same way.
    const QString filled = ETNetworkingAction::fillSession(builder.userInfoRequest(), hostile);
    QCOMPARE(builderChildNames(filled), QStringList{QStringLiteral("ocsid")});
    QCOMPARE(builderRoot(filled).firstChildElement().text(), hostile);
    manager->clearSessionId(id);
    // With the session cleared the same call gives an empty id again. QString() compares equal to
    // an empty text.
    QCOMPARE(builderRoot(builder.orderFinishRequest(id)).firstChildElement().text(), QString());
}

// The customer gets five values, yet the registration lists 23 elements: fields without a value
// are written empty and not skipped. The newsletter setting is among the five but belongs to the
// change request alone, which in turn has no email, customer card, fax, imei or favorite store.
void TestOrderXmlBuilder::registrationAndChangeFields()
{
    builderSetCustomer({{QStringLiteral("email"), QStringLiteral("anna@example.org")},
                        {QStringLiteral("password"), QStringLiteral("geheim")},
                        {QStringLiteral("securityQ"), QStringLiteral("Hund?")},
                        {QStringLiteral("lastname"), QStringLiteral("Muster")},
                        {QStringLiteral("accept_news_letter"), QStringLiteral("yes")}});
    const ETOrderXMLBuilder builder;
    const QString registration = builder.userAddRequest();
    QCOMPARE(builderChildNames(registration),
             QString("ocsid email pwd sec_question sec_answer salutation title firstname lastname street zip city "
                     "city_part country iso_country phone cellularphone company_name state_province customer_card fax "
                     "imei favorite_loc_id")
                 .split(QLatin1Char(' ')));
    const QDomElement root = builderRoot(registration);
    // The customer's keys differ from the element names: password becomes pwd and securityQ
    // becomes sec_question, while lastname stays the same.
    QCOMPARE(root.firstChildElement(QStringLiteral("pwd")).text(), QStringLiteral("geheim"));
    QCOMPARE(root.firstChildElement(QStringLiteral("sec_question")).text(), QStringLiteral("Hund?"));
    QCOMPARE(root.firstChildElement(QStringLiteral("lastname")).text(), QStringLiteral("Muster"));
    // Looks at the raw text, since the parsed form cannot tell an empty pair of tags from the
    // short form.
    QVERIFY(registration.contains(QStringLiteral("<favorite_loc_id></favorite_loc_id>")));

    QCOMPARE(builderChildNames(builder.userChangeRequest()),
             QString("ocsid pwd sec_question sec_answer salutation title firstname lastname street zip city city_part "
                     "country iso_country phone cellularphone company_name state_province accept_news_letter")
                 .split(QLatin1Char(' ')));
    QCOMPARE(builderChildNames(builder.favoriteStoreChangeRequest()),
             (QStringList{QStringLiteral("ocsid"), QStringLiteral("favorite_loc_id")}));
    // A key without a name of its own keeps its name.
    QCOMPARE(ETOrderXMLBuilder::xmlFieldName(QStringLiteral("phone")), QStringLiteral("phone"));
    QCOMPARE(ETOrderXMLBuilder::xmlFieldName(QStringLiteral("securityA")), QStringLiteral("sec_answer"));
}

// The expiry date is split at the slash: "05/2011" gives month "05" and year "2011". Without a
// slash the whole value goes into both elements, so "0511" appears twice.
void TestOrderXmlBuilder::creditCardBlock_data()
{
    QTest::addColumn<QString>("validUntil");
    QTest::addColumn<QString>("issuer");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QStringList>("children");

    const QStringList all = QString("cc_brand cc_holder cc_number cc_valid_month cc_valid_year cc_validation_code "
                                    "cc_issuer_number").split(QLatin1Char(' '));
    QTest::newRow("month and year, issuer") << "05/2011" << "3" << "05" << "2011" << all;
    // The issuer number is left out when it is empty, unlike the empty fields of a registration.
    // mid(0, 6) drops this seventh and last name from the list.
    QTest::newRow("no slash, no issuer") << "0511" << "" << "0511" << "0511" << all.mid(0, 6);
}

// The card block is written for an https server with certificate checks switched on, so this test
// and debitBlocks need those settings in place when they run.
void TestOrderXmlBuilder::creditCardBlock()
{
    QFETCH(QString, validUntil);
    QFETCH(QString, issuer);
    QFETCH(QString, month);
    QFETCH(QString, year);
    QFETCH(QStringList, children);
    builderSetCustomer({{QStringLiteral("cardtype"), QStringLiteral("VISA")},
                        {QStringLiteral("cardowner"), QStringLiteral("Anna Muster")},
                        {QStringLiteral("cardnumber"), QStringLiteral("4111111111111111")},
                        {QStringLiteral("validuntil"), validUntil},
                        {QStringLiteral("cardvalidationcode"), QStringLiteral("123")},
                        {QStringLiteral("cardissuernumber"), issuer}});
    const QString document = ETOrderXMLBuilder().creditCardUpdateRequest();
    QCOMPARE(builderChildNames(document), (QStringList{QStringLiteral("ocsid"), QStringLiteral("cc_info")}));
    const QDomElement info = builderRoot(document).firstChildElement(QStringLiteral("cc_info"));
    // builderChildNames looks at the root's children, so the names inside cc_info are collected
    // here.
    QStringList names;
    for (QDomElement child = info.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        names.append(child.tagName());
    QCOMPARE(names, children);
    QCOMPARE(info.firstChildElement(QStringLiteral("cc_brand")).text(), QStringLiteral("VISA"));
    QCOMPARE(info.firstChildElement(QStringLiteral("cc_number")).text(), QStringLiteral("4111111111111111"));
    QCOMPARE(info.firstChildElement(QStringLiteral("cc_valid_month")).text(), month);
    QCOMPARE(info.firstChildElement(QStringLiteral("cc_valid_year")).text(), year);
}

// One customer feeds both forms of the debit block. The update request takes the four account
// fields; the external form adds zip, city and street after them, in that order.
void TestOrderXmlBuilder::debitBlocks()
{
    builderSetCustomer({{QStringLiteral("accountowner"), QStringLiteral("Anna Muster")},
                        {QStringLiteral("bankname"), QStringLiteral("Sparkasse")},
                        {QStringLiteral("bankleitzahl"), QStringLiteral("37050198")},
                        {QStringLiteral("account"), QStringLiteral("1234567")},
                        {QStringLiteral("zip"), QStringLiteral("50667")},
                        {QStringLiteral("city"), QStringLiteral("Köln")},
                        {QStringLiteral("street"), QStringLiteral("Domplatz 1")}});
    // The exact text also fixes the second level of indentation, which the flat documents above do
    // not reach.
    QCOMPARE(ETOrderXMLBuilder().debitUpdateRequest(),
             QStringLiteral("<debit_update_request>\n <ocsid></ocsid>\n <debit_info>\n  <debit_holder>Anna Muster</debit_holder>\n"
                            "  <debit_bankname>Sparkasse</debit_bankname>\n  <debit_bankcode>37050198</debit_bankcode>\n"
                            "  <debit_account_number>1234567</debit_account_number>\n </debit_info>\n</debit_update_request>\n"));
    // appendExternalDebitInfo adds its block to an element the caller owns, so a bare root is
    // enough here.
    QDomDocument document;
    document.appendChild(document.createElement(QStringLiteral("r")));
    ETOrderXMLBuilder::appendExternalDebitInfo(document, document.documentElement());
    QStringList names;
    const QDomElement info = document.documentElement().firstChildElement(QStringLiteral("debit_info"));
    for (QDomElement child = info.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        names.append(child.tagName());
    QCOMPARE(names, QString("debit_holder debit_bankname debit_bankcode debit_account_number external_debit_zipcode "
                            "external_debit_city external_debit_street_and_housenumber")
                        .split(QLatin1Char(' ')));
    // Street and house number share the last element, filled from the customer's street value as a
    // whole.
    QCOMPARE(info.lastChildElement().text(), QStringLiteral("Domplatz 1"));
}

// Payment data needs both conditions, https and checked certificates; the second and third rows
// each take one of them away.
void TestOrderXmlBuilder::paymentBlocksOnlyWhenProtected_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("verify");
    QTest::addColumn<bool>("sent");
    QTest::newRow("https, certificate checked") << "https://127.0.0.1:9/zaro/" << true << true;
    QTest::newRow("certificates unchecked") << "https://127.0.0.1:9/zaro/" << false << false;
    QTest::newRow("http") << "http://127.0.0.1:9/zaro/" << true << false;
    // The address also starts with a blank, so the check has to cope with surrounding space as
    // well as capitals.
    QTest::newRow("HTTPS spelt in capitals") << " HTTPS://127.0.0.1:9/zaro/" << true << true;
}

// Builds the three documents that can hold payment data under the row's settings and checks both
// sides: the blocks are there when the connection is protected, and otherwise neither the blocks
// nor the numbers appear anywhere in the text.
void TestOrderXmlBuilder::paymentBlocksOnlyWhenProtected()
{
    QFETCH(QString, server);
    QFETCH(bool, verify);
    QFETCH(bool, sent);
    ETConfigNetwork *network = ETConfigNetwork::instance();
    const QString previous = network->serverUrl;
    // A failed QCOMPARE returns from the function at once, so the settings are put back by a
    // guard. Left changed, they would keep payment blocks out of documents built later in this
    // process. The certificate check goes back to true, not to an earlier value.
    const auto restore = qScopeGuard([network, previous] {
        network->serverUrl = previous;
        ETApplicationConfig::instance()->validateServerCertificate = true;
    });
    network->serverUrl = server;
    ETApplicationConfig::instance()->validateServerCertificate = verify;
    builderSetCustomer({{QStringLiteral("cardnumber"), QStringLiteral("4111111111111111")},
                        {QStringLiteral("account"), QStringLiteral("1234567")},
                        {QStringLiteral("zip"), QStringLiteral("50667")}});
    const LogCapture log;
    // Drops what was logged before, so that the count at the end covers the three calls below.
    LogCapture::clear();
    const ETOrderXMLBuilder builder;
    const QString card = builder.creditCardUpdateRequest();
    const QString debit = builder.debitUpdateRequest();
    QDomDocument external;
    external.appendChild(external.createElement(QStringLiteral("r")));
    ETOrderXMLBuilder::appendExternalDebitInfo(external, external.documentElement());

    // Without protection the request itself is still built, with the session element as its only
    // child.
    QCOMPARE(builderChildNames(card), sent ? QStringList({"ocsid", "cc_info"}) : QStringList{"ocsid"});
    QCOMPARE(builderChildNames(debit), sent ? QStringList({"ocsid", "debit_info"}) : QStringList{"ocsid"});
    QCOMPARE(external.documentElement().hasChildNodes(), sent);
    for (const QString &text : {card, debit, external.toString()}) {
        // The root names differ, so text == card holds for the first document alone. The card
        // number is expected there and the account number in the other two; when nothing may be
        // sent, both expectations are false for all three texts.
        QCOMPARE(text.contains(QLatin1String("4111111111111111")), sent && text == card);
        QCOMPARE(text.contains(QLatin1String("1234567")), sent && text != card);
    }
    // Each of the three calls reports the omission once, and a protected connection reports
    // nothing.
    QCOMPARE(LogCapture::text().count(QStringLiteral("card and bank data are left out")), sent ? 0 : 3);
}

// Each flag adds its own elements after the session, and the security flag adds two, question and
// answer. Password and security together therefore give four children.
void TestOrderXmlBuilder::loginDataChange_data()
{
    QTest::addColumn<bool>("email");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("security");
    QTest::addColumn<QStringList>("children");

    QTest::newRow("nothing") << false << false << false << QStringList{QStringLiteral("ocsid")};
    QTest::newRow("e-mail") << true << false << false << QStringList{QStringLiteral("ocsid"), QStringLiteral("email")};
    QTest::newRow("password and security")
        << false << true << true
        << QStringList{QStringLiteral("ocsid"), QStringLiteral("pwd"), QStringLiteral("sec_question"),
                       QStringLiteral("sec_answer")};
}

void TestOrderXmlBuilder::loginDataChange()
{
    QFETCH(bool, email);
    QFETCH(bool, password);
    QFETCH(bool, security);
    QFETCH(QStringList, children);
    // The values are the arguments, not the customer's.
    builderSetCustomer({{QStringLiteral("email"), QStringLiteral("old@example.org")}});
    // All values are passed in each row, even those whose flag is false, so the list of children
    // shows that the flags decide and not whether a value is empty.
    const QString document = ETOrderXMLBuilder().loginDataChangeRequest(
        email, password, security, QStringLiteral("new@example.org"), QStringLiteral("neu"), QStringLiteral("Q"),
        QStringLiteral("A"));
    QCOMPARE(builderRoot(document).tagName(), QStringLiteral("userchange_request"));
    QCOMPARE(builderChildNames(document), children);
    QVERIFY(!document.contains(QStringLiteral("old@example.org")));
}

// The two append functions write into a document of the caller, here the bare root of an order
// declaration. The same root is used throughout, so the order of the steps matters for the first
// and last child looked up below.
void TestOrderXmlBuilder::couponAndShippingAddress()
{
    QDomDocument document;
    document.appendChild(document.createElement(QStringLiteral("orderdeclaration_request")));
    // A default-constructed coupon is not valid, and appending it must leave the root without a
    // child.
    const ETCoupon invalid;
    ETOrderXMLBuilder::appendCoupon(document, document.documentElement(), invalid);
    QVERIFY(document.documentElement().firstChildElement().isNull());

    builderSetCustomer({});
    ETOrderXMLBuilder::appendShippingAddress(document, document.documentElement());
    QDomElement address = document.documentElement().firstChildElement(QStringLiteral("shipping_address"));
    // Even an empty customer gets the element, with the country as its one attribute; empty
    // address values are left out.
    QCOMPARE(address.attributes().count(), 1);
    QVERIFY(address.hasAttribute(QStringLiteral("iso_country")));

    builderSetCustomer({{QStringLiteral("shiplastname"), QStringLiteral("Muster")},
                        {QStringLiteral("shipzip"), QStringLiteral("50667")}});
    ETOrderXMLBuilder::appendShippingAddress(document, document.documentElement());
    // The second call adds another element instead of replacing the first, so the new one is the
    // last child.
    address = document.documentElement().lastChildElement(QStringLiteral("shipping_address"));
    QCOMPARE(address.attribute(QStringLiteral("lastname")), QStringLiteral("Muster"));
    QCOMPARE(address.attribute(QStringLiteral("zip")), QStringLiteral("50667"));
    // The country plus the two values set above: shiplastname and shipzip lose their prefix and
    // become lastname and zip.
    QCOMPARE(address.attributes().count(), 3);
}

LUMO_TEST(TestOrderXmlBuilder)
#include "tst_orderxmlbuilder.moc"
