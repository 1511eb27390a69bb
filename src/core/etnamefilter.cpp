/*
 * Tests file names against wildcards, ignoring case. The constructor sorts the patterns into plain
 * endings, compared directly, and regular expressions for the rest; both matches() try the cheap
 * endings first. A filter left without patterns matches nothing.
 */
#include "core/etnamefilter.h"

#include <QFile>

#include <algorithm>

namespace {

bool nameFilterIsPlain(QStringView text)
{
    // Only printable ASCII without wildcard characters passes, so the ending survives toLatin1()
    // unchanged and can be compared byte by byte.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() > 0x20 && c.unicode() < 0x7f && c != QLatin1Char('*') && c != QLatin1Char('?')
               && c != QLatin1Char('[') && c != QLatin1Char(']') && c != QLatin1Char('\\');
    });
}

// Whether the bytes end with the ending, ASCII letters in any case.
bool nameFilterEndsWith(const char *name, qsizetype size, const QByteArray &ending)
{
    if (size < ending.size())
        return false;
    const char *tail = name + (size - ending.size());
    for (qsizetype i = 0; i < ending.size(); ++i) {
        char c = tail[i];
        // Only the name is folded here; the constructor has already lowered the ending.
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != ending.at(i))
            return false;
    }
    return true;
}

} // namespace

ETNameFilter::ETNameFilter(const QStringList &wildcards)
{
    for (const QString &wildcard : wildcards) {
        const QString pattern = wildcard.trimmed();
        if (pattern.isEmpty())
            continue;
        // Dropping the star keeps the dot: "*.JPG" is stored as ".jpg", while "*.tar.*" still
        // holds a star and becomes an expression.
        if (pattern.startsWith(QLatin1String("*.")) && nameFilterIsPlain(QStringView(pattern).mid(1))) {
            m_endings.append(pattern.mid(1).toLower().toLatin1());
            continue;
        }
        // The converted expression is anchored at both ends, so it has to match the whole name.
        QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                      QRegularExpression::CaseInsensitiveOption);
        // Compiles the pattern now instead of during the first matches.
        expression.optimize();
        m_expressions.append(expression);
    }
}

bool ETNameFilter::matches(const QString &name) const
{
    for (const QByteArray &ending : m_endings) {
        if (QStringView(name).endsWith(QLatin1StringView(ending), Qt::CaseInsensitive))
            return true;
    }
    return std::any_of(m_expressions.cbegin(), m_expressions.cend(),
                       [&name](const QRegularExpression &expression) { return expression.match(name).hasMatch(); });
}

bool ETNameFilter::matches(const QByteArray &name) const
{
    for (const QByteArray &ending : m_endings) {
        if (nameFilterEndsWith(name.constData(), name.size(), ending))
            return true;
    }
    if (m_expressions.isEmpty())
        return false;
    // Decoding waits until an expression needs text, which spares names settled by their ending.
    const QString decoded = QFile::decodeName(name);
    return std::any_of(m_expressions.cbegin(), m_expressions.cend(),
                       [&decoded](const QRegularExpression &expression) { return expression.match(decoded).hasMatch(); });
}
