#include "platform/libraries/etlibraryversions.h"

#include <curl/curl.h>
#include <zlib.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

QList<ETLibraryVersion> linkedLibraryVersions()
{
    QList<ETLibraryVersion> libraries;
    libraries.append({QStringLiteral("Qt"), QString::fromLatin1(qVersion())});
    const curl_version_info_data *curl = curl_version_info(CURLVERSION_NOW);
    libraries.append({QStringLiteral("libcurl"), QString::fromLatin1(curl->version)});
    if (curl->ssl_version)
        libraries.append({QStringLiteral("TLS"), QString::fromLatin1(curl->ssl_version)});
    libraries.append({QStringLiteral("zlib"), QString::fromLatin1(zlibVersion())});
#ifdef LIBJPEG_TURBO_VERSION
#define LUMO_STRINGIFY_(x) #x
#define LUMO_STRINGIFY(x) LUMO_STRINGIFY_(x)
    libraries.append({QStringLiteral("libjpeg-turbo"), QStringLiteral(LUMO_STRINGIFY(LIBJPEG_TURBO_VERSION))});
#else
    libraries.append({QStringLiteral("libjpeg"), QString::number(JPEG_LIB_VERSION)});
#endif
    libraries.append({QStringLiteral("minizip"), QString()});
    libraries.append({QStringLiteral("QtKeychain"), QString()});
    return libraries;
}
