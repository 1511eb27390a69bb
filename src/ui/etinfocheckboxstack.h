#pragma once

#include <QMap>
#include <QWidget>

class ETInfoCheckBox;
class QVBoxLayout;

// The steps of burning an order CD, one line per step bit, top to bottom in ascending bit
// order; the burn reports the begin and end of each step.
class ETInfoCheckBoxStack : public QWidget
{
    Q_OBJECT

public:
    ETInfoCheckBoxStack(QWidget *parent, const QString &objectName);

    // Lists the steps of the mask; the first step (bit 1) is always listed. Lines of an
    // earlier call are removed.
    void setSteps(uint steps);

    // The line of a step bit, or null.
    ETInfoCheckBox *line(uint step) const;
    QList<ETInfoCheckBox *> lines() const;

public slots:
    void beginAction(uint step);
    void endAction(uint step);

private:
    QMap<uint, QString> m_names;
    QMap<uint, ETInfoCheckBox *> m_lines;
    QVBoxLayout *m_layout;
};
