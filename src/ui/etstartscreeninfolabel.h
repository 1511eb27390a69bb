#pragma once

#include <QColor>
#include <QLabel>
#include <QStringList>

class QTimer;

// The information box at the bottom of the start screen: it fades in the text of the
// product button under the mouse and fades it out when the mouse leaves. Texts are stored
// under the running index of their product in the layout. A text "heading@body" shows the
// heading in bold; "@br@" is a line break.
class ETStartScreenInfoLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ETStartScreenInfoLabel(QWidget *parent);

    // An invalid colour means no box colour: the box then paints no background.
    void setInfoColor(const QColor &color);
    void setTextColor(const QColor &color);
    void addText(int index, const QString &text);

    QString storedText(int index) const { return m_texts.value(index); }
    int alpha() const { return m_alpha; }
    bool isShowing() const { return m_showing; }
    bool isFadingIn() const;
    bool isFadingOut() const;

    // Alpha grows and shrinks by this step every 10 ms, between 0 and 250.
    static constexpr int AlphaStep = 5;
    static constexpr int MaximumAlpha = 250;
    // The box is a rectangle with corners rounded by this radius.
    static constexpr int CornerRadius = 15;

public slots:
    void setCurrentText(int index);
    void clearText();
    void displayText(int index);
    void fadeIn();
    void fadeOut();
    void increaseAlpha();
    void decreaseAlpha();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyPalette();

    QStringList m_texts;
    QColor m_infoColor;
    QColor m_textColor = Qt::black;
    int m_alpha = 0;
    bool m_showing = false;
    int m_currentIndex = 0;
    QTimer *m_fadeInTimer;
    QTimer *m_fadeOutTimer;
};
