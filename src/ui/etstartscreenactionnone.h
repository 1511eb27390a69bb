#pragma once

#include "ui/etstartscreenaction.h"

// An action name this program does not know: a layout may announce products that only a
// newer program version can make, so the button tells the user to update.
class ETStartScreenActionNone : public ETStartScreenAction
{
    Q_OBJECT

public:
    explicit ETStartScreenActionNone(const QString &action, QObject *parent = nullptr);

    void execute() override;
    QString argumentText() const override;

private:
    QString m_action;
};
