#pragma once

#include <QObject>
#include <QString>

// What a product button of the start screen does when clicked. The start screen makes one
// action per product of its layout and hides the buttons of actions that are not
// available.
class ETStartScreenAction : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void execute() = 0;
    // A description of the action's arguments.
    virtual QString argumentText() const = 0;
    virtual bool isAvailable() const { return true; }
};
