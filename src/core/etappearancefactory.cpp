/*
 * Styles and places widgets by the settings of ETAppearanceConfig. Creating an ETAppearanceFactory
 * sets the font for the whole application; the free functions keep no state of their own. Those
 * that colour a widget copy its palette, alter the copy and set it back, so the widget's other
 * colours are kept.
 */
#include "core/etappearancefactory.h"

#include "core/etappearanceconfig.h"

#include <QApplication>
#include <QDialog>
#include <QLinearGradient>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

ETAppearanceFactory::ETAppearanceFactory()
{
    QApplication::setFont(ETAppearanceConfig::instance()->font());
}

ETAppearanceFactory::~ETAppearanceFactory() = default;

void setWidgetBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void applyDialogColors(QWidget *widget)
{
    const ETAppearanceConfig *appearance = ETAppearanceConfig::instance();
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), appearance->color(ETAppearanceConfig::DialogBackground));
    palette.setColor(widget->foregroundRole(), appearance->color(ETAppearanceConfig::Text));
    widget->setPalette(palette);
}

Qt::WindowFlags dialogWindowFlags()
{
    // CustomizeWindowHint switches off the default title bar hints, so just the ones listed here
    // are asked for, without minimise or maximise buttons.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

// The window needs its final size before this call, since the position is worked out from size().
void centerOverMainWindow(QWidget *window)
{
    const QWidget *mainWindow = nullptr;
    for (const QWidget *candidate : QApplication::topLevelWidgets()) {
        if (candidate != window && candidate->isVisible() && qobject_cast<const QMainWindow *>(candidate)) {
            mainWindow = candidate;
            break;
        }
    }
    if (!mainWindow)
        return;
    QRect placed(QPoint(), window->size());
    placed.moveCenter(mainWindow->frameGeometry().center());
    if (const QScreen *screen = mainWindow->screen()) {
        // With 1920 pixels available from x = 0, a window 600 wide gets a left edge of at most
        // 1320. One 2000 wide would get -80, which the outer qMax raises to 0; this is why the
        // lower bound is applied last.
        const QRect available = screen->availableGeometry();
        // A window larger than the screen keeps its top left corner on it.
        placed.moveLeft(qMax(available.x(), qMin(placed.x(), available.x() + available.width() - placed.width())));
        placed.moveTop(qMax(available.y(), qMin(placed.y(), available.y() + available.height() - placed.height())));
    }
    window->move(placed.topLeft());
}

void fixDialogSize(QDialog *dialog, int width, int height)
{
    const int pointSize = ETAppearanceConfig::instance()->font().pointSize();
    // At 12 points a dialog of 400 by 150 becomes 533 by 200. Smaller fonts do not shrink it.
    if (pointSize > 9) {
        width = qRound(width * pointSize / 9.0);
        height = qRound(height * pointSize / 9.0);
    }
    dialog->setFixedSize(width, height);
    dialog->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    dialog->setSizeGripEnabled(false);
}

void setGradientBackground(QWidget *widget, const QColor &from, const QColor &to, QPointF start, QPointF stop)
{
    // The two points are fixed, so the gradient does not stretch when the widget is resized;
    // beyond them the end colours continue.
    QLinearGradient gradient(start, stop);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, QBrush(gradient));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
