#pragma once

#include "templates/etphotofuntemplateconfig.h"

#include <QPoint>
#include <QWidget>

// A grid of twelve hues (columns, 30 degrees apart) in three saturation steps (rows) from
// which the colouring of background templates is picked.
class ETColorSelectionWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ETColorSelectionWidget(QWidget *parent = nullptr);

    QPoint selectedCell() const { return m_selected; }

    static constexpr int Columns = 12;
    static constexpr int Rows = 3;

signals:
    void configSelected(const ETPhotoFunTemplateConfig &config);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPoint m_selected;
};
