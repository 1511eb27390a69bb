#pragma once

#include "templates/etthemelogo.h"

#include <QColor>
#include <QDateTime>
#include <QDomNode>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

class ETProductType;

// A named design line under which templates and theme contents are offered; "normal"
// stands for no theme. A value: copied out of the theme list.
class ETTheme
{
public:
    // The default theme, built when no theme of a requested id exists: id and description
    // "unbekannt", normal backgrounds on, everything else empty.
    ETTheme();
    explicit ETTheme(const QString &id);
    // A theme read from a child node of a theme file; a node that is no element gives the
    // default values.
    explicit ETTheme(const QDomNode &node);
    virtual ~ETTheme();

    ETTheme(const ETTheme &) = default;
    ETTheme &operator=(const ETTheme &) = default;

    // Sets every field from a theme node.
    virtual void set(const QDomNode &node);

    // Lower-cased.
    QString id() const { return m_id; }
    bool isNormal() const { return m_id.toLower() == QLatin1String("normal"); }
    // Product-kind bits ("producttype").
    int productKind() const { return m_productKind; }
    QString description() const { return m_description; }
    QDateTime expiry() const { return m_expiry; }
    bool isExpired() const;
    // "yyyy-MM-dd" of the expiry.
    QString expiryDateText() const;
    QImage thumbnail() const { return m_thumbnail; }
    QList<int> keyAccounts() const { return m_keyAccounts; }
    bool hasKeyAccount(int number) const { return m_keyAccounts.contains(number); }
    // Binding bits: 1 clamp, 2 hardcover, 4 softcover, 0x100 booklet, 0x200 cromolinen, 0x400 leather.
    int bindings() const { return m_bindings; }
    // Download pages; only http and https addresses are kept.
    QUrl backgroundDownloadUrl() const { return m_backgroundDownloadUrl; }
    QUrl cardBackgroundDownloadUrl() const { return m_cardBackgroundDownloadUrl; }
    QUrl contentDownloadUrl() const { return m_contentDownloadUrl; }
    QColor titlePageColor() const { return m_titlePageColor; }
    // Logos by product-type code.
    QMap<int, ETThemeLogo> logos() const { return m_logos; }
    bool hasLogo(const ETProductType &productType) const;
    ETThemeLogo logo(const ETProductType &productType) const;
    bool usesSpineText() const { return m_spineText; }
    bool isMovable() const { return m_movable; }
    bool noCoverAtStartup() const { return m_noCoverAtStartup; }
    bool normalBackgrounds() const { return m_normalBackgrounds; }
    bool customBackgrounds() const { return m_customBackgrounds; }

    // Themes are the same theme when their identifiers are equal.
    bool operator==(const ETTheme &other) const { return m_id == other.m_id; }

private:
    QString m_id = QStringLiteral("unbekannt");
    int m_productKind = 0;
    QString m_description = QStringLiteral("unbekannt");
    QDateTime m_expiry;
    QImage m_thumbnail;
    QList<int> m_keyAccounts;
    int m_bindings = 0;
    QUrl m_backgroundDownloadUrl;
    QUrl m_cardBackgroundDownloadUrl;
    QUrl m_contentDownloadUrl;
    QColor m_titlePageColor;
    QMap<int, ETThemeLogo> m_logos;
    bool m_spineText = false;
    bool m_movable = false;
    bool m_noCoverAtStartup = false;
    bool m_normalBackgrounds = true;
    bool m_customBackgrounds = false;
};
