#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;

// The widgets that show one control of a screen controller (a combo box here, a button
// there). The group changes them together and picks its members of a Qt class by name.
// The widgets belong to their Qt parents; a destroyed member simply drops out.
class ETWidgetGroup
{
public:
    void append(QWidget *widget);
    QList<QWidget *> widgets() const;

    // The first member that inherits the class, or null.
    QWidget *findByClass(const char *className) const;

    void setEnabled(bool enabled);
    void update();
    void setFixedHeight(int height);

    // Check boxes become tristate exactly when the new state is partially checked.
    void setCheckState(Qt::CheckState state);
    void setTristateChecked(bool checked);

    void setComboIndex(int index);
    // Selects the item with exactly that text; no current item when there is none.
    void selectComboText(const QString &text);
    // Refills a combo box only when its items differ from the list; a box with a single
    // choice is disabled. A box that already holds the list and shows `current` ends the
    // walk: later members stay as they are.
    void setComboItems(const QStringList &items, const QString &current);

    void setTabText(int index, const QString &text);
    void setAmount(int value);
    void setQuality(int level);
    void setLabelText(const QString &text);
    QPushButton *pushButton() const;

private:
    QList<QWidget *> membersOf(const char *className) const;

    QList<QPointer<QWidget>> m_widgets;
};
