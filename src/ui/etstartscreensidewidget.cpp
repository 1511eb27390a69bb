/*
 * Stacks the side buttons of the start screen and marks the clicked one as selected. A click goes
 * through the mapper as an index, first to setActiveButton and then to buttonClicked, in the order
 * the two were connected.
 */
#include "ui/etstartscreensidewidget.h"

#include "core/ettranslate.h"
#include "ui/etstartscreen.h"
#include "ui/etstartscreenbutton.h"

#include <QSignalMapper>

ETStartScreenSideWidget::ETStartScreenSideWidget(ETStartScreen *parent)
    : QWidget(parent)
    , m_mapper(new QSignalMapper(this))
{
    setFixedSize(185, 544);
    connect(m_mapper, &QSignalMapper::mappedInt, this, &ETStartScreenSideWidget::setActiveButton);
    connect(m_mapper, &QSignalMapper::mappedInt, this, &ETStartScreenSideWidget::buttonClicked);
}

void ETStartScreenSideWidget::addButton(const QDomElement &button)
{
    // A nameless entry still uses up an index, so its place in the column stays empty and later
    // buttons keep theirs.
    const int index = m_count++;
    if (ETTranslate::tr(button.attribute(QStringLiteral("name"))).isEmpty())
        return;

    const QString isDefault = button.attribute(QStringLiteral("default"), QStringLiteral("false"));
    // The default is only recorded here, not activated; the last entry marked true wins.
    if (isDefault.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        m_initialIndex = index;
    ETStartScreenButton *sideButton = ETStartScreenButton::createInRow(this, button, m_mapper, index);
    m_buttons.insert(index, sideButton);
    // Layouts are drawn for a 179-pixel grid whose third row starts one pixel early.
    sideButton->move(0, index == 2 ? 357 : index * 179);
}

void ETStartScreenSideWidget::setActiveButton(int index)
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setActive(it.key() == index);
}
