#include "lumotest.h"

#include "core/etredaction.h"

class TestRedaction : public QObject
{
    Q_OBJECT

private slots:
    void redact_data();
    void redact();
};

void TestRedaction::redact_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("password") << "<login><pwd>geheim</pwd></login>" << "<login><pwd>***</pwd></login>";
    QTest::newRow("registration password")
        << "<password>a b c</password><email>x@y</email>" << "<password>***</password><email>x@y</email>";
    QTest::newRow("security answer") << "<sec_answer>Bello</sec_answer>" << "<sec_answer>***</sec_answer>";
    QTest::newRow("session id") << "<ocsid>abc-123</ocsid>" << "<ocsid>***</ocsid>";
    QTest::newRow("card number keeps its last four digits")
        << "<cc_number>4111 2222 3333 4444</cc_number>" << "<cc_number>***************4444</cc_number>";
    QTest::newRow("bank account keeps its last four digits")
        << "<debit_account_number>DE02120300000000202051</debit_account_number>"
        << "<debit_account_number>******************2051</debit_account_number>";
    QTest::newRow("short card number") << "<cc_number>12</cc_number>" << "<cc_number>12</cc_number>";
    QTest::newRow("validation code removed")
        << "<cc_validation_code>739</cc_validation_code>" << "<cc_validation_code></cc_validation_code>";
    QTest::newRow("attributes and case") << "<PWD type=\"x\">geheim</PWD>" << "<PWD type=\"x\">***</PWD>";
    QTest::newRow("empty elements stay") << "<pwd></pwd><pwd/><ocsid />" << "<pwd></pwd><pwd/><ocsid />";
    QTest::newRow("similar names stay") << "<pwdhint>h</pwdhint><xocsid>1</xocsid>" << "<pwdhint>h</pwdhint><xocsid>1</xocsid>";
    QTest::newRow("several") << "<pwd>a</pwd>-<pwd>b\nc</pwd>" << "<pwd>***</pwd>-<pwd>***</pwd>";
    QTest::newRow("cut after the start tag") << "<login><pwd>gehe" << "<login><pwd>***";
    QTest::newRow("cut card number") << "<cc_number>41112222" << "<cc_number>****2222";
    QTest::newRow("authorization header")
        << "POST / HTTP/1.1\r\nAuthorization: Basic dXNlcjpwdw==\r\nHost: x\r\n"
        << "POST / HTTP/1.1\r\nAuthorization: ***\r\nHost: x\r\n";
    QTest::newRow("proxy authorization header")
        << "CONNECT x:443 HTTP/1.1\r\nproxy-authorization: NTLM abc\r\n"
        << "CONNECT x:443 HTTP/1.1\r\nproxy-authorization: ***\r\n";
    QTest::newRow("nothing secret") << "<content><ord_id>12</ord_id></content>" << "<content><ord_id>12</ord_id></content>";
}

void TestRedaction::redact()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(redactSecrets(text), expected);
}

LUMO_TEST(TestRedaction)
#include "tst_redaction.moc"
