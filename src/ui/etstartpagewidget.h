#pragma once

#include <QPointer>
#include <QWidget>

class ETStartScreen;

// The page of the home mode: the start screen centred on its background. It sits in a
// scroll area, so that a window smaller than the start screen can scroll to all of it.
class ETStartPageWidget : public QWidget
{
    Q_OBJECT

public:
    // The start screen is centred in the reference widget (the main stack).
    explicit ETStartPageWidget(QWidget *reference);

    ETStartScreen *startScreen() const { return m_screen; }

    // Paints the start screen's background colours on the widget.
    static void applyBackground(QWidget *widget, const ETStartScreen *screen);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ETStartScreen *m_screen;
    QPointer<QWidget> m_reference;
};
