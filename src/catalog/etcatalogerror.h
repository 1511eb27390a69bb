#pragma once

#include <QString>

#include <functional>

// A configuration the program cannot work without is missing (no key accounts, an unknown
// currency): the user is told, then the program ends with exit code 1. In batch modes the
// message goes to the log instead of a box.
namespace ETCatalogError {

void fatal(const QString &text);

// Test-only: replaces the ending of the process (std::exit) by a function that may return;
// an empty function restores it.
using ExitFunction = std::function<void(int)>;
void setExitFunctionForTests(ExitFunction exitFunction);

} // namespace ETCatalogError
