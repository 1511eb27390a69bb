/*
 * Extends the string list model so that each entry names a font family and is drawn in it. The
 * entries live in the base class; only the font role is answered here, from the entry's own text.
 */
#include "ui/etstringlistmodel.h"

#include <QFont>
#include <QFontDatabase>

ETStringListModel::ETStringListModel(QObject *parent)
    : QStringListModel(parent)
{
}

void ETStringListModel::setFontFamilies()
{
    static const QStringList excluded = {
        QStringLiteral("Script"),   QStringLiteral("Roman"),
        QStringLiteral("Symbol"),   QStringLiteral("Modern"),
        QStringLiteral("Fixedsys"), QStringLiteral("DejaVuSansCondensedOblique"),
        QStringLiteral("Fiolex Girls"), QStringLiteral("FineHand Standard"),
        QStringLiteral("System"),
    };
    QStringList families;
    for (const QString &family : QFontDatabase::families()) {
        // Only a name that matches exactly, case included, is left out.
        if (!excluded.contains(family, Qt::CaseSensitive))
            families.append(family);
    }
    setStringList(families);
}

void ETStringListModel::addEntry(bool atFront, const QString &text)
{
    // The row is fixed before the insertion, while rowCount() is still the position behind the
    // last entry; setData() then fills the blank row.
    const int row = atFront ? 0 : rowCount();
    insertRows(row, 1);
    setData(index(row), text);
}

QModelIndex ETStringListModel::indexOf(const QString &text) const
{
    const int row = stringList().indexOf(text);
    return row < 0 ? QModelIndex() : index(row);
}

QVariant ETStringListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::FontRole)
        return QFont(QStringListModel::data(index, Qt::DisplayRole).toString());
    return QStringListModel::data(index, role);
}
