#pragma once

#include "items/etpicturemeasures.h"

#include <QList>
#include <QObject>

class ETClusterLeaf;
class ETClusterNode;
class ETEvaluatorAbstract;
class ETUserProgress;

// Rates every leaf of a capture-time cluster tree with a list of evaluators and orders the
// leaves from worst to best by their total score. Owns its evaluators. The progress shows
// the rating and lets the user cancel it.
class ETRankingGenerator : public QObject
{
    Q_OBJECT

public:
    explicit ETRankingGenerator(QObject *parent = nullptr);
    ~ETRankingGenerator() override;

    // The generator takes ownership.
    void addEvaluator(ETEvaluatorAbstract *evaluator);
    // Takes every occurrence off the list without deleting it.
    void removeEvaluator(ETEvaluatorAbstract *evaluator);
    // Replaces the list; the old evaluators are not deleted.
    void setEvaluators(const QList<ETEvaluatorAbstract *> &evaluators);
    const QList<ETEvaluatorAbstract *> &evaluators() const { return m_evaluators; }
    // Not owned; none shows nothing and never cancels.
    void setProgressDialogController(ETUserProgress *progress) { m_progress = progress; }

    // The leaves under the root, worst first; leaves of equal total score keep the tree's
    // order. Empty when the user cancelled; scores set until then stay. With an evaluator
    // that looks at siblings, the other evaluators measure a group's pictures before its
    // first leaf is rated, so that each picture is decoded once for all of them.
    QList<ETClusterLeaf *> rank(ETClusterNode *root);

    // What rating the leaf would read of its picture's pixels, by all evaluators together
    // (ETEvaluatorAbstract::askPixels).
    ETPictureMeasures::Asked pixelsAsked(ETClusterLeaf *leaf) const;

    static bool rankLessThan(const ETClusterLeaf *a, const ETClusterLeaf *b);

private:
    QList<ETEvaluatorAbstract *> m_evaluators;
    ETUserProgress *m_progress = nullptr;
};
