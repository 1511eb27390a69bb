/*
 * Gives the start handler the files, folders and product ids a command line can name, and checks
 * the project file, start folder and picture list it derives from them. The tests that call
 * start() go on to check its result, the mode the application is in afterwards and the product
 * that was opened. Products and the preview template must be registered before start(), and
 * expected warnings announced before the call that logs them. The tables name files relative to
 * one temporary folder, and path() makes them absolute.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "app/etapplicationcontroller.h"
#include "app/etprogramstarthandler.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunmodel.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etrequestercontroller.h"

#include <QDomDocument>
#include <QTemporaryDir>

namespace {

// A product of the "book" key account (2) of the shipped configuration.
void addProduct(const QString &visibleName, const QString &orderType, int number)
{
    // The arguments go into the XML unescaped, so they must not contain markup characters or
    // quotes. The number becomes the format id that preselectedProduct() reads back through
    // formatId().
    QDomDocument document;
    document.setContent(QStringLiteral("<product visible_name=\"%1\" format_id=\"%2\">"
                                       "<order_txt_lines head=\"BOOK\"><line>TYPE=%3</line></order_txt_lines>"
                                       "</product>")
                            .arg(visibleName)
                            .arg(number)
                            .arg(orderType));
    ETProductRegistry::instance()->addProduct(new ETProductAbstract(2, document.documentElement()));
}

// A photo book of the type with its page count: what a project file of the type needs.
void addFotoBook(const QString &orderType)
{
    // One arg() fills all three places marked %1: for ALB6_26 the product is called "Buch ALB6_26"
    // and carries the type both in its order line and in printfun_info.
    QDomDocument document;
    document.setContent(QStringLiteral("<product visible_name=\"Buch %1\"><order_txt_lines head=\"BOOK\">"
                                       "<line>TYPE=%1</line></order_txt_lines><printfun_info type=\"%1\"/></product>")
                            .arg(orderType));
    ETProductRegistry::instance()->addProduct(new ETProductFotoBook(2, document.documentElement()));
}

} // namespace

class TestStartHandler : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around every data row, so a row cannot rely on products,
    // files or modes left by the row before it.
    void init();
    void cleanup();
    void startFiles_data();
    void startFiles();
    void listFileOfPictures();
    void startFolder();
    void start_data();
    void start();
    void preselectedProduct_data();
    void preselectedProduct();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A single byte is enough where only the name and the existence of a file count; a project
    // that is really loaded gets its content in start().
    void touch(const QString &name) { QVERIFY(LumoTest::writeFile(path(name), "x")); }

    QTemporaryDir m_dir;
};

void TestStartHandler::init()
{
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ETApplicationController::resetForTests();
    ETProgramStartHandler::resetForTests();
    ETProductRegistry::resetForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    ETKeyAccountManager::resetForTests();
    // Keeps boxes from waiting for a click. They are still recorded, so start() can check that
    // none came up.
    ETRequesterController::setBatchMode(true);
    ETRequesterController::clearRecordedBoxes();
    ETConfigGeneral::instance()->startDirectoryMode = false;
    // The temporary folder lives as long as the test object. It is emptied here, or files of an
    // earlier row would still be found, such as liste.txt or projekt.qpb.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
}

void TestStartHandler::cleanup()
{
    // This and the batch mode are static state that outlives the class, so both are put back for
    // whatever runs next in the process.
    ETConfigGeneral::instance()->startDirectoryMode = false;
    ETRequesterController::setBatchMode(false);
    ETProductRegistry::resetForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    ETApplicationController::resetForTests();
    ETPlatformIndependent::resetForTests();
}

void TestStartHandler::startFiles_data()
{
    // An empty expectation in the other two columns means that the handler has nothing to report,
    // not that it reports the temporary folder.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("projectFile");
    QTest::addColumn<QString>("startDirectory");
    QTest::newRow("project in capitals") << QStringList{"REISE.QPB"} << "REISE.QPB" << "";
    QTest::newRow("older photo book") << QStringList{"alt.pbf"} << "alt.pbf" << "";
    QTest::newRow("two projects, first wins") << QStringList{"a.qpc", "b.qpb"} << "a.qpc" << "";
    // The whole name is the extension here. The file still counts as a project, in small letters
    // and in capitals.
    QTest::newRow("project named only .qpc") << QStringList{".qpc"} << ".qpc" << "";
    QTest::newRow("project named only .QPG") << QStringList{".QPG"} << ".QPG" << "";
    QTest::newRow("picture shows its folder") << QStringList{"bilder/urlaub.jpg"} << "" << "bilder";
    QTest::newRow("missing file in existing folder") << QStringList{"bilder/fehlt.jpg"} << "" << "bilder";
    // A project that does not exist is not reported as one; its folder is shown, just as for a
    // missing picture.
    QTest::newRow("missing project in existing folder") << QStringList{"bilder/fehlt.qpb"} << "" << "bilder";
    QTest::newRow("missing folder") << QStringList{"nirgends/fehlt.jpg"} << "" << "";
    QTest::newRow("nothing") << QStringList{} << "" << "";
}

void TestStartHandler::startFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, projectFile);
    QFETCH(QString, startDirectory);
    // The same files exist in all rows, so the result depends on the arguments alone. The names
    // with "fehlt" and the folder "nirgends" are not created.
    for (const char *name : {"REISE.QPB", "alt.pbf", "a.qpc", "b.qpb", ".qpc", ".QPG", "bilder/urlaub.jpg"})
        touch(name);
    QStringList absolute;
    for (const QString &argument : std::as_const(arguments))
        absolute << path(argument);
    ETProgramStartHandler *handler = ETProgramStartHandler::instance();
    handler->setStartFiles(absolute);
    // path() of an empty name would give the temporary folder itself, hence the separate case for
    // an empty expectation.
    QCOMPARE(handler->projectFile(), projectFile.isEmpty() ? QString() : path(projectFile));
    QCOMPARE(handler->startDirectory(), startDirectory.isEmpty() ? QString() : path(startDirectory));
    // Holds even in the rows where startDirectory() is "bilder": a folder derived from start files
    // does not count as a start directory.
    QVERIFY(!handler->hasStartDirectory());
}

void TestStartHandler::listFileOfPictures()
{
    for (const char *name : {"fotos/1.jpg", "fotos/2.jpg", "andere/3.jpg"})
        touch(name);
    // Exists on purpose, so that its line in the list is dropped for naming a folder and not for
    // naming nothing.
    QVERIFY(QDir().mkpath(path(QStringLiteral("ordner"))));
    // Of the six lines three survive: the empty one, the missing file and the folder fall out. The
    // rest keep the order of the list, so 2.jpg stays before 1.jpg.
    const QByteArray list = (path(QStringLiteral("fotos/2.jpg")) + QStringLiteral("\n\n") + path(QStringLiteral("fehlt.jpg"))
                             + QStringLiteral("\n") + path(QStringLiteral("ordner")) + QStringLiteral("\n")
                             + path(QStringLiteral("fotos/1.jpg")) + QStringLiteral("\n")
                             + path(QStringLiteral("andere/3.jpg")) + QStringLiteral("\n"))
                                .toUtf8();
    QVERIFY(LumoTest::writeFile(path(QStringLiteral("liste.txt")), list));

    ETProgramStartHandler *handler = ETProgramStartHandler::instance();
    // The list is a file and not a folder, so the handler logs this warning and takes the root
    // directory as start directory, although it reads the pictures from the list all the same.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(path(QStringLiteral("liste.txt"))
                                                  + QStringLiteral(" existiert nicht. Verwende stattdessen Root-Directory.")));
    handler->setStartDirectory(path(QStringLiteral("liste.txt")), QStringLiteral("ALB6_26"));
    QCOMPARE(handler->startImages(),
             QStringList({path(QStringLiteral("fotos/2.jpg")), path(QStringLiteral("fotos/1.jpg")),
                          path(QStringLiteral("andere/3.jpg"))}));
    // The pictures lie in two folders, but one is selected: that of the first picture listed.
    QCOMPARE(handler->selectionDirectory(), path(QStringLiteral("fotos")));
    QVERIFY(handler->hasStartDirectory());
    QCOMPARE(handler->startDirectory(), QDir::rootPath());
    QCOMPARE(handler->productId(), QStringLiteral("ALB6_26"));

    // The consumers take the pictures and empty the list.
    handler->setStartImages({});
    handler->setSelectionDirectory(QString());
    // False although the start directory was not cleared: the answer follows the pictures and the
    // selection folder, which are both empty now.
    QVERIFY(!handler->hasStartDirectory());
}

void TestStartHandler::startFolder()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("start"))));
    ETProgramStartHandler *handler = ETProgramStartHandler::instance();
    // Unlike a list file, an existing folder is taken as it is: it becomes both start and
    // selection directory, without a warning and without pictures.
    handler->setStartDirectory(path(QStringLiteral("start")), QString());
    QCOMPARE(handler->startDirectory(), path(QStringLiteral("start")));
    QCOMPARE(handler->selectionDirectory(), path(QStringLiteral("start")));
    QVERIFY(handler->startImages().isEmpty());
}

void TestStartHandler::start_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("withProduct");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("productType");
    // The product type shows where the book came from: ALB6_26 stands in the project file, while
    // ALB6 in the next row is the name on the preview template.
    QTest::newRow("project file") << "projekt.qpb" << true << true << 12 << "ALB6_26";
    QTest::newRow("picture opens a new photo book") << "bilder/urlaub.jpg" << true << true << 12 << "ALB6";
    // Finding no product is not a failure: start() still returns true, but the mode stays 16. It
    // returns false only in the last row, where neither the file nor its folder exists.
    QTest::newRow("picture without photo-book product") << "bilder/urlaub.jpg" << false << true << 16 << "";
    QTest::newRow("missing file in missing folder") << "weg/fehlt.qpb" << true << false << 16 << "";
}

void TestStartHandler::start()
{
    QFETCH(QString, argument);
    QFETCH(bool, withProduct);
    QFETCH(bool, result);
    QFETCH(int, mode);
    QFETCH(QString, productType);
    touch(QStringLiteral("bilder/urlaub.jpg"));
    // A small project that really loads: totalpages="2" agrees with the two svg elements, and the
    // product name matches the type registered below.
    QVERIFY(LumoTest::writeFile(path(QStringLiteral("projekt.qpb")),
                                "<fotobook productname=\"ALB6_26\" normalpages=\"1\" totalpages=\"2\">"
                                "<svg type=\"2\"/><svg type=\"16\"/></fotobook>"));
    if (withProduct) {
        addProduct(QStringLiteral("Fotobuch A4"), QStringLiteral("ALB6_26"), 4711);
        addFotoBook(QStringLiteral("ALB6_26"));
        // The registry owns the preview template from here on.
        auto *preview = new ETPhotoFunTemplate;
        preview->setType(64);
        preview->setProductTypeName(QStringLiteral("ALB6"));
        ETPhotoFunTemplateRegistry::instance()->append(preview);
    }
    // Announced for the one row that logs it, the picture without a product. In the row that
    // returns false the message does not come, and an unmatched ignoreMessage() would fail the
    // test.
    if (mode == 16 && result)
        QTest::ignoreMessage(QtWarningMsg, "Konnte Produkt nicht finden");

    ETProgramStartHandler *handler = ETProgramStartHandler::instance();
    handler->setStartFiles({path(argument)});
    QCOMPARE(handler->start(), result);
    ETApplicationController *controller = ETApplicationController::instance();
    QCOMPARE(controller->currentModeId(), mode);
    if (mode == 12)
        QCOMPARE(ETPhotoFunControllerFotoBook::instance()->model()->productType().name(), productType);
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestStartHandler::preselectedProduct_data()
{
    QTest::addColumn<QString>("productId");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("mode");
    // Format id of the product that becomes the current one; -1 for none.
    QTest::addColumn<int>("current");
    // A match by order-text type opens the book without making a product current, hence -1. A
    // match by visible name or by number makes 4711 the current product.
    QTest::newRow("order-text type") << "ALB6_26" << true << 12 << -1;
    QTest::newRow("visible name") << "Fotobuch A4" << true << 12 << 4711;
    QTest::newRow("product number") << "4711" << true << 12 << 4711;
    // The only template registered is for ALB6, so the poster cannot open as a book. The start
    // goes to mode 5 instead, with 815 as the current product.
    QTest::newRow("number of a product without template") << "815" << true << 5 << 815;
    QTest::newRow("unknown product") << "XYZ" << false << 16 << -1;
    // The standard print the command line announces is the one opened: print ordering.
    QTest::newRow("no product opens the standard print") << "" << true << 5 << 11;
}

void TestStartHandler::preselectedProduct()
{
    QFETCH(QString, productId);
    QFETCH(bool, result);
    QFETCH(int, mode);
    QFETCH(int, current);
    addProduct(QStringLiteral("Fotobuch A4"), QStringLiteral("ALB6_26"), 4711);
    addProduct(QStringLiteral("Poster"), QStringLiteral("POSTER"), 815);
    addProduct(QStringLiteral("10x15"), QStringLiteral("PRINT"), 11);
    // The registry owns the preview template from here on.
    auto *preview = new ETPhotoFunTemplate;
    preview->setType(64);
    // ALB6 also serves the order type ALB6_26: the rows that expect mode 12 open with this
    // template, and the model then reports ALB6.
    preview->setProductTypeName(QStringLiteral("ALB6"));
    ETPhotoFunTemplateRegistry::instance()->append(preview);
    QVERIFY(QDir().mkpath(path(QStringLiteral("start"))));
    // Has to be set here for each row, because init() switches it off.
    ETConfigGeneral::instance()->startDirectoryMode = true;

    // Both rows that end in mode 5 log this, the poster and the standard print, as neither has a
    // template.
    if (mode == 5)
        QTest::ignoreMessage(QtWarningMsg,
                             "*Orba Mode*: ETProgramStartHandler::openSelected Product() Konnte Template nicht finden");
    // The id is appended to the message, so the row for XYZ expects a text ending in "finden:
    // XYZ".
    if (!result)
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("*Orba Mode*: ETProgramStartHandler::openSelected Product() "
                                                       "Konnte Produkt nicht finden: ")
                                        + productId));
    ETProgramStartHandler *handler = ETProgramStartHandler::instance();
    handler->setStartDirectory(path(QStringLiteral("start")), productId);
    QCOMPARE(handler->start(), result);
    QCOMPARE(ETApplicationController::instance()->currentModeId(), mode);
    if (mode == 12)
        QCOMPARE(ETPhotoFunControllerFotoBook::instance()->model()->productType().name(), QStringLiteral("ALB6"));
    const ETProductAbstract *currentProduct = ETProductRegistry::instance()->defaultImageProduct(1);
    // No current product is a valid outcome; the null pointer becomes -1, the value the table uses
    // for none.
    QCOMPARE(currentProduct ? currentProduct->formatId() : -1, current);
}

LUMO_TEST(TestStartHandler)
#include "tst_starthandler.moc"
