#pragma once

#include "order/etoptimizejob.h"

#include <optional>

class ETItemCard;

// The preparation of a greeting card: its first page painted into one JPEG of the card
// product's print size.
class ETOptimizeJobCard : public ETOptimizeJob
{
    Q_OBJECT

public:
    explicit ETOptimizeJobCard(ETItemCard *item);

    ETItemCard *item() const { return m_item; }

    bool prepareHeavyStuff(bool useOriginalFiles) override;
    int steps() const override { return 1; }
    QList<QFileInfo> files() const override;
    QString toOrderTxt(int *fileCounter, int *textCounter, int *pdfCounter) override;
    void buildZARO(QDomDocument &document, QDomElement parent, int *partCounter) override;

    // "I.jpg" made unique in the pool, chosen on first call.
    QFileInfo poolFile();

private:
    ETItemCard *m_item;
    std::optional<QFileInfo> m_poolFile;
};
