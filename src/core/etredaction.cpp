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

    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    for (QRegularExpressionMatchIterator it = secretElement.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(position, match.capturedStart(3) - position);
        result += redactedElementText(redactionKindOf(match.captured(2)), match.captured(3));
        position = match.capturedEnd(3);
    }
    result += QStringView(text).mid(position);
    result.replace(authorizationHeader, QStringLiteral("\\1 ***"));
    return result;
}
