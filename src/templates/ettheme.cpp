/*
 * Reads a theme from an XML node into a value object and answers questions about its expiry and
 * its logos. The constructors that take an id or a node start from the default constructor, and
 * set() resets the object before reading, so nothing of an earlier node survives. Within set() the
 * id has to be read first, because the thumbnail check and the address warnings name the theme by
 * it. Download addresses and binding words pass through the helpers above the class code, which
 * turn unusable text into an empty URL or a zero bit.
 */
#include "templates/ettheme.h"

#include "catalog/etproducttype.h"
#include "core/etxmlhelpers.h"
#include "templates/etphotofunfiles.h"

#include <QDebug>

namespace {

// In the form yyyyMMddHHmm, thus 30 December 1976, 23:59. That is in the past, so a default theme
// counts as expired.
const QString themeDefaultExpiry = QStringLiteral("197612302359");

// The text is taken as local time, which is also what isExpired() compares with. Text in another
// form gives an invalid QDateTime.
QDateTime themeExpiryFromText(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyyMMddHHmm"));
}

// Every theme starts from the default expiry, and a lookup that finds none builds one: parsed
// once, as the date parser reads the time zone each time.
const QDateTime &themeDefaultExpiryTime()
{
    static const QDateTime expiry = themeExpiryFromText(themeDefaultExpiry);
    return expiry;
}

// Theme files arrive by download: an address that is opened in the browser must be a
// web address.
QUrl themeWebAddress(const QString &themeId, const QString &text)
{
    // Trimmed first, so that line breaks around the element text do not spoil the address and an
    // entry of blanks counts as empty, without a warning.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QUrl();
    const QUrl url(trimmed);
    const QString scheme = url.scheme().toLower();
    // Text without a scheme is refused too, as its scheme is empty.
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return url;
    qWarning().noquote() << QStringLiteral("Theme %1: Adresse \"%2\" ist keine http- oder https-Adresse und wird nicht verwendet")
                                .arg(themeId, trimmed);
    return QUrl();
}

// Each word gives a single bit, so set() can combine them: "hardcover" and "leather" give 0x2 |
// 0x400 = 0x402. An unknown word gives 0 and leaves the sum as it was.
int themeBindingBit(const QString &word)
{
    static constexpr struct
    {
        QLatin1StringView word;
        int bit;
    } bindings[] = {
        {QLatin1StringView("clampcover"), 0x1}, {QLatin1StringView("hardcover"), 0x2},
        {QLatin1StringView("softcover"), 0x4},  {QLatin1StringView("booklet"), 0x100},
        {QLatin1StringView("cromolinen"), 0x200}, {QLatin1StringView("leather"), 0x400},
    };
    for (const auto &entry : bindings) {
        if (word == entry.word)
            return entry.bit;
    }
    return 0;
}

} // namespace

ETTheme::ETTheme()
    : m_expiry(themeDefaultExpiryTime())
{
}

ETTheme::ETTheme(const QString &id)
    : ETTheme()
{
    // Lower-cased as in set(), since operator== compares the stored ids exactly.
    m_id = id.toLower();
}

// set() is virtual, but a call from a constructor runs this class's version even while a subclass
// is being built.
ETTheme::ETTheme(const QDomNode &node)
    : ETTheme()
{
    set(node);
}

ETTheme::~ETTheme() = default;

// The reset comes before the element test, so a node that is no element leaves a default theme. It
// also empties the account list, the logo map and the binding bits, which the loops below only add
// to.
void ETTheme::set(const QDomNode &node)
{
    *this = ETTheme();
    if (!node.isElement())
        return;
    m_id = attributeString(node, QStringLiteral("id"), QStringLiteral("unbekannt")).toLower();
    m_productKind = attributeProductKind(node, QStringLiteral("producttype"), 0);
    m_description = childText(node, QStringLiteral("description"));
    m_expiry = attributeDateTime(node, QStringLiteral("expiry"), themeDefaultExpiry);

    // The name is checked before it is made into a path; an absent or refused name leaves the
    // thumbnail null.
    const QString thumbnail = attributeString(node, QStringLiteral("thumbnail")).toLower();
    if (!thumbnail.isEmpty() && ETPhotoFunFiles::checkName(thumbnail, QStringLiteral("Theme %1").arg(m_id)))
        m_thumbnail = ETPhotoFunFiles::readPicture(ETPhotoFunFiles::resolve(QStringLiteral("themes"), thumbnail));

    const QDomNode keyAccounts = childNamed(node, QStringLiteral("keyaccounts"));
    // The children's tag names do not matter, only their text. A null parent node has no children,
    // so the loop is then skipped.
    for (QDomElement child = keyAccounts.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        m_keyAccounts.append(child.text().trimmed().toInt());
    const QDomNode bindings = childNamed(node, QStringLiteral("bindings"));
    for (QDomElement child = bindings.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        m_bindings |= themeBindingBit(child.text().trimmed());

    m_backgroundDownloadUrl = themeWebAddress(m_id, childText(node, QStringLiteral("backgrounddownload")));
    m_cardBackgroundDownloadUrl = themeWebAddress(m_id, childText(node, QStringLiteral("backgrounddownloadcards")));
    m_contentDownloadUrl = themeWebAddress(m_id, childText(node, QStringLiteral("contentdownload")));
    m_titlePageColor = attributeColor(childNamed(node, QStringLiteral("titlepage")), QStringLiteral("bgcolor"));

    const QDomNode logos = childNamed(node, QStringLiteral("logos"));
    for (QDomElement child = logos.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // The map is keyed by the type's code, not by the word in the file. Two logos with the
        // same code do not add up: insert() lets the later one replace the earlier.
        const ETProductType type(attributeString(child, QStringLiteral("booktype")).toUpper());
        m_logos.insert(type.code(), ETThemeLogo(child));
    }

    m_spineText = attributeBool(childNamed(node, QStringLiteral("spinetext")), QStringLiteral("use"), false);
    const QDomNode content = childNamed(node, QStringLiteral("content"));
    m_movable = attributeBool(content, QStringLiteral("movable"), false);
    m_noCoverAtStartup = attributeBool(content, QStringLiteral("noCoverAtStartup"), false);
    // The one switch in this method that is on by default, as in the class.
    m_normalBackgrounds = attributeBool(content, QStringLiteral("normalBackgrounds"), true);
    m_customBackgrounds = attributeBool(content, QStringLiteral("customBackgrounds"), false);
}

bool ETTheme::isExpired() const
{
    return QDateTime::currentDateTime() > m_expiry;
}

QString ETTheme::expiryDateText() const
{
    // Drops the time of day, which isExpired() does take into account.
    return m_expiry.date().toString(QStringLiteral("yyyy'-'MM'-'dd"));
}

bool ETTheme::hasLogo(const ETProductType &productType) const
{
    return m_logos.contains(productType.code());
}

ETThemeLogo ETTheme::logo(const ETProductType &productType) const
{
    // An unknown code gives a default-built logo, for which isEmpty() is true.
    return m_logos.value(productType.code());
}
