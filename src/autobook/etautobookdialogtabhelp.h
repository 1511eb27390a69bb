#pragma once

#include <QWidget>

class QCheckBox;

// The "Information" tab of the automatic photo book: the steps from the pictures to the
// book, each with its number and a picture, and the choice whether the dialog opens here
// the next time.
class ETAutoBookDialogTabHelp : public QWidget
{
    Q_OBJECT

public:
    explicit ETAutoBookDialogTabHelp(QWidget *parent);

    QCheckBox *dontShowAgainBox() const { return m_dontShowAgain; }
    // How many steps the tab explains: three for the normal theme, four with theme content.
    int stepCount() const { return m_steps; }

public slots:
    // Checked: the dialog opens on the pictures next time; stored at once.
    void setStartOnSelection(bool checked);

private:
    void addStep(const QString &numberPicture, const QString &text, const QString &illustration, bool shrink);

    QCheckBox *m_dontShowAgain = nullptr;
    int m_steps = 0;
};
