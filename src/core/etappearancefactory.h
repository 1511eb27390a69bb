#pragma once

#include <QColor>
#include <QPointF>

class QDialog;
class QWidget;

// Applies the configured application font; the root factory makes one while it builds the GUI.
class ETAppearanceFactory
{
public:
    ETAppearanceFactory();
    virtual ~ETAppearanceFactory();
};

// Fills the widget's background role with the colour and turns automatic filling on.
void setWidgetBackground(QWidget *widget, const QColor &color);

// Background and text of the appearance's dialog roles; automatic filling is left alone.
void applyDialogColors(QWidget *widget);

// Fixes the dialog at width by height, scaled by (font size / 9) when the configured font
// is larger than 9 points, without size grip.
void fixDialogSize(QDialog *dialog, int width, int height);

// Paints a linear gradient from `from` at `start` to `to` at `stop` (widget coordinates)
// behind the widget's children.
void setGradientBackground(QWidget *widget, const QColor &from, const QColor &to, QPointF start, QPointF stop);
