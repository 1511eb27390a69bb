#pragma once

#include "transfer/etcdordercontent.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class ETFotoBookOptimizer;
class ETOrder;

// The order CD's view of the basket's preparation runner: the orders that hold items, their
// preparation jobs, the files those jobs wrote into the pool, the order text,
// and for a CD that is mailed in the registration of each order by the CD order declaration.
class ETCDOrderPreparation : public ETCDOrderContent
{
public:
    // The runner is not owned; the burn screen makes it with its progress receiver.
    explicit ETCDOrderPreparation(ETFotoBookOptimizer *preparation);

    QList<Order> orders(Selection selection) const override;
    int addOrder(int keyAccountId) override;
    bool run() override;
    bool isCancelled() const override;
    bool failureReported() const override;
    QStringList preparedFiles() const override;
    QString orderText() const override;
    QStringList summaryPages() const override;
    QStringList unpreparedItems(int keyAccountId) const override;
    QString declaration(int keyAccountId) const override;
    Plan plan(int keyAccountId, const QString &declaration) override;
    Registration registerOrder(int keyAccountId, const QString &folder, const QString &declaration,
                               QString *folderName) override;
    Registration putKeptOrder(const QString &record, const QString &folder, QString *folderName) override;
    void cdMade(bool made) override;
    void resetJobs() override;
    void clearJobs() override;

    // The files a declaration's parts name: absolute names as they are, bare names (those of
    // a CD order) in the folder; each once, in the order of the parts, only existing files.
    static QStringList partFiles(const QString &declaration, const QString &folder);

private:
    ETFotoBookOptimizer *m_preparation;
    QList<ETOrder *> m_queued;
    // Per key account, the records a registration of its order settles.
    QHash<int, QStringList> m_replaced;
    // The records of the orders registered for this CD, or made from what they kept.
    QStringList m_registered;
};
