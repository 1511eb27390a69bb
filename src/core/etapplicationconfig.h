#pragma once

#include "core/etxmlconfig.h"

#include <QList>
#include <QLocale>
#include <QMutex>
#include <QString>

// The edition's application configuration "default.xml": branding, the ways an order may
// leave the program, the names on an order CD, currency, country and language, the order
// protocol version, the JPEG encoder factors and the feature switches. The command line
// overwrites some values before anything else reads them. The key accounts of the same file
// are read by the key-account manager.
class ETApplicationConfig : public ETXMLConfig
{
public:
    // The one object; the first call reads "default.xml".
    static ETApplicationConfig *instance();
    // Test-only: the next instance() reads the configuration anew.
    static void resetForTests();

    // Forgets the protocol, server and program name, then re-reads the file.
    void load() override;

    // Cached: filled from the file on the first call that finds them empty, so a value
    // set from the command line before wins.
    QString keyAccountName() const;
    QString supportMail() const;
    QString supportMailPhotobook() const;
    QString supportMailPhotos() const;
    // Translated in the context ETTranslate.
    QString programName() const;
    QString protocol() const;

    // Lower case, "de" by default.
    QString language() const;
    // 1 "one", 2 "few", 3 any other word (compared as written).
    int outlets() const;
    // 0 order CD only ("cd"), 1 online only ("net"), 2 both (any case).
    int orderWays() const;
    QString windowTitle() const;
    QString currency() const;
    int masterKeyAccount() const;
    QString clientId() const;
    // The order server given on the command line; empty when none.
    QString server() const;
    int country() const;
    bool isCountry7() const { return country() == 7; }
    int defaultImageSize() const;

    // Names written on the order CD (children of "ordercd"; an empty child wins over the default).
    QString volumeName() const;
    QString applicationName() const;
    QString publisher() const;
    // "isoimage" for "windows" and any unknown platform, "dmgimage" for "mac".
    QString imageFileName(const QString &platform) const;

    // Non-zero "type" attributes of the children of "papertypes"; {1} when there are none.
    QList<int> paperTypes() const;

    bool webAlbumEnabled() const;
    bool imageDvdEnabled() const;
    bool croppingEnabled() const;
    QString imageDvdUrl() const;
    bool bankAccountOwnerHasToBeCustomer() const;
    bool hidePricesForCdOrders() const;
    bool showTransferPricesForCdMailOrder() const;
    bool enableCoupons() const;
    bool abkEnabled() const;
    int pegasusLuminance() const;
    int pegasusChrominance() const;

    // The program's language for dates, month names and numbers: the edition's "language"
    // (a bare language names its main country), else the system's locale unless that is C,
    // else German.
    QLocale locale() const;
    void setLocale(const QLocale &locale);

    // Command-line options -P, -S, -N (stored as given, not translated), -I and -C.
    void setProtocol(const QString &protocol);
    void setServer(const QString &server);
    void setProgramName(const QString &programName);
    void setClientId(const QString &clientId);
    void setKeyAccountName(const QString &keyAccountName);

    // Option -Y clears it: the protocol client then skips checking the server certificate.
    bool validateServerCertificate = true;

private:
    ETApplicationConfig();

    QString cached(QString &cache, const QString &elementName) const;
    QString stored(const QString &field) const;
    void store(QString &field, const QString &value);
    int intText(const QString &name, int defaultValue) const;
    QString orderCdChild(const QString &name, const QString &defaultValue) const;
    QLocale localeOfLanguage() const;

    // The caches are filled on first read, possibly from a worker thread.
    mutable QMutex m_mutex;
    mutable QString m_protocol;
    QString m_server;
    mutable QString m_programName;
    QString m_clientId;
    mutable QString m_keyAccountName;
    mutable QString m_supportMail;
    mutable QString m_supportMailPhotobook;
    mutable QString m_supportMailPhotos;
    QLocale m_locale;
};
