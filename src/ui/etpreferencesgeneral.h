/*
 * Declares a settings tab whose edits stay in three widgets until applySettings() copies them to
 * the configuration.
 */
#pragma once

#include "ui/etpreferencestab.h"

class QCheckBox;
class QLineEdit;

// "Allgemein": the data and picture directories and the automatic update search.
class ETPreferencesGeneral : public ETPreferencesTab
{
    Q_OBJECT

public:
    explicit ETPreferencesGeneral(QWidget *parent = nullptr);

    QLineEdit *dataDirectoryEdit() const { return m_dataDirectory; }
    QLineEdit *picturesDirectoryEdit() const { return m_picturesDirectory; }
    QCheckBox *updateCheckBox() const { return m_updateSearch; }

public slots:
    void applySettings(bool store) override;
    void readSettings() override;
    // Virtual, so a subclass can ask for the data directory in its own way; the button connected
    // in the base constructor then calls the override.
    virtual void browse();
    void browsePicturesHome();

private:
    void askDirectory(QLineEdit *edit, const QString &caption);

    QLineEdit *m_dataDirectory;
    QLineEdit *m_picturesDirectory;
    QCheckBox *m_updateSearch;
};
