#include "order/etoptimizejob.h"

bool ETOptimizeJob::run(bool useOriginalFiles)
{
    if (isSkipped() || isPrepared())
        return true;
    if (!prepareHeavyStuff(useOriginalFiles))
        return false;
    setPrepared(true);
    emit didSomeHeavyStuff();
    return true;
}

bool ETOptimizeJob::prepareHeavyStuff(bool)
{
    return true;
}

QString ETOptimizeJob::toOrderTxt(int *, int *, int *)
{
    return QString();
}

void ETOptimizeJob::buildZARO(QDomDocument &, QDomElement, int *)
{
}

QString ETOptimizeJob::orderLine(const QString &key, int index, const QString &value)
{
    return index >= 1 ? QStringLiteral("%1%2=%3").arg(key).arg(index).arg(value) : QStringLiteral("%1=%2").arg(key, value);
}

QString ETOptimizeJob::orderLine(const QString &key, int index, int value)
{
    return orderLine(key, index, QString::number(value));
}
