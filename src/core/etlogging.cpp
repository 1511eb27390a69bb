#include "core/etlogging.h"

#include "core/etredaction.h"

#include <QString>

// QtInfoMsg as the least level: debug lines only when a rule asks for them.
Q_LOGGING_CATEGORY(lumoPlatform, "lumo.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoCore, "lumo.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoCatalog, "lumo.catalog", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoItems, "lumo.items", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoTemplates, "lumo.templates", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoDocument, "lumo.document", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoCalendar, "lumo.calendar", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoOrder, "lumo.order", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoTransfer, "lumo.transfer", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoUi, "lumo.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoEditor, "lumo.editor", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoBrowse, "lumo.browse", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoWizard, "lumo.wizard", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoAutobook, "lumo.autobook", QtInfoMsg)
Q_LOGGING_CATEGORY(lumoApp, "lumo.app", QtInfoMsg)

namespace {

// Enough for any real path; the end of a name tells most, so it is kept too.
constexpr qsizetype logNameHead = 160;
constexpr qsizetype logNameTail = 80;

} // namespace

QString logName(const QString &name)
{
    if (name.size() <= logNameHead + logNameTail + 40)
        return name;
    // No half of a surrogate pair at either cut.
    const qsizetype head = name.at(logNameHead - 1).isHighSurrogate() ? logNameHead - 1 : logNameHead;
    const qsizetype tail = name.at(name.size() - logNameTail).isLowSurrogate() ? logNameTail - 1 : logNameTail;
    return name.left(head) + QStringLiteral("…(%1 characters left out)…").arg(name.size() - head - tail)
        + name.right(tail);
}

QString logAddress(const QString &url)
{
    return logName(redactAddress(url));
}
