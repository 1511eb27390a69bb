#include "order/etoptimizejobcompositum.h"

ETOptimizeJobCompositum::ETOptimizeJobCompositum(ETItemPrintFun *item)
    : m_item(item)
{
}

ETOptimizeJobCompositum::~ETOptimizeJobCompositum()
{
    qDeleteAll(m_children);
}

void ETOptimizeJobCompositum::addChild(ETOptimizeJob *child)
{
    if (child)
        m_children.append(child);
}

bool ETOptimizeJobCompositum::run(bool useOriginalFiles)
{
    if (isSkipped() || isPrepared())
        return true;
    for (ETOptimizeJob *child : std::as_const(m_children)) {
        if (!child->run(useOriginalFiles))
            return false;
    }
    ETOptimizeJob::setPrepared(true);
    emit didSomeHeavyStuff();
    return true;
}

int ETOptimizeJobCompositum::steps() const
{
    int total = 0;
    for (const ETOptimizeJob *child : m_children)
        total += child->steps();
    return total;
}

void ETOptimizeJobCompositum::setPrepared(bool prepared)
{
    ETOptimizeJob::setPrepared(prepared);
    for (ETOptimizeJob *child : std::as_const(m_children))
        child->setPrepared(prepared);
}

void ETOptimizeJobCompositum::buildPartsElement(QDomDocument &, QDomElement)
{
}
