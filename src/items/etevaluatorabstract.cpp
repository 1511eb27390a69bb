/*
 * Gives evaluators neutral defaults, so that a subclass overrides only what it needs, and adds up
 * the scores of several evaluators for one leaf.
 */
#include "items/etevaluatorabstract.h"

ETEvaluatorAbstract::ETEvaluatorAbstract(double weight)
    : weight(weight)
{
}

ETEvaluatorAbstract::~ETEvaluatorAbstract() = default;

long double ETEvaluatorAbstract::evaluate(ETClusterLeaf *)
{
    return 0;
}

void ETEvaluatorAbstract::askPixels(ETClusterLeaf *, ETPictureMeasures::Asked *) const
{
}

void ETEvaluatorAbstract::setOption(int)
{
}

bool ETEvaluatorAbstract::looksAtSiblings() const
{
    return false;
}

// Reads the weight at each call, so a changed weight takes effect at once.
long double ETEvaluatorAbstract::weightedEvaluate(ETClusterLeaf *leaf)
{
    return evaluate(leaf) * weight;
}

// An empty list gives 0.
long double evaluateAll(const QList<ETEvaluatorAbstract *> &evaluators, ETClusterLeaf *leaf, bool weighted)
{
    long double sum = 0;
    for (ETEvaluatorAbstract *evaluator : evaluators)
        sum += weighted ? evaluator->weightedEvaluate(leaf) : evaluator->evaluate(leaf);
    return sum;
}
