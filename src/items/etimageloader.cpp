#include "items/etimageloader.h"

#include "core/etpicturenamefilters.h"

QStringList ETImageLoader::nameFilters()
{
    // The suffixes of the registered loaders, in the order of their (upper-case) keys.
    return pictureNameFilters();
}
