#include "order/etdvdoptions.h"

#include <QMap>

namespace {

// The lab's styles. 0 and 1 belong to no style; 0 stands for a name the lab does not know.
const QMap<QString, int> &dvdOptionsStyleTable()
{
    static const QMap<QString, int> table{
        {QStringLiteral("Beach"), 2},     {QStringLiteral("Birthday"), 3},  {QStringLiteral("Chillout"), 9},
        {QStringLiteral("Diashow"), 4},   {QStringLiteral("Fotoalbum"), 5}, {QStringLiteral("Paparazzi"), 6},
        {QStringLiteral("RandomCut"), 7}, {QStringLiteral("SimpleCut"), 8}, {QStringLiteral("Wedding"), 10},
    };
    return table;
}

} // namespace

ETDVDOptions::ETDVDOptions()
    : m_title(QObject::tr("Meine Bilder"))
{
}

int ETDVDOptions::styleNumberOf(const QString &name)
{
    return dvdOptionsStyleTable().value(name, 0);
}

QStringList ETDVDOptions::styleNames()
{
    return dvdOptionsStyleTable().keys();
}
