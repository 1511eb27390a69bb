#include "transfer/etnetworkingcurl.h"

#include <QComboBox>

#include <curl/curl.h>

void ETNetworkingCurl::addProxyAuthenticationModes(QComboBox *box)
{
    box->addItem(tr("Basic", "Note: Proxy Authentification Mode"), int(CURLAUTH_BASIC));
    box->addItem(tr("Digest", "Note: Proxy Authentification Mode"), int(CURLAUTH_DIGEST));
    box->addItem(tr("NTLM", "Note: Proxy Authentification Mode"), int(CURLAUTH_NTLM));
}
