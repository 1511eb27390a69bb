/*
 * Remembers each answer by path and each listing by folder, so a file that appears or goes later
 * does not change an answer already given.
 */
#include "document/etprojectpictures.h"

#include "core/etregularfile.h"

namespace {

// A folder with more entries is not listed.
constexpr qsizetype kProjectPicturesListedEntries = 20000;

} // namespace

bool ETProjectPictures::isFile(const QFileInfo &file)
{
    const auto known = m_regularFiles.constFind(file.filePath());
    if (known != m_regularFiles.cend())
        return known.value();
    const QString folder = file.absolutePath();
    auto listed = m_listedFiles.constFind(folder);
    if (listed == m_listedFiles.cend())
        listed = m_listedFiles.insert(folder, ETRegularFile::regularNamesIn(folder, kProjectPicturesListedEntries));
    // The listing can only confirm a file: a name it lacks is still looked at on disk.
    const bool regular = listed->contains(file.fileName()) || ETRegularFile::isRegular(file.absoluteFilePath());
    m_regularFiles.insert(file.filePath(), regular);
    return regular;
}
