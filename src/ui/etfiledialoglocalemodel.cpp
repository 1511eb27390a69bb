#include "ui/etfiledialoglocalemodel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>

ETFileDialogLocaleModel::ETFileDialogLocaleModel(const QLocale &locale, QObject *parent)
    : QIdentityProxyModel(parent)
    , m_locale(locale)
{
}

QVariant ETFileDialogLocaleModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || (index.column() != kSizeColumn && index.column() != kTimeColumn))
        return QIdentityProxyModel::data(index, role);
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (!files)
        return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    if (index.column() == kTimeColumn)
        return m_locale.toString(info.lastModified(), QLocale::ShortFormat);
    return info.isDir() ? QString() : m_locale.formattedDataSize(info.size());
}
