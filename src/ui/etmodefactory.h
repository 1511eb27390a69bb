#pragma once

#include "ui/etfactory.h"

class QWidget;

// Builder of one program mode (the basket's photo order, the product editors): its pages,
// its controller and its head-bar button, registered with the mode of its id.
class ETModeFactory : public ETFactory
{
    Q_OBJECT

public:
    ETModeFactory(const char *name, QObject *controller);

    virtual void build() = 0;

    // Parent for the pages that subclasses create; none is set, so pages are created
    // without parent and re-parented when they are put on a stack.
    static QWidget *parentWidget();
    static void setParentWidget(QWidget *parent);
};
