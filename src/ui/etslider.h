#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QSlider;

// A slider with a label that shows its value scaled to a real number
// (value / divisor + offset), optionally over a painted background: a two-colour gradient
// or the hue circle.
class ETSlider : public QWidget
{
    Q_OBJECT

public:
    enum PaintMode { NoPainting = 0, Gradient = 1, HueSpectrum = 2 };

    ETSlider(int minimum, int maximum, Qt::Orientation orientation, QWidget *parent, double divisor,
             double offset, int decimals);

    // The owner sets these after construction; they take effect at the next resize.
    void setPaintMode(int mode) { m_paintMode = mode; }
    int paintMode() const { return m_paintMode; }
    void setStartColor(const QColor &color) { m_startColor = color; }
    QColor startColor() const { return m_startColor; }
    void setEndColor(const QColor &color) { m_endColor = color; }
    QColor endColor() const { return m_endColor; }

    void setValue(int value);
    int value() const;
    double realValue() const;
    QString valueText() const;
    QSlider *slider() const { return m_slider; }

public slots:
    void updateValue(int value);
    // The gradient now ends in the fully saturated colour of the hue.
    void setTargetHue(int hue);

signals:
    void valueChanged();
    // The real value truncated towards zero.
    void valueChanged(int value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    double realValueOf(int value) const;
    void paintGradient();
    void paintHueSpectrum();

    int m_paintMode = NoPainting;
    QColor m_startColor;
    QColor m_endColor;
    QSlider *m_slider;
    QLabel *m_label;
    double m_divisor;
    double m_offset;
    int m_decimals;
};
