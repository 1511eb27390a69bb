#include "items/etrankinggenerator.h"

#include "core/etuserprogress.h"
#include "items/etclusterleaf.h"
#include "items/etclusternode.h"
#include "items/etevaluatorabstract.h"
#include "items/etimagecache.h"

#include <QSet>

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

ETPictureMeasures::Asked ETRankingGenerator::pixelsAsked(ETClusterLeaf *leaf) const
{
    ETPictureMeasures::Asked asked;
    for (const ETEvaluatorAbstract *evaluator : m_evaluators)
        evaluator->askPixels(leaf, &asked);
    return asked;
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
    // The thumbnails of the rated pictures come from the rating's own decodes, which make them
    // from the picture they measure: their loads waiting in the loader thread are held while
    // the rating runs (they would decode every picture a second time meanwhile).
    QList<ETImage *> pictures;
    for (const ETClusterLeaf *leaf : leaves) {
        if (leaf->picture() && !leaf->measures())
            pictures.append(leaf->picture());
    }
    const ETImageCache::HeldThumbnails thumbnailLoads(pictures);
    QList<ETEvaluatorAbstract *> ownPicture;
    bool comparing = false;
    for (ETEvaluatorAbstract *evaluator : m_evaluators) {
        if (evaluator->looksAtSiblings())
            comparing = true;
        else
            ownPicture.append(evaluator);
    }
    QSet<const ETClusterNode *> measuredGroups;
    QList<ETClusterLeaf *> ranked;
    ranked.reserve(leaves.size());
    for (ETClusterLeaf *leaf : leaves) {
        // A leaf compared with its later siblings needs their pictures before their turn:
        // their own measures are taken first, so that one decode of each picture serves its
        // measures and the comparisons alike. The measures are kept in the photos, so the
        // evaluation in turn finds them.
        ETClusterNode *group = leaf->parent();
        if (comparing && !ownPicture.isEmpty() && group && !measuredGroups.contains(group)) {
            measuredGroups.insert(group);
            for (ETClusterLeaf *sibling : group->leaves(false)) {
                for (ETEvaluatorAbstract *evaluator : ownPicture)
                    evaluator->evaluate(sibling);
                if (m_progress && m_progress->wasCanceled())
                    return {};
            }
        }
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
