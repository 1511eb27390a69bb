#pragma once

#include <QObject>

// The product and template update. Loading new lists needs the order protocol client;
// until it exists the update reports that it could not be made.
class ETProductUpdateWizard : public QObject
{
    Q_OBJECT

public:
    static ETProductUpdateWizard *instance();

    // True on success, false after a failure.
    bool exec();

private:
    ETProductUpdateWizard() = default;
};
