/*
 * Passes one change on to several widgets of different classes. The setters go through
 * membersOf(), which filters the living widgets by Qt class name, and then cast to that class.
 * Members that already show the wanted value are mostly left alone. Where no member fits, a setter
 * does nothing.
 */
#include "ui/etwidgetgroup.h"

#include "ui/etamountlineedit.h"
#include "ui/etqualitylight.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

void selectExactText(QComboBox *box, const QString &text)
{
    // findText() returns -1 when nothing matches, which leaves the box without a current item.
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Order counts too: the same texts in another sequence are a different list.
bool holdsItems(const QComboBox *box, const QStringList &items)
{
    if (box->count() != items.size())
        return false;
    for (int i = 0; i < items.size(); ++i) {
        if (box->itemText(i) != items.at(i))
            return false;
    }
    return true;
}

} // namespace

void ETWidgetGroup::append(QWidget *widget)
{
    m_widgets.append(widget);
}

QList<QWidget *> ETWidgetGroup::widgets() const
{
    QList<QWidget *> result;
    // Destroyed widgets leave null pointers in m_widgets, skipped here. The order of appending is
    // kept, and findByClass() depends on it for its first member.
    for (const QPointer<QWidget> &widget : m_widgets) {
        if (widget)
            result.append(widget);
    }
    return result;
}

QList<QWidget *> ETWidgetGroup::membersOf(const char *className) const
{
    QList<QWidget *> result;
    for (QWidget *widget : widgets()) {
        // Subclasses match as well. The callers cast statically, so the class name they pass has
        // to be the one they cast to.
        if (widget->inherits(className))
            result.append(widget);
    }
    return result;
}

QWidget *ETWidgetGroup::findByClass(const char *className) const
{
    const QList<QWidget *> members = membersOf(className);
    return members.isEmpty() ? nullptr : members.first();
}

void ETWidgetGroup::setEnabled(bool enabled)
{
    for (QWidget *widget : widgets())
        widget->setEnabled(enabled);
}

void ETWidgetGroup::update()
{
    for (QWidget *widget : widgets())
        widget->update();
}

void ETWidgetGroup::setFixedHeight(int height)
{
    for (QWidget *widget : widgets())
        widget->setFixedHeight(height);
}

void ETWidgetGroup::setCheckState(Qt::CheckState state)
{
    for (QWidget *widget : membersOf("QCheckBox")) {
        auto *box = static_cast<QCheckBox *>(widget);
        if (box->checkState() == state)
            continue;
        // Taking tristate away with a plain state keeps the user from clicking back to the partial
        // one.
        box->setTristate(state == Qt::PartiallyChecked);
        box->setCheckState(state);
    }
}

void ETWidgetGroup::setTristateChecked(bool checked)
{
    setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void ETWidgetGroup::setComboIndex(int index)
{
    for (QWidget *widget : membersOf("QComboBox")) {
        auto *box = static_cast<QComboBox *>(widget);
        if (box->currentIndex() != index)
            box->setCurrentIndex(index);
    }
}

void ETWidgetGroup::selectComboText(const QString &text)
{
    for (QWidget *widget : membersOf("QComboBox")) {
        auto *box = static_cast<QComboBox *>(widget);
        if (box->currentText() != text)
            selectExactText(box, text);
    }
}

void ETWidgetGroup::setComboItems(const QStringList &items, const QString &current)
{
    for (QWidget *widget : membersOf("QComboBox")) {
        auto *box = static_cast<QComboBox *>(widget);
        // Compared before anything changes, so a box with the right items but another selection is
        // not refilled and only gets its current text changed.
        const bool holdsList = holdsItems(box, items);
        if (holdsList && box->currentText() == current)
            return;
        if (!holdsList) {
            box->clear();
            box->addItems(items);
            // The enabled state is set only along with a refill; a box that already holds the list
            // keeps whatever setEnabled() gave it.
            box->setEnabled(items.size() > 1);
        }
        // An empty `current` means no wish, not a search for an empty item.
        if (!current.isEmpty())
            selectExactText(box, current);
    }
}

void ETWidgetGroup::setTabText(int index, const QString &text)
{
    for (QWidget *widget : membersOf("QTabWidget")) {
        auto *tabs = static_cast<QTabWidget *>(widget);
        // Index 2 needs at least three tabs; smaller tab widgets are passed over.
        if (tabs->count() > index)
            tabs->setTabText(index, text);
    }
}

void ETWidgetGroup::setAmount(int value)
{
    for (QWidget *widget : membersOf("ETAmountLineEdit")) {
        auto *amount = static_cast<ETAmountLineEdit *>(widget);
        if (amount->value() != value)
            amount->setValue(value);
    }
}

void ETWidgetGroup::setQuality(int level)
{
    for (QWidget *widget : membersOf("ETQualityLight"))
        static_cast<ETQualityLight *>(widget)->displayQuality(level);
}

void ETWidgetGroup::setLabelText(const QString &text)
{
    // Only the first label changes, unlike the setters that walk over all members.
    if (auto *label = static_cast<QLabel *>(findByClass("QLabel")))
        label->setText(text);
}

QPushButton *ETWidgetGroup::pushButton() const
{
    return static_cast<QPushButton *>(findByClass("QPushButton"));
}
