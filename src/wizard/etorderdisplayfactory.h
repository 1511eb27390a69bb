#pragma once

#include "ui/etfactory.h"

class QTextBrowser;
class QWidget;

// Builds the order summary screen (mode 15): its page on the left stack and the head bar's
// cart button as the mode's button.
class ETOrderDisplayFactory : public ETFactory
{
    Q_OBJECT

public:
    ETOrderDisplayFactory();

    virtual QWidget *createPage();
    virtual void buildMode();
    virtual void fillSummary(QTextBrowser *browser);
};
