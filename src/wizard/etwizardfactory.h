#pragma once

#include <QObject>

// Builder of the order wizards for each way an order can take. The wizard screens come
// with the basket's order wizard; the root already creates and keeps the factory.
class ETWizardFactory : public QObject
{
    Q_OBJECT

public:
    ETWizardFactory();
};

class ETWizardFactoryApplication : public ETWizardFactory
{
    Q_OBJECT
};
