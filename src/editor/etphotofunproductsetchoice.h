#pragma once

#include <QComboBox>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>

class ETPhotoFunModel;
class ETProductAbstract;
class ETProductSet;

// The offer choice of the card and gift editors: a combo box of the offers of the
// product's type (by their SCALE values) whose choice becomes the document's product
// parameter, and a stack that shows the box (page 1) only when there is more than one
// offer. The mode factory hands over both widgets; until then every step does nothing.
class ETPhotoFunProductSetChoice : public QObject
{
    Q_OBJECT

public:
    explicit ETPhotoFunProductSetChoice(QObject *parent = nullptr);

    // Not owned.
    void setWidgets(QComboBox *combo, QStackedWidget *stack);
    QComboBox *combo() const { return m_combo; }
    QStackedWidget *stack() const { return m_stack; }

    // Stops following the document (before it is replaced).
    void detach(ETPhotoFunModel *document);
    // Follows the document's offers, lists those of its product type and shows its current
    // parameter.
    void attach(ETPhotoFunModel *document);

    void showProducts(const QList<ETProductAbstract *> &products);

public slots:
    void setProductSet(const ETProductSet &products);

private:
    QPointer<QComboBox> m_combo;
    QPointer<QStackedWidget> m_stack;
    QPointer<ETPhotoFunModel> m_document;
};
