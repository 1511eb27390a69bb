/*
 * Lays out an icon and a text side by side and swaps the icon as the state moves from Waiting to
 * Working to Done.
 */
#include "ui/etinfocheckbox.h"

#include "core/etplatformindependent.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

ETInfoCheckBox::ETInfoCheckBox(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(text, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    m_icon->setFixedSize(30, 30);
    layout->addWidget(m_icon);
    layout->addWidget(m_text);
}

QString ETInfoCheckBox::text() const
{
    return m_text->text();
}

void ETInfoCheckBox::showIcon(const QString &resource)
{
    m_icon->setPixmap(QPixmap(ETPlatformIndependent::instance()->resolvePath(resource)));
}

void ETInfoCheckBox::setWorking()
{
    m_state = Working;
    showIcon(QStringLiteral("icons/shared/working.png"));
    // Painted synchronously, so the icon appears even if the step then keeps the event loop from
    // running.
    m_icon->repaint();
}

void ETInfoCheckBox::setDone(bool done)
{
    // A line that is Working stays Working, with its icon unchanged.
    if (!done)
        return;
    m_state = Done;
    showIcon(QStringLiteral("icons/shared/haekchen.png"));
}

void ETInfoCheckBox::mousePressEvent(QMouseEvent *event)
{
    event->ignore();
}

void ETInfoCheckBox::mouseReleaseEvent(QMouseEvent *event)
{
    event->ignore();
}
