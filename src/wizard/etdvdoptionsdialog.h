#pragma once

#include "ui/ettabdialog.h"

class ETDVDOptions;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QSpinBox;

// The settings of the image DVD in two tabs: title, seconds per picture and style ("DVD"),
// the order of the pictures ("Sortierung"). OK stores all four values in the options,
// "Abbrechen" none. The caller shows it modally and discards it.
class ETDVDOptionsDialog : public ETTabDialog
{
    Q_OBJECT

public:
    explicit ETDVDOptionsDialog(ETDVDOptions *options);

    QLineEdit *titleEdit() const { return m_title; }
    QSpinBox *secondsBox() const { return m_seconds; }
    QComboBox *styleBox() const { return m_style; }
    QButtonGroup *sortButtons() const { return m_sortButtons; }

public slots:
    void initWidgets();
    void save();
    // The page of the service about the image DVD, in the web browser.
    void showInfo();

private:
    QWidget *createDvdPage();
    QWidget *createSortPage();

    ETDVDOptions *m_options;
    QButtonGroup *m_sortButtons;
    QLineEdit *m_title = nullptr;
    QSpinBox *m_seconds = nullptr;
    QComboBox *m_style = nullptr;
};
