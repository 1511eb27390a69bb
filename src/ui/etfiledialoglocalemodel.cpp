/*
 * Rewrites the size, type and date texts of a file system model for a chosen locale. data() passes
 * other roles and columns through, asks the source model for the file behind the index and formats
 * the text itself. A name from ownTypeName() takes precedence over the type text of the source.
 */
#include "ui/etfiledialoglocalemodel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>

ETFileDialogLocaleModel::ETFileDialogLocaleModel(const QLocale &locale, QObject *parent)
    : QIdentityProxyModel(parent)
    , m_locale(locale)
{
}

QString ETFileDialogLocaleModel::ownTypeName(const QString &suffix)
{
    // Lower case first, so the suffix QPB is recognised as well.
    const QString lower = suffix.toLower();
    if (lower == QLatin1String("qpb") || lower == QLatin1String("qpc") || lower == QLatin1String("qpg"))
        return tr("lumo-Projekt");
    if (lower == QLatin1String("pbf"))
        return tr("älteres lumo-Fotobuch");
    return QString();
}

QVariant ETFileDialogLocaleModel::data(const QModelIndex &index, int role) const
{
    const int column = index.column();
    if (role != Qt::DisplayRole || (column != kSizeColumn && column != kTypeColumn && column != kTimeColumn))
        return QIdentityProxyModel::data(index, role);
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (!files)
        return QIdentityProxyModel::data(index, role);
    // fileInfo() expects an index of the source model, so the proxy index must be mapped first.
    const QFileInfo info = files->fileInfo(mapToSource(index));
    if (column == kTimeColumn)
        return m_locale.toString(info.lastModified(), QLocale::ShortFormat);
    if (column == kTypeColumn) {
        // A folder named like a project, say album.qpb, keeps the type text of the source model.
        const QString own = info.isDir() ? QString() : ownTypeName(info.suffix());
        return own.isEmpty() ? QIdentityProxyModel::data(index, role) : QVariant(own);
    }
    return info.isDir() ? QString() : m_locale.formattedDataSize(info.size());
}
