#pragma once

#include <QWidget>

class ETPushButton;

// The 70-pixel banner at the top of the program's dialogs: a background strip, an optional
// picture of the dialog, the program's logo and an optional help button (F1).
class ETDialogHeader : public QWidget
{
    Q_OBJECT

public:
    ETDialogHeader(QWidget *parent, const QString &picture, bool withHelp);

    // Null without help button.
    ETPushButton *helpButton() const { return m_helpButton; }

public slots:
    // The headline bar shows the help and the price list.
    void launchHelp();
    void launchPriceList();

private:
    ETPushButton *m_helpButton = nullptr;
};
