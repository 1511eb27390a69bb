#include "items/etrankinggenerator.h"

#include "core/etuserprogress.h"
#include "items/etclusterleaf.h"
#include "items/etclusternode.h"
#include "items/etevaluatorabstract.h"

#include <algorithm>

ETRankingGenerator::ETRankingGenerator(QObject *parent)
    : QObject(parent)
{
}

ETRankingGenerator::~ETRankingGenerator()
{
    qDeleteAll(m_evaluators);
}

void ETRankingGenerator::addEvaluator(ETEvaluatorAbstract *evaluator)
{
    m_evaluators.append(evaluator);
}

void ETRankingGenerator::removeEvaluator(ETEvaluatorAbstract *evaluator)
{
    m_evaluators.removeAll(evaluator);
}

void ETRankingGenerator::setEvaluators(const QList<ETEvaluatorAbstract *> &evaluators)
{
    m_evaluators = evaluators;
}

bool ETRankingGenerator::rankLessThan(const ETClusterLeaf *a, const ETClusterLeaf *b)
{
    return a->totalScore() < b->totalScore();
}

QList<ETClusterLeaf *> ETRankingGenerator::rank(ETClusterNode *root)
{
    if (!root)
        return {};
    const QList<ETClusterLeaf *> leaves = root->leaves(false);
    if (m_progress) {
        m_progress->setLabelText(tr("Bilder werden bewertet..."));
        m_progress->setMaximum(int(leaves.size()));
        m_progress->setProgress(0);
    }
    QList<ETClusterLeaf *> ranked;
    ranked.reserve(leaves.size());
    for (ETClusterLeaf *leaf : leaves) {
        leaf->setEvaluationScore(double(evaluateAll(m_evaluators, leaf, true)));
        ranked.append(leaf);
        if (m_progress) {
            m_progress->increaseProgress();
            if (m_progress->wasCanceled())
                return {};
        }
    }
    for (ETClusterLeaf *leaf : leaves)
        leaf->computeSimilarityScore();
    std::stable_sort(ranked.begin(), ranked.end(), rankLessThan);
    return ranked;
}
