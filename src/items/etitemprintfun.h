#pragma once

#include "items/etorderableitem.h"

#include <QPointer>

#include <memory>

class ETOptimizeJob;
class ETPhotoFunModel;

// A designed photo product in the basket: it holds the document the editor handed over
// and answers the basket's questions from it (its catalogue product, the products and key
// accounts that fit, its order position and order text, the surcharges of premium
// templates). The heavy work is its preparation job, made on first request.
//
// The item owns the document and the job and frees both when it is destroyed, that is when
// its basket line goes.
class ETItemPrintFun : public ETOrderableItem
{
    Q_OBJECT

public:
    ETItemPrintFun(const QString &visibleDescription, ETPhotoFunModel *model, int id = -1);
    ~ETItemPrintFun() override;

    bool containsId(int id) const override;
    bool copyToPool(bool inBackground) override;
    QImage fullImage() override;
    QImage scaledImage(const QSize &size) override;
    // The kind's job, created on first call and kept.
    ETOptimizeJob *optimizeJob() override;
    bool isValid() override;
    ETProductAbstract *product() const override;
    bool supportsKeyAccount(int keyAccountId) override;
    // An "orderposition" with the item's attributes, then the job's parts under it.
    void writeOrderXml(QDomDocument &document, QDomNode parent, int quantity, ETProductAbstract *product,
                       int position) override;
    QStringList orderTextLines() override;
    QStringList orderHtmlLines(const QString &fileName) override;
    QString surchargeRows(const QString &rowColor, int quantity) override;
    // -1 when a premium content used has no price.
    int surchargeSum() override;
    double resolutionRatio(ETProductAbstract *product) override;

    // The catalogue product the document is an instance of; null when the catalogue has none.
    virtual ETProductAbstract *productOfModel() const = 0;
    // Null once the document is gone.
    ETPhotoFunModel *model() const;
    // Gives the document back to the caller, who owns it from then on (an item the basket
    // refused); the item is left without one.
    ETPhotoFunModel *takeModel();
    // Whether the job exists yet.
    bool hasOptimizeJob() const { return m_job != nullptr; }

protected:
    void createIcon() override;
    virtual ETOptimizeJob *createJob() = 0;
    // Lets the job add its parts under the order position.
    virtual void writeJobParts(QDomDocument &document, QDomElement orderPosition) = 0;

private:
    QPointer<ETPhotoFunModel> m_model;
    std::unique_ptr<ETOptimizeJob> m_job;
};
