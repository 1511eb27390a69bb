/*
 * Builds the price lists as HTML: groupPage for the products of one type, photoBookPage for the
 * photo books. Both get their base fees from feesOfType and end with feeTableAndNotes, which adds
 * the handling fees and the footnotes. The discount levels found for the key account set the
 * number of price columns, so headings and rows have to run over the same count. Colours and the
 * picture folder are read once in the constructor; a changed colour shows only in pages from a new
 * object. A fee below zero means that this order way does not exist.
 */
#include "ui/etpricelistpages.h"

#include "catalog/etcurrency.h"
#include "catalog/etdiscountinfo.h"
#include "catalog/ethumanreadable.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductcontent.h"
#include "catalog/etproductimagedvd.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttype.h"
#include "core/etappearanceconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etfilehandler.h"
#include "core/etkeyaccounttexts.h"
#include "core/etplatformindependent.h"
#include "order/etordergroup.h"
#include "ui/etfactory.h"
#include "ui/etstartscreen.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// The type under which photoBookPage looks up the key account, its discount levels and the fees.
constexpr quint32 PriceListBookType = 8;
// Content codes that bookPart looks up for each book type, cover first and page second; the theme
// rows rely on that order.
constexpr int PriceListThemeCover = 11;
constexpr int PriceListThemePage = 21;

QString priceListColourName(int role)
{
    return ETFactory::appearanceColor(role).name();
}

// Inserts the text unescaped, because callers pass markup such as <b> and entities such as &uuml;.
// Names that come from product data must therefore be escaped by the caller, as groupPage does
// with toHtmlEscaped().
QString priceListFont(const QString &colour, const QString &text)
{
    return QStringLiteral("<font color=\"") + colour + QStringLiteral("\">") + text + QStringLiteral("</font>");
}

// Keeps the order of the codes. In bookPart that order becomes the order of the price columns.
QList<ETProductType> priceListTypes(const QList<int> &codes)
{
    QList<ETProductType> types;
    for (int code : codes)
        types.append(ETProductType(code));
    return types;
}

// A translated text, unless it was left untranslated and the alternative was translated.
bool priceListUntranslated(const char *source)
{
    // QCoreApplication::translate returns the source text if it finds no translation, so equality
    // is the test. A translation spelled exactly like its source counts as untranslated too.
    return QCoreApplication::translate("ETHeadlineController", source) == QString::fromUtf8(source);
}

} // namespace

// The picture folder is stored as a file URL with a trailing slash, so that the page code can
// append a bare file name to it for an image source.
ETPriceListPages::ETPriceListPages()
    : m_colour1(priceListColourName(ETAppearanceConfig::PriceListColor1))
    , m_colour2(priceListColourName(ETAppearanceConfig::PriceListColor2))
    , m_text1(priceListColourName(ETAppearanceConfig::PriceListColorText1))
    , m_text2(priceListColourName(ETAppearanceConfig::PriceListColorText2))
    , m_pictureFolder(QUrl::fromLocalFile(ETPlatformIndependent::resourceDirectory()
                                          + QStringLiteral("/help/fotobookinfo/"))
                          .toString())
{
}

// Starts from the registry's names for the type and strikes out storage articles and products that
// the start screen does not offer. Names the registry cannot resolve to a product stay in the
// list.
QStringList ETPriceListPages::productNames(quint32 type)
{
    const ETProductRegistry *registry = ETProductRegistry::instance();
    QStringList names = registry->productNames(type, true, ETProductAbstract::ListProductFlags);
    const QStringList offered = startScreenProductIds();
    // The loop walks this copy because it removes entries from names; iterating over names itself
    // would invalidate the iterators.
    const QStringList walked = names;
    for (const QString &name : walked) {
        const ETProductAbstract *product = registry->productWithName(name, ETProductRegistry::AllKeyAccountTypes);
        if (!product)
            continue;
        // This test comes before the key account exemption below, so a storage article is dropped
        // even if its type is 1, 32 or 128.
        if (product->orderTxtHead().toUpper() == QLatin1String("[STORAGE]")) {
            names.removeAll(name);
            continue;
        }
        const quint32 keyAccountType = product->keyAccountType();
        // Products of these key account types stay listed without being looked up among the start
        // screen's products; the others must be found there by their order text type.
        if (keyAccountType == 1 || keyAccountType == 32 || keyAccountType == 128)
            continue;
        if (!offered.contains(product->orderTxtType()))
            names.removeAll(name);
    }
    return names;
}

// The arguments after the type are input source (1 for CD-ROM, 0 for online), delivery (0 for
// pick-up, 3 for mail) and discount level. Level 0 is the fee before any discount. The CD mail fee
// is asked for only if the configuration shows it; otherwise the member keeps the value Fees
// starts with, and feeTableAndNotes leaves out the row if that is negative.
ETPriceListPages::Fees ETPriceListPages::feesOfType(quint32 type)
{
    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    Fees fees;
    fees.cdPickup = manager->transferPriceForType(type, 1, 0, 0);
    fees.onlinePickup = manager->transferPriceForType(type, 0, 0, 0);
    fees.onlineMail = manager->transferPriceForType(type, 0, 3, 0);
    if (ETApplicationConfig::instance()->showTransferPricesForCdMailOrder())
        fees.cdMail = manager->transferPriceForType(type, 1, 3, 0);
    return fees;
}

// Lays out one row per product and one price column per discount level, after a column for the
// base price. The names come from the caller and are looked up again here to get their prices.
QString ETPriceListPages::groupPage(quint32 type, const QStringList &names) const
{
    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const ETProductRegistry *registry = ETProductRegistry::instance();
    const int keyAccount = manager->keyAccountForType(type);
    const Fees fees = feesOfType(type);
    // The star refers to the CD-ROM footnote. feeTableAndNotes prints that footnote under the same
    // condition, a CD pick-up fee of zero or more, so the two conditions must change together.
    const bool starred = fees.cdPickup >= 0;
    const QString star = starred ? QStringLiteral("*") : QString();
    // Without a key account there is no discount info. The level count is then 0 and the table
    // shrinks to the product and its base price.
    const ETDiscountInfo *info = keyAccount > 0 ? manager->discountInfo(keyAccount) : nullptr;
    const int levels = info ? info->levelCount() : 0;

    QString html = QStringLiteral("<h2>")
        + priceListFont(m_text1, tr("Preis&uuml;bersicht") + QLatin1Char(' ') + manager->typeName(keyAccount).toHtmlEscaped())
        + QStringLiteral("</h2><br>");
    html += QStringLiteral("<table cellpadding=\"2\"><tr bgcolor=\"") + m_colour1 + QStringLiteral("\">");
    const QString headStart = QStringLiteral("<th><font size=\"+1\" color=\"") + m_text2 + QStringLiteral("\">");
    const QString headEnd = QStringLiteral("</font></th>");
    html += headStart + tr("Produkt") + headEnd + headStart + tr("Preis") + star + headEnd;
    for (int level = 1; level <= levels; ++level) {
        html += headStart + tr("Preis ab") + QLatin1Char(' ') + QString::number(info->level(level)) + QLatin1Char(' ')
            + tr("Stück") + star + headEnd;
    }
    html += QStringLiteral("</tr>");

    QStringList rows = names;
    // The image DVD is added by its visible name, and only for type 1. From here on it is treated
    // like the other rows, including the price lookup by name.
    if (type == 1 && ETApplicationConfig::instance()->imageDvdEnabled()) {
        if (const ETProductImageDVD *dvd = registry->imageDvdProduct(1))
            rows.append(dvd->visibleName());
    }
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QString &name = rows.at(row);
        html += QStringLiteral("<tr bgcolor=\"") + (row % 2 == 1 ? m_colour1 : m_colour2) + QStringLiteral("\">");
        html += QStringLiteral("<td>") + priceListFont(m_text2, name.toHtmlEscaped()) + QStringLiteral("</td>");
        const ETProductAbstract *product = registry->productWithName(name, type);
        int lastPrice = -1;
        // Level 0 is the base price, so a row has levels + 1 price cells, matching the headings. A
        // later level is printed only if it has a price that differs from the last one printed:
        // prices 500, 500, 450, -1 give 500, blank, 450, blank. The blank cells are still written
        // to keep the columns aligned. Level 0 is filled in even without a product; formatPrice
        // then receives -1.
        for (int level = 0; level <= levels; ++level) {
            // What the basket charges at this level for its order way, not the highest
            // price of all ways: the list must not promise another price than the basket's.
            const int price = product ? product->price(level) : -1;
            QString amount;
            if (level == 0 || (price != -1 && price != lastPrice)) {
                amount = formatPrice(price) + star;
                lastPrice = price;
            }
            html += QStringLiteral("<td align=\"right\">") + priceListFont(m_text2, amount) + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></br>&nbsp;</br>");
    return html + feeTableAndNotes(type, info, starred, levels, fees);
}

// Writes one order way's fees, level by level, with the rule groupPage uses for prices: the base
// fee is printed, later ones only where they exist and differ from the last printed. Fees 300,
// 300, 0 show as 300, blank, 0, because 0 is a valid fee and only -1 means none. The level count
// must be the one used for the table's headings.
QString ETPriceListPages::feeRow(quint32 type, const QString &label, int inputSource, int deliveryType, int levels,
                                 const QString &colour, bool starred) const
{
    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    QString html = QStringLiteral("<tr bgcolor=\"") + colour + QStringLiteral("\"><td>") + priceListFont(m_text2, label)
        + QStringLiteral("</td>");
    int lastFee = -1;
    for (int level = 0; level <= levels; ++level) {
        const int fee = manager->transferPriceForType(type, inputSource, deliveryType, level);
        QString amount;
        if (level == 0 || (fee != -1 && fee != lastFee)) {
            amount = formatPrice(fee) + (starred ? QStringLiteral("*") : QString());
            lastFee = fee;
        }
        html += QStringLiteral("<td align=\"right\">") + priceListFont(m_text2, amount) + QStringLiteral("</td>");
    }
    return html + QStringLiteral("</tr>");
}

// Shared end of both kinds of page: the fee table, the note on the order way, the price
// recommendation and, if there is a CD pick-up fee, the CD-ROM footnote.
QString ETPriceListPages::feeTableAndNotes(quint32 type, const ETDiscountInfo *info, bool starred, int levelCount,
                                           const Fees &fees) const
{
    const char *titleSource = "zuz&uuml;glich Bearbeitungspauschale pro Auftrag";
    const char *alternativeSource = "zuz&uuml;glich folgender Bearbeitungspauschale:";
    QString title = tr(titleSource);
    // The alternative title is used only if it has a translation and the main one has none. If
    // neither is translated, the main title stays in its source language.
    if (priceListUntranslated(titleSource) && !priceListUntranslated(alternativeSource))
        title = tr(alternativeSource);
    const QString star = starred ? QStringLiteral("*") : QString();
    const QString headStart = QStringLiteral("<th><font size=\"+0\" color=\"") + m_text2 + QStringLiteral("\">");
    const QString headEnd = QStringLiteral("</font></th>");

    QString html = QStringLiteral("<table cellpadding=\"2\"><tr bgcolor=\"") + m_colour1 + QStringLiteral("\">")
        + QStringLiteral("<th align=\"left\"><font size=\"+0\" color=\"") + m_text2 + QStringLiteral("\">") + title
        + headEnd + headStart + tr("Preis") + star + headEnd;
    // Fee columns follow the way the discount is counted: by pieces they use the levels of the
    // price table, otherwise the thresholds of goods value, whose number may differ from
    // levelCount. Without discount info there are no extra columns, only the base fee.
    const bool discounted = info && info->isQuantityCounted();
    const int levels = discounted ? levelCount : (info ? info->thresholdCount() : 0);
    for (int level = 1; level <= levels; ++level) {
        const QString heading = discounted
            ? tr("ab") + QLatin1Char(' ') + QString::number(info->level(level)) + QLatin1Char(' ') + tr("Stück")
            : tr("ab") + QLatin1Char(' ') + formatPrice(info->threshold(level)) + QLatin1Char(' ') + tr("Warenwert");
        html += headStart + heading + star + headEnd;
    }
    html += QStringLiteral("</tr>");

    struct RowSpec {
        int fee;
        QString label;
        int inputSource;
        int deliveryType;
        bool starred;
    };
    // The fee is used only to decide whether the row appears; feeRow asks for the amounts again,
    // level by level, with the input source and delivery given here. These two numbers must
    // therefore match the ones feesOfType used for the same fee. The empty arg() removes the %1
    // placeholder from the label.
    const RowSpec rows[] = {
        {fees.cdPickup, tr("bei Bestellung mittels CD-ROM und Selbstabholung %1 *").arg(QString()), 1, 0, true},
        {fees.cdMail, tr("bei Bestellung mittels CD-ROM und Postversand*"), 1, 3, false},
        {fees.onlineMail, tr("bei Onlinebestellung und Postversand"), 0, 3, false},
        {fees.onlinePickup, tr("bei Onlinebestellung und Selbstabholung %1").arg(QString()), 0, 0, false},
    };
    // Counts printed rows, not table entries, so the stripes keep alternating when an order way is
    // skipped. If only the CD mail fee is missing, the three remaining rows get m_colour2,
    // m_colour1, m_colour2.
    int present = 0;
    for (const RowSpec &row : rows) {
        if (row.fee < 0)
            continue;
        html += feeRow(type, row.label, row.inputSource, row.deliveryType, levels,
                       present % 2 == 0 ? m_colour2 : m_colour1, row.starred);
        ++present;
    }
    html += QStringLiteral("</table>");
    html += QStringLiteral("<p>") + priceListFont(m_text1, orderWayNote()) + QStringLiteral("</p>");
    html += QStringLiteral("<p>")
        + priceListFont(m_text1, tr("Unverbindliche Preisempfehlung incl. MwSt. zzgl. Bearbeitungspauschale gem. Preisliste."))
        + QStringLiteral("</p>");
    if (fees.cdPickup >= 0) {
        html += QStringLiteral("<p><font size=\"+1\" color=\"") + m_text1 + QStringLiteral("\"><b>")
            + tr("* Bei Bestellungen mittels CD-ROM gelten die %1 ausgeh&auml;ngten Preise.")
                  .arg(ETKeyAccountTexts::instance()->text(1).toHtmlEscaped())
            + QStringLiteral("</b></font></p>");
    }
    return html;
}

// Names the order way for which the basket currently charges, read at the moment the page is
// built; a page kept after a change of delivery shows the old way. Input source 1 with delivery
// type 3 gives the CD-ROM text followed by "und Postversand". A negative delivery type adds
// nothing.
QString ETPriceListPages::orderWayNote()
{
    const ETOrderGroup *basket = ETOrderGroup::instance();
    QString way = basket->inputSource() == 1 ? tr("bei Bestellung mittels CD-ROM") : tr("bei Onlinebestellung");
    // Without a chosen delivery the basket charges the higher of pick-up and mail.
    if (basket->deliveryType() == 0)
        way += QLatin1Char(' ') + tr("und Selbstabholung");
    else if (basket->deliveryType() > 0)
        way += QLatin1Char(' ') + tr("und Postversand");
    return tr("Die Produktpreise gelten %1.").arg(way);
}

// Builds one table of six columns: picture, gap, row label, then the prices for large, square and
// small books. The XL block and each binding block add their own rows to it, so each of them has
// to fill these six columns.
QString ETPriceListPages::photoBookPage() const
{
    const QString file =
        ETPlatformIndependent::instance()->resolvePath(QStringLiteral("help/fotobookinfo/pricelist_fotobook.html"));
    // An installed HTML page replaces the generated one completely; prices and fees are then not
    // looked up at all.
    if (QFileInfo(file).isFile())
        return ETFileHandler().readHtmlWithAbsolutePaths(QFileInfo(file));

    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const int keyAccount = manager->keyAccountForType(PriceListBookType);
    const ETDiscountInfo *info = keyAccount > 0 ? manager->discountInfo(keyAccount) : nullptr;
    const int levels = info ? info->levelCount() : 0;
    const Fees fees = feesOfType(PriceListBookType);
    const bool priceStar = fees.cdPickup >= 0 || fees.cdMail >= 0;
    const bool feeStar = fees.cdPickup >= 0;

    QString html = QStringLiteral("<qt><div align=\"left\"><h2>")
        + priceListFont(m_text1, tr("Preis&uuml;bersicht") + QLatin1Char(' ') + tr("Fotobücher"))
        + QStringLiteral("</h2><table border=\"0\" cellpadding=\"2\" cellspacing=\"0\">");
    html += bookXlPart(priceStar);
    // The empty heading spans picture, gap and label. The codes of one heading are those that
    // stand at the same position in the bookPart calls below: 6, 15, 14 and 28 come first there,
    // 8, 17, 16 and 29 second, 13 third.
    html += QStringLiteral("<tr> <th colspan=\"3\"></th>") + bookColumnHeading({6, 15, 14, 28}, tr("Groß"))
        + bookColumnHeading({8, 17, 16, 29}, tr("Quadratisch"));
    // The last column is headed "Fotoheft" only if that word is translated and "Klein" is not. An
    // empty heading is written if type 13 is not offered, which keeps the table's width.
    if (priceListUntranslated("Klein") && !priceListUntranslated("Fotoheft")) {
        const bool offered = ETProductRegistry::instance()->hasFotoBook(priceListTypes({13}));
        html += offered ? QStringLiteral("<th valign=\"top\">") + priceListFont(m_text2, tr("Fotoheft")) + QStringLiteral("</th>")
                        : QStringLiteral("<th valign=\"top\"></th>");
    } else {
        html += bookColumnHeading({13}, tr("Klein"));
    }
    html += QStringLiteral("</tr>");
    html += bookPart({6, 8}, 1, QStringLiteral("bind_auf_leinenc_sm.PNG"), QStringLiteral("fb_vorschau_leinenc.png"),
                     false, priceStar);
    html += bookPart({15, 17}, 2, QStringLiteral("bind_auf_hardc_sm.PNG"), QStringLiteral("fb_vorschau_hardc.png"), true,
                     priceStar);
    html += bookPart({14, 16}, 4, QStringLiteral("bind_auf_softc_sm.PNG"), QStringLiteral("fb_vorschau_softc.png"), true,
                     priceStar);
    html += bookPart({28, 29, 13}, 256, QStringLiteral("bind_auf_heftc_sm.PNG"), QStringLiteral("fb_vorschau_heft.png"),
                     false, priceStar);
    // The discount block appears only if the key account has quantity levels, although its
    // percentages do not come from them.
    if (levels > 0)
        html += quantityDiscountPart();
    html += QStringLiteral("</table></br>&nbsp;</br>");
    html += feeTableAndNotes(PriceListBookType, info, feeStar, levels, fees);
    return html + QStringLiteral("</div></qt>");
}

// Returns an empty heading rather than nothing if the registry has no photo book for the codes;
// otherwise the following headings would move one column to the left.
QString ETPriceListPages::bookColumnHeading(const QList<int> &codes, const QString &text) const
{
    if (!ETProductRegistry::instance()->hasFotoBook(priceListTypes(codes)))
        return QStringLiteral("<th valign=\"top\"></th>");
    return QStringLiteral("<th valign=\"top\">") + priceListFont(m_text2, tr("Fotobuch") + QStringLiteral("<br>") + text)
        + QStringLiteral("</th>");
}

// The text goes in unescaped. An unshaded cell gets no background attribute and shows whatever
// lies behind it.
QString ETPriceListPages::priceCell(const QString &text, bool shaded) const
{
    const QString background = shaded ? QStringLiteral(" bgcolor=\"") + m_colour1 + QLatin1Char('"') : QString();
    return QStringLiteral("<td") + background + QStringLiteral(" align=\"center\">") + priceListFont(m_text2, text)
        + QStringLiteral("</td>");
}

// The XL books have their own headings, since their three columns stand for bindings and not for
// formats. The result is empty if the registry has no such book, and the table then starts with
// the ordinary headings.
QString ETPriceListPages::bookXlPart(bool priceStar) const
{
    const QList<int> codes = {32, 30, 31};
    const ETProductRegistry *registry = ETProductRegistry::instance();
    const QList<ETProductType> types = priceListTypes(codes);
    if (!registry->hasFotoBook(types))
        return QString();
    // One page count serves all three columns: the text names it and the base prices below are
    // calculated for it. Taking the largest of the minimums, for example 32 out of 24 and 32,
    // gives a count that no type falls short of. The smallest maximum does the same for the upper
    // limit.
    const QString pages = QString::number(registry->largestMinPages(types));
    const QString maximum = QString::number(registry->smallestMaxPages(types));
    const QString spacer = QStringLiteral("<tr><td colspan=\"6\">&nbsp;</td></tr>");
    QString html = spacer;
    // The picture spans four rows: headings, base price, additional pages and maximum. A row added
    // here needs a larger rowspan.
    html += QStringLiteral("<tr><td rowspan=\"4\"><img width=\"180\" src=\"") + m_pictureFolder
        + QStringLiteral("xlbuch.png\"></td><td rowspan=\"4\"></td><th colspan=\"1\"  align=\"left\">")
        + priceListFont(m_text2, QStringLiteral("<b>") + tr("Fotobuch XL (ca. 30x30 cm)") + QStringLiteral("</b>"))
        + QStringLiteral("</th>");
    // Headings and prices are matched only by position: bindings 2, 1024 and 512 stand above types
    // 32, 31 and 30. The two price loops below must keep this order; the order in codes serves
    // only the registry queries.
    for (int binding : {2, 1024, 512}) {
        html += QStringLiteral("<th valign=\"top\">") + priceListFont(m_text2, ETHumanReadable::instance()->bindingName(binding))
            + QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr><tr><td bgcolor=\"") + m_colour1 + QStringLiteral("\">")
        + priceListFont(m_text2, tr("Grundpreis für") + QLatin1Char(' ') + pages + QLatin1Char(' ') + tr("Seiten") + QLatin1Char(':'))
        + QStringLiteral("</td>");
    for (int code : {32, 31, 30})
        html += priceCell(ETProductType(code).priceText(true, priceStar, pages.toInt()), true);
    html += QStringLiteral("</tr><tr><td>") + priceListFont(m_text2, tr("je 8 zusätzliche Seiten") + QLatin1Char(':'))
        + QStringLiteral("</td>");
    for (int code : {32, 31, 30})
        html += priceCell(ETProductType(code).pageStepPriceText(true, priceStar), false);
    html += QStringLiteral("</tr><tr><td colspan=\"4\">")
        + priceListFont(m_text2, tr("bis maximal") + QLatin1Char(' ') + maximum + QLatin1Char(' ') + tr("Seiten"))
        + QStringLiteral("</td></tr>");
    return html + spacer + spacer;
}

// Writes the rows of one binding: title, base price, additional pages and maximum, and two theme
// rows if requested and complete. Codes must be given in column order, large, square and then
// small. Nothing is written if the registry has no book for them.
QString ETPriceListPages::bookPart(const QList<int> &codes, int bindingCode, const QString &bindingPicture,
                                   const QString &previewPicture, bool themeRows, bool priceStar) const
{
    const ETProductRegistry *registry = ETProductRegistry::instance();
    const QList<ETProductType> types = priceListTypes(codes);
    if (!registry->hasFotoBook(types))
        return QString();
    const QString pages = QString::number(registry->largestMinPages(types));
    const QString maximum = QString::number(registry->smallestMaxPages(types));
    // With two codes the small column has no price, so the rows below add an empty third cell to
    // reach the full width.
    const bool withSmall = codes.size() > 2;

    QList<const ETProductContent *> themes;
    if (themeRows) {
        for (const ETProductType &type : types) {
            for (int content : {PriceListThemeCover, PriceListThemePage}) {
                if (const ETProductContent *product = registry->contentProduct(type, QString::number(content)))
                    themes.append(product);
            }
        }
    }
    // Two types with two contents each make four products. If one lookup fails, the later entries
    // move up and the index arithmetic below would pair prices with the wrong type, so both theme
    // rows are dropped.
    const bool showThemes = themes.size() == 4;
    // Four basic rows, or six with the theme rows; the picture and the gap must span exactly the
    // rows that follow.
    const QString rowSpan = showThemes ? QStringLiteral("6") : QStringLiteral("4");

    QString html = QStringLiteral("<tr><td rowspan=\"") + rowSpan + QStringLiteral("\"><img width=\"90\" src=\"")
        + m_pictureFolder + bindingPicture + QStringLiteral("\"><img src=\"") + m_pictureFolder + previewPicture
        + QStringLiteral("\"></td><td rowspan=\"") + rowSpan + QStringLiteral("\"></td><td colspan=\"4\">")
        + priceListFont(m_text2, QStringLiteral("<b>") + ETHumanReadable::instance()->bindingName(bindingCode)
                                     + QStringLiteral("</b>"))
        + QStringLiteral("</td></tr>");

    html += QStringLiteral("<tr><td bgcolor=\"") + m_colour1 + QStringLiteral("\" colspan=\"1\">")
        + priceListFont(m_text2, tr("Grundpreis für") + QLatin1Char(' ') + pages + QLatin1Char(' ') + tr("Seiten") + QLatin1Char(':'))
        + QStringLiteral("</td>");
    for (const ETProductType &type : types)
        html += priceCell(type.priceText(true, priceStar, pages.toInt()), true);
    if (!withSmall)
        html += QStringLiteral("<td bgcolor=\"") + m_colour1 + QStringLiteral("\" align=\"center\"></td>");
    html += QStringLiteral("</tr>");

    html += QStringLiteral("<tr><td colspan=\"1\">")
        + priceListFont(m_text2, tr("je 8 zusätzliche Seiten") + QLatin1Char(':')) + QStringLiteral("</td>");
    for (const ETProductType &type : types)
        html += priceCell(type.pageStepPriceText(true, priceStar), false);
    if (!withSmall)
        html += QStringLiteral("<td align=\"center\"></td>");
    html += QStringLiteral("</tr>");

    html += QStringLiteral("<tr><td colspan=\"4\">")
        + priceListFont(m_text2, tr("bis maximal") + QLatin1Char(' ') + maximum + QLatin1Char(' ') + tr("Seiten"))
        + QStringLiteral("</td></tr>");

    if (showThemes) {
        // themes holds cover and page of the first type, then of the second.
        const QString labels[] = {tr("Themenfotobucheinband"), tr("je Themeninhaltsseite")};
        for (int row = 0; row < 2; ++row) {
            html += QStringLiteral("<tr><td colspan=\"1\">") + priceListFont(m_text2, labels[row] + QLatin1Char(':'))
                + QStringLiteral("</td>");
            // Row 0 takes entries 0 and 2, the covers of both types; row 1 takes entries 1 and 3,
            // their pages.
            for (int typeIndex = 0; typeIndex < 2; ++typeIndex)
                html += priceCell(themes.at(typeIndex * 2 + row)->priceText(true, priceStar), false);
            html += QStringLiteral("<td align=\"center\"></td></tr>");
        }
    }
    return html;
}

// The rowspan of 6 covers the title, the four discount rows and the closing note, so it has to
// grow with the rows array.
QString ETPriceListPages::quantityDiscountPart() const
{
    QString html = QStringLiteral("<tr><td rowspan=\"6\"><img width=\"90\" src=\"") + m_pictureFolder
        + QStringLiteral("menge_icon.png\"></td><td rowspan=\"6\"></td><td colspan=\"4\">")
        + priceListFont(m_text2, QStringLiteral("<b>") + tr("Mengenrabatt") + QStringLiteral("</b>"))
        + QStringLiteral("</td></tr>");
    // Fixed percentages of the edition; the price lists do not carry them.
    struct DiscountRow {
        QString label;
        bool shaded;
        int values[3];
    };
    // The three values follow the columns large, square and small: from 50 copies on, the first
    // two get 10 percent and the small format 6.
    const DiscountRow rows[] = {
        {tr("ab 5 Stück"), true, {2, 2, 2}},
        {tr("ab 10 Stück"), false, {3, 3, 3}},
        {tr("ab 20 Stück"), true, {5, 5, 4}},
        {tr("ab 50 Stück"), false, {10, 10, 6}},
    };
    for (const DiscountRow &row : rows) {
        // Unshaded rows are set to white explicitly here, whereas priceCell leaves the background
        // out.
        const QString background = row.shaded ? m_colour1 : QStringLiteral("#ffffff");
        html += QStringLiteral("<tr><td bgcolor=\"") + background + QStringLiteral("\" align=\"left\" colspan=\"1\">")
            + priceListFont(m_text2, row.label) + QStringLiteral("</td>");
        for (int value : row.values) {
            html += QStringLiteral("<td bgcolor=\"") + background + QStringLiteral("\" align=\"center\">")
                + priceListFont(m_text2, QString::number(value) + QStringLiteral("&#037;")) + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("<tr><td bgcolor=\"#ffffff\" align=\"left\" colspan=\"4\">")
        + priceListFont(m_text2, QStringLiteral("<b>")
                                     + tr("Die Rabatte können nur für Bestellungen des gleichen Exemplars gewährt werden.")
                                     + QStringLiteral("</b>"))
        + QStringLiteral("</td></tr>");
    return html;
}
