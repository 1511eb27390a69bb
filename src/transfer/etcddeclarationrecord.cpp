#include "transfer/etcddeclarationrecord.h"

#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "core/etregularfile.h"
#include "core/etsafefile.h"
#include "core/etxmlbounds.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

namespace {

// The records of this run, and the key accounts whose record went in this run: what the run
// knows holds over the disk, which may not have taken it.
QHash<int, std::optional<ETCDDeclarationRecord::Record>> &cdDeclarationRecordsOfTheRun()
{
    static QHash<int, std::optional<ETCDDeclarationRecord::Record>> records;
    return records;
}

bool cdDeclarationRecordEntryExists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

std::optional<ETCDDeclarationRecord::Record> cdDeclarationRecordRead(int keyAccount)
{
    const QString path = ETCDDeclarationRecord::path(keyAccount);
    if (!cdDeclarationRecordEntryExists(path))
        return std::nullopt;
    ETCDDeclarationRecord::Record record;
    record.keyAccount = keyAccount;
    // The program writes a plain file of its own: anything else says no more than that a
    // declaration may have arrived.
    QByteArray bytes;
    const ETRegularFile::Status status = QFileInfo(path).isSymLink()
        ? ETRegularFile::NotRegular
        : ETRegularFile::read(path, ETCDDeclarationRecord::maxRecordBytes, bytes);
    if (status != ETRegularFile::Opened) {
        qCWarning(lumoTransfer).noquote() << "ETCDDeclarationRecord: the record of key account" << keyAccount
                                          << "cannot be read:" << ETRegularFile::describe(status, ETCDDeclarationRecord::maxRecordBytes);
        return record;
    }
    ETXmlLimits limits;
    limits.maxDepth = 2;
    limits.maxElements = 8;
    const ETXmlParseResult parsed = parseBoundedXmlTree(bytes, limits);
    const ETXmlElement root = parsed.tree;
    if (parsed.status != ETXmlParseResult::Parsed || root.tagName() != QLatin1String("cdorder")
        || root.attribute(QStringLiteral("keyaccount")).toInt() != keyAccount) {
        qCWarning(lumoTransfer).noquote() << "ETCDDeclarationRecord: the record of key account" << keyAccount
                                          << "is damaged";
        return record;
    }
    record.sent = QDateTime::fromString(root.attribute(QStringLiteral("sent")), Qt::ISODate);
    record.orderRows = root.firstChildElement(QStringLiteral("rows")).text();
    return record;
}

} // namespace

QString ETCDDeclarationRecord::directory()
{
    return ETPlatformIndependent::userDataDirectory() + QStringLiteral("/cdorder");
}

QString ETCDDeclarationRecord::path(int keyAccount)
{
    return directory() + QStringLiteral("/%1.xml").arg(keyAccount);
}

void ETCDDeclarationRecord::noteGoingOut(int keyAccount, const QString &orderRows)
{
    Record record;
    record.keyAccount = keyAccount;
    record.sent = QDateTime::currentDateTimeUtc();
    record.orderRows = orderRows;
    cdDeclarationRecordsOfTheRun().insert(keyAccount, record);

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("cdorder"));
    document.appendChild(root);
    root.setAttribute(QStringLiteral("keyaccount"), keyAccount);
    root.setAttribute(QStringLiteral("sent"), record.sent.toString(Qt::ISODate));
    QDomElement rows = document.createElement(QStringLiteral("rows"));
    rows.appendChild(document.createTextNode(orderRows));
    root.appendChild(rows);

    // The rows name the customer's address: the folder and the file are his alone.
    const QString folder = directory();
    const QString file = path(keyAccount);
    ETWriteFailure failure;
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        || QFileInfo(file).isSymLink() || !ETSafeFile::writeFile(file, document.toByteArray(1), &failure, 0600)
        || !QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner))
        qWarning().noquote() << "ETCDDeclarationRecord: the CD order declaration of key account" << keyAccount
                             << "is noted for this run only; cannot write" << logName(file) << failure.describe();
}

void ETCDDeclarationRecord::remove(int keyAccount)
{
    cdDeclarationRecordsOfTheRun().insert(keyAccount, std::nullopt);
    const QString file = path(keyAccount);
    // A link goes as a link.
    if (cdDeclarationRecordEntryExists(file) && !QFile::remove(file))
        qWarning().noquote() << "ETCDDeclarationRecord: cannot remove" << logName(file);
}

std::optional<ETCDDeclarationRecord::Record> ETCDDeclarationRecord::record(int keyAccount)
{
    const auto known = cdDeclarationRecordsOfTheRun().constFind(keyAccount);
    if (known != cdDeclarationRecordsOfTheRun().cend())
        return *known;
    return cdDeclarationRecordRead(keyAccount);
}

void ETCDDeclarationRecord::forgetForTests()
{
    cdDeclarationRecordsOfTheRun().clear();
}
