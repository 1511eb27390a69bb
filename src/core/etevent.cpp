#include "core/etevent.h"

#include "core/etlogging.h"

#include <QCoreApplication>
#include <QDebug>

void ETEvent::hand(QObject *receiver)
{
    if (!receiver) {
        // The receiver is gone (a closed screen) or there never was one (a run without a
        // window); the event has nobody to tell.
        qCDebug(lumoCore, "no receiver for event %d", int(type()));
        delete this;
        return;
    }
    ETThreadHandOver::release(this);
    QCoreApplication::postEvent(receiver, this);
}
