#pragma once

#include "ui/etstartscreenaction.h"

// "info": shows a page of the help folder in the web browser.
class ETStartScreenActionBrowse : public ETStartScreenAction
{
    Q_OBJECT

public:
    explicit ETStartScreenActionBrowse(const QString &target, QObject *parent = nullptr);

    void execute() override;
    QString argumentText() const override;

    QString target() const { return m_target; }

private:
    QString m_target;
};
