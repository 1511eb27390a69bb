/*
 * Paints a grid of hues and saturations and turns a mouse press into a template configuration.
 * Painting and hit testing each derive the cell size from the current widget size, so a change to
 * one must be matched in the other. The pressed cell is kept in m_selected, which the next paint
 * frames in black.
 */
#include "ui/etcolorselectionwidget.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

ETColorSelectionWidget::ETColorSelectionWidget(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(120, 60);
    // The left panel's background page keeps the grid collapsed: it takes no room there.
    setFixedHeight(0);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

void ETColorSelectionWidget::paintEvent(QPaintEvent *)
{
    const int cellWidth = width() / Columns;
    const int cellHeight = height() / Rows;
    QPainter painter(this);
    for (int column = 0; column < Columns; ++column) {
        for (int row = 0; row < Rows; ++row) {
            // The shift gives the saturations 250, 200 and 100 for rows 0, 1 and 2.
            const QColor color = QColor::fromHsv(30 * column, 300 - 50 * (1 << row), 250, 255);
            painter.setPen(color);
            painter.setBrush(color);
            painter.drawRect(column * cellWidth, row * cellHeight, cellWidth, cellHeight);
        }
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cellWidth * m_selected.x(), cellHeight * m_selected.y(), cellWidth - 1, cellHeight - 1);
}

void ETColorSelectionWidget::mousePressEvent(QMouseEvent *event)
{
    // A widget lower than 3 pixels makes the row division yield 0, so the divisors are held at 1
    // or more.
    const int cellWidth = std::max(1, width() / Columns);
    const int cellHeight = std::max(1, height() / Rows);
    const QPoint pos = event->position().toPoint();
    // Integer division leaves a strip at the right edge: a width of 125 gives cells of 10, and x =
    // 123 would be column 12 without the limit.
    const int column = std::min(pos.x() / cellWidth, Columns - 1);
    const int row = std::min(pos.y() / cellHeight, Rows - 1);
    m_selected = QPoint(column, row);
    emit configSelected(ETPhotoFunTemplateConfig(30 * column, row));
    update();
}
