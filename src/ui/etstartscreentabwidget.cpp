/*
 * Lays a row of overlapping tab buttons over a stack of pages and keeps button, topline picture,
 * page and tab number of one tab under a shared index. addTab() hands that index out and fills the
 * containers. When the signal mapper reports an index, the page stack switches first and
 * setActiveButton() then restacks the buttons, changes the strip and emits tabChanged(). Calling
 * setActiveButton() directly leaves the page as it is.
 */
#include "ui/etstartscreentabwidget.h"

#include "ui/etstartscreen.h"
#include "ui/etstartscreenbutton.h"

#include <QLabel>
#include <QPixmap>
#include <QSignalMapper>
#include <QStackedWidget>

namespace {
// Neighbouring tab buttons overlap by this many pixels.
constexpr int TabOverlap = 18;
}

ETStartScreenTabWidget::ETStartScreenTabWidget(QWidget *parent)
    : QWidget(parent)
    , m_pages(new QStackedWidget(this))
    , m_topline(new QLabel(this))
    , m_mapper(new QSignalMapper(this))
{
    m_pages->setFixedSize(814, 586);
    m_pages->move(0, 50);
    m_topline->setFixedSize(814, 20);
    // The strip covers rows 31 to 50 and so lies over the first row of the page area, which starts
    // at 50; showTopline() raises it for that reason.
    m_topline->move(0, 31);
    setFixedSize(814, 637);
    connect(m_mapper, &QSignalMapper::mappedInt, m_pages, &QStackedWidget::setCurrentIndex);
    connect(m_mapper, &QSignalMapper::mappedInt, this, &ETStartScreenTabWidget::setActiveButton);
}

void ETStartScreenTabWidget::addTab(QWidget *page, const QDomElement &tab, int tabNumber)
{
    // A tab without name still uses up its index, so pages, toplines and tab numbers stay aligned
    // and only m_buttons has a gap.
    const int index = m_count;
    if (!tab.attribute(QStringLiteral("name")).isEmpty()) {
        // Two earlier buttons of width 100 put this one at 2 * (100 - 18) = 164.
        int x = 0;
        for (const ETStartScreenButton *previous : std::as_const(m_buttons))
            x += previous->width() - TabOverlap;
        ETStartScreenButton *button = ETStartScreenButton::createInRow(this, tab, m_mapper, index);
        m_buttons.insert(index, button);
        button->move(x, 0);
    }
    const QString topline = tab.attribute(QStringLiteral("topline"));
    if (!topline.isEmpty())
        m_toplines.insert(index, ETStartScreen::loadPixmap(topline, false));

    m_pages->addWidget(page);
    m_tabNumbers.append(tabNumber);
    ++m_count;

    // showTopline() raises the strip above the buttons, so the first button has to be raised after
    // it.
    showTopline(0);
    if (ETStartScreenButton *first = m_buttons.value(0))
        first->raise();
}

void ETStartScreenTabWidget::setActiveButton(int index)
{
    // Each tab button covers the overlapping edge of its left neighbour; the active one
    // covers both neighbours and lies above the strip, the inactive ones below it.
    for (int j = 0; j < m_count; ++j) {
        // With three tabs and index 1 the order from the bottom ends as button 0, button 2, strip,
        // button 1.
        ETStartScreenButton *button = m_buttons.value(j);
        if (!button)
            continue;
        if (j + 1 < m_count) {
            button->raise();
            ETStartScreenButton *next = m_buttons.value(j + 1);
            if (next)
                next->raise();
            if (j != index) {
                if (next)
                    button->stackUnder(next);
                button->setActive(false);
            }
        } else if (j != index) {
            button->setActive(false);
        }
        if (j == index) {
            button->setActive(true);
            button->raise();
        }
    }
    ETStartScreenButton *active = m_buttons.value(index);
    if (active) {
        if (ETStartScreenButton *next = m_buttons.value(index + 1))
            next->stackUnder(active);
    }
    showTopline(index);
    if (active)
        active->raise();
    // Listeners get the number running over the whole layout, not the local index; an index out of
    // range announces nothing.
    if (index >= 0 && index < m_tabNumbers.size())
        emit tabChanged(m_tabNumbers.at(index));
}

void ETStartScreenTabWidget::showTopline(int index)
{
    // A tab without topline yields a null pixmap, which empties the strip instead of keeping the
    // previous tab's picture.
    const QPixmap picture = m_toplines.value(index);
    if (picture.isNull())
        m_topline->clear();
    else
        m_topline->setPixmap(picture);
    m_topline->raise();
}
