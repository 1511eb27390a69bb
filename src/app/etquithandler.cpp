/*
 * Defines the destructor out of line, with nothing of its own to release.
 */
#include "app/etquithandler.h"

ETQuitHandler::~ETQuitHandler() = default;
