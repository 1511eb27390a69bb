#pragma once

#include <QWidget>

// The narrow gauge of the automatic photo book: how full the book would be with the chosen
// pictures. Up to 1 the green part grows from the bottom; beyond it the book is over-full
// and the red part above shows by how much. A level that is no number, infinite or
// negative is shown as full.
class ETFotoBookGauge : public QWidget
{
    Q_OBJECT

public:
    explicit ETFotoBookGauge(QWidget *parent = nullptr);

    double level() const { return m_level; }
    // The owner repaints afterwards.
    void setLevel(double level) { m_level = level; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_level = 0.0;
};
