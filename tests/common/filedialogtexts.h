#pragma once

#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTreeView>

namespace LumoTest {

// The texts of a file dialog's detail view that do not fit their column as drawn: the
// width of each shown size, type and date in the view's font, with the item's text margins,
// against the column's width, and each column's caption against its header section.
// "column: text" for each; empty when everything fits.
inline QStringList cutFileDialogTexts(QFileDialog *dialog)
{
    QStringList cut;
    auto *view = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
    if (!view || !view->model())
        return {QStringLiteral("no detail view")};
    const QFontMetrics metrics(view->font());
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    QAbstractItemModel *model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int column = 1; column < model->columnCount(root); ++column) {
        if (view->isColumnHidden(column))
            continue;
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        if (view->header()->sectionSize(column) < view->header()->sectionSizeHint(column))
            cut.append(caption + QStringLiteral(" (caption)"));
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QString text = model->index(row, column, root).data().toString();
            if (view->columnWidth(column) < metrics.horizontalAdvance(text) + margins)
                cut.append(caption + QStringLiteral(": ") + text);
        }
    }
    return cut;
}

} // namespace LumoTest
