#pragma once

#include <QDomElement>
#include <QMap>
#include <QWidget>

class ETStartScreen;
class ETStartScreenButton;
class QSignalMapper;

// The column of big side buttons at the left of the start screen; each "button" element
// of the layout adds one, and each selects its own set of pages.
class ETStartScreenSideWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ETStartScreenSideWidget(ETStartScreen *parent);

    // Adds the side button of one "button" element. An element without name gets no button
    // but still takes its index, so that the buttons after it keep theirs.
    void addButton(const QDomElement &button);

    // The index of the page set shown first: the last named button saying "default", else 0.
    int initialIndex() const { return m_initialIndex; }
    int count() const { return m_count; }
    // Null for an index without button.
    ETStartScreenButton *button(int index) const { return m_buttons.value(index); }

public slots:
    void setActiveButton(int index);

signals:
    void buttonClicked(int index);

private:
    int m_count = 0;
    int m_initialIndex = 0;
    QMap<int, ETStartScreenButton *> m_buttons;
    QSignalMapper *m_mapper;
};
