#include "core/etredaction.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

enum class RedactionKind { Mask, LastFourDigits, Remove };

RedactionKind redactionKindOf(const QString &elementName)
{
    const QString name = elementName.toLower();
    if (name == QLatin1String("cc_number") || name == QLatin1String("debit_account_number"))
        return RedactionKind::LastFourDigits;
    if (name == QLatin1String("cc_validation_code"))
        return RedactionKind::Remove;
    return RedactionKind::Mask;
}

QString redactedElementText(RedactionKind kind, const QString &text)
{
    switch (kind) {
    case RedactionKind::Remove:
        return QString();
    case RedactionKind::LastFourDigits: {
        // Every character but the last four digits becomes "*", so the length stays visible.
        QString masked(text.size(), QLatin1Char('*'));
        int kept = 0;
        for (qsizetype i = text.size() - 1; i >= 0 && kept < 4; --i) {
            if (text.at(i).isDigit()) {
                masked[i] = text.at(i);
                ++kept;
            }
        }
        return masked;
    }
    case RedactionKind::Mask:
        break;
    }
    return text.isEmpty() ? QString() : QStringLiteral("***");
}

bool redactionIsSecretElement(const QString &elementName)
{
    static const QStringList secret = {QStringLiteral("pwd"), QStringLiteral("password"), QStringLiteral("sec_answer"),
                                       QStringLiteral("ocsid"), QStringLiteral("cc_number"),
                                       QStringLiteral("cc_validation_code"), QStringLiteral("debit_account_number")};
    return secret.contains(elementName.toLower());
}

// The text with the captured group of every match replaced by what replace makes of the match.
template<typename Replace>
QString redactionReplaced(const QString &text, const QRegularExpression &pattern, int group, Replace replace)
{
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    if (!it.hasNext())
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(position, match.capturedStart(group) - position);
        result += replace(match);
        position = match.capturedEnd(group);
    }
    result += QStringView(text).mid(position);
    return result;
}

} // namespace

QString redactElementText(const QString &elementName, const QString &text)
{
    if (!redactionIsSecretElement(elementName))
        return text;
    return redactedElementText(redactionKindOf(elementName), text);
}

QString redactSecrets(const QString &text)
{
    // Start tag (not an empty-element tag), the text up to the matching end tag or to the
    // end of the text when the end tag was cut off.
    static const QRegularExpression secretElement(
        QStringLiteral("(<(pwd|password|sec_answer|ocsid|cc_number|cc_validation_code|debit_account_number)"
                       "(?:\\s[^<>]*)?(?<!/)>)(.*?)(?=</\\2\\s*>|\\z)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression authorizationHeader(
        QStringLiteral("^((?:proxy-)?authorization:)[^\\r\\n]*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);

    // libcurl names the user it authenticates as, at the server or the proxy, of the first
    // address and of every address it is sent on to ("Server auth using Basic with user
    // 'kunde'"). The name runs to the end of the line: a quote in it cannot end it early.
    static const QRegularExpression authenticatedUser(
        QStringLiteral("^((?:server|proxy) auth using [^\\r\\n]*? with user )[^\\r\\n]*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);

    QString result = redactionReplaced(text, secretElement, 3, [](const QRegularExpressionMatch &match) {
        return redactedElementText(redactionKindOf(match.captured(2)), match.captured(3));
    });
    result.replace(authorizationHeader, QStringLiteral("\\1 ***"));
    result.replace(authenticatedUser, QStringLiteral("\\1'***'"));
    return result;
}

QString redactAddress(const QString &address)
{
    // The authority after "scheme://" or a leading "//" runs to the first "/", "?" or "#"; its
    // user information to the last "@" in it.
    static const QRegularExpression authority(QStringLiteral("^(?:[A-Za-z][A-Za-z0-9+.\\-]*:)?//([^/?#]*)"));
    static const QRegularExpression queryOrFragment(QStringLiteral("[?#]"));
    QString result = address;
    const QRegularExpressionMatch match = authority.match(address);
    const qsizetype pathStart = match.hasMatch() ? match.capturedStart(1) : 0;
    if (match.hasMatch())
        result.remove(pathStart, match.captured(1).lastIndexOf(QLatin1Char('@')) + 1);
    const qsizetype cut = result.indexOf(queryOrFragment, pathStart);
    if (cut >= 0)
        result.truncate(cut);
    return result;
}

QString redactAddresses(const QString &text)
{
    // Each pattern looks at a character once or twice, whatever a server sends: a scheme is
    // read from the start of its run of scheme characters only, a path from the start of its
    // word only, and no repetition gives back what it took (possessive quantifiers).
    //
    // An address with a scheme, or one that begins with "//", wherever it stands. Its
    // authority runs to the first "/", "?" or "#" whatever it holds, so that a quote in a
    // password cannot end the address early; the rest ends at a quote or an angle bracket.
    static const QRegularExpression absolute(QStringLiteral(
        "(?:(?<![A-Za-z0-9+.\\-])[A-Za-z][A-Za-z0-9+.\\-]*+:)?//[^\\s/?#]*+[^\\s'\"<>]*+"));
    // A path with a query or fragment as a word of its own: request lines, HTTP/2's ":path"
    // and headers.
    static const QRegularExpression pathWithQuery(
        QStringLiteral("(?<![^\\s'\"])/[^\\s?#'\"<>\\]]*+[?#][^\\s'\"<>\\]]*+"));
    // Headers whose value is an address, relative ones of any form included.
    static const QRegularExpression addressHeader(
        QStringLiteral("^(?:(?:content-)?location|referer):[ \\t]*+(\\S++)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);

    const auto redactedMatch = [](const QRegularExpressionMatch &match) { return redactAddress(match.captured(0)); };
    QString result = redactionReplaced(text, absolute, 0, redactedMatch);
    result = redactionReplaced(result, pathWithQuery, 0, redactedMatch);
    return redactionReplaced(result, addressHeader, 1,
                             [](const QRegularExpressionMatch &match) { return redactAddress(match.captured(1)); });
}
