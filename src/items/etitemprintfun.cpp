/*
 * Answers the basket from a document and a job. Subclasses supply productOfModel, createJob and
 * writeJobParts, and the product, key account and order methods here build on them. The document
 * sits in a QPointer, so it may be deleted elsewhere first and then reads as null. Surcharges are
 * worked out afresh from the document's pages on each request.
 */
#include "items/etitemprintfun.h"

#include "catalog/etproductabstract.h"
#include "catalog/etproductcontent.h"
#include "catalog/etproductset.h"
#include "core/etxmlhelpers.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "order/etoptimizejob.h"
#include "templates/etphotofuntemplatelist.h"

namespace {

// The premium templates and contents the document's pages use, with their counts.
ETContentPriceMap printFunContentPrices(const ETPhotoFunModel *model)
{
    ETContentPriceMap prices;
    if (!model)
        return prices;
    ETPhotoFunTemplateList used;
    for (const ETPhotoFunPage *page : model->pages()) {
        for (ETPhotoFunTemplate *photoFunTemplate : page->background()->templates())
            used.append(photoFunTemplate);
    }
    // The set gathers the products of the templates found on all pages; only those that are
    // premium contents go into the map, each with its quantity.
    ETProductSet products;
    used.contentProducts(model->productType(), products);
    for (ETProductAbstract *product : products.products()) {
        if (auto *content = dynamic_cast<ETProductContent *>(product))
            prices.insert(content, products.quantity(product));
    }
    return prices;
}

} // namespace

ETItemPrintFun::ETItemPrintFun(const QString &visibleDescription, ETPhotoFunModel *model, int id)
    : ETOrderableItem(visibleDescription, id)
    , m_model(model)
{
}

ETItemPrintFun::~ETItemPrintFun()
{
    // The job names the item; it goes first.
    m_job.reset();
    // Null after takeModel or when the document was deleted elsewhere; deleting null does nothing.
    delete m_model.data();
}

ETPhotoFunModel *ETItemPrintFun::model() const
{
    return m_model.data();
}

ETPhotoFunModel *ETItemPrintFun::takeModel()
{
    ETPhotoFunModel *model = m_model.data();
    // Cleared so that the destructor no longer deletes the document. The parent is dropped below
    // for the same reason, as a QObject deletes its children.
    m_model.clear();
    if (model && model->parent() == this)
        model->setParent(nullptr);
    return model;
}

bool ETItemPrintFun::containsId(int) const
{
    return false;
}

bool ETItemPrintFun::copyToPool(bool)
{
    // The project file is in the pool's basket folder already.
    return true;
}

QImage ETItemPrintFun::fullImage()
{
    return QImage();
}

QImage ETItemPrintFun::scaledImage(const QSize &)
{
    return QImage();
}

ETOptimizeJob *ETItemPrintFun::optimizeJob()
{
    // Created here and not in the constructor, where the subclass's createJob could not be called
    // yet.
    if (!m_job)
        m_job.reset(createJob());
    return m_job.get();
}

bool ETItemPrintFun::isValid()
{
    return true;
}

ETProductAbstract *ETItemPrintFun::product() const
{
    return productOfModel();
}

bool ETItemPrintFun::supportsKeyAccount(int keyAccountId)
{
    const ETProductAbstract *own = productOfModel();
    // An item without a catalogue product supports no key account.
    return own && own->keyAccountId() == keyAccountId;
}

void ETItemPrintFun::writeOrderXml(QDomDocument &document, QDomNode parent, int quantity, ETProductAbstract *product,
                                   int position)
{
    // The element must exist first, as the attributes and then the job's parts are written into
    // it.
    QDomElement orderPosition = appendChildElement(document, parent, QStringLiteral("orderposition"));
    writeOrderAttributes(document, orderPosition, quantity, product, position);
    writeJobParts(document, orderPosition);
}

QStringList ETItemPrintFun::orderTextLines()
{
    return {optimizeJob()->toOrderTxt(nullptr, nullptr, nullptr)};
}

QStringList ETItemPrintFun::orderHtmlLines(const QString &)
{
    return {};
}

QString ETItemPrintFun::surchargeRows(const QString &rowColor, int quantity)
{
    return contentPriceRows(printFunContentPrices(m_model), rowColor, quantity);
}

int ETItemPrintFun::surchargeSum()
{
    const qint64 sum = contentPriceSum(printFunContentPrices(m_model));
    // Any negative sum becomes -1, and a sum too large for an int is capped: 3000000000 becomes
    // 2147483647.
    return sum < 0 ? -1 : int(qMin<qint64>(sum, INT_MAX));
}

double ETItemPrintFun::resolutionRatio(ETProductAbstract *)
{
    return 1.0;
}

void ETItemPrintFun::createIcon()
{
}
