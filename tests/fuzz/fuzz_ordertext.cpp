// libFuzzer target: the order-text import. The input is the order text file.

#include "fuzzbookcatalogue.h"

#include "document/etitemfotobookloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzBookCatalogue();
    const QString path = fuzzBookFolder().filePath(QStringLiteral("auftrag.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    ETPhotoFunModelFotoBook book;
    ETItemFotoBookLoader::instance()->loadOrderFileFotoBook(QFileInfo(path), &book);
    return 0;
}
