/*
 * Builds the before-and-after frame that correction dialogs share and recomputes the right-hand
 * picture from the left-hand one. setPreview fits a picture and puts it on both sides;
 * updatePreview then passes the left one through the virtual applyChanges and shows the result on
 * the right. A derived window calls updatePreview after a setting changes and can place its own
 * controls in the free grid rows 2 to 6.
 */
#include "browse/eteditwindow.h"

#include "browse/etimagelabel.h"
#include "core/etappearanceconfig.h"
#include "ui/etfactory.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

const QSize s_previewSize(360, 360);

// Shows the wait cursor while a picture is worked on.
class EditWindowWaitCursor
{
public:
    // Override cursors form a stack, so each push here needs the one pop in the destructor; nested
    // use and early returns stay balanced.
    EditWindowWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~EditWindowWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

ETEditWindow::ETEditWindow(QWidget *parent, const QImage &preview)
    // The window keeps its title bar and frame, so it can be moved off the picture.
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_grid(new QGridLayout(this))
    , m_original(new ETImageLabel(this, s_previewSize))
    , m_changed(new ETImageLabel(this, s_previewSize))
{
    setModal(true);
    m_grid->setSpacing(5);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setColumnStretch(2, 1);
    m_grid->setColumnStretch(3, 1);

    auto *header = new QWidget(this);
    ETFactory::applyAppearanceColor(header, ETAppearanceConfig::Outer);
    // White on the outer colour, unless that colour is too light to carry white text: then
    // the appearance's own text colour for it.
    const QColor outer = ETFactory::appearanceColor(ETAppearanceConfig::Outer);
    const QColor text = outer.lightness() > 160 ? ETFactory::appearanceColor(ETAppearanceConfig::OuterText) : Qt::white;
    QPalette palette = header->palette();
    palette.setColor(QPalette::WindowText, text);
    header->setPalette(palette);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(5, 5, 5, 5);
    auto *before = new QLabel(tr("<qt><font size=4>Original</font></qt>"), header);
    auto *after = new QLabel(tr("<qt><font size=4>Verändert</font></qt>"), header);
    before->setAlignment(Qt::AlignCenter);
    after->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(before, 1);
    headerLayout->addWidget(after, 1);
    m_grid->addWidget(header, 0, 0, 1, 6);

    m_grid->addWidget(m_original, 1, 1, 1, 2);
    m_grid->addWidget(m_changed, 1, 3, 1, 2);

    auto *buttons = new QWidget(this);
    auto *buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(5, 5, 5, 5);
    buttonLayout->addStretch();
    auto *accept = new QPushButton(tr("Änderungen übernehmen"), buttons);
    accept->setObjectName(QStringLiteral("acceptButton"));
    auto *cancel = new QPushButton(tr("Abbrechen"), buttons);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton *button : {accept, cancel}) {
        ETFactory::applyAppearanceColor(button, ETAppearanceConfig::Outer);
        buttonLayout->addWidget(button);
    }
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_grid->addWidget(buttons, 7, 0, 1, 6);

    // Called instead of updatePreview, whose applyChanges would need the pure virtual
    // transformColor of a derived part that is not yet constructed.
    setPreview(preview);
}

void ETEditWindow::setPreview(const QImage &preview)
{
    // Small pictures are enlarged as well: 1200 by 800 becomes 360 by 240, and so does 90 by 60.
    const QImage fitted = preview.isNull()
        ? QImage()
        : preview.scaled(s_previewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_original->setImage(fitted);
    m_changed->setImage(fitted);
}

QImage ETEditWindow::applyChanges(const QImage &image)
{
    EditWindowWaitCursor wait;
    // The format lets the loop read each pixel as one QRgb. The first scanLine call detaches
    // shared data, so the caller's picture stays as it was.
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            row[x] = transformColor(QColor(row[x] | 0xFF000000u)).rgb() | 0xFF000000u;
    }
    return result;
}

// The base knows no settings, so it assumes a change; a window that can tell overrides this.
bool ETEditWindow::hasChanges()
{
    return true;
}

QImage ETEditWindow::originalPreview() const
{
    return m_original->image();
}

QImage ETEditWindow::changedPreview() const
{
    return m_changed->image();
}

void ETEditWindow::updatePreview()
{
    // Starts from the unchanged side each time, so moving a control twice does not apply one
    // change on top of the other.
    m_changed->setImage(applyChanges(m_original->image()));
}
