#pragma once

#include "items/etautosimilaritytester.h"
#include "items/etevaluatorabstract.h"

// Scores nothing itself: it records which later siblings of a leaf look like it (a 3 by 3
// tester distance below 0.35), from which each leaf's similarity score is computed once
// every leaf has been evaluated. An option of 0 switches it off.
class ETEvaluatorSimilarity : public ETEvaluatorAbstract
{
public:
    static constexpr double SimilarBelow = 0.35;

    ETEvaluatorSimilarity(double weight, int option);

    long double evaluate(ETClusterLeaf *leaf) override;
    // The small copy of a picture compared with a sibling whose distance is not kept yet.
    void askPixels(ETClusterLeaf *leaf, ETPictureMeasures::Asked *asked) const override;
    void setOption(int option) override { m_option = option; }
    bool looksAtSiblings() const override { return m_option != 0; }

private:
    int m_option;
    ETAutoSimilarityTester m_tester;
};
