#pragma once

#include <QString>

// A configuration the program cannot work without is missing (no key accounts, an unknown
// currency): the user is told, then the program is asked to end with exit code 1 through
// its orderly shut-down (ETShutdown::requestExit). In batch modes the message goes to the
// log instead of a box. The GUI ends only once control is back in its event loop or its
// start, so fatal() returns and its callers go on with a harmless fallback.
namespace ETCatalogError {

void fatal(const QString &text);

} // namespace ETCatalogError
