#include "lumotest.h"

#include "core/etredaction.h"

class TestRedaction : public QObject
{
    Q_OBJECT

private slots:
    void redact_data();
    void redact();
    void traceAddresses_data();
    void traceAddresses();
    void traceAddressesOfHostileSize_data();
    void traceAddressesOfHostileSize();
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
    QTest::newRow("user of the server's login")
        << "Server auth using Basic with user 'kunde'\n" << "Server auth using Basic with user '***'\n";
    QTest::newRow("user of the proxy's login, with a quote")
        << "x\nProxy auth using Digest with user 'o'brien x'\ny" << "x\nProxy auth using Digest with user '***'\ny";
    QTest::newRow("nothing secret") << "<content><ord_id>12</ord_id></content>" << "<content><ord_id>12</ord_id></content>";
}

void TestRedaction::redact()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(redactSecrets(text), expected);
}

// Lines of libcurl's trace as it writes them: its own lines, the request line and headers.
void TestRedaction::traceAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("curl follows a redirect")
        << "* Issue another request to this URL: 'https://kunde:GeHeim123@127.0.0.1:18466/hop/0?token=SECRETTOKEN'\n"
        << "* Issue another request to this URL: 'https://127.0.0.1:18466/hop/0'\n";
    QTest::newRow("location with a login and a query")
        << "HTTP/1.1 302 Found\r\nLocation: https://kunde:GeHeim123@127.0.0.1:18466/hop/0?token=SECRETTOKEN\r\n"
        << "HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1:18466/hop/0\r\n";
    QTest::newRow("request line and host")
        << "GET /hop/0?token=SECRETTOKEN HTTP/1.1\r\nHost: 127.0.0.1:18466\r\n"
        << "GET /hop/0 HTTP/1.1\r\nHost: 127.0.0.1:18466\r\n";
    QTest::newRow("HTTP/2 path") << "* h2h3 [:path: /hop/0?token=X]\n" << "* h2h3 [:path: /hop/0]\n";
    QTest::newRow("relative location") << "location: hop/1?token=X\r\n" << "location: hop/1\r\n";
    QTest::newRow("location of a query alone") << "Location: ?token=X\r\n" << "Location: \r\n";
    QTest::newRow("location without a scheme")
        << "Location: //kunde:GeHeim123@h.example/x\r\n" << "Location: //h.example/x\r\n";
    QTest::newRow("referer and fragment")
        << "Referer: https://h.example/a?sitzung=1\r\nContent-Location: https://h.example/p#access_token=X\r\n"
        << "Referer: https://h.example/a\r\nContent-Location: https://h.example/p\r\n";
    QTest::newRow("quote in the password")
        << "* Issue another request to this URL: 'https://kunde:Ge'heim@h.example/'\n"
        << "* Issue another request to this URL: 'https://h.example/'\n";
    QTest::newRow("at sign and several colons in the password")
        << "Location: https://kunde:a@b:c@h.example:8443/x\r\n" << "Location: https://h.example:8443/x\r\n";
    QTest::newRow("at sign in the path stays")
        << "GET /leute/a@b.example HTTP/1.1\r\nLocation: https://h.example/leute/a@b\r\n"
        << "GET /leute/a@b.example HTTP/1.1\r\nLocation: https://h.example/leute/a@b\r\n";
    QTest::newRow("proxy address") << "* Uses proxy http://kunde:pw@proxy.example:3128/\n"
                                   << "* Uses proxy http://proxy.example:3128/\n";
    QTest::newRow("nothing secret")
        << "* Connected to 127.0.0.1 (127.0.0.1) port 18466 (#0)\n*  CAfile: /etc/ssl/certs/ca-certificates.crt\n"
           "POST /zaro2.0/controller HTTP/1.1\r\nContent-Type: text/xml; charset=UTF-8\r\n"
        << "* Connected to 127.0.0.1 (127.0.0.1) port 18466 (#0)\n*  CAfile: /etc/ssl/certs/ca-certificates.crt\n"
           "POST /zaro2.0/controller HTTP/1.1\r\nContent-Type: text/xml; charset=UTF-8\r\n";
}

void TestRedaction::traceAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(redactAddresses(text), expected);
}

// A server's headers reach the redaction whole (libcurl allows 100 KB a header): text that
// makes a pattern try every position again would take hours at a megabyte.
void TestRedaction::traceAddressesOfHostileSize_data()
{
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QString>("redactedPiece");

    QTest::newRow("scheme characters") << "a." << "a.";
    QTest::newRow("schemes without an address") << "https:" << "https:";
    QTest::newRow("paths after brackets") << "(/" << "(/";
    QTest::newRow("words of slashes") << " /" << " /";
    QTest::newRow("queries") << "x:/?" << "x:/?";
    QTest::newRow("empty locations") << "Location:\n" << "Location:\n";
    QTest::newRow("addresses") << "Location: https://kunde:pw@h.example/x?t=1\n" << "Location: https://h.example/x\n";
    QTest::newRow("request lines") << "GET /x?t=1 HTTP/1.1\r\n" << "GET /x HTTP/1.1\r\n";
}

void TestRedaction::traceAddressesOfHostileSize()
{
    QFETCH(QString, piece);
    QFETCH(QString, redactedPiece);
    const qsizetype count = (qsizetype(1) << 20) / piece.size();
    QCOMPARE(redactAddresses(piece.repeated(count)), redactedPiece.repeated(count));
}

LUMO_TEST(TestRedaction)
#include "tst_redaction.moc"
