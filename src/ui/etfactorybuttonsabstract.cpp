/*
 * Gives the interface its virtual destructor, so deletion through a base pointer works.
 */
#include "ui/etfactorybuttonsabstract.h"

ETFactoryButtonsAbstract::~ETFactoryButtonsAbstract() = default;
