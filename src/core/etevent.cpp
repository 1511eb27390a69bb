#include "core/etevent.h"

#include <QCoreApplication>
#include <QDebug>

void ETEvent::post(QObject *receiver)
{
    if (!receiver) {
        qWarning("no receiver for event %d", int(type()));
        delete this;
        return;
    }
    ETThreadHandOver::release(this);
    QCoreApplication::postEvent(receiver, this);
}
