#include "ui/etstartpagewidget.h"

#include "ui/etstartscreen.h"


ETStartPageWidget::ETStartPageWidget(QWidget *reference)
    : QWidget(nullptr)
    , m_screen(new ETStartScreen(this))
    , m_reference(reference)
{
    m_screen->resize(m_screen->minimumSize());
    setMinimumSize(m_screen->size());
    // The screen itself stays unpainted: a gradient of its own would not meet the page's.
    applyBackground(this, m_screen);
}

void ETStartPageWidget::applyBackground(QWidget *widget, const ETStartScreen *screen)
{
    QPalette palette(screen->backgroundColor());
    palette.setBrush(QPalette::Window,
                     ETStartScreen::backgroundBrush(screen->backgroundColor(), screen->backgroundColor2()));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void ETStartPageWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize area = m_reference ? m_reference->size() : size();
    const QSize screen = m_screen->size();
    // In a window smaller than the start screen the screen starts at the page's corner, so
    // that scrolling reaches all of it.
    m_screen->move(qMax(0, area.width() / 2 - screen.width() / 2), qMax(0, area.height() / 2 - screen.height() / 2));
}
