#pragma once

#include <QStringList>

// "*.bmp" … "*.xpm": one pattern per picture suffix the image loaders read, in ascending
// order of the suffix. The ground needs them to tidy folders of pictures; the loaders of
// the items answer the same list.
QStringList pictureNameFilters();
