#pragma once

#include "order/etoptimizejob.h"

#include <QList>

class ETItemCard;

// The preparation of a greeting card: each page (one side of the printed sheet; a folding
// card has its outside and its inside) painted into one JPEG of the card product's print
// size, the first page's file first.
class ETOptimizeJobCard : public ETOptimizeJob
{
    Q_OBJECT

public:
    explicit ETOptimizeJobCard(ETItemCard *item);

    ETItemCard *item() const { return m_item; }

    bool prepareHeavyStuff(bool useOriginalFiles) override;
    int steps() const override;
    QList<QFileInfo> files() const override;
    QString toOrderTxt(int *fileCounter, int *textCounter, int *pdfCounter) override;
    void buildZARO(QDomDocument &document, QDomElement parent, int *partCounter) override;

    // The file of the page (the first one without an argument): "I.jpg" made unique in the
    // pool, chosen on first call.
    QFileInfo poolFile(int page = 0);

private:
    int pageCount() const;

    ETItemCard *m_item;
    QList<QFileInfo> m_poolFiles;
};
