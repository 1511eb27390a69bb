#include "document/etitemfotobookloaderpbf.h"

ETItemFotoBookLoaderPBF *ETItemFotoBookLoaderPBF::instance()
{
    static ETItemFotoBookLoaderPBF *const loader = new ETItemFotoBookLoaderPBF;
    return loader;
}

bool ETItemFotoBookLoaderPBF::loadPbfFile(const QFileInfo &, ETPhotoFunModel *)
{
    return false;
}
