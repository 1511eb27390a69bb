#pragma once

#include <QCoreApplication>

class QComboBox;

// The order protocol's HTTP client over libcurl. So far only what the network settings
// page needs of it: the proxy authentication methods it can use.
class ETNetworkingCurl
{
    Q_DECLARE_TR_FUNCTIONS(ETNetworkingCurl)

public:
    // Adds "Basic", "Digest" and "NTLM" with libcurl's bits for them (1, 2 and 8) as item
    // data; the chosen bit becomes the proxy authentication mode setting.
    static void addProxyAuthenticationModes(QComboBox *box);
};
