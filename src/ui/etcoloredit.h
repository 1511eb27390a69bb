#pragma once

#include <QColor>
#include <QPushButton>

// A narrow button that shows its colour as a swatch and opens the colour dialog when clicked.
class ETColorEdit : public QPushButton
{
    Q_OBJECT

public:
    explicit ETColorEdit(QWidget *parent = nullptr);

    QColor color() const;

public slots:
    // An invalid colour is ignored; a valid one is stored, shown and announced, even when
    // it equals the current one.
    void setColor(const QColor &color);
    void changeColor();

signals:
    void colorChanged(const QColor &color);

private:
    QColor m_color;
};
