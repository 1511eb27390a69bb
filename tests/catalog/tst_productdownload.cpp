#include "lumotest.h"
#include "lumotestutil.h"
#include "testhttpsserver.h"

#include "catalog/etcurrency.h"
#include "catalog/etproductcontent.h"
#include "catalog/etproductdownloadinfo.h"
#include "catalog/etproductregistry.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "core/etxmlbounds.h"
#include "core/etxmlconfig.h"
#include "order/etordergroup.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "transfer/etnetworkingcurl.h"
#include "transfer/etproductdownloadjob.h"

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>

#include <memory>

namespace {

QDomElement downloadElement(QDomDocument &document, const QString &attributes)
{
    document.setContent(QStringLiteral("<download %1/>").arg(attributes));
    return document.documentElement();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below the folder, as paths relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// A port on which nobody listens.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

std::unique_ptr<ETProductContent> contentProduct(const QString &name, const QString &prices)
{
    QDomDocument document;
    document.setContent(QStringLiteral("<product format_id=\"900\" visible_name=\"%1\"><prices>%2</prices>"
                                       "<printfun_info type=\"THEME11\" productClass=\"11\" linkedType=\"ALB15\"/></product>")
                            .arg(name.toHtmlEscaped(), prices));
    return std::make_unique<ETProductContent>(2, document.documentElement());
}

const QString AllWaysPrice = QStringLiteral("<price price=\"%1\" art_id=\"77\"/>");

} // namespace

class TestProductDownload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pngNames_data();
    void pngNames();
    void jobsOfDownloadInfo_data();
    void jobsOfDownloadInfo();
    void descriptionDecidesUpdate_data();
    void descriptionDecidesUpdate();
    void download_data();
    void download();
    void addressRequestedAsAnnounced_data();
    void addressRequestedAsAnnounced();
    void failureLineNamesTheAddress_data();
    void failureLineNamesTheAddress();
    void hostileNamesRefused_data();
    void hostileNamesRefused();
    void descriptionJobRegistersTemplate();
    void hostileDescriptions_data();
    void hostileDescriptions();
    void linksAreNotFollowed();
    void contentPrices_data();
    void contentPrices();

private:
    QString userData() const { return ETPlatformIndependent::userDataDirectory(); }

    std::unique_ptr<TestHttpsServer> m_server;
};

void TestProductDownload::initTestCase()
{
    QString error;
    if (!TestHttpsServer::makeCertificates(&error))
        QFAIL(qPrintable(error));
}

void TestProductDownload::init()
{
    ETPlatformIndependent::resetForTests();
    // The shipped lists are read; what the downloads write goes to the per-user folder.
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ETApplicationConfig::resetForTests();
    QDir(userData()).removeRecursively();
    QVERIFY(QFile::copy(TestHttpsServer::caCertificateFile(), userData() + QStringLiteral("/ca-bundle.crt")));
    m_server = std::make_unique<TestHttpsServer>();
    QVERIFY(m_server->start());
}

void TestProductDownload::cleanup()
{
    m_server.reset();
    QDir(userData()).removeRecursively();
    ETPlatformIndependent::resetForTests();
    ETApplicationConfig::resetForTests();
}

void TestProductDownload::pngNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("png");
    QTest::newRow("jpg") << "vorlage.jpg" << "vorlage.png";
    QTest::newRow("JPG") << "Vorlage.JPG" << "Vorlage.PNG";
    QTest::newRow("mixed case stays") << "vorlage.Jpg" << "vorlage.Jpg";
    QTest::newRow("only the end") << "a.jpg.bak" << "a.jpg.bak";
    QTest::newRow("png stays") << "a.png" << "a.png";
    QTest::newRow("bare suffix") << ".jpg" << ".png";
    QTest::newRow("no dot") << "jpg" << "jpg";
}

void TestProductDownload::pngNames()
{
    QFETCH(QString, name);
    QFETCH(QString, png);
    QCOMPARE(toPngFileName(name), png);
}

void TestProductDownload::jobsOfDownloadInfo_data()
{
    QTest::addColumn<QString>("attributes");
    // Per job: "<folder>/<name> <- <source>".
    QTest::addColumn<QStringList>("jobs");
    const QString date = QStringLiteral(" date=\"2024-05-01T10:00:00\"");
    QTest::newRow("with icon, JPG")
        << QStringLiteral("template=\"https://h.example/t/Vorlage.JPG\" thumbnail=\"https://h.example/s/klein.JPG\" "
                          "icon=\"https://h.example/i/sym.jpg\" description=\"https://h.example/d/v.xml\"")
               + date
        << QStringList{QStringLiteral("funproducts/Vorlage.PNG <- https://h.example/t/Vorlage.PNG"),
                       QStringLiteral("thumbnails/Vorlage.PNG <- https://h.example/s/klein.PNG"),
                       QStringLiteral("icons/Icon_Vorlage.PNG <- https://h.example/i/sym.png"),
                       QStringLiteral("categories/Vorlage.PNG <- https://h.example/d/v.xml")};
    QTest::newRow("without icon")
        << QStringLiteral("template=\"https://h.example/t/a.jpg\" thumbnail=\"https://h.example/t/b.jpg\" "
                          "description=\"https://h.example/t/a.xml\"")
               + date
        << QStringList{QStringLiteral("funproducts/a.png <- https://h.example/t/a.png"),
                       QStringLiteral("thumbnails/a.png <- https://h.example/t/b.png"),
                       QStringLiteral("categories/a.png <- https://h.example/t/a.xml")};
    QTest::newRow("icon address without file name")
        << QStringLiteral("template=\"https://h.example/t/a.png\" thumbnail=\"https://h.example/t/b.png\" "
                          "icon=\"https://h.example/i/\" description=\"https://h.example/t/a.xml\"")
               + date
        << QStringList{QStringLiteral("funproducts/a.png <- https://h.example/t/a.png"),
                       QStringLiteral("thumbnails/a.png <- https://h.example/t/b.png"),
                       QStringLiteral("categories/a.png <- https://h.example/t/a.xml")};
    QTest::newRow("no template address") << QStringLiteral("thumbnail=\"https://h.example/t/b.png\"") + date
                                         << QStringList();
}

void TestProductDownload::jobsOfDownloadInfo()
{
    QFETCH(QString, attributes);
    QFETCH(QStringList, jobs);
    QDomDocument document;
    const ETProductDownloadInfo info(downloadElement(document, attributes));
    if (jobs.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, "ETProductDownloadInfo: myTemplateUrl invalid");
    const QList<ETProductDownloadJob *> made = ETProductDownloadJob::jobsFor(info);
    QStringList described;
    const QDir photofun = ETConfigGeneral::photofunDirectory();
    for (const ETProductDownloadJob *job : made)
        described << photofun.relativeFilePath(job->targetFile().absoluteFilePath()) + QStringLiteral(" <- ")
                + job->source().toString();
    QCOMPARE(described, jobs);
    if (!made.isEmpty()) {
        const auto *description = dynamic_cast<const ETProductDownloadJobTemplateDescription *>(made.last());
        QVERIFY(description);
        QCOMPARE(description->date(), info.date());
        QCOMPARE(description->descriptionFile().fileName(), QFileInfo(made.first()->targetName()).baseName() + ".xml");
    }
    qDeleteAll(made);
}

void TestProductDownload::descriptionDecidesUpdate_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("jobCount");
    QTest::newRow("no description yet") << QByteArray() << 4;
    QTest::newRow("as new as the list") << QByteArray("<templates date=\"2024-05-01T10:00:00\"/>") << 0;
    QTest::newRow("newer than the list") << QByteArray("<templates date=\"2024-06-01T10:00:00\"/>") << 0;
    QTest::newRow("older than the list") << QByteArray("<templates date=\"2024-04-30T23:59:59\"/>") << 4;
    QTest::newRow("without date") << QByteArray("<templates/>") << 4;
}

void TestProductDownload::descriptionDecidesUpdate()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, jobCount);
    if (!stored.isEmpty())
        QVERIFY(LumoTest::writeFile(ETConfigGeneral::categoryFile(QStringLiteral("reise.xml")).absoluteFilePath(), stored));
    QDomDocument document;
    const ETProductDownloadInfo info(downloadElement(
        document, QStringLiteral("template=\"https://h.example/reise.jpg\" thumbnail=\"https://h.example/t.jpg\" "
                                 "icon=\"https://h.example/i.jpg\" description=\"https://h.example/reise.xml\" "
                                 "date=\"2024-05-01T10:00:00\"")));
    const QList<ETProductDownloadJob *> jobs = ETProductDownloadJob::jobsFor(info);
    QCOMPARE(jobs.size(), jobCount);
    qDeleteAll(jobs);
}

void TestProductDownload::download_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("foreignCertificate");
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("success") << "/files/bild.png" << false << false << true;
    QTest::newRow("404 keeps the old file") << "/missing.png" << false << false << false;
    QTest::newRow("500 keeps the old file") << "/broken.png" << false << false << false;
    QTest::newRow("redirect to https followed") << "/moved-https.png" << false << false << true;
    QTest::newRow("redirect to http refused") << "/moved-http.png" << false << false << false;
    QTest::newRow("certificate of an unknown CA") << "/files/bild.png" << true << false << false;
    QTest::newRow("server down") << "/files/bild.png" << false << true << false;
}

void TestProductDownload::download()
{
    QFETCH(QString, path);
    QFETCH(bool, foreignCertificate);
    QFETCH(bool, serverDown);
    QFETCH(bool, succeeds);
    m_server = std::make_unique<TestHttpsServer>();
    m_server->useForeignCertificate(foreignCertificate);
    QVERIFY(m_server->start());
    const QString base = m_server->baseUrl();
    const QByteArray picture = QByteArray("\x89PNG picture bytes ") + QByteArray(70000, 'p');
    m_server->setHandler([base, picture](const TestHttpRequest &request) {
        if (request.path == "/files/bild.png")
            return TestHttpResponse{200, {}, picture};
        if (request.path == "/broken.png")
            return TestHttpResponse{500, {}, "server error page"};
        if (request.path == "/moved-https.png")
            return TestHttpResponse{302, {{"Location", (base + "/files/bild.png").toUtf8()}}, {}};
        if (request.path == "/moved-http.png")
            return TestHttpResponse{302, {{"Location", (QString(base).replace("https:", "http:") + "/files/bild.png").toUtf8()}}, {}};
        return TestHttpResponse{404, {}, "not found"};
    });
    const QString address = serverDown ? QStringLiteral("https://127.0.0.1:%1%2").arg(closedPort()).arg(path) : base + path;
    const QDir folder = ETConfigGeneral::funProductsDirectory();
    const QString target = folder.filePath(QStringLiteral("bild.png"));
    QVERIFY(LumoTest::writeFile(target, "old picture"));

    ETProductDownloadJob job(QUrl(address), folder, QStringLiteral("bild.png"));
    QCOMPARE(job.run(), succeeds);
    QCOMPARE(fileBytes(target), succeeds ? picture : QByteArray("old picture"));
    // No temporary file is left beside the target.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("bild.png")});
}

void TestProductDownload::addressRequestedAsAnnounced_data()
{
    // The icon's address as the list announces it, the path the server must be asked for.
    QTest::addColumn<QString>("announced");
    QTest::addColumn<QByteArray>("requested");
    QTest::newRow("plain") << "/downloads/reise/bild.jpg" << QByteArray("/downloads/reise/bild.png");
    QTest::newRow("encoded blank") << "/downloads/reise/mein%20bild.jpg" << QByteArray("/downloads/reise/mein%20bild.png");
    // An encoded "/" is no separator, so the dots between them are no step up either.
    QTest::newRow("encoded separators and dots")
        << "/downloads/reise/icons%2F%2e%2e%2Fbild%2520.jpg" << QByteArray("/downloads/reise/icons%2F..%2Fbild%2520.png");
    QTest::newRow("query stays") << "/downloads/bild.jpg?sig=a%2Fb" << QByteArray("/downloads/bild.png?sig=a%2Fb");
}

void TestProductDownload::addressRequestedAsAnnounced()
{
    QFETCH(QString, announced);
    QFETCH(QByteArray, requested);
    m_server->setHandler([](const TestHttpRequest &) { return TestHttpResponse{200, {}, "\x89PNG icon"}; });
    QDomDocument document;
    const QString base = m_server->baseUrl();
    const ETProductDownloadInfo info(downloadElement(
        document, QStringLiteral("template=\"%1/t/reise.jpg\" thumbnail=\"%1/t/klein.jpg\" icon=\"%1%2\" "
                                 "description=\"%1/t/reise.xml\" date=\"2024-05-01T10:00:00\"")
                      .arg(base, announced.toHtmlEscaped())));
    const QList<ETProductDownloadJob *> jobs = ETProductDownloadJob::jobsFor(info);
    const auto deleteJobs = qScopeGuard([&jobs] { qDeleteAll(jobs); });
    QCOMPARE(jobs.size(), 4);
    ETProductDownloadJob *icon = jobs.at(2);
    QCOMPARE(icon->targetName(), QStringLiteral("Icon_reise.png"));
    QVERIFY(icon->run());
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().path, requested);
}

void TestProductDownload::failureLineNamesTheAddress_data()
{
    // BASE is the test server, DOWN a port nobody listens on. The lists announce addresses
    // whose query may hold a secret; an encoded slash holds a "%2".
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("description");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("warned"); // the line is a warning, not the job's failure

    const QString query = QStringLiteral("?redirect=https%3A%2F%2Fkunde%3AGeHeim123%40example.org");
    QTest::newRow("picture, 404") << "BASE/vorlagen%2Ffehlt.png" + query << false
                                  << "the download of BASE/vorlagen%2Ffehlt.png failed with HTTP status 404" << false;
    QTest::newRow("description, 404") << "BASE/fehlt.xml" + query << true
                                      << "the download of BASE/fehlt.xml failed with HTTP status 404" << false;
    QTest::newRow("server down") << "DOWN/fehlt.png" + query << false
                                 << "the download of DOWN/fehlt.png failed with error 7" << false;
    QTest::newRow("refused scheme") << "ftp://127.0.0.1/fehlt.png" + query << false
                                    << "Refused the download ftp://127.0.0.1/fehlt.png: only http and https are fetched"
                                    << true;
}

void TestProductDownload::failureLineNamesTheAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, description);
    QFETCH(QString, line);
    QFETCH(bool, warned);
    m_server->setHandler([](const TestHttpRequest &) { return TestHttpResponse{404, {}, "not found"}; });
    const QString down = QStringLiteral("https://127.0.0.1:%1").arg(closedPort());
    for (QString *text : {&address, &line})
        text->replace(QLatin1String("BASE"), m_server->baseUrl()).replace(QLatin1String("DOWN"), down);
    if (warned)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(line));

    const QString name = QStringLiteral("fehlt.png");
    std::unique_ptr<ETProductDownloadJob> job;
    if (description)
        job = std::make_unique<ETProductDownloadJobTemplateDescription>(
            QUrl(address), ETConfigGeneral::categoriesDirectory(), name, QDateTime::currentDateTime());
    else
        job = std::make_unique<ETProductDownloadJob>(QUrl(address), ETConfigGeneral::funProductsDirectory(), name);
    QVERIFY(!job->run());
    QCOMPARE(job->transferFailure(), warned ? QString() : line);
}

void TestProductDownload::hostileNamesRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "..";
    QTest::newRow("self") << ".";
    QTest::newRow("path") << "../../escaped.png";
    QTest::newRow("absolute") << "/tmp/escaped.png";
    QTest::newRow("blank") << "mein bild.png";
    QTest::newRow("umlaut") << "bäume.png";
    QTest::newRow("empty") << "";
    QTest::newRow("65 characters") << QString(61, QLatin1Char('a')) + ".png";
}

void TestProductDownload::hostileNamesRefused()
{
    QFETCH(QString, name);
    m_server->setHandler([](const TestHttpRequest &) { return TestHttpResponse{200, {}, "payload"}; });
    const QString before = filesBelow(userData()).join(QLatin1Char(','));
    const QDir folder = ETConfigGeneral::thumbnailsDirectory();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refused the download .* is not allowed")));
    ETProductDownloadJob picture(QUrl(m_server->baseUrl() + QStringLiteral("/x.png")), folder, name);
    QVERIFY(!picture.run());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refused the download .* is not allowed")));
    ETProductDownloadJobTemplateDescription description(QUrl(m_server->baseUrl() + QStringLiteral("/x.xml")),
                                                        ETConfigGeneral::categoriesDirectory(), name,
                                                        QDateTime::currentDateTime());
    QVERIFY(description.needsUpdate());
    QVERIFY(!description.run());

    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(filesBelow(userData()).join(QLatin1Char(',')), before);
    QVERIFY(!QFileInfo::exists(QDir::tempPath() + QStringLiteral("/escaped.png")));
}

void TestProductDownload::descriptionJobRegistersTemplate()
{
    ETProductRegistry::discardForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    m_server->setHandler([](const TestHttpRequest &request) {
        if (request.path != "/reise/reise_einband.xml")
            return TestHttpResponse{404, {}, {}};
        return TestHttpResponse{200, {}, "<?xml version=\"1.0\"?><templates date=\"2020-01-01T00:00:00\">"
                                        "<template name=\"Reise Einband\" product=\"THEME11\">"
                                        "<total width=\"2100\" height=\"2970\"/></template></templates>"};
    });
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 0));
    ETProductDownloadJobTemplateDescription job(QUrl(m_server->baseUrl() + QStringLiteral("/reise/reise_einband.xml")),
                                                ETConfigGeneral::categoriesDirectory(), QStringLiteral("reise_einband.png"),
                                                date);
    QVERIFY(job.needsUpdate());
    QVERIFY(job.run());

    const QDomElement stored = readXmlFile(job.descriptionFile());
    QCOMPARE(stored.attribute(QStringLiteral("orig_date")), QStringLiteral("2020-01-01T00:00:00"));
    QCOMPARE(QDateTime::fromString(stored.attribute(QStringLiteral("date")), Qt::ISODate), date);
    QVERIFY(!job.needsUpdate());

    const ETProductAbstract *theme =
        ETProductRegistry::instance()->productWithType(QStringLiteral("THEME11"), ETProductRegistry::AllKeyAccountTypes);
    QVERIFY(theme);
    const ETPhotoFunTemplate *registered = ETPhotoFunTemplateRegistry::instance()->templateForProduct(theme);
    QVERIFY(registered);
    QCOMPARE(registered->name(), QStringLiteral("Reise Einband"));
    QCOMPARE(registered->totalSize(), QSize(2100, 2970));
    ETProductRegistry::discardForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
}

void TestProductDownload::hostileDescriptions_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("warning");
    // The largest answer kept, when the row sets one of its own (0: the shipped bound).
    QTest::addColumn<qint64>("answerBound");
    QTest::newRow("nested too deep")
        << 200
        << QByteArray("<a>").repeated(ETXmlBounds::maxDepth + 1) + QByteArray("</a>").repeated(ETXmlBounds::maxDepth + 1)
        << QStringLiteral("more than %1 levels of nesting").arg(ETXmlBounds::maxDepth) << qint64(0);
    QTest::newRow("too many elements") << 200 << "<t>" + QByteArray("<a/>").repeated(ETXmlBounds::maxNodes) + "</t>"
                                       << QStringLiteral("more than %1 nodes").arg(ETXmlBounds::maxNodes) << qint64(0);
    QTest::newRow("truncated") << 200 << QByteArray("<templates date=\"2020-01-01\"><template name=\"x\"")
                               << "is no XML document" << qint64(0);
    QTest::newRow("no XML") << 200 << QByteArray("\x89PNG\r\n\x1a\n") << "is no XML document" << qint64(0);
    // A small bound: the test is of the bound, not of how fast 32 MiB pass the local server.
    const qint64 bound = 64 * 1024;
    QTest::newRow("beyond the answer bound")
        << 200 << "<t>" + QByteArray(int(bound), ' ') + "</t>" << QStringLiteral("refused: larger than %1").arg(bound)
        << bound;
    QTest::newRow("error page in XML") << 404 << QByteArray("<templates><template name=\"x\" product=\"THEME11\"/></templates>")
                                       << QString() << qint64(0);
}

void TestProductDownload::hostileDescriptions()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, warning);
    QFETCH(qint64, answerBound);
    ETNetworkingCurl::setMaxAnswerBytesForTests(answerBound);
    const auto restoreBound = qScopeGuard([] { ETNetworkingCurl::setMaxAnswerBytesForTests(0); });
    m_server->setHandler([status, answer](const TestHttpRequest &) { return TestHttpResponse{status, {}, answer}; });
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    if (warning.startsWith(QLatin1String("more than")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is no XML document")));
    ETProductDownloadJobTemplateDescription job(QUrl(m_server->baseUrl() + QStringLiteral("/d.xml")),
                                                ETConfigGeneral::categoriesDirectory(), QStringLiteral("d.png"),
                                                QDateTime::currentDateTime());
    QVERIFY(!job.run());
    QVERIFY(!job.descriptionFile().exists());
}

void TestProductDownload::linksAreNotFollowed()
{
    m_server->setHandler([](const TestHttpRequest &) {
        return TestHttpResponse{200, {}, "<templates><template name=\"t\" product=\"none\"/></templates>"};
    });
    const QString outside = QDir::tempPath() + QStringLiteral("/outside.txt");
    QVERIFY(LumoTest::writeFile(outside, "kept"));
    const QDir pictures = ETConfigGeneral::funProductsDirectory();
    QVERIFY(QFile::link(outside, pictures.filePath(QStringLiteral("bild.png"))));
    QVERIFY(QFile::link(outside, ETConfigGeneral::categoryFile(QStringLiteral("bild.xml")).absoluteFilePath()));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot write .*bild.png through a link$")));
    ETProductDownloadJob picture(QUrl(m_server->baseUrl() + QStringLiteral("/bild.png")), pictures,
                                 QStringLiteral("bild.png"));
    QVERIFY(!picture.run());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot write the template description")));
    ETProductDownloadJobTemplateDescription description(QUrl(m_server->baseUrl() + QStringLiteral("/bild.xml")),
                                                        ETConfigGeneral::categoriesDirectory(),
                                                        QStringLiteral("bild.png"), QDateTime::currentDateTime());
    QVERIFY(!description.run());
    QCOMPARE(fileBytes(outside), QByteArray("kept"));
    QVERIFY(QFileInfo(pictures.filePath(QStringLiteral("bild.png"))).isSymLink());
}

void TestProductDownload::contentPrices_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("prices");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<int>("amount");
    QTest::addColumn<qint64>("sum");
    QTest::addColumn<QStringList>("rowParts");
    QTest::newRow("one piece")
        << QStringList{QStringLiteral("Themeneinband")} << QList<int>{500} << QList<int>{1} << 1 << qint64(500)
        << QStringList{QStringLiteral("<tr bgColor=\"#eeeeee\"><td>&nbsp;&nbsp;zzgl. Themeneinband</td>"
                                      "<td align=\"right\">5,00 &euro;&nbsp;&nbsp;</td><td align=\"right\"><b></b></td><td></td></tr>")};
    QTest::newRow("count 2, amount 3")
        << QStringList{QStringLiteral("Themenseite")} << QList<int>{50} << QList<int>{2} << 3 << qint64(100)
        << QStringList{QStringLiteral("<tr bgColor=\"#eeeeee\"><td>&nbsp;&nbsp;zzgl. 6 x Themenseite</td>"
                                      "<td align=\"right\">à 0,50 &euro;&nbsp;&nbsp;</td><td align=\"right\"><b></b></td><td></td></tr>")};
    QTest::newRow("name escaped")
        << QStringList{QStringLiteral("<img src=\"/etc/passwd\">")} << QList<int>{100} << QList<int>{1} << 1 << qint64(100)
        << QStringList{QStringLiteral("zzgl. &lt;img src=&quot;/etc/passwd&quot;&gt;</td>")};
    QTest::newRow("missing price is no price")
        << QStringList{QStringLiteral("Einband"), QStringLiteral("Seite")} << QList<int>{500, -1} << QList<int>{1, 4}
        << 1 << qint64(-1) << QStringList{QStringLiteral("zzgl. 4 x Seite</td><td align=\"right\">à &nbsp;&nbsp;</td>")};
    QTest::newRow("unused content costs nothing")
        << QStringList{QStringLiteral("Einband"), QStringLiteral("Seite")} << QList<int>{500, -1} << QList<int>{1, 0}
        << 1 << qint64(500) << QStringList();
    QTest::newRow("beyond 32 bits") << QStringList{QStringLiteral("Teuer")} << QList<int>{2000000000}
                                    << QList<int>{3} << 1 << qint64(6000000000) << QStringList();
}

void TestProductDownload::contentPrices()
{
    QFETCH(QStringList, names);
    QFETCH(QList<int>, prices);
    QFETCH(QList<int>, counts);
    QFETCH(int, amount);
    QFETCH(qint64, sum);
    QFETCH(QStringList, rowParts);
    ETCurrencyConfig::resetForTests();
    ETOrderGroup::resetForTests();
    std::vector<std::unique_ptr<ETProductContent>> contents;
    ETContentPriceMap map;
    for (qsizetype i = 0; i < names.size(); ++i) {
        contents.push_back(
            contentProduct(names.at(i), prices.at(i) < 0 ? QString() : AllWaysPrice.arg(prices.at(i))));
        map.insert(contents.back().get(), counts.at(i));
    }
    QCOMPARE(contentPriceSum(map), sum);
    const QString rows = contentPriceRows(map, QStringLiteral("#eeeeee"), amount);
    QCOMPARE(rows.count(QStringLiteral("<tr ")), map.size());
    for (const QString &part : rowParts)
        QVERIFY2(rows.contains(part), qPrintable(rows));
    ETCurrencyConfig::resetForTests();
}

LUMO_TEST(TestProductDownload)
#include "tst_productdownload.moc"
