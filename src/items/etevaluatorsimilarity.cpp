#include "items/etevaluatorsimilarity.h"

#include "items/etclusterleaf.h"
#include "items/etclusternode.h"

#include <QDebug>

ETEvaluatorSimilarity::ETEvaluatorSimilarity(double weight, int option)
    : ETEvaluatorAbstract(weight)
    , m_option(option)
    , m_tester(3)
{
}

long double ETEvaluatorSimilarity::evaluate(ETClusterLeaf *leaf)
{
    if (m_option == 0 || !leaf || !leaf->parent())
        return 0;
    // Each leaf looks only at the ones after it, so every pair of siblings is compared once.
    const QList<ETClusterLeaf *> all = leaf->parent()->leaves(false);
    const qsizetype position = all.indexOf(leaf);
    for (qsizetype i = position + 1; position >= 0 && i < all.size(); ++i) {
        ETClusterLeaf *other = all.at(i);
        if (!other->isLeaf()) {
            qWarning() << "Warning: ETEvaluatorSimilarity::evaluate: 'other' ist kein leaf!";
            continue;
        }
        const double distance = m_tester.distance(leaf->picture(), other->picture(), leaf->measures(), other->measures());
        if (distance < SimilarBelow)
            leaf->addSimilar(other, distance);
    }
    return 0;
}

void ETEvaluatorSimilarity::askPixels(ETClusterLeaf *leaf, ETPictureMeasures::Asked *asked) const
{
    if (m_option == 0 || !leaf || !leaf->parent())
        return;
    // The leaf is compared with every sibling: with the later ones in its own turn, with the
    // earlier ones in theirs.
    for (const ETClusterLeaf *other : leaf->parent()->leaves(false)) {
        if (other != leaf && !m_tester.keepsDistance(leaf->picture(), other->picture())) {
            asked->copySide = m_tester.countCells();
            return;
        }
    }
}
