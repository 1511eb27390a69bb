/*
 * Paints a button from pictures, or with Qt's face when it has none, and keeps hover state,
 * override cursor and a bound action in step with it. Entering pushes an application-wide cursor
 * and counts it in m_overrideCursors; leaving, disabling and destruction go through
 * restoreCursors(), which pops exactly that many. A bound action reports its changes to
 * actionChanged(), which copies the state through updateFromAction(). Pictures beyond the normal
 * one may be completed late, inside images(), when painting first needs them.
 */
#include "ui/etpushbutton.h"

#include <QAction>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

#include <utility>

ETPushButton::ETPushButton(QWidget *parent)
    : QPushButton(parent)
{
}

ETPushButton::ETPushButton(QWidget *parent, QAction *action)
    : QPushButton(parent)
{
    // Inside a constructor this runs ETPushButton's own setAction(), not the override of a derived
    // class.
    setAction(action);
}

ETPushButton::~ETPushButton()
{
    restoreCursors(false);
}

void ETPushButton::setImages(const ETPushButtonImages &images)
{
    setImages(images, {});
}

void ETPushButton::setImages(const ETPushButtonImages &images, std::function<void(ETPushButtonImages &)> complete)
{
    m_images = images;
    // An empty function drops a completion still pending from earlier pictures.
    m_completeImages = std::move(complete);
    m_hasImages = true;
    updateGeometry();
    update();
}

const ETPushButtonImages &ETPushButton::images() const
{
    // std::exchange empties the member before the call, so the completion runs once, and a call of
    // images() from within it does not start it again.
    if (m_completeImages)
        std::exchange(m_completeImages, {})(m_images);
    return m_images;
}

void ETPushButton::setImageName(const QString &name)
{
    setImages(ETPushButtonImages::fromName(name));
}

void ETPushButton::setAction(QAction *action)
{
    const QList<QAction *> old = actions();
    for (QAction *previous : old) {
        // Both directions are cut, click to action and change to button; otherwise a replaced
        // action would still be triggered and still alter the button.
        disconnect(this, nullptr, previous, nullptr);
        disconnect(previous, nullptr, this, nullptr);
        removeAction(previous);
    }
    if (!action)
        return;
    addAction(action);
    connect(this, &QAbstractButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, this, &ETPushButton::actionChanged);
    updateFromAction(action);
}

void ETPushButton::actionChanged()
{
    const QList<QAction *> bound = actions();
    for (QAction *action : bound)
        updateFromAction(action);
}

void ETPushButton::updateFromAction(QAction *action)
{
    if (!action)
        return;
    setEnabled(action->isEnabled());
    // A picture carries its own caption; the action's words would be painted over it.
    if (m_hasImages)
        return;
    setText(action->text());
    setToolTip(action->toolTip());
}

void ETPushButton::setEnabled(bool enabled)
{
    QPushButton::setEnabled(enabled);
}

void ETPushButton::changeEvent(QEvent *event)
{
    // Caught here rather than in setEnabled, so that a disabled parent or setDisabled()
    // also gives the cursor back.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && m_hover) {
        // Gives the cursor back without mouseOut(); with m_hover cleared, a later leaveEvent()
        // finds nothing to undo.
        restoreCursors(false);
        m_hover = false;
        update();
    }
    QPushButton::changeEvent(event);
}

void ETPushButton::restoreCursors(bool announce)
{
    while (m_overrideCursors > 0) {
        QGuiApplication::restoreOverrideCursor();
        --m_overrideCursors;
        if (announce)
            emit mouseOut();
    }
}

void ETPushButton::enterEvent(QEnterEvent *event)
{
    if (isEnabled()) {
        QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
        ++m_overrideCursors;
        m_hover = true;
        update();
        emit mouseOver(m_id);
    }
    QPushButton::enterEvent(event);
}

void ETPushButton::leaveEvent(QEvent *event)
{
    if (isEnabled() && m_hover) {
        restoreCursors(true);
        m_hover = false;
        update();
    }
    QPushButton::leaveEvent(event);
}

QSize ETPushButton::sizeHint() const
{
    // Reads m_images directly, so asking for the size does not load the other pictures.
    if (m_hasImages && !m_images.normal.isNull())
        return m_images.normal.size();
    return QPushButton::sizeHint();
}

const QImage &ETPushButton::currentImage() const
{
    if (!isEnabled())
        return images().disabled;
    if (isDown() || isChecked())
        return images().down;
    if (m_hover)
        return images().over;
    return m_images.normal;
}

void ETPushButton::paintEvent(QPaintEvent *event)
{
    if (!m_hasImages || currentImage().isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, currentImage());
    paintKeyboardFocus(painter, this);
}

void ETPushButton::keyPressEvent(QKeyEvent *event)
{
    if (!pressOnReturn(this, event))
        QPushButton::keyPressEvent(event);
}

bool ETPushButton::pressOnReturn(QAbstractButton *button, QKeyEvent *event)
{
    // Return and Enter press the focused button as Space does, in dialogs and outside them.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // A held key repeats the event; the repeats are swallowed without a click, so one press clicks
    // once.
    if (!event->isAutoRepeat())
        button->click();
    return true;
}

void ETPushButton::paintKeyboardFocus(QPainter &painter, const QWidget *button)
{
    // Like the style's own focus frame: shown once the keyboard has moved the focus.
    if (!button->hasFocus() || !button->window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Two tones, so that the frame shows on light and dark pictures alike.
    const QRectF outer = QRectF(button->rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(button->palette().color(QPalette::Highlight), 2));
    painter.drawRoundedRect(outer, 4, 4);
    painter.setPen(QPen(Qt::white, 1));
    // On a 100 x 50 button the first frame runs at 1 and its pen of width 2 covers 0 to 2; this
    // one runs at 2.5 and covers 2 to 3, directly inside it.
    painter.drawRoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    painter.restore();
}
