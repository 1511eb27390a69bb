#pragma once

#include <QMetaType>

// Size class of a cached picture. The values are bits because callers combine them.
enum ETImageCacheSizeDescription {
    ETImageCacheThumbnail = 1, // fitted into the thumbnail size (120 by 120)
    ETImageCacheMidRes = 2,    // fitted into 500 by 500
    ETImageCacheFullRes = 4,   // the full picture
};

Q_DECLARE_METATYPE(ETImageCacheSizeDescription)
