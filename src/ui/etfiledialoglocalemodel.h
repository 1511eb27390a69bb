#pragma once

#include <QIdentityProxyModel>
#include <QLocale>

// Qt's own file dialog writes sizes and dates in the system's locale, which on a desktop
// left at "C" gives "Dec" and "1.5 KiB" beside the program's German texts. This proxy
// writes them in the program's locale instead; everything else passes through.
class ETFileDialogLocaleModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit ETFileDialogLocaleModel(const QLocale &locale, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The columns of QFileSystemModel.
    static constexpr int kSizeColumn = 1;
    static constexpr int kTimeColumn = 3;

private:
    QLocale m_locale;
};
