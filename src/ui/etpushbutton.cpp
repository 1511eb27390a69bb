#include "ui/etpushbutton.h"

#include <QAction>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QPainter>

ETPushButton::ETPushButton(QWidget *parent)
    : QPushButton(parent)
{
}

ETPushButton::ETPushButton(QWidget *parent, QAction *action)
    : QPushButton(parent)
{
    setAction(action);
}

ETPushButton::~ETPushButton()
{
    restoreCursors(false);
}

void ETPushButton::setImages(const ETPushButtonImages &images)
{
    m_images = images;
    m_hasImages = true;
    updateGeometry();
    update();
}

void ETPushButton::setImageName(const QString &name)
{
    setImages(ETPushButtonImages::fromName(name));
}

void ETPushButton::setAction(QAction *action)
{
    const QList<QAction *> old = actions();
    for (QAction *previous : old) {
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
    if (m_hasImages && !m_images.normal.isNull())
        return m_images.normal.size();
    return QPushButton::sizeHint();
}

const QImage &ETPushButton::currentImage() const
{
    if (!isEnabled())
        return m_images.disabled;
    if (isDown() || isChecked())
        return m_images.down;
    if (m_hover)
        return m_images.over;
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
}
