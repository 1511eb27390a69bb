#pragma once

#include "ui/etpushbuttonimages.h"

#include <QPushButton>

#include <functional>

class QAction;
class QKeyEvent;
class QPainter;

// The program's push button. It can show four pictures instead of Qt's button face,
// shows a pointing hand while the mouse is over it, tells its owner when the mouse enters
// and leaves, and can be bound to a QAction whose enabled state (and, without pictures,
// text and tool tip) it follows and which it triggers when clicked.
class ETPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ETPushButton(QWidget *parent = nullptr);
    ETPushButton(QWidget *parent, QAction *action);
    // Takes back the override cursors the button pushed.
    ~ETPushButton() override;

    // The id that mouseOver(int) carries; 0 until the owner sets one.
    void setId(int id) { m_id = id; }
    int id() const { return m_id; }

    void setImages(const ETPushButtonImages &images);
    // The normal picture now, the others from `complete` when one of them is first drawn or
    // the pictures are asked for: a page of picture buttons shows their normal faces only.
    void setImages(const ETPushButtonImages &images, std::function<void(ETPushButtonImages &)> complete);
    // Loads the head-bar picture set of the name (ETPushButtonImages::fromName).
    void setImageName(const QString &name);
    bool hasImages() const { return m_hasImages; }
    const ETPushButtonImages &images() const;
    bool isHovered() const { return m_hover; }

    // Replaces every action of the button by this one.
    virtual void setAction(QAction *action);
    virtual void updateFromAction(QAction *action);

    QSize sizeHint() const override;

    // Shared with the start screen's picture buttons, which paint their own face too.
    // Clicks the button for Return and Enter; true when the key was one of them.
    static bool pressOnReturn(QAbstractButton *button, QKeyEvent *event);
    // Frames the button when it has the focus and the keyboard moved it there.
    static void paintKeyboardFocus(QPainter &painter, const QWidget *button);

public slots:
    // Disabling a button under the mouse takes back its pointing hand at once.
    virtual void setEnabled(bool enabled);
    virtual void actionChanged();

signals:
    void mouseOver(int id);
    void mouseOut();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    const QImage &currentImage() const;
    // Pops the override cursors this button pushed; with `announce` each pop emits mouseOut().
    void restoreCursors(bool announce);

    mutable ETPushButtonImages m_images;
    mutable std::function<void(ETPushButtonImages &)> m_completeImages;
    bool m_hasImages = false;
    bool m_hover = false;
    int m_overrideCursors = 0;
    int m_id = 0;
};
