#pragma once

#include <QDomElement>
#include <QImage>
#include <QPushButton>
#include <QString>

#include <optional>

class QSignalMapper;

// A side or tab button of the start screen, built from a "button" or "tab" element of the
// layout: a normal picture, a hover and a selected picture (derived from the normal one
// with less saturation when the layout names none) and an overlay drawn on top, usually
// the caption as a picture. Without pictures it is a flat button with its caption.
class ETStartScreenButton : public QPushButton
{
    Q_OBJECT

public:
    ETStartScreenButton(QWidget *parent, const QDomElement &element);
    ~ETStartScreenButton() override;

    // A button of a row (side column or tabs) at its natural size whose click the mapper
    // reports as the index; the first of a row starts selected.
    static ETStartScreenButton *createInRow(QWidget *parent, const QDomElement &element, QSignalMapper *mapper,
                                            int index);

    void setActive(bool active);
    bool isActive() const { return m_selected; }
    bool isHovered() const { return m_hover; }

    // The picture painted in the current state; null when the push button paints itself.
    QImage currentPicture() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void popCursors();
    // The hover or selected picture, made when first painted or asked for: most of them are
    // never seen, or only long after the start.
    QImage statePicture(std::optional<QImage> &picture, const QString &name, double saturation) const;

    // The normal picture as read, before any scaling; the faded ones derive from it.
    QImage m_source;
    QImage m_normal;
    QString m_hoverName;
    QString m_selectedName;
    mutable std::optional<QImage> m_hoverPicture;
    mutable std::optional<QImage> m_selectedPicture;
    QImage m_overlay;
    QSize m_configuredSize;
    bool m_hover = false;
    bool m_selected = false;
    int m_cursorPushes = 0;
};
