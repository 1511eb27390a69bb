/*
 * Fades a text box in and out by moving one alpha value that applies to both text and box.
 * setCurrentText puts a stored text into the label and starts the fade-in timer, clearText
 * switches to the fade-out timer, and the ticks change the alpha and rebuild the palette, from
 * which paintEvent takes the box colour. The colour setters only store their value, which shows at
 * the next palette rebuild.
 */
#include "ui/etstartscreeninfolabel.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

ETStartScreenInfoLabel::ETStartScreenInfoLabel(QWidget *parent)
    : QLabel(parent)
    , m_fadeInTimer(new QTimer(this))
    , m_fadeOutTimer(new QTimer(this))
{
    // Fifty empty slots are a start, not a limit, since addText extends the list.
    for (int i = 0; i < 50; ++i)
        m_texts.append(QString());
    m_fadeInTimer->setInterval(10);
    m_fadeOutTimer->setInterval(10);
    connect(m_fadeInTimer, &QTimer::timeout, this, &ETStartScreenInfoLabel::increaseAlpha);
    connect(m_fadeOutTimer, &QTimer::timeout, this, &ETStartScreenInfoLabel::decreaseAlpha);

    // Large enough to read comfortably in a box 75 pixels high.
    setFont(QFont(QStringLiteral("Helvetica"), 10));
    setWordWrap(true);
    // displayText adds bold and line-break tags, which need the rich text format.
    setTextFormat(Qt::RichText);
    setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
    setMargin(5);
    // Keeps the text clear of the rounded corners.
    setContentsMargins(8, 0, 8, 0);
    setScaledContents(true);
    // The box is painted by paintEvent with smooth round corners; outside them the page shows.
    setAutoFillBackground(false);
    setMinimumHeight(100);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

void ETStartScreenInfoLabel::setInfoColor(const QColor &color)
{
    m_infoColor = color;
}

void ETStartScreenInfoLabel::setTextColor(const QColor &color)
{
    m_textColor = color;
}

void ETStartScreenInfoLabel::addText(int index, const QString &text)
{
    if (index < 0)
        return;
    // Skipped indices become empty strings: storing at 60 in a list of 50 first grows it to 61
    // entries.
    while (m_texts.size() <= index)
        m_texts.append(QString());
    m_texts[index] = text;
}

bool ETStartScreenInfoLabel::isFadingIn() const
{
    return m_fadeInTimer->isActive();
}

bool ETStartScreenInfoLabel::isFadingOut() const
{
    return m_fadeOutTimer->isActive();
}

void ETStartScreenInfoLabel::setCurrentText(int index)
{
    if (m_texts.value(index).isEmpty())
        return;
    applyPalette();
    // A text on show is not replaced until clearText resets the flag. It does so at once, so a new
    // text can take over during the fade-out and rises from the alpha reached.
    if (m_showing)
        return;
    m_showing = true;
    m_currentIndex = index;
    displayText(index);
    m_fadeOutTimer->stop();
    if (!m_fadeInTimer->isActive())
        m_fadeInTimer->start();
}

void ETStartScreenInfoLabel::clearText()
{
    m_fadeInTimer->stop();
    if (!m_fadeOutTimer->isActive())
        m_fadeOutTimer->start();
    m_showing = false;
}

void ETStartScreenInfoLabel::displayText(int index)
{
    QString text = m_texts.value(index);
    // Line breaks go first because their marks contain the separator: "Titel@A4@br@Matt" gets its
    // break tag here, which leaves one separator between the heading "Titel" and the body.
    text.replace(QLatin1String("@br@"), QLatin1String("<br>"));
    const QStringList parts = text.split(QLatin1Char('@'));
    if (parts.size() < 2)
        setText(text);
    else
        setText(QStringLiteral("<b>%1</b><br>").arg(parts.at(0)) + parts.at(1));
    raise();
}

void ETStartScreenInfoLabel::fadeIn()
{
    m_fadeOutTimer->stop();
    if (!m_fadeInTimer->isActive())
        m_fadeInTimer->start();
}

void ETStartScreenInfoLabel::fadeOut()
{
    if (!m_fadeOutTimer->isActive())
        m_fadeOutTimer->start();
}

void ETStartScreenInfoLabel::increaseAlpha()
{
    raise();
    // From 0 the fade takes 50 steps of 5, about half a second; the tick after reaching 250 stops
    // the timer.
    if (m_alpha > MaximumAlpha - 1) {
        m_fadeInTimer->stop();
        return;
    }
    m_alpha += AlphaStep;
    applyPalette();
}

void ETStartScreenInfoLabel::decreaseAlpha()
{
    raise();
    if (m_alpha < 1) {
        m_fadeOutTimer->stop();
        clear();
        m_alpha = 0;
        // The emptied box goes below its siblings, so it no longer covers them.
        lower();
        return;
    }
    m_alpha -= AlphaStep;
    applyPalette();
}

void ETStartScreenInfoLabel::paintEvent(QPaintEvent *event)
{
    if (m_infoColor.isValid()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawRoundedRect(QRectF(rect()), CornerRadius, CornerRadius);
    }
    QLabel::paintEvent(event);
}

void ETStartScreenInfoLabel::applyPalette()
{
    QPalette palette = QApplication::palette();
    QColor text = m_textColor;
    text.setAlpha(m_alpha);
    // A label draws its text in the WindowText role; Text is kept for rich-text parts.
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    if (m_infoColor.isValid()) {
        QColor window = m_infoColor;
        window.setAlpha(m_alpha);
        palette.setColor(QPalette::Window, window);
    }
    setPalette(palette);
}
