// libFuzzer target: the photo-book definition import. The input is the plain XML document, as
// the scrambled-file reader hands it over.

#include "fuzzbookcatalogue.h"

#include "core/etxmlbounds.h"
#include "document/etitemfotobookloaderpbf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzBookCatalogue();
    const ETXmlParseResult parsed = parseBoundedXml(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (parsed.status != ETXmlParseResult::Parsed)
        return 0;
    ETPhotoFunModelFotoBook book;
    const QFileInfo file(fuzzBookFolder().filePath(QStringLiteral("Buch.pbf")));
    ETItemFotoBookLoaderPBF::instance()->loadPbfFotoBook(parsed.document.documentElement(), &book, file);
    return 0;
}
