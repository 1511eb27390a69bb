/*
 * Builds a new list of name and version pairs on each call, in a fixed order. Versions come from
 * three kinds of source: a library's own version function, a wrapper class or function that
 * answers for its library, and macros fixed at compile time. Only the TLS entry depends on what a
 * library reports at run time.
 */
#include "platform/libraries/etlibraryversions.h"

#include "platform/imaging/etmagickreader.h"
#include "platform/imaging/etpngreader.h"
#include "platform/imaging/etrawreader.h"
#include "platform/imaging/ettiffreader.h"
#include "platform/imaging/etwebpreader.h"
#include "platform/jpegcodec/etjpeg2000.h"
#include "platform/recorder/etrecorderlibraries.h"

#include <curl/curl.h>
#include <zlib.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

// Two steps are needed because # does not expand its argument: the outer macro expands it first,
// so the version number is quoted. With one step the text would be the name LIBJPEG_TURBO_VERSION
// itself.
#define LUMO_STRINGIFY_(x) #x
#define LUMO_STRINGIFY(x) LUMO_STRINGIFY_(x)

QList<ETLibraryVersion> linkedLibraryVersions()
{
    QList<ETLibraryVersion> libraries;
    libraries.append({QStringLiteral("Qt"), QString::fromLatin1(qVersion())});
    const curl_version_info_data *curl = curl_version_info(CURLVERSION_NOW);
    libraries.append({QStringLiteral("libcurl"), QString::fromLatin1(curl->version)});
    // Null when libcurl was built without TLS; the list then has no such entry.
    if (curl->ssl_version)
        libraries.append({QStringLiteral("TLS"), QString::fromLatin1(curl->ssl_version)});
    libraries.append({QStringLiteral("zlib"), QString::fromLatin1(zlibVersion())});
#ifdef LIBJPEG_TURBO_VERSION
    libraries.append({QStringLiteral("libjpeg-turbo"), QStringLiteral(LUMO_STRINGIFY(LIBJPEG_TURBO_VERSION))});
#else
    // JPEG_LIB_VERSION is a plain integer, so it is formatted as a number, not quoted by the
    // macro.
    libraries.append({QStringLiteral("libjpeg"), QString::number(JPEG_LIB_VERSION)});
#endif
    // This macro and the next must expand to string literals, since QStringLiteral joins its
    // argument to a literal prefix.
    libraries.append({QStringLiteral("minizip"), QStringLiteral(LUMO_MINIZIP_VERSION)});
    libraries.append({QStringLiteral("QtKeychain"), QStringLiteral(LUMO_QTKEYCHAIN_VERSION)});
    libraries.append({QStringLiteral("libpng"), ETPngReader::libraryVersion()});
    libraries.append({QStringLiteral("libtiff"), ETTiffReader::libraryVersion()});
    libraries.append({QStringLiteral("libwebp"), ETWebPReader::libraryVersion()});
    libraries.append({QStringLiteral("ImageMagick (MagickWand, MagickCore)"), ETMagickReader::libraryVersion()});
    libraries.append({QStringLiteral("LibRaw"), ETRawReader::libraryVersion()});
    libraries.append({QStringLiteral("OpenJPEG"), ETJpeg2000::libraryVersion()});
    libraries.append({QStringLiteral("libisofs"), etRecorderIsofsVersion()});
    libraries.append({QStringLiteral("libburn"), etRecorderLibburnVersion()});
    return libraries;
}
