#pragma once

#include "order/etoptimizejob.h"

class ETItemPrintFun;

// A job made of child jobs, one per part of a designed product to prepare; it owns its
// children. The product item whose document is prepared is named, not owned.
class ETOptimizeJobCompositum : public ETOptimizeJob
{
    Q_OBJECT

public:
    explicit ETOptimizeJobCompositum(ETItemPrintFun *item);
    ~ETOptimizeJobCompositum() override;

    ETItemPrintFun *item() const { return m_item; }
    const QList<ETOptimizeJob *> &children() const { return m_children; }

    // Runs the children that still need work; prepared only when every child succeeded.
    bool run(bool useOriginalFiles) override;
    int steps() const override;
    void setPrepared(bool prepared) override;

    // The parts of the product under its order position.
    virtual void buildPartsElement(QDomDocument &document, QDomElement orderPosition);

protected:
    void addChild(ETOptimizeJob *child);

private:
    ETItemPrintFun *m_item;
    QList<ETOptimizeJob *> m_children;
};
