#pragma once

#include <QCoreApplication>
#include <QKeySequence>
#include <QMap>
#include <QString>

class QAction;
class QObject;

// The actions that several screens share, by id: 0 "Auswahl entfernen" (Delete) and
// 1 "Optimierung" (O, checkable). Created on first use and never freed; the actions have
// no parent.
class ETActionRegistry
{
    Q_DECLARE_TR_FUNCTIONS(ETActionRegistry)

public:
    enum ActionId { RemoveSelection = 0, Optimization = 1 };

    static ETActionRegistry *instance();

    // The action of the id; an id without action gets a new, empty one, kept from then on.
    QAction *action(int id);
    // Creates and stores a parentless action under the id.
    QAction *createAction(int id, bool checkable, const QKeySequence &shortcut, const QString &text,
                          const QString &toolTip);
    // Connect triggered(bool) / toggled(bool) of the action to a SLOT() of the receiver.
    bool connectTriggered(int id, QObject *receiver, const char *slot);
    bool connectToggled(int id, QObject *receiver, const char *slot);

private:
    ETActionRegistry();

    QMap<int, QAction *> m_actions;
};
