#include "browse/eteditwindoweasycorrect.h"

#include "core/etuserreport.h"
#include "items/etedgefilter.h"
#include "items/etimage.h"
#include "items/etimagecachesizedescription.h"
#include "items/imageeffects.h"
#include "ui/etslider.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The edge filter behind an effect; 0 for the per-pixel effects.
unsigned easyCorrectFilterType(int effect)
{
    switch (effect) {
    case ETEditWindowEasyCorrect::Drawing1:
        return ETEdgeFilter::DrawingSobel;
    case ETEditWindowEasyCorrect::Relief:
        return ETEdgeFilter::Relief;
    case ETEditWindowEasyCorrect::Drawing2:
        return ETEdgeFilter::DrawingFine;
    case ETEditWindowEasyCorrect::Sharper:
        return ETEdgeFilter::Sharpen;
    case ETEditWindowEasyCorrect::XRay:
        return ETEdgeFilter::SobelMagnitude;
    default:
        return 0;
    }
}

ETEditWindowEasyCorrect::Script &easyCorrectScript()
{
    static ETEditWindowEasyCorrect::Script script;
    return script;
}

class EasyCorrectWaitCursor
{
public:
    EasyCorrectWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~EasyCorrectWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

ETEditWindowEasyCorrect::ETEditWindowEasyCorrect(QWidget *parent, const QImage &preview, bool labCorrection)
    : ETEditWindow(parent, preview)
{
    setWindowTitle(tr("Veränderung des Bildes"));
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(5, 5, 5, 5);

    m_tabs = new QTabWidget(panel);
    m_tabs->addTab(createEffectsPage(), tr("Effekte"));
    m_tabs->addTab(createBrightnessPage(), tr("Helligkeit und Sättigung"));
    connect(m_tabs, &QTabWidget::currentChanged, this, &ETEditWindowEasyCorrect::modeChanged);
    layout->addWidget(m_tabs);
    layout->addWidget(createTransformPanel(labCorrection));
    grid()->addWidget(panel, 3, 2, 3, 3);
}

QWidget *ETEditWindowEasyCorrect::createEffectsPage()
{
    auto *page = new QWidget;
    auto *rows = new QVBoxLayout(page);
    m_effects = new QButtonGroup(this);
    m_effects->setExclusive(true);
    auto addRow = [this, page, rows](const QList<std::pair<QString, int>> &buttons, int stretch) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(5, 5, 5, 5);
        for (const auto &[text, id] : buttons) {
            auto *button = new QPushButton(text, page);
            button->setCheckable(true);
            m_effects->addButton(button, id);
            row->addWidget(button);
        }
        row->addStretch(stretch);
        rows->addLayout(row);
    };
    addRow({{tr("Originalfarben"), OriginalColours},
            {tr("Graustufen"), Grey},
            {tr("Sepia-Effekt"), Sepia},
            {tr("Fehlfarben"), FalseColours},
            {tr("Dia-Negativ"), Negative},
            {tr("Relief"), Relief}},
           1);
    addRow({{tr("Röntgen"), XRay}, {tr("Strichzeichnung 1"), Drawing1}, {tr("Strichzeichnung 2"), Drawing2},
            {tr("Schärfer"), Sharper}},
           2);
    m_effects->button(OriginalColours)->setChecked(true);
    connect(m_effects, &QButtonGroup::idClicked, this, &ETEditWindowEasyCorrect::effectChanged);
    return page;
}

QWidget *ETEditWindowEasyCorrect::createBrightnessPage()
{
    auto *page = new QWidget;
    auto *sliders = new QGridLayout(page);
    sliders->setContentsMargins(5, 5, 5, 5);
    sliders->setSpacing(5);
    sliders->setColumnStretch(1, 1);
    m_saturation = new ETSlider(-50, 50, Qt::Horizontal, page, 50, 1, 3);
    m_saturation->setPaintMode(ETSlider::Gradient);
    m_saturation->setStartColor(Qt::white);
    m_saturation->setEndColor(Qt::yellow);
    m_brightness = new ETSlider(-50, 50, Qt::Horizontal, page, 100, 1, 3);
    m_brightness->setPaintMode(ETSlider::Gradient);
    m_brightness->setStartColor(Qt::black);
    m_brightness->setEndColor(Qt::white);
    m_hue = new ETSlider(0, 360, Qt::Horizontal, page, 1, 0, 0);
    m_hue->setPaintMode(ETSlider::HueSpectrum);
    m_intensity = new ETSlider(0, 100, Qt::Horizontal, page, 1, 0, 0);
    m_intensity->setPaintMode(ETSlider::Gradient);
    m_intensity->setStartColor(Qt::white);
    m_intensity->setEndColor(Qt::red);
    const QList<std::pair<QString, ETSlider *>> rows{{tr("Sättigung"), m_saturation},
                                                     {tr("Helligkeit"), m_brightness},
                                                     {tr("Farbton"), m_hue},
                                                     {tr("Tönung Intensität"), m_intensity}};
    int row = 0;
    for (const auto &[text, slider] : rows) {
        sliders->addWidget(new QLabel(text, page), row, 0);
        sliders->addWidget(slider, row, 1);
        connect(slider, qOverload<>(&ETSlider::valueChanged), this, &ETEditWindowEasyCorrect::updatePreview);
        ++row;
    }
    connect(m_hue, qOverload<int>(&ETSlider::valueChanged), m_intensity, &ETSlider::setTargetHue);
    return page;
}

QWidget *ETEditWindowEasyCorrect::createTransformPanel(bool labCorrection)
{
    auto *panel = new QWidget(this);
    auto *layout = new QGridLayout(panel);
    layout->setContentsMargins(5, 5, 5, 5);
    auto button = [panel](const QString &text) { return new QPushButton(text, panel); };
    QPushButton *topBottom = button(tr("Horizontal spiegeln"));
    QPushButton *leftRight = button(tr("Vertikal spiegeln"));
    QPushButton *clockwise = button(tr("Im Uhrzeigersinn drehen"));
    QPushButton *counter = button(tr("Gegen den Uhrzeigersinn drehen"));
    connect(topBottom, &QPushButton::clicked, this, &ETEditWindowEasyCorrect::mirrorHorizontal);
    connect(leftRight, &QPushButton::clicked, this, &ETEditWindowEasyCorrect::mirrorVertical);
    connect(clockwise, &QPushButton::clicked, this, &ETEditWindowEasyCorrect::rotateCW);
    connect(counter, &QPushButton::clicked, this, &ETEditWindowEasyCorrect::rotateCCW);
    layout->addWidget(topBottom, 0, 0);
    layout->addWidget(leftRight, 0, 1);
    layout->setColumnStretch(2, 1);
    layout->addWidget(clockwise, 0, 3);
    layout->addWidget(counter, 0, 4);
    m_labCorrection = new QCheckBox(tr("Automatische Bildkorrektur des Labors einschalten (empfohlen)"), panel);
    m_labCorrection->setChecked(labCorrection);
    layout->addWidget(m_labCorrection, 1, 0, 1, 6);
    return panel;
}

void ETEditWindowEasyCorrect::setLabCorrectionVisible(bool visible)
{
    m_labCorrection->setVisible(visible);
}

bool ETEditWindowEasyCorrect::labCorrection() const
{
    return m_labCorrection->isChecked();
}

void ETEditWindowEasyCorrect::rotateCW()
{
    m_quarterTurns += 1;
    updatePreview();
}

void ETEditWindowEasyCorrect::rotateCCW()
{
    m_quarterTurns += 3;
    updatePreview();
}

void ETEditWindowEasyCorrect::mirrorHorizontal()
{
    m_mirrorTopBottom = !m_mirrorTopBottom;
    updatePreview();
}

void ETEditWindowEasyCorrect::mirrorVertical()
{
    m_mirrorLeftRight = !m_mirrorLeftRight;
    updatePreview();
}

void ETEditWindowEasyCorrect::effectChanged(int effect)
{
    m_effect = effect;
    if (QAbstractButton *button = m_effects->button(effect))
        button->setChecked(true);
    updatePreview();
}

void ETEditWindowEasyCorrect::modeChanged(int mode)
{
    m_mode = mode;
    updatePreview();
}

bool ETEditWindowEasyCorrect::hasColourChanges() const
{
    if (m_mode == 0)
        return m_effect != OriginalColours;
    if (m_mode == 1)
        return m_saturation->realValue() != 1.0 || m_brightness->realValue() != 1.0 || m_intensity->realValue() != 0.0;
    return false;
}

bool ETEditWindowEasyCorrect::hasChanges()
{
    return m_quarterTurns % 4 != 0 || hasColourChanges() || m_mirrorTopBottom || m_mirrorLeftRight;
}

void ETEditWindowEasyCorrect::updatePreview()
{
    const bool colour = hasColourChanges();
    m_labCorrection->setChecked(!colour);
    m_labCorrection->setEnabled(!colour);
    ETEditWindow::updatePreview();
}

QImage ETEditWindowEasyCorrect::applyChanges(const QImage &image)
{
    EasyCorrectWaitCursor wait;
    if (image.isNull())
        return image;
    QImage result = image;
    if (m_mirrorTopBottom)
        result = mirrorImageTopBottom(result);
    if (m_mirrorLeftRight)
        result = mirrorImageLeftRight(result);
    switch (m_quarterTurns % 4) {
    case 1:
        result = rotateImageClockwise(result);
        break;
    case 2:
        result = rotateImageClockwise(rotateImageClockwise(result));
        break;
    case 3:
        result = rotateImageCounterClockwise(result);
        break;
    default:
        break;
    }
    result = toRgb32Image(result);
    if (m_mode == 0) {
        if (const unsigned type = easyCorrectFilterType(m_effect)) {
            ETEdgeFilter filter(type);
            QImage output;
            return filter.apply(output, result);
        }
    }
    // Without a colour change the pixels stay exactly as they are (a round trip through
    // HSV would move some by one).
    if (!hasColourChanges())
        return result;
    return ETEditWindow::applyChanges(result);
}

QColor ETEditWindowEasyCorrect::transformColor(const QColor &colour)
{
    const int r = colour.red();
    const int g = colour.green();
    const int b = colour.blue();
    if (m_mode == 1) {
        // The hue slider ends at 360, which is red again.
        const double hue = m_hue->value() % 360;
        return tintColor(colour, m_saturation->realValue(), m_brightness->realValue(), hue,
                         m_intensity->realValue() / 100.0);
    }
    if (m_mode != 0)
        return colour;
    const int grey = (r * 11 + g * 16 + b * 5) / 32;
    switch (m_effect) {
    case Grey:
        return QColor(grey, grey, grey);
    case Sepia:
        return QColor(grey + 25 < 255 ? grey + 25 : 255, grey, grey - 25 >= 0 ? grey - 25 : 0);
    case FalseColours:
        return QColor(255 - g, 255 - r, 255 - b);
    case Negative:
        return QColor(255 - r, 255 - g, 255 - b);
    default:
        return colour;
    }
}

ETImage *ETEditWindowEasyCorrect::applyToPhoto(ETImage *photo)
{
    if (!photo || !hasChanges())
        return nullptr;
    const QImage full = photo->image(ETImageCacheFullRes, 4, 0, nullptr);
    if (full.isNull())
        return nullptr;
    return ETImage::createFromQImage(applyChanges(full), photo);
}

bool ETEditWindowEasyCorrect::correctPhoto(ETImage *photo, bool *labCorrection, ETImage **changed, QWidget *parent)
{
    if (changed)
        *changed = nullptr;
    if (!photo)
        return false;
    const Script &script = easyCorrectScript();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || (!script && !ETUserReport::canShowWidgets())) {
        qWarning() << "ETEditWindowEasyCorrect::correctPhoto: no dialog can be shown here";
        return false;
    }
    const QImage preview = photo->image(ETImageCacheMidRes, 4, 0, nullptr);
    if (preview.isNull())
        return false;
    ETEditWindowEasyCorrect window(parent, preview, labCorrection && *labCorrection);
    const bool accepted = script ? script(window) : window.exec() == QDialog::Accepted;
    if (!accepted)
        return false;
    if (changed && window.hasChanges())
        *changed = window.applyToPhoto(photo);
    if (labCorrection)
        *labCorrection = window.labCorrection();
    return true;
}

void ETEditWindowEasyCorrect::setScriptForTests(Script script)
{
    easyCorrectScript() = std::move(script);
}
