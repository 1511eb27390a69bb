/*
 * Couples a QSlider with a label that shows its integer position as a scaled real number. A change
 * of the slider, by hand or through setValue(), reaches updateValue(), which rewrites the label
 * and then emits both signals. The painted backgrounds depend on the slider's size, so
 * resizeEvent() paints them again for the current mode.
 */
#include "ui/etslider.h"

#include "core/etapplicationconfig.h"
#include "ui/etfactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

ETSlider::ETSlider(int minimum, int maximum, Qt::Orientation orientation, QWidget *parent, double divisor,
                   double offset, int decimals)
    : QWidget(parent)
    , m_slider(new QSlider(orientation, this))
    , m_label(new QLabel(this))
    , m_divisor(divisor)
    , m_offset(offset)
    , m_decimals(decimals)
{
    m_slider->setRange(minimum, maximum);
    m_slider->setPageStep(1);
    // A range without 0 clamps this: with 10 to 50 the slider starts at 10. The connection is made
    // last, so the label is filled by hand below and construction emits no valueChanged().
    m_slider->setValue(0);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_label->setText(ETApplicationConfig::instance()->locale().toString(realValueOf(m_slider->value()), 'f', m_decimals));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(m_slider);
    layout->addWidget(m_label);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);

    connect(m_slider, &QSlider::valueChanged, this, &ETSlider::updateValue);
}

// With divisor 10 and offset 1, position 15 gives 2.5. The divisor must not be 0.
double ETSlider::realValueOf(int value) const
{
    return value / m_divisor + m_offset;
}

void ETSlider::setValue(int value)
{
    m_slider->setValue(value);
}

int ETSlider::value() const
{
    return m_slider->value();
}

double ETSlider::realValue() const
{
    return realValueOf(m_slider->value());
}

QString ETSlider::valueText() const
{
    return m_label->text();
}

void ETSlider::updateValue(int value)
{
    const double real = realValueOf(value);
    m_label->setText(ETApplicationConfig::instance()->locale().toString(real, 'f', m_decimals));
    emit valueChanged();
    // 2.5 is sent as 2, and -0.5 as 0.
    emit valueChanged(static_cast<int>(real));
}

// Paints the gradient at once, even when the mode is not Gradient; a later resize repaints it only
// in that mode.
void ETSlider::setTargetHue(int hue)
{
    m_endColor = QColor::fromHsv(hue, 255, 255, 255);
    paintGradient();
    m_slider->repaint();
}

void ETSlider::paintGradient()
{
    ETFactory::setGradientBackground(m_slider, m_startColor, m_endColor, QPointF(0, 0),
                                     QPointF(m_slider->width(), 0));
}

void ETSlider::paintHueSpectrum()
{
    m_slider->setTickInterval(10);
    const int width = m_slider->width();
    const int height = m_slider->height();
    if (width <= 0 || height <= 0)
        return;
    QImage spectrum(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x) {
        // x stays below width, so the hue stays below 360: at width 180, x = 179 gives 358.
        const QRgb color = QColor::fromHsv(x * 360 / width, 255, 255).rgb();
        for (int y = 0; y < height; ++y)
            spectrum.setPixel(x, y, color);
    }
    QPalette palette = m_slider->palette();
    palette.setBrush(QPalette::Window, QBrush(spectrum));
    m_slider->setPalette(palette);
    m_slider->setAutoFillBackground(true);
}

void ETSlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_paintMode == Gradient)
        paintGradient();
    else if (m_paintMode == HueSpectrum)
        paintHueSpectrum();
}
