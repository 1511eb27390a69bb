#pragma once

#include <QDomElement>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QWidget>

class ETStartScreenButton;
class QLabel;
class QSignalMapper;
class QStackedWidget;

// The tabbed page set of one side button: a row of overlapping tab buttons, the topline
// strip under them and the page area.
class ETStartScreenTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ETStartScreenTabWidget(QWidget *parent);

    // Adds one page with the tab button of the "tab" element; tabNumber is the tab's running
    // number over the whole layout, announced by tabChanged().
    void addTab(QWidget *page, const QDomElement &tab, int tabNumber);

    int count() const { return m_count; }
    QStackedWidget *pageArea() const { return m_pages; }
    QLabel *toplineStrip() const { return m_topline; }
    // Null for a tab without name.
    ETStartScreenButton *tabButton(int index) const { return m_buttons.value(index); }

public slots:
    void setActiveButton(int index);

signals:
    void tabChanged(int tabNumber);

private:
    void showTopline(int index);

    QStackedWidget *m_pages;
    QLabel *m_topline;
    int m_count = 0;
    QMap<int, ETStartScreenButton *> m_buttons;
    QMap<int, QPixmap> m_toplines;
    QList<int> m_tabNumbers;
    QSignalMapper *m_mapper;
};
