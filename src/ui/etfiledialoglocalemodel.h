#pragma once

#include <QIdentityProxyModel>
#include <QLocale>

// Qt's own file dialog writes sizes and dates in the system's locale, which on a desktop
// left at "C" gives "Dec" and "1.5 KiB" beside the program's German texts. This proxy
// writes them in the program's locale instead, and names the program's own project files
// by their type also where the desktop does not know it (it would take a project for the
// XML or SVG file its content looks like); everything else passes through.
class ETFileDialogLocaleModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit ETFileDialogLocaleModel(const QLocale &locale, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The type name of the program's own files by their suffix; empty for other files. The
    // names are those the installed file types give the desktop.
    static QString ownTypeName(const QString &suffix);

    // The columns of QFileSystemModel.
    static constexpr int kSizeColumn = 1;
    static constexpr int kTypeColumn = 2;
    static constexpr int kTimeColumn = 3;

private:
    QLocale m_locale;
};
