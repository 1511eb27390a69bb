/*
 * Draws a button from pictures and swaps them as its state changes. The constructor reads the
 * normal picture and the overlay and notes the names of the others; setActive and the enter and
 * leave events change flags and request a repaint, and paintEvent then asks currentPicture what to
 * draw. The override cursor is shared by the whole application, so each push made on entering is
 * counted and undone later.
 */
#include "ui/etstartscreenbutton.h"

#include "core/ettranslate.h"
#include "core/etxmlhelpers.h"
#include "items/imageeffects.h"
#include "ui/etpushbutton.h"
#include "ui/etstartscreen.h"

#include <QApplication>
#include <QPainter>
#include <QSignalMapper>

namespace {

// The named picture, or the normal one with less saturation when no name is given. A
// missing file was reported when the button was made.
QImage pictureOrFaded(const QString &name, const QImage &normal, double saturation)
{
    if (!name.isEmpty())
        return ETStartScreen::loadPicture(name, false);
    return normal.isNull() ? QImage() : scaleSaturation(normal, saturation);
}

QImage scaledTo(const QImage &image, const QSize &size)
{
    if (image.isNull())
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

ETStartScreenButton::ETStartScreenButton(QWidget *parent, const QDomElement &element)
    : QPushButton(parent)
{
    const QSize size = readSizeAttributes(element);
    // Both sides must be positive, or the size stays invalid and is treated as not configured: 120
    // by 0 counts as no size.
    if (size.width() > 0 && size.height() > 0)
        m_configuredSize = size;

    const QString image = element.attribute(QStringLiteral("image"));
    if (!image.isEmpty())
        m_source = ETStartScreen::loadPicture(image, true);
    m_normal = m_source;
    // Missing pictures are reported now, though they are read when first needed.
    m_hoverName = element.attribute(QStringLiteral("activeimg"));
    m_selectedName = element.attribute(QStringLiteral("downimg"));
    for (const QString &name : {m_hoverName, m_selectedName}) {
        if (!name.isEmpty())
            ETStartScreen::hasPicture(name, true);
    }
    const QString overlay = element.attribute(QStringLiteral("text"));
    if (!overlay.isEmpty())
        m_overlay = ETStartScreen::loadPicture(overlay, true);

    if (m_configuredSize.isValid()) {
        if (m_normal.isNull()) {
            setFixedSize(m_configuredSize);
        } else {
            // The overlay is stretched to the same size because both are drawn from the corner 0,0
            // and have to cover each other.
            m_normal = scaledTo(m_normal, m_configuredSize);
            m_overlay = scaledTo(m_overlay, m_configuredSize);
        }
    }

    const QString caption = ETTranslate::tr(element.attribute(QStringLiteral("name")));
    setText(caption);
    setToolTip(caption);
    setFlat(true);
}

ETStartScreenButton *ETStartScreenButton::createInRow(QWidget *parent, const QDomElement &element,
                                                      QSignalMapper *mapper, int index)
{
    auto *button = new ETStartScreenButton(parent, element);
    button->setFixedSize(button->sizeHint());
    connect(button, &QPushButton::clicked, mapper, qOverload<>(&QSignalMapper::map));
    // The connected map() takes no argument and looks up the sender, so without this mapping a
    // click would report no index.
    mapper->setMapping(button, index);
    if (index == 0)
        button->setActive(true);
    return button;
}

ETStartScreenButton::~ETStartScreenButton()
{
    // Without this, a button deleted under the mouse would leave its hand cursor on the
    // application's cursor stack.
    if (m_hover)
        popCursors();
}

void ETStartScreenButton::setActive(bool active)
{
    m_selected = active;
    update();
}

QImage ETStartScreenButton::statePicture(std::optional<QImage> &picture, const QString &name, double saturation) const
{
    // This tests whether a picture was made, not whether it is null, so a null result is kept too
    // and not tried again at each repaint.
    if (!picture) {
        picture = pictureOrFaded(name, m_source, saturation);
        if (m_configuredSize.isValid() && !m_normal.isNull())
            picture = scaledTo(*picture, m_configuredSize);
    }
    return *picture;
}

QImage ETStartScreenButton::currentPicture() const
{
    // Selected comes before hover, so the mouse does not change the picture of a selected button.
    if (m_selected)
        return statePicture(m_selectedPicture, m_selectedName, 0.6);
    if (m_hover)
        return statePicture(m_hoverPicture, m_hoverName, 0.4);
    return m_normal;
}

QSize ETStartScreenButton::sizeHint() const
{
    if (!m_normal.isNull())
        return m_normal.size();
    if (m_configuredSize.isValid())
        return m_configuredSize;
    return QPushButton::sizeHint();
}

void ETStartScreenButton::paintEvent(QPaintEvent *event)
{
    const QImage picture = currentPicture();
    if (picture.isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
    if (!m_overlay.isNull())
        painter.drawImage(0, 0, m_overlay);
    ETPushButton::paintKeyboardFocus(painter, this);
}

void ETStartScreenButton::keyPressEvent(QKeyEvent *event)
{
    if (!ETPushButton::pressOnReturn(this, event))
        QPushButton::keyPressEvent(event);
}

void ETStartScreenButton::enterEvent(QEnterEvent *event)
{
    if (isEnabled()) {
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
        ++m_cursorPushes;
        m_hover = true;
        update();
    }
    QPushButton::enterEvent(event);
}

void ETStartScreenButton::leaveEvent(QEvent *event)
{
    if (isEnabled() && m_hover) {
        popCursors();
        m_hover = false;
        update();
    }
    QPushButton::leaveEvent(event);
}

void ETStartScreenButton::popCursors()
{
    // A leave while disabled pops nothing, so after the button is enabled again a second enter
    // raises the count to two; the loop then undoes both.
    for (; m_cursorPushes > 0; --m_cursorPushes)
        QApplication::restoreOverrideCursor();
}
