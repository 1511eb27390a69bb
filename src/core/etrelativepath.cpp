/*
 * Finds the relative path by comparing the steps of both paths from the root and dropping those
 * they share. Paths that are not clean and absolute go to QDir instead, as comparing names step by
 * step would mislead on "." or ".." steps.
 */
#include "core/etrelativepath.h"

#include <QDir>
#include <QStringTokenizer>

namespace {

// Absolute and as QDir::cleanPath leaves it: no empty, "." or ".." step and no "/" at the
// end but the root's own.
bool relativePathClean(QStringView path)
{
    if (!path.startsWith(u'/'))
        return false;
    if (path.size() == 1)
        return true;
    for (const QStringView step : path.sliced(1).tokenize(u'/')) {
        if (step.isEmpty() || step == u"." || step == u"..")
            return false;
    }
    return true;
}

} // namespace

QString ETRelativePath::between(const QString &folder, const QString &file)
{
    if (!relativePathClean(folder) || !relativePathClean(file))
        return QDir(folder).relativeFilePath(file);
    const auto folderSteps = QStringView(folder).tokenize(u'/', Qt::SkipEmptyParts);
    const auto fileSteps = QStringView(file).tokenize(u'/', Qt::SkipEmptyParts);
    auto up = folderSteps.begin();
    auto down = fileSteps.begin();
    // From "/a/b" to "/a/c/d.jpg" the shared "a" is skipped, "b" gives "../" and "c/d.jpg"
    // follows, so the result is "../c/d.jpg".
    while (up != folderSteps.end() && down != fileSteps.end() && *up == *down) {
        ++up;
        ++down;
    }
    QString result;
    result.reserve(file.size());
    for (; up != folderSteps.end(); ++up)
        result += QLatin1String("../");
    if (down != fileSteps.end()) {
        for (; down != fileSteps.end(); ++down) {
            result += *down;
            result += QLatin1Char('/');
        }
        result.chop(1);
    }
    // Equal paths leave no step on either side.
    if (result.isEmpty())
        result = QStringLiteral(".");
    return result;
}
