/*
 * Defines the interface's virtual destructor, so that deleting through the base works.
 */
#include "core/etquithandler.h"

ETQuitHandler::~ETQuitHandler() = default;
