#pragma once

#include "items/etclusteritem.h"
#include "items/etpicturemeasures.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <optional>

// One picture in the cluster tree with its scores: the evaluation score the ranking gives
// it and a similarity score computed from the pictures found to look like it. The total,
// evaluation score + 100 × similarity score, orders the leaves.
class ETClusterLeaf : public ETClusterItem
{
public:
    ETClusterLeaf(ETClusterNode *parent, ETImage *picture);
    ~ETClusterLeaf() override;

    bool isLeaf() const override { return true; }
    bool holdsLeaves() const override { return false; }
    ETImageList images() const override;
    QList<ETClusterLeaf *> leaves(bool onlyActive) const override;
    ETClusterNode *nodeOf(ETImage *picture) const override;
    // Active while the picture exists and can be loaded.
    void updateActive() override;

    ETImage *picture() const { return m_picture; }
    bool isActive() const { return m_active; }
    // Active only when asked and the picture is valid.
    void setActive(bool on);
    // The measures of the picture's pixels taken beforehand away from the window's thread, by
    // which the evaluators rate the leaf; null without any, when they read the picture.
    const ETPictureMeasures *measures() const { return m_measures ? &*m_measures : nullptr; }
    void setMeasures(const ETPictureMeasures &measures) { m_measures = measures; }
    double evaluationScore() const { return m_evaluationScore; }
    void setEvaluationScore(double score) { m_evaluationScore = score; }
    double similarityScore() const { return m_similarityScore; }
    double totalScore() const { return m_evaluationScore + 100.0 * m_similarityScore; }

    // Enters the pair into both leaves' similar lists; a pair already entered keeps its
    // first distance.
    void addSimilar(ETClusterLeaf *other, double distance);
    // The similar pictures with their distances, in the order they were entered.
    const QList<QPair<ETClusterLeaf *, double>> &similarList() const { return m_similar; }
    // From the similar list: a leaf gains against look-alikes it beats and loses against
    // those that beat it, much more so for near-copies (similarity above 0.9).
    void computeSimilarityScore();
    // Whether this leaf beats the other on the evaluation score; on equal scores the
    // earlier picture wins, and of two taken at the same second neither does.
    bool winsAgainst(const ETClusterLeaf *other) const;

    // The parent's children when the parent holds leaves, else none.
    QList<ETClusterLeaf *> siblings() const;
    // How many of the leaves have a strictly lower total score.
    int countLower(const QList<ETClusterLeaf *> &leaves) const;
    // Whether the leaf's place among its siblings, 1 - lower / siblings (0.5 without
    // siblings), is below the fraction: the best of n has 1 / n, the worst 1.
    bool isInTopFraction(double fraction) const;
    // 1 for the best; tied leaves share the worse place; 1 without siblings.
    int placeAmongSiblings() const;

private:
    ETImage *m_picture;
    std::optional<ETPictureMeasures> m_measures;
    bool m_active = false;
    double m_evaluationScore = 0;
    double m_similarityScore = 0;
    QList<QPair<ETClusterLeaf *, double>> m_similar;
    QHash<const ETClusterLeaf *, qsizetype> m_similarIndex;
};
