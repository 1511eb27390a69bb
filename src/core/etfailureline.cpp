/*
 * Keeps each thread's living scopes as a stack linked through m_outer; only the innermost takes a
 * failure line.
 */
#include "core/etfailureline.h"

#include <QDebug>
#include <QLoggingCategory>

namespace {

thread_local ETFailureLine::Scope *failureLineScope = nullptr;

} // namespace

ETFailureLine::Scope::Scope()
    : m_outer(failureLineScope)
{
    failureLineScope = this;
}

ETFailureLine::Scope::~Scope()
{
    // Scopes must end innermost first, or a dead one could become current.
    failureLineScope = m_outer;
}

bool ETFailureLine::take(const QString &line)
{
    Scope *scope = failureLineScope;
    if (!scope)
        return false;
    // An empty line leaves the place free for the next.
    if (scope->m_firstLine.isEmpty())
        scope->m_firstLine = line;
    return true;
}

void ETFailureLine::warn(const QString &line, const QLoggingCategory &(*category)())
{
    if (take(line))
        qCDebug(category).noquote() << line;
    else
        qWarning().noquote() << line;
}
