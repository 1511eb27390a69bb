// libFuzzer target: the project-file reader. The input is the project document; it is read
// into a fresh photo book with the pictures looked for in an empty folder.

#include "fuzzbookcatalogue.h"

#include "core/etxmlbounds.h"
#include "document/etitemfotobookloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzBookCatalogue();
    const ETXmlParseResult parsed =
        parseBoundedXmlTree(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (parsed.status != ETXmlParseResult::Parsed)
        return 0;
    ETPhotoFunModelFotoBook book;
    const QDir folder(fuzzBookFolder().path());
    ETItemFotoBookLoader::instance()->loadFotoBook(parsed.tree, &book, folder, folder);
    return 0;
}
