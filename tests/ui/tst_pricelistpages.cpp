/*
 * Checks the price list that the application builds as HTML from XML product and transfer lists,
 * both as single group pages and as tabs of a dialog. Tests other than the one on the shipped data
 * write a small resource folder through writeFixture, which then resets the singletons and builds
 * a start screen from the new layout; only after that do they ask for pages. The expectations are
 * exact HTML fragments put together by cell and nameCell, so spaces, entities and colours matter.
 * Singletons and start screen product ids are shared by the whole process, which is why cleanup
 * resets them between tests.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "startscreenfixture.h"

#include "catalog/etcurrency.h"
#include "catalog/ethumanreadable.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductcontent.h"
#include "catalog/etproductgroupbuilder.h"
#include "catalog/etproductregistry.h"
#include "catalog/ettransferconfig.h"
#include "core/etappearanceconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etkeyaccounttexts.h"
#include "core/etplatformindependent.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etheadlinecontroller.h"
#include "ui/etpricelistpages.h"
#include "ui/etstartscreen.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

#include <memory>

namespace {

// Font colour expected in name and price cells alike.
const QString PriceText2 = QStringLiteral("#1c6ea4");
// Background of the second, fourth and further even rows. feeRows cuts exactly seven characters
// out of the page to compare with it, so both row colours have to keep the #rrggbb form.
const QString PriceColour1 = QStringLiteral("#eef3f8");
const QString PriceColour2 = QStringLiteral("#ffffff");

// Builds a right-aligned price cell. The text goes in as it stands, so callers pass finished HTML
// such as "0,12 &euro;*"; an empty string gives the blank cell expected where a price is not
// repeated. Both placeholders are filled by one arg call, so a percent sign in the text is not
// taken for another placeholder.
QString cell(const QString &text)
{
    return QStringLiteral("<td align=\"right\"><font color=\"%1\">%2</font></td>").arg(PriceText2, text);
}

// Like cell, but without the alignment. Names containing markup characters have to be passed
// already escaped.
QString nameCell(const QString &text)
{
    return QStringLiteral("<td><font color=\"%1\">%2</font></td>").arg(PriceText2, text);
}

// Drops the state that the catalogue and configuration singletons hold for the whole process. It
// has to run after new resource files are in place and before the first page is requested,
// otherwise a test could see data read for an earlier one.
void resetPriceListSingletons()
{
    ETApplicationConfig::resetForTests();
    ETAppearanceConfig::resetForTests();
    ETCurrencyConfig::resetForTests();
    ETTransferConfig::resetForTests();
    ETKeyAccountManager::resetForTests();
    ETProductGroupBuilder::resetForTests();
    ETProductRegistry::discardForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    ETConfigGeneral::resetForTests();
}

// The pages as the dialog shows them: tab title → HTML.
QList<QPair<QString, QString>> dialogPages(QDialog *dialog)
{
    // Stays empty when the dialog has no tab widget, so callers notice that through the number of
    // titles. Each tab must hold a QTextEdit directly. toHtml returns the markup as Qt writes it
    // out again, not the string the page was set from, so the tests look for plain text in it and
    // leave exact cell fragments to the strings from ETPriceListPages.
    QList<QPair<QString, QString>> pages;
    auto *tabs = dialog->findChild<QTabWidget *>();
    for (int i = 0; tabs && i < tabs->count(); ++i)
        pages.append({tabs->tabText(i), qobject_cast<QTextEdit *>(tabs->widget(i))->toHtml()});
    return pages;
}

// Offers the prints and CAL7. The id CAL7 matches the printfun_info type of one calendar in
// productlist.3.xml, while CAL8 from the same list appears in neither layout.
const char *const PriceListLayout = R"(<layout>
 <button name="Produkte" image="side.png">
  <tab name="Alles" image="tab120.png">
   <product action="new" id="CAL7" image="product.png" xpos="10" ypos="10"/>
   <product action="new" id="foto" image="product.png" xpos="100" ypos="10"/>
  </tab>
 </button>
</layout>)";

// A start screen that offers no calendar.
const char *const PriceListPrintsLayout = R"(<layout>
 <button name="Produkte" image="side.png">
  <tab name="Alles" image="tab120.png">
   <product action="new" id="foto" image="product.png" xpos="100" ypos="10"/>
  </tab>
 </button>
</layout>)";

} // namespace

// Each test function starts with fresh resources from init and ends with cleanup. The start screen
// is not built by init, because it depends on the layout that a test chooses through writeFixture.
class TestPriceListPages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void groupPage();
    void feeRows_data();
    void feeRows();
    void dialogTabsPerKeyAccount();
    void photoBookFileReplacesPage();
    void shippedLists();

private:
    // Key accounts 1 (prints), 5 (posters), 3 (calendars) and 2 (books) with small lists;
    // the start screen offers CAL7 only when asked to.
    void writeFixture(const QByteArray &cdPickupFee, bool showCdMail, bool offerCalendar);

    // Declared before the start screen so that it is destroyed after it, the same order that
    // cleanup follows explicitly.
    std::unique_ptr<StartScreenResources> m_resources;
    std::unique_ptr<ETStartScreen> m_startScreen;
};

void TestPriceListPages::init()
{
    m_resources = std::make_unique<StartScreenResources>();
}

// Takes the start screen down before the resources it was built on, then clears what outlives
// both: the product ids kept by the class and the singletons.
void TestPriceListPages::cleanup()
{
    m_startScreen.reset();
    m_resources.reset();
    ETStartScreen::clearProductIdsForTests();
    resetPriceListSingletons();
}

// Writes the complete set of files first, then resets the singletons, and builds the start screen
// last. cdPickupFee is inserted unchanged among the transfer elements, so it must be a whole
// element or empty; empty means that no pick-up fee for CD orders exists.
void TestPriceListPages::writeFixture(const QByteArray &cdPickupFee, bool showCdMail, bool offerCalendar)
{
    // QVERIFY returns only from the lambda. A failed write marks the test as failed, but the
    // remaining files are still written.
    auto write = [this](const QString &name, const QByteArray &bytes) { QVERIFY(m_resources->write(name, bytes)); };
    write(QStringLiteral("default.xml"),
          "<config><currency>EUR</currency><orderways>both</orderways>"
          "<imageordering imagedvd=\"yes\"/><showTransferPricesForCDMailorder enabled=\""
              + QByteArray(showCdMail ? "yes" : "no")
              + "\"/><keyaccount type=\"foto\">1</keyaccount><keyaccount type=\"poster\">5</keyaccount>"
                "<keyaccount type=\"printfun\">3</keyaccount><keyaccount type=\"book\">2</keyaccount></config>");
    // The appearance settings are the shipped ones, copied into the fixture folder, so the page is
    // tested with the real look and only the products are made up.
    QFile appearance(LumoTest::shippedResource(QStringLiteral("appearance.xml")));
    QVERIFY(appearance.open(QIODevice::ReadOnly));
    write(QStringLiteral("appearance.xml"), appearance.readAll());
    // Prices are whole cents, so 12 is shown as 0,12. Format 1 has 12, 11 and 11 for the levels 0
    // to 2, which makes the third cell blank. Format 2 has a name made of markup to test escaping,
    // format 3 is a storage product that must not be listed, format 4 shares its name with a
    // poster, and format 5 is the image DVD that gets the last row.
    write(QStringLiteral("productlist.1.xml"),
          "<productlist>"
          "<product format_id=\"1\" visible_name=\"9x13\"><prices>"
          "<price discount_level=\"0\" price=\"12\" art_id=\"1\"/><price discount_level=\"1\" price=\"11\" art_id=\"1\"/>"
          "<price discount_level=\"2\" price=\"11\" art_id=\"1\"/></prices></product>"
          "<product format_id=\"2\" visible_name=\"&lt;b&gt;Fett&lt;/b&gt; &amp; Co\"><prices>"
          "<price price=\"50\" art_id=\"2\"/></prices></product>"
          "<product format_id=\"3\" visible_name=\"Lager\"><prices><price price=\"5\" art_id=\"3\"/></prices>"
          "<order_txt_lines head=\"[Storage]\"><line>TYPE=LAGER</line></order_txt_lines></product>"
          "<product format_id=\"4\" visible_name=\"Gleicher Name\"><prices><price price=\"111\" art_id=\"4\"/></prices></product>"
          "<product format_id=\"5\" visible_name=\"Bilder-DVD\"><prices><price price=\"990\" art_id=\"5\"/></prices>"
          "<printfun_info type=\"IDVD1\"/></product>"
          "</productlist>");
    // Repeats both the format id and the name of a product from key account 1, at 999 instead of
    // 111. A lookup that ignored the key account would show 1,11 on the poster page.
    write(QStringLiteral("productlist.5.xml"),
          "<productlist><product format_id=\"4\" visible_name=\"Gleicher Name\"><prices>"
          "<price price=\"999\" art_id=\"6\"/></prices></product></productlist>");
    // Two calendars that differ in whether a layout can offer them: CAL7 is in the full layout,
    // CAL8 in none, so "Versteckt" must stay off the pages.
    write(QStringLiteral("productlist.3.xml"),
          "<productlist>"
          "<product format_id=\"7\" visible_name=\"Kalender\"><prices><price price=\"1495\" art_id=\"7\"/></prices>"
          "<order_txt_lines head=\"[PHOTOPRODUCT]\"><line>TYPE=CAL7</line></order_txt_lines><printfun_info type=\"CAL7\"/></product>"
          "<product format_id=\"8\" visible_name=\"Versteckt\"><prices><price price=\"1995\" art_id=\"8\"/></prices>"
          "<order_txt_lines head=\"[PHOTOPRODUCT]\"><line>TYPE=CAL8</line></order_txt_lines><printfun_info type=\"CAL8\"/></product>"
          "</productlist>");
    // The threshold of 3000 cents becomes "ab 30,00" above the reduced fees, and the minimum
    // quantities 50 and 100 become the headings of the second and third price columns. Input
    // source 0 is an online order and 1 a CD order; delivery type 0 is pick-up and 1 is mail. The
    // CD mail fee of 495 is always present, so whether its row appears depends on the
    // configuration switch alone.
    write(QStringLiteral("transferlist.1.xml"),
          "<transferlist><threshold level=\"1\">3000</threshold><homog_min level=\"1\">50</homog_min>"
          "<homog_min level=\"2\">100</homog_min><transfers>"
              + cdPickupFee
              + "<transfer discount_level=\"0\" input_source=\"0\" delivery_type=\"0\" price=\"0\" art_id=\"91\"/>"
                "<transfer discount_level=\"0\" input_source=\"0\" delivery_type=\"1\" price=\"395\" art_id=\"92\"/>"
                "<transfer discount_level=\"1\" input_source=\"0\" delivery_type=\"1\" price=\"295\" art_id=\"92\"/>"
                "<transfer discount_level=\"0\" input_source=\"1\" delivery_type=\"1\" price=\"495\" art_id=\"93\"/>"
                "</transfers></transferlist>");
    write(QStringLiteral("startscreen/layout.xml"), offerCalendar ? PriceListLayout : PriceListPrintsLayout);
    // The files are complete at this point, so whatever the singletons load from now on comes from
    // this fixture.
    resetPriceListSingletons();
    // Cleared before the new screen is built, so that only products of the layout just written
    // count as offered. dialogTabsPerKeyAccount depends on this when it switches to the layout
    // without calendars.
    ETStartScreen::clearProductIdsForTests();
    m_startScreen = std::make_unique<ETStartScreen>(nullptr);
}

// Follows one fixture through names, headings, price cells and escaping, then checks which
// products other groups contribute.
void TestPriceListPages::groupPage()
{
    writeFixture("<transfer discount_level=\"0\" input_source=\"1\" delivery_type=\"0\" price=\"150\" art_id=\"90\"/>",
                 false, true);
    // Names come back as plain text and not in file order: format 4 stands before format 2. The
    // storage product is missing, and so is the DVD, which the page adds by itself.
    const QStringList names = ETPriceListPages::productNames(1);
    QCOMPARE(names, (QStringList{QStringLiteral("9x13"), QStringLiteral("Gleicher Name"),
                                 QStringLiteral("<b>Fett</b> & Co")}));
    const QString html = ETPriceListPages().groupPage(1, names);

    // The heading takes its name from the key account manager, so the test does not repeat that
    // text.
    QVERIFY(html.contains(QStringLiteral("Preis&uuml;bersicht ") + ETKeyAccountManager::instance()->typeName(1)));
    // The star in the headings and prices belongs to the CD footnote. It is expected here because
    // the fixture has a pick-up fee for CD orders; feeRows covers the case without one.
    QVERIFY(html.contains(QStringLiteral(">Preis ab 50 Stück*</font></th>")));
    QVERIFY(html.contains(QStringLiteral(">Preis ab 100 Stück*</font></th>")));
    // A price is repeated only where it changes; rows alternate from the second colour.
    QVERIFY(html.contains(QStringLiteral("<tr bgcolor=\"") + PriceColour2 + QStringLiteral("\">") + nameCell(QStringLiteral("9x13"))
                          + cell(QStringLiteral("0,12 &euro;*")) + cell(QStringLiteral("0,11 &euro;*")) + cell(QString())
                          + QStringLiteral("</tr>")));
    // The second row takes the first colour. Its single price of 111 cents fills only the column
    // for level 0.
    QVERIFY(html.contains(QStringLiteral("<tr bgcolor=\"") + PriceColour1 + QStringLiteral("\">")
                          + nameCell(QStringLiteral("Gleicher Name")) + cell(QStringLiteral("1,11 &euro;*"))));
    // One price in a table of three columns leaves two blank cells, so the row keeps its full
    // width. The name appears in escaped form.
    QVERIFY(html.contains(nameCell(QStringLiteral("&lt;b&gt;Fett&lt;/b&gt; &amp; Co")) + cell(QStringLiteral("0,50 &euro;*"))
                          + cell(QString()) + cell(QString())));
    // The counterpart of the check above: the name must not reach the page as live markup
    // anywhere.
    QVERIFY(!html.contains(QStringLiteral("<b>Fett")));
    QVERIFY(!html.contains(QStringLiteral("Lager")));
    // The image DVD is the last row of the prints.
    QVERIFY(html.indexOf(QStringLiteral("Bilder-DVD")) > html.indexOf(QStringLiteral("Fett")));

    // Products of another group only when the start screen offers them.
    QCOMPARE(ETPriceListPages::productNames(4), QStringList{QStringLiteral("Kalender")});
    // The same name in the poster key account shows that key account's price.
    const QString posters = ETPriceListPages().groupPage(32, ETPriceListPages::productNames(32));
    // Group numbers are not key account numbers: group 32 is filled from account 5 and group 4
    // from account 3. The cell ends right after the euro sign, so this also proves that poster
    // prices carry no star.
    QVERIFY(posters.contains(nameCell(QStringLiteral("Gleicher Name")) + cell(QStringLiteral("9,99 &euro;"))));
}

// The expected rows are fragments that begin inside the label cell and run through the price
// cells. Spaces before a closing tag are part of the generated text and have to match exactly.
void TestPriceListPages::feeRows_data()
{
    QTest::addColumn<QByteArray>("cdPickupFee");
    QTest::addColumn<bool>("showCdMail");
    QTest::addColumn<QStringList>("rows");
    const QByteArray cdPickup =
        "<transfer discount_level=\"0\" input_source=\"1\" delivery_type=\"0\" price=\"150\" art_id=\"90\"/>";
    // Here both the label and the price have a star, and two spaces precede the one in the label.
    const QString cdPickupRow = QStringLiteral("bei Bestellung mittels CD-ROM und Selbstabholung  *</font></td>")
        + cell(QStringLiteral("1,50 &euro;*"));
    // Only the label has a star in this row; the price of 495 cents is shown without one.
    const QString cdMailRow = QStringLiteral("bei Bestellung mittels CD-ROM und Postversand*</font></td>")
        + cell(QStringLiteral("4,95 &euro;"));
    // The only transfer with a second discount level, hence two price cells: 395 below the
    // threshold and 295 from it on.
    const QString onlineMailRow = QStringLiteral("bei Onlinebestellung und Postversand</font></td>")
        + cell(QStringLiteral("3,95 &euro;")) + cell(QStringLiteral("2,95 &euro;"));
    // A fee of zero is still shown as a row with 0,00 and is not left out.
    const QString onlinePickupRow = QStringLiteral("bei Onlinebestellung und Selbstabholung </font></td>")
        + cell(QStringLiteral("0,00 &euro;"));
    // The list contains a CD mail fee in this case too, but the configuration switch is off, so
    // its row must be missing.
    QTest::newRow("CD pick-up, no CD mail") << cdPickup << false << QStringList{cdPickupRow, onlineMailRow, onlinePickupRow};
    QTest::newRow("CD pick-up and CD mail") << cdPickup << true
                                            << QStringList{cdPickupRow, cdMailRow, onlineMailRow, onlinePickupRow};
    QTest::newRow("online only") << QByteArray() << false << QStringList{onlineMailRow, onlinePickupRow};
}

// Checks that the fee table has exactly the expected rows, in order and with alternating colours,
// and that stars and footnote appear only together with a CD pick-up fee.
void TestPriceListPages::feeRows()
{
    QFETCH(QByteArray, cdPickupFee);
    QFETCH(bool, showCdMail);
    QFETCH(QStringList, rows);
    writeFixture(cdPickupFee, showCdMail, true);
    const QString html = ETPriceListPages().groupPage(1, ETPriceListPages::productNames(1));
    // Starts at the heading of the fee table, so that the product rows above, which use the same
    // tr markup, are neither found nor counted.
    const QString fees = html.mid(html.indexOf(QStringLiteral("Bearbeitungspauschale")));
    QVERIFY(fees.contains(QStringLiteral(">ab 30,00 &euro; Warenwert")));
    // Starting at -1 makes one comparison cover two failures: a missing row yields -1, which is
    // not greater than last, and a row in the wrong place yields a position before the previous
    // one.
    int last = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qsizetype at = fees.indexOf(rows.at(i));
        QVERIFY2(at > last, qPrintable(rows.at(i)));
        // Present rows alternate, the first in the second colour.
        const qsizetype rowStart = fees.lastIndexOf(QStringLiteral("<tr bgcolor=\""), at);
        // The searched text <tr bgcolor=" is 13 characters long, and the colour takes the 7 after
        // it. Row 0 must have the second colour, row 1 the first.
        QCOMPARE(fees.mid(rowStart + 13, 7), i % 2 == 0 ? PriceColour2 : PriceColour1);
        last = int(at);
    }
    // The loop finds expected rows only; the count rules out extra ones, such as a CD mail row
    // while the switch is off.
    QCOMPARE(fees.count(QStringLiteral("<tr bgcolor=")), rows.size());
    const bool starred = !cdPickupFee.isEmpty();
    // Looks at the whole page and not only at the fees, since prices and column headings are
    // starred as well.
    QCOMPARE(html.contains(QLatin1Char('*')), starred);
    QCOMPARE(html.contains(QStringLiteral("* Bei Bestellungen mittels CD-ROM gelten die ")
                           + ETKeyAccountTexts::instance()->text(1).toHtmlEscaped() + QStringLiteral(" ausgeh&auml;ngten Preise.")),
             starred);
}

// Compares the tabs with and without an offered calendar and checks the frame of the dialog and
// its close button.
void TestPriceListPages::dialogTabsPerKeyAccount()
{
    writeFixture(QByteArray(), false, true);
    // The caller owns the returned dialog, which is why it goes into a unique_ptr.
    std::unique_ptr<QDialog> dialog(ETHeadlineController::instance()->createPriceListDialog());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Preisliste"));
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->size(), QSize(800, 580));
    const ETHumanReadable *names = ETHumanReadable::instance();
    QStringList titles;
    for (const auto &page : dialogPages(dialog.get()))
        titles << page.first;
    // The book tab comes last and is expected although writeFixture writes no productlist.2.xml.
    QCOMPARE(titles, (QStringList{names->productGroupName(1), names->productGroupName(32), names->productGroupName(4),
                                  QStringLiteral("Fotobücher")}));

    auto *close = dialog->findChild<QPushButton *>();
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("Schließen"));
    // Escape triggers the button, so leaving by keyboard ends in Accepted just like a click.
    QCOMPARE(close->shortcut(), QKeySequence(Qt::Key_Escape));
    close->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));

    // Without the start screen's offer the calendars have no tab.
    m_startScreen.reset();
    // The old screen is released beforehand because the assignment in writeFixture constructs the
    // new one before it destroys the previous one, and two screens would exist for a moment.
    writeFixture(QByteArray(), false, false);
    dialog.reset(ETHeadlineController::instance()->createPriceListDialog());
    // Prints, posters and photo books remain; only the calendar tab is gone.
    QCOMPARE(dialogPages(dialog.get()).size(), 3);
}

// An HTML file in the resource folder takes the place of the generated photo book page.
void TestPriceListPages::photoBookFileReplacesPage()
{
    writeFixture(QByteArray(), false, false);
    QVERIFY(m_resources->write(QStringLiteral("help/fotobookinfo/pricelist_fotobook.html"),
                               "<html><body><img src=\"buecher.png\">Eigene Seite</body></html>"));
    const QString html = ETHeadlineController::instance()->photoBookPriceListHtml();
    QVERIFY(html.contains(QStringLiteral("Eigene Seite")));
    // The page is passed on as a string without a location of its own, so the relative image name
    // has to become a full path in the folder of the HTML file.
    QVERIFY2(html.contains(QDir(m_resources->path()).filePath(QStringLiteral("help/fotobookinfo/buecher.png"))), qPrintable(html));
    // The generated fee table must not be added to the custom page either.
    QVERIFY(!html.contains(QStringLiteral("Bearbeitungspauschale")));
}

// Runs the same code on the shipped resources, to notice products or book prices that no longer
// reach a page.
void TestPriceListPages::shippedLists()
{
    m_resources.reset();
    const QString shipped = LumoTest::shippedResource(QString());
    // Both directories point at the shipped files before the singletons are reset, so that
    // everything read afterwards comes from there.
    ETPlatformIndependent::setResourceDirectory(shipped);
    ETPlatformIndependent::setResourceDirectoryCopy(shipped);
    resetPriceListSingletons();
    ETStartScreen::clearProductIdsForTests();
    m_startScreen = std::make_unique<ETStartScreen>(nullptr);

    std::unique_ptr<QDialog> dialog(ETHeadlineController::instance()->createPriceListDialog());
    const QList<QPair<QString, QString>> pages = dialogPages(dialog.get());
    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    QStringList titles;
    QString all;
    for (const auto &page : pages) {
        titles << page.first;
        all += page.second;
    }
    // A tab per key account with products to show, the photo books last.
    QCOMPARE(titles, (QStringList{manager->typeName(1), manager->typeName(4), manager->typeName(3),
                                  QStringLiteral("Fotobücher")}));

    // Every shipped product but the books and their contents is named on a page.
    const ETProductRegistry *registry = ETProductRegistry::instance();
    for (int keyAccount : {1, 3, 4}) {
        const QList<ETProductAbstract *> products = registry->productsOfType(manager->keyAccountType(keyAccount), 7);
        // Without this check an empty list would let the loop below pass without testing anything.
        QVERIFY(!products.isEmpty());
        for (const ETProductAbstract *product : products)
            QVERIFY2(all.contains(product->visibleName().toHtmlEscaped()), qPrintable(product->visibleName()));
    }
    QVERIFY(all.contains(QStringLiteral("Bilder-DVD")));

    // The photo books: large, small and square columns, the binding parts of the shipped
    // types with their prices, the theme contents of the hardcover books and the quantity
    // discount of the book key account.
    const QString books = ETHeadlineController::instance()->photoBookPriceListHtml();
    const qsizetype table = books.indexOf(QStringLiteral("cellspacing=\"0\">"));
    // Cutting at the first table marker lets startsWith prove that the header row follows at once
    // and opens with a blank cell three columns wide.
    QVERIFY(books.mid(table).startsWith(QStringLiteral("cellspacing=\"0\"><tr> <th colspan=\"3\"></th>")));
    for (const QString &part : {QStringLiteral("Fotobuch<br>Groß"), QStringLiteral("Fotobuch<br>Quadratisch"),
                                QStringLiteral("Fotobuch<br>Klein"), QStringLiteral("Grundpreis für 24 Seiten:"),
                                QStringLiteral("Grundpreis für 26 Seiten:"), QStringLiteral("Themenfotobucheinband:"),
                                QStringLiteral("je Themeninhaltsseite:"), QStringLiteral("Mengenrabatt"),
                                QStringLiteral("29,95 &euro;"), QStringLiteral("39,95 &euro;"),
                                QStringLiteral("34,95 &euro;"), QStringLiteral("5,00 &euro;"), QStringLiteral("0,40 &euro;"),
                                QStringLiteral("10&#037;")})
        QVERIFY2(books.contains(part), qPrintable(part));
    // The discount must also be found in the text collected from the dialog, not just in the page
    // requested directly.
    QVERIFY(all.contains(QStringLiteral("Mengenrabatt")));
    // Undoes the directories set by hand above; the fixture object is already gone and cleanup
    // itself does not touch them.
    ETPlatformIndependent::resetForTests();
}

LUMO_TEST(TestPriceListPages)
#include "tst_pricelistpages.moc"
