#pragma once

#include <QStringList>

// The static entry to picture reading. For now only the file-name patterns of every picture
// format the program reads.
class ETImageLoader
{
public:
    // "*.bmp" … "*.xpm": one pattern per loadable suffix, in ascending order of the suffix.
    static QStringList nameFilters();
};
