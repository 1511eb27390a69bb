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
#include "core/etlogging.h"
#include "core/etsafefile.h"
#include "core/etuserquestions.h"
#include "transfer/etcddeclarationrecord.h"
#include "transfer/etcdfilesgenerator.h"
#include "transfer/etcdkeptorders.h"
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

#include <utility>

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

QString ETCDOrderPreparation::declaration(int keyAccountId) const
{
    ETOrder *order = ETOrderGroup::instance()->orderForKeyAccount(keyAccountId);
    return order && m_queued.contains(order) ? ETOrderXMLBuilder().cdOrderDeclarationRequest(m_preparation, order)
                                             : QString();
}

ETCDOrderContent::Plan ETCDOrderPreparation::plan(int keyAccountId, const QString &declaration)
{
    ETOrder *order = ETOrderGroup::instance()->orderForKeyAccount(keyAccountId);
    QStringList replaced;
    const Plan planned = ETCDKeptOrders::beforeRegistering(
        keyAccountId, declaration, order ? ETOrderRichTextBuilder(order).confirmationRows() : QString(), &replaced);
    m_replaced.insert(keyAccountId, replaced);
    return planned;
}

ETCDOrderContent::Registration ETCDOrderPreparation::registerOrder(int keyAccountId, const QString &folder,
                                                                   const QString &declaration, QString *folderName)
{
    ETOrder *order = ETOrderGroup::instance()->orderForKeyAccount(keyAccountId);
    if (!order || !folderName || declaration.isEmpty())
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
    auto *action = new ETNetworkingActionSendCDOrderDeclaration(cdFolder, keyAccountId,
                                                                QStringLiteral("cdorderdeclaration_request"),
                                                                declaration, label);
    // A lost answer is told with the order's data; the declaration goes again only on the
    // customer's word.
    action->setOrderRows(ETOrderRichTextBuilder(order).confirmationRows());
    // On the disk before the declaration leaves: a program ended while it waits still knows.
    const QString record = ETCDDeclarationRecord::noteGoingOut(keyAccountId, declaration, action->orderRows());
    // The customer sent the same order again: this declaration stands for the earlier one.
    for (const QString &earlier : m_replaced.take(keyAccountId))
        ETCDDeclarationRecord::remove(earlier);
    ETNetworkingController runner(action);
    const bool answered = runner.runWithProgress();
    if (action->isRegistered()) {
        // The server holds the order now. Its CD carries the files its order text names: they
        // are kept with the record until the CD is made; where its answer cannot be used, the
        // record says so, and no second order is registered without a word.
        const QFileInfo orderText(cdFolder.filePath(QStringLiteral("order.txt")));
        const bool usable = answered && orderText.isFile() && !orderText.isSymLink() && orderText.size() > 0
            && ETCDFilesGeneratorManyOrderTxt::isAcceptableFolderName(action->orderName());
        if (!usable)
            qWarning().noquote() << "Order CD: the server registered the order of key account" << keyAccountId
                                 << "but its answer cannot be used";
        ETCDDeclarationRecord::noteRegistered(record, action->orderNumber(), usable ? action->orderName() : QString(),
                                              usable ? folder : QString());
        m_registered << record;
        if (!usable)
            return Registration::Told;
        *folderName = action->orderName();
        return Registration::Registered;
    }
    // Unanswered, the declaration may have been carried out: kept until the customer settles
    // it. Refused, or never sent, nothing is left unknown.
    const bool cancelled = runner.lastAnswer().errorCode() == ETNetworking::cancelledCode;
    if (!ETNetworking::instance()->mayHaveActedUnanswered(cancelled))
        ETCDDeclarationRecord::remove(record);
    // The runner told why it failed, or the customer cancelled or said not to send it again.
    return Registration::Told;
}

ETCDOrderContent::Registration ETCDOrderPreparation::putKeptOrder(const QString &record, const QString &folder,
                                                                  QString *folderName)
{
    const std::optional<ETCDDeclarationRecord::Record> kept = ETCDDeclarationRecord::record(record);
    if (!kept || !folderName)
        return Registration::Failed;
    ETCDDeclarationRecord::KeptCd found = ETCDDeclarationRecord::KeptCd::None;
    ETWriteFailure failure;
    if (!ETCDDeclarationRecord::putKeptFiles(*kept, folder, &found, &failure)) {
        // Damaged since the order was planned: the customer hears which order they belonged
        // to, and the next try asks what becomes of it.
        if (found != ETCDDeclarationRecord::KeptCd::Whole) {
            ETCDKeptOrders::tellNotMade({kept->name}, {{kept->name, found}});
            return Registration::Told;
        }
        if (!failure.failed())
            return Registration::Failed;
        // A copy that could not be written is told as a file of the CD that could not be.
        ETUserQuestions::instance()->warnWriteFailed(failure);
        return Registration::Told;
    }
    qCInfo(lumoTransfer).noquote() << "Order CD: the CD of the registered order" << kept->name
                                      << "is made from the files kept with it";
    *folderName = kept->folderName;
    ETKeyAccountManager::instance()->setOrderId(kept->keyAccount, kept->orderNumber.toInt());
    m_registered << kept->name;
    return Registration::Registered;
}

void ETCDOrderPreparation::cdMade(bool made)
{
    const QStringList registered = std::exchange(m_registered, {});
    m_replaced.clear();
    if (!made) {
        ETCDKeptOrders::tellNotMade(registered);
        return;
    }
    ETCDDeclarationRecord::remove(registered);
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
