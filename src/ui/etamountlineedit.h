#pragma once

#include <QSpinBox>

// The quantity editor of the basket screens: a spin box from 1 to a maximum. It reports
// every change as amountChanged(), and once more after every key release, so the basket
// hears a quantity typed over with the same value too.
class ETAmountLineEdit : public QSpinBox
{
    Q_OBJECT

public:
    explicit ETAmountLineEdit(int maximum, QWidget *parent = nullptr);

signals:
    void amountChanged(int amount);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
};
