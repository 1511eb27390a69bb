#pragma once

#include "items/etpicturemeasures.h"

#include <QList>

class ETClusterLeaf;

// One measure of how good a picture is, for the ranking of the leaves of a capture-time
// cluster tree. Each evaluator keeps its raw measure in the photo's stored data, so a
// picture is measured once; a picture that cannot be measured scores 0 and stores nothing,
// so it is tried again next time. A leaf that holds measures taken beforehand
// (ETClusterLeaf::measures) is rated by them: its picture is not read then.
class ETEvaluatorAbstract
{
public:
    explicit ETEvaluatorAbstract(double weight);
    virtual ~ETEvaluatorAbstract();

    ETEvaluatorAbstract(const ETEvaluatorAbstract &) = delete;
    ETEvaluatorAbstract &operator=(const ETEvaluatorAbstract &) = delete;

    // The base scores nothing.
    virtual long double evaluate(ETClusterLeaf *leaf);
    // Adds what evaluating the leaf would read of its picture's pixels, as far as the photo
    // keeps no measure of it yet, so that it can be measured beforehand away from the window's
    // thread (ETClusterLeaf::setMeasures); the base reads nothing.
    virtual void askPixels(ETClusterLeaf *leaf, ETPictureMeasures::Asked *asked) const;
    // Only the similarity evaluator has an option; the others ignore it.
    virtual void setOption(int option);
    // Whether evaluating a leaf looks at the pictures of its siblings as well; the base
    // looks at the leaf's own picture only.
    virtual bool looksAtSiblings() const;
    long double weightedEvaluate(ETClusterLeaf *leaf);

    // May be changed after construction.
    double weight;
};

// The sum, in list order, of every evaluator's weighted (or plain) score of the leaf.
long double evaluateAll(const QList<ETEvaluatorAbstract *> &evaluators, ETClusterLeaf *leaf, bool weighted);
