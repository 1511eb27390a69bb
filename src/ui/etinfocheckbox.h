#pragma once

#include <QWidget>

class QLabel;

// One line of a step list: a status icon beside the step's name. A line starts without
// icon (waiting), shows the running icon once the step begins and a tick once it is done.
class ETInfoCheckBox : public QWidget
{
    Q_OBJECT

public:
    enum State { Waiting, Working, Done };

    ETInfoCheckBox(const QString &text, QWidget *parent = nullptr);

    QString text() const;
    State state() const { return m_state; }

    // Shows the running icon and repaints it at once.
    void setWorking();
    // With true shows the done icon; false changes nothing.
    void setDone(bool done);

protected:
    // Clicks go on to the parent.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showIcon(const QString &resource);

    QLabel *m_icon;
    QLabel *m_text;
    State m_state = Waiting;
};
