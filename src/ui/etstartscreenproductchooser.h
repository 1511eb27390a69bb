#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;

// The choice among the products of a "newgroup" start action: one radio button per id
// that names something, products that cannot be picked up at a store marked with "(*)"
// when store delivery is offered at all.
class ETStartScreenProductChooser : public QDialog
{
    Q_OBJECT

public:
    explicit ETStartScreenProductChooser(const QString &idText);

    // The id of the checked entry; empty when none is checked.
    QString selectedId() const;
    QButtonGroup *buttons() const { return m_buttons; }
    bool hasFootnote() const { return m_footnote; }

    // Runs the dialog; the chosen id, or empty when cancelled or nothing was checked.
    static QString choose(const QString &idText);

    // Display name of an id of the group; empty when it names nothing.
    static QString displayName(const QString &id);

    // Free height between the last entry and the buttons.
    static constexpr int ButtonGap = 10;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList m_ids;
    QButtonGroup *m_buttons;
    bool m_footnote = false;
};
