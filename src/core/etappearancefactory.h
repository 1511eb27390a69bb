#pragma once

#include <QColor>
#include <QPointF>
#include <Qt>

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

// Window flags of the program's small dialogs: the window manager's title bar with a close
// button, and its frame. A dialog without them can be neither moved nor told apart from
// the window behind it.
Qt::WindowFlags dialogWindowFlags();

// Moves the window so that it is centred over the program's main window (the visible
// top-level QMainWindow) and stays on that window's screen. Without a main window the
// system places it.
void centerOverMainWindow(QWidget *window);

// Fixes the dialog at width by height, scaled by (font size / 9) when the configured font
// is larger than 9 points, without size grip.
void fixDialogSize(QDialog *dialog, int width, int height);

// Paints a linear gradient from `from` at `start` to `to` at `stop` (widget coordinates)
// behind the widget's children.
void setGradientBackground(QWidget *widget, const QColor &from, const QColor &to, QPointF start, QPointF stop);
