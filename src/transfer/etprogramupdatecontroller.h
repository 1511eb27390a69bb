#pragma once

#include <QObject>

// Keeps the program current through the order server. The version request needs the order
// protocol client; until it exists every check reports that it could not be made.
class ETProgramUpdateController : public QObject
{
    Q_OBJECT

public:
    static ETProgramUpdateController *instance();

    // The start-time check; there is no server to ask yet, so nothing is offered.
    void checkAtStart();
    // True once a downloaded program update has been handed to the updater program.
    bool installPending() const { return m_installPending; }

public slots:
    // False when the check could not be made, a download failed or was cancelled.
    bool exec();

private:
    ETProgramUpdateController() = default;

    bool m_installPending = false;
};
