#pragma once

#include <QStringListModel>

// A list of font families, each entry shown in its own font.
class ETStringListModel : public QStringListModel
{
    Q_OBJECT

public:
    explicit ETStringListModel(QObject *parent = nullptr);

    // Replaces the list with the system's font families, less a few that are no text fonts.
    void setFontFamilies();
    void addEntry(bool atFront, const QString &text);
    // The first entry equal to the text; an invalid index when there is none.
    QModelIndex indexOf(const QString &text) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
