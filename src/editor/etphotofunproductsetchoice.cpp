/*
 * Keeps a combo box of product scales and a document's product parameter in step. attach()
 * connects both directions: the document's newProductSet signal refills the box through
 * setProductSet(), and the box's text goes to setProductParameter(). Widgets and document may
 * arrive in either order, because setWidgets() runs attach() again for the document already
 * followed. attach() does not cut the links of an earlier document, so detach() has to come first
 * when documents change.
 */
#include "editor/etphotofunproductsetchoice.h"

#include "catalog/etproductregistry.h"
#include "catalog/etproductset.h"
#include "document/etphotofunmodel.h"

#include <QComboBox>
#include <QStackedWidget>

ETPhotoFunProductSetChoice::ETPhotoFunProductSetChoice(QObject *parent)
    : QObject(parent)
{
}

void ETPhotoFunProductSetChoice::setWidgets(QComboBox *combo, QStackedWidget *stack)
{
    // Without this the former box would go on writing its text into the document.
    if (m_combo && m_document)
        disconnect(m_combo, nullptr, m_document, nullptr);
    m_combo = combo;
    m_stack = stack;
    attach(m_document);
}

void ETPhotoFunProductSetChoice::detach(ETPhotoFunModel *document)
{
    auto *offers = qobject_cast<ETPhotoFunModelProductParameter *>(document);
    if (offers) {
        disconnect(offers, &ETPhotoFunModelProductParameter::newProductSet, this,
                   &ETPhotoFunProductSetChoice::setProductSet);
        if (m_combo)
            disconnect(m_combo, nullptr, offers, nullptr);
    }
    if (m_document == document)
        m_document = nullptr;
}

void ETPhotoFunProductSetChoice::attach(ETPhotoFunModel *document)
{
    auto *offers = qobject_cast<ETPhotoFunModelProductParameter *>(document);
    m_document = offers;
    if (!offers)
        return;
    // The unique connection keeps a repeated attach(), as from setWidgets(), from doubling the
    // slot calls.
    connect(offers, &ETPhotoFunModelProductParameter::newProductSet, this, &ETPhotoFunProductSetChoice::setProductSet,
            Qt::UniqueConnection);
    if (m_combo)
        connect(m_combo, &QComboBox::currentTextChanged, offers, &ETPhotoFunModelProductParameter::setProductParameter,
                Qt::UniqueConnection);
    // Filling the box would overwrite the parameter through the connection above.
    const QString parameter = offers->productParameter();
    showProducts(ETProductRegistry::instance()->productsForType(offers->productType()));
    if (!parameter.isEmpty() && m_combo) {
        const int index = m_combo->findText(parameter, Qt::MatchFixedString);
        if (index >= 0)
            m_combo->setCurrentIndex(index);
        // Filling the box has already sent its first scale to the document, so the saved parameter
        // is written back. This also keeps its own spelling, as findText() with MatchFixedString
        // ignores case, and keeps a value that matches no entry.
        offers->setProductParameter(parameter);
    }
}

void ETPhotoFunProductSetChoice::setProductSet(const ETProductSet &products)
{
    showProducts(products.products());
}

void ETPhotoFunProductSetChoice::showProducts(const QList<ETProductAbstract *> &products)
{
    if (m_combo) {
        m_combo->clear();
        m_combo->addItems(productScales(products));
    }
    if (m_stack)
        m_stack->setCurrentIndex(products.size() > 1 ? 1 : 0);
}
