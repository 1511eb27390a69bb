#pragma once

#include <QObject>

#include <optional>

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

    // Test-only: until resetForTests(), exec() answers `result` and leaves installPending()
    // at `installPending`, as a check against an order server would.
    void setOutcomeForTests(bool result, bool installPending);
    // Test-only: back to the state at construction.
    void resetForTests();

public slots:
    // False when the check could not be made, a download failed or was cancelled.
    bool exec();

private:
    ETProgramUpdateController() = default;

    bool m_installPending = false;
    std::optional<bool> m_testResult;
    bool m_testInstallPending = false;
};
