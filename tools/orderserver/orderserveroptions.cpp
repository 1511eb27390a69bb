/*
 * Turns the query of a request's address into switches. Only parameters that are present change a
 * field, so the caller's defaults survive for the rest.
 */
#include "orderserveroptions.h"

void OrderServerSwitches::apply(const QUrlQuery &query)
{
    // Text that is no number becomes 0, which for the status means the normal answer.
    if (query.hasQueryItem(QStringLiteral("status")))
        status = query.queryItemValue(QStringLiteral("status")).toInt();
    if (query.hasQueryItem(QStringLiteral("code")))
        headCode = query.queryItemValue(QStringLiteral("code")).toInt();
    if (query.hasQueryItem(QStringLiteral("delay")))
        delayMs = query.queryItemValue(QStringLiteral("delay")).toInt();
    // Here 0 is a real value, a close before the first byte; -1 is what turns the cut off.
    if (query.hasQueryItem(QStringLiteral("cut")))
        cutAfter = query.queryItemValue(QStringLiteral("cut")).toLongLong();
    if (query.hasQueryItem(QStringLiteral("stall")))
        stallAfter = query.queryItemValue(QStringLiteral("stall")).toLongLong();
    if (query.hasQueryItem(QStringLiteral("redirect")))
        redirect = query.queryItemValue(QStringLiteral("redirect"), QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("fill")))
        fill = query.queryItemValue(QStringLiteral("fill")).toLongLong();
    if (query.hasQueryItem(QStringLiteral("update")))
        update = query.queryItemValue(QStringLiteral("update"));
    if (query.hasQueryItem(QStringLiteral("links")))
        updateLinks = query.queryItemValue(QStringLiteral("links")).toInt();
    if (query.hasQueryItem(QStringLiteral("linkquery")))
        linkQuery = query.queryItemValue(QStringLiteral("linkquery"), QUrl::FullyDecoded);
    // The flag is separate because "body=" asks for an empty body, which the text alone could not
    // tell from no parameter.
    if (query.hasQueryItem(QStringLiteral("body"))) {
        hasBody = true;
        body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).toUtf8();
    }
}
