#pragma once

#include <QObject>
#include <QString>

// Brings the local catalogue up to date: asks the order server for the product and
// transfer lists of every key account, reloads the registry, the price models and the
// basket from them, and then downloads the templates the products announce. It runs from
// the head bar, and as the batch mode -A, where a failure is logged instead of shown.
class ETProductUpdateWizard : public QObject
{
    Q_OBJECT

public:
    static ETProductUpdateWizard *instance();

    // Set by option -A: the update runs even in an edition that orders by CD only, and a
    // failure is written to the log instead of a message box.
    bool batchMode() const { return m_batchMode; }
    void setBatchMode(bool batch) { m_batchMode = batch; }

    // The product lists; true on success. Nothing is reloaded after a failure.
    bool updateProducts();
    // The template downloads; true when every job succeeded and nobody cancelled.
    bool updateTemplates();
    // Reloads registry and price models from the lists, logs their checks, recomputes the
    // basket and announces productsUpdated().
    void reloadProducts();

public slots:
    // The whole update: true when nothing had to be done or both steps succeeded, false
    // after a failure that has been reported.
    bool exec();

signals:
    void productsUpdated();
    void templatesUpdated();

private:
    ETProductUpdateWizard() = default;

    bool m_batchMode = false;
    // Why the last run failed, for the batch mode's line.
    QString m_failure;
};
