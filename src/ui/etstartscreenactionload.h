#pragma once

#include "ui/etstartscreenaction.h"

// "open": lets the user choose a saved project and opens it in its editor. The id and
// theme of the layout only describe the action.
class ETStartScreenActionLoad : public ETStartScreenAction
{
    Q_OBJECT

public:
    ETStartScreenActionLoad(const QString &id, const QString &theme, QObject *parent = nullptr);

    void execute() override;
    QString argumentText() const override;

private:
    QString m_id;
    QString m_theme;
};
