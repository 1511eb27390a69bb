#include "transfer/etcdorderpreparation.h"

#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductimagedvd.h"
#include "items/etimage.h"
#include "items/etimagediskhandlingpool.h"
#include "order/etfotobookoptimizer.h"
#include "order/etoptimizejobimages.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderhtmlbuilder.h"
#include "order/etorderitem.h"
#include "order/etorderrichtextbuilder.h"
#include "order/etordertxtbuilder.h"
#include "transfer/etcddeclarationrecord.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingaction.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etorderxmlbuilder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QSet>

ETCDOrderPreparation::ETCDOrderPreparation(ETFotoBookOptimizer *preparation)
    : m_preparation(preparation)
{
}

QList<ETCDOrderContent::Order> ETCDOrderPreparation::orders(Selection selection) const
{
    QList<Order> result;
    ETKeyAccountManager *accounts = ETKeyAccountManager::instance();
    for (int id : accounts->keyAccountIds()) {
        const ETOrder *order = ETOrderGroup::instance()->orderForKeyAccount(id);
        if (!order || order->count() == 0 || (selection == SelectedOrders && !order->isSelected()))
            continue;
        Order entry;
        entry.keyAccountId = id;
        entry.typeName = accounts->typeName(id);
        result << entry;
    }
    return result;
}

int ETCDOrderPreparation::addOrder(int keyAccountId)
{
    ETOrder *order = ETOrderGroup::instance()->orderForKeyAccount(keyAccountId);
    if (!order || !m_preparation)
        return 0;
    m_queued << order;
    return m_preparation->addOrder(order);
}

bool ETCDOrderPreparation::run()
{
    return m_preparation && m_preparation->run(false);
}

bool ETCDOrderPreparation::isCancelled() const
{
    return m_preparation && m_preparation->isCancelled();
}

bool ETCDOrderPreparation::failureReported() const
{
    return m_preparation && m_preparation->failureReported();
}

QStringList ETCDOrderPreparation::preparedFiles() const
{
    // The declaration of each queued order names every file its jobs wrote, exactly as the
    // server receives it.
    const QString pool = ETImageDiskHandlingPool::instance()->workDir().absolutePath();
    QStringList files;
    for (ETOrder *order : m_queued) {
        const QString declaration = ETOrderXMLBuilder().cdOrderDeclarationRequest(m_preparation, order);
        for (const QString &file : partFiles(declaration, pool)) {
            if (!files.contains(file))
                files << file;
        }
    }
    return files;
}

QStringList ETCDOrderPreparation::partFiles(const QString &declaration, const QString &folder)
{
    QDomDocument document;
    if (!document.setContent(declaration))
        return {};
    QStringList files;
    QSet<QString> seen;
    const QDomNodeList parts = document.elementsByTagName(QStringLiteral("part"));
    for (int i = 0; i < parts.size(); ++i) {
        const QDomElement part = parts.at(i).toElement();
        const QString name = part.attribute(QStringLiteral("filename")).trimmed();
        if (name.isEmpty())
            continue;
        const QString path = QDir::isAbsolutePath(name) ? QDir::cleanPath(name) : QDir(folder).absoluteFilePath(name);
        const QFileInfo info(path);
        if (seen.contains(path) || !info.isFile() || info.isSymLink())
            continue;
        seen.insert(path);
        files << path;
    }
    return files;
}

QString ETCDOrderPreparation::orderText() const
{
    ETOrderTxtBuilder builder;
    if (m_preparation)
        builder.append(m_preparation->orderTxt());
    return builder.build(0, QString(), QStringLiteral("CC"), QString());
}

QStringList ETCDOrderPreparation::summaryPages() const
{
    ETOrderHTMLBuilder summary;
    summary.build(m_preparation);
    return summary.pages();
}

QStringList ETCDOrderPreparation::unpreparedItems(int keyAccountId) const
{
    ETOrder *order = ETOrderGroup::instance()->orderForKeyAccount(keyAccountId);
    if (!order)
        return {};
    const QList<ETOptimizeJob *> jobs = m_preparation ? m_preparation->jobs() : QList<ETOptimizeJob *>();
    QStringList missing;
    for (ETOrderItem *line : order->orderItems()) {
        ETOrderableItem *item = line->item();
        // Lines without a quantity are not ordered; the image DVD is made of the prints' files.
        if (!item || line->amount() == 0 || dynamic_cast<ETProductImageDVD *>(line->product()))
            continue;
        bool prepared = false;
        if (qobject_cast<ETImage *>(item)) {
            const ETOptimizeJobImages *prints = m_preparation ? m_preparation->printJob(line) : nullptr;
            prepared = prints && prints->isPrepared();
        } else {
            ETOptimizeJob *job = item->optimizeJob();
            prepared = job && jobs.contains(job) && job->isPrepared();
        }
        if (!prepared)
            missing << item->visibleDescription();
    }
    return missing;
}

bool ETCDOrderPreparation::mayRegister(int keyAccountId)
{
    const std::optional<ETCDDeclarationRecord::Record> kept = ETCDDeclarationRecord::record(keyAccountId);
    if (!kept)
        return true;
    // What the earlier declaration carried, whatever the basket holds now.
    return ETNetworkingController::confirmSendingAgain(
        ETNetworkingActionSendCDOrderDeclaration::lostAnswerText(kept->orderRows, kept->sent));
}

ETCDOrderContent::Registration ETCDOrderPreparation::registerOrder(int keyAccountId, const QString &folder,
                                                                   QString *folderName)
{
    ETOrder *order = ETOrderGroup::instance()->orderForKeyAccount(keyAccountId);
    if (!order || !folderName)
        return Registration::Failed;
    // The declaration of an order paid by card or debit carries that data.
    if (!ETNetworkingSettings::paymentMayGoTo(ETOrderGroup::instance()->deliveryType(),
                                              ETNetworkingSettings::current().serverUrl))
        return Registration::Told;
    const QDir cdFolder(folder);
    // An order text left from an earlier attempt must not pass for the server's answer.
    QFile::remove(cdFolder.filePath(QStringLiteral("order.txt")));

    const QString label = QCoreApplication::translate("ETCDOrderPreparation", "%1 Bestellung beim Server anmelden.")
                              .arg(ETKeyAccountManager::instance()->typeName(keyAccountId));
    auto *action = new ETNetworkingActionSendCDOrderDeclaration(
        cdFolder, keyAccountId, QStringLiteral("cdorderdeclaration_request"),
        ETOrderXMLBuilder().cdOrderDeclarationRequest(m_preparation, order), label);
    // A lost answer is told with the order's data; the declaration goes again only on the
    // customer's word.
    action->setOrderRows(ETOrderRichTextBuilder(order).confirmationRows());
    // On the disk before the declaration leaves: a program ended while it waits still knows.
    ETCDDeclarationRecord::noteGoingOut(keyAccountId, action->orderRows());
    ETNetworkingController runner(action);
    const bool registered = runner.runWithProgress();
    // Unanswered, the declaration may have been carried out: kept until the customer sends it
    // again on his word. Answered, or never sent, nothing is left unknown.
    const bool cancelled = runner.lastAnswer().errorCode() == ETNetworking::cancelledCode;
    if (!ETNetworking::instance()->mayHaveActedUnanswered(cancelled))
        ETCDDeclarationRecord::remove(keyAccountId);
    // The runner told why it failed, or the customer cancelled or said not to send it again.
    if (!registered)
        return Registration::Told;
    const QFileInfo orderText(cdFolder.filePath(QStringLiteral("order.txt")));
    if (!orderText.isFile() || orderText.isSymLink() || orderText.size() == 0) {
        qWarning().noquote() << "Order CD: the registration wrote no order text into" << folder;
        return Registration::Failed;
    }
    *folderName = action->orderName();
    return folderName->isEmpty() ? Registration::Failed : Registration::Registered;
}

void ETCDOrderPreparation::resetJobs()
{
    if (m_preparation)
        m_preparation->resetJobs();
}

void ETCDOrderPreparation::clearJobs()
{
    if (m_preparation)
        m_preparation->clearJobs();
    m_queued.clear();
}
