/*
 * Keeps one process-wide map from id to action, filled with two standard entries when instance()
 * is first called. Connecting goes through action(), which adds a blank action for an unknown id.
 * Create an action before connecting to its id, since connections belong to the action object, not
 * to the id.
 */
#include "ui/etactionregistry.h"

#include <QAction>

ETActionRegistry::ETActionRegistry()
{
    // tr() runs once here, so a translator installed later leaves these texts unchanged.
    createAction(RemoveSelection, false, QKeySequence(Qt::Key_Delete), tr("Auswahl entfernen"),
                 tr("Auswahl entfernen"));
    createAction(Optimization, true, QKeySequence(Qt::Key_O), tr("Optimierung"),
                 tr("Die Automatische Optimierung (Schärfe, Farbe, Kontrast)\n"
                    "verbessert die Ausbelichtung von Bildern, die direkt\n"
                    "aus einer Digitalkamera stammen.\n"
                    "Wenn Sie die Bilder nachbearbeitet haben oder\n"
                    "eingescannte Bilder verwenden, sollten Sie die\n"
                    "Optimierung ausschalten."));
}

ETActionRegistry *ETActionRegistry::instance()
{
    static ETActionRegistry *s_instance = new ETActionRegistry;
    return s_instance;
}

QAction *ETActionRegistry::action(int id)
{
    // A reference into the map: operator[] adds a null entry for an unknown id, which the
    // assignment below fills in place.
    QAction *&entry = m_actions[id];
    if (!entry)
        entry = new QAction;
    return entry;
}

QAction *ETActionRegistry::createAction(int id, bool checkable, const QKeySequence &shortcut, const QString &text,
                                        const QString &toolTip)
{
    auto *created = new QAction(text);
    created->setShortcut(shortcut);
    created->setToolTip(toolTip);
    created->setCheckable(checkable);
    // For an id already present this swaps the pointer only; connections stay with the former
    // action.
    m_actions.insert(id, created);
    return created;
}

bool ETActionRegistry::connectTriggered(int id, QObject *receiver, const char *slot)
{
    return QObject::connect(action(id), SIGNAL(triggered(bool)), receiver, slot);
}

bool ETActionRegistry::connectToggled(int id, QObject *receiver, const char *slot)
{
    return QObject::connect(action(id), SIGNAL(toggled(bool)), receiver, slot);
}
