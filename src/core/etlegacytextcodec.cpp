#include "core/etlegacytextcodec.h"

#include <QStringDecoder>

#include <iconv.h>

namespace {

// Without ICU, Qt knows no ISO 8859-2; the C library's converter does.
QString legacyCodecIconvLatin2(const QByteArray &bytes)
{
    iconv_t converter = iconv_open("UTF-8", "ISO-8859-2");
    if (converter == iconv_t(-1))
        return QString::fromLatin1(bytes);
    QByteArray in = bytes;
    // Every byte becomes at most 3 bytes of UTF-8.
    QByteArray out(bytes.size() * 3 + 4, '\0');
    char *inPointer = in.data();
    size_t inLeft = size_t(in.size());
    char *outPointer = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) != size_t(-1))
            break;
        // A byte the set does not define is skipped.
        ++inPointer;
        --inLeft;
    }
    iconv_close(converter);
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

}

QString ETLegacyTextCodec::decode(const QByteArray &bytes, Charset charset)
{
    switch (charset) {
    case Latin1:
        return QString::fromLatin1(bytes);
    case Latin2: {
        QStringDecoder decoder("ISO-8859-2");
        if (decoder.isValid())
            return decoder.decode(bytes);
        return legacyCodecIconvLatin2(bytes);
    }
    case Utf8:
    default:
        return QString::fromUtf8(bytes);
    }
}
