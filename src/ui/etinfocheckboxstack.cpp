/*
 * Keeps a map from step bit to line: setSteps() fills it from a mask, and beginAction() and
 * endAction() look up their line there, so setSteps() has to come first.
 */
#include "ui/etinfocheckboxstack.h"

#include "ui/etinfocheckbox.h"

#include <QVBoxLayout>

ETInfoCheckBoxStack::ETInfoCheckBoxStack(QWidget *parent, const QString &objectName)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(objectName);
    m_names.insert(1, tr("Daten zusammenstellen"));
    m_names.insert(2, tr("Image erzeugen"));
    m_names.insert(4, tr("Laser kalibrieren"));
    m_names.insert(16, tr("Daten auf CD schreiben"));
    m_names.insert(32, tr("Session schliessen"));
    m_names.insert(64, tr("CD prüfen"));
    m_names.insert(128, tr("CD finalisieren"));
}

void ETInfoCheckBoxStack::setSteps(uint steps)
{
    // Deleting a widget also takes it out of the layout.
    qDeleteAll(m_lines);
    m_lines.clear();
    steps |= 1;
    for (uint bit = 1; steps != 0 && bit != 0; bit <<= 1) {
        if (!(steps & bit))
            continue;
        auto *line = new ETInfoCheckBox(m_names.value(bit), this);
        m_layout->addWidget(line);
        m_lines.insert(bit, line);
        steps &= ~bit;
    }
}

ETInfoCheckBox *ETInfoCheckBoxStack::line(uint step) const
{
    return m_lines.value(step);
}

QList<ETInfoCheckBox *> ETInfoCheckBoxStack::lines() const
{
    return m_lines.values();
}

void ETInfoCheckBoxStack::beginAction(uint step)
{
    ETInfoCheckBox *line = m_lines.value(step);
    // Steps that were not listed are ignored.
    if (!line)
        return;
    line->setFocus();
    line->setWorking();
}

void ETInfoCheckBoxStack::endAction(uint step)
{
    if (ETInfoCheckBox *line = m_lines.value(step))
        line->setDone(true);
}
