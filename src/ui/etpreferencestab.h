#pragma once

#include <QWidget>

// A page of the preferences dialog for one group of settings.
class ETPreferencesTab : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

public slots:
    // Copies the widgets' values into the settings objects; `store` asks to write them to
    // the settings store as well.
    virtual void applySettings(bool store) = 0;
    // Fills the widgets from the settings objects.
    virtual void readSettings() = 0;
};
