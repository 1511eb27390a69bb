#include "transfer/etuploadresume.h"

#include "catalog/etkeyaccountmanager.h"
#include "core/etfilehandler.h"
#include "core/etplatformindependent.h"
#include "core/etregularfile.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

#include <unistd.h>

namespace {

const char *const uploadResumeRecordName = "upload.xml";
const char *const uploadResumeFilesName = "files";
// A record is small; anything larger is not one of ours.
constexpr qint64 uploadResumeMaxRecordBytes = 64 * 1024 * 1024;

constexpr QFile::Permissions uploadResumeOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

bool uploadResumePrivateFolder(const QString &path)
{
    return QDir().mkpath(path) && QFile::setPermissions(path, uploadResumeOwnerOnly);
}

// A hard link where the file system allows one (no copy of the pictures), a copy otherwise.
bool uploadResumeKeepFile(const QString &source, const QString &target)
{
    const QFileInfo info(source);
    if (info.isSymLink() || !info.isFile())
        return false;
    if (!uploadResumePrivateFolder(QFileInfo(target).absolutePath()))
        return false;
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    return ETFileHandler().copyFile(info, QFileInfo(target));
}

QString uploadResumeRelative(const QString &pool, const QString &path)
{
    const QString relative = QDir(pool).relativeFilePath(QDir::cleanPath(path));
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative == QLatin1String("..")
        || relative.startsWith(QLatin1String("../")))
        return QString();
    return relative;
}

} // namespace

QString ETUploadResume::directory()
{
    return ETPlatformIndependent::userDataDirectory() + QStringLiteral("/resume");
}

QString ETUploadResume::recordFolder(int keyAccount)
{
    return directory() + QLatin1Char('/') + QString::number(keyAccount);
}

bool ETUploadResume::keep(const ETUploadOrder &order, const QDateTime &validUntil, const QString &confirmation)
{
    remove(order.keyAccount);
    const QString folder = recordFolder(order.keyAccount);
    const QString files = folder + QLatin1Char('/') + QLatin1String(uploadResumeFilesName);
    const QString pool = QDir::cleanPath(order.poolDirectory);
    if (order.sessionId.isEmpty() || pool.isEmpty() || !uploadResumePrivateFolder(directory())
        || !uploadResumePrivateFolder(folder) || !uploadResumePrivateFolder(files)) {
        qWarning().noquote() << "ETUploadResume: nothing kept for key account" << order.keyAccount;
        remove(order.keyAccount);
        return false;
    }

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("upload_resume"));
    document.appendChild(root);
    root.setAttribute(QStringLiteral("keyaccount"), order.keyAccount);
    root.setAttribute(QStringLiteral("valid_until"), validUntil.toUTC().toString(Qt::ISODate));
    const auto addText = [&document, &root](const QString &name, const QString &text) {
        QDomElement element = document.createElement(name);
        element.appendChild(document.createTextNode(text));
        root.appendChild(element);
    };
    addText(QStringLiteral("session"), order.sessionId);
    addText(QStringLiteral("controller"), order.controllerUrl);
    addText(QStringLiteral("pool"), pool);
    for (const QString &path : ETNetworking::declaredFiles(order)) {
        addText(QStringLiteral("file"), path);
        // A file outside the pool is never uploaded; there is nothing to keep of it.
        const QString relative = uploadResumeRelative(pool, path);
        if (relative.isEmpty())
            continue;
        if (!uploadResumeKeepFile(path, files + QLatin1Char('/') + relative)) {
            qWarning().noquote() << "ETUploadResume: cannot keep" << path << "for a later resumption";
            remove(order.keyAccount);
            return false;
        }
    }
    addText(QStringLiteral("confirmation"), confirmation);

    const QString path = folder + QLatin1Char('/') + QLatin1String(uploadResumeRecordName);
    QSaveFile file(path);
    const QByteArray bytes = document.toByteArray(1);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()
        || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)) {
        qWarning().noquote() << "ETUploadResume: cannot write" << path;
        remove(order.keyAccount);
        return false;
    }
    return true;
}

bool ETUploadResume::has(int keyAccount)
{
    return QFileInfo(recordFolder(keyAccount) + QLatin1Char('/') + QLatin1String(uploadResumeRecordName)).isFile();
}

std::optional<ETUploadResume::Record> ETUploadResume::record(int keyAccount)
{
    const QString path = recordFolder(keyAccount) + QLatin1Char('/') + QLatin1String(uploadResumeRecordName);
    QByteArray bytes;
    if (ETRegularFile::read(path, uploadResumeMaxRecordBytes, bytes) != ETRegularFile::Opened)
        return std::nullopt;
    QDomDocument document;
    if (!document.setContent(bytes))
        return std::nullopt;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("upload_resume")
        || root.attribute(QStringLiteral("keyaccount")).toInt() != keyAccount)
        return std::nullopt;
    Record record;
    record.keyAccount = keyAccount;
    record.validUntil = QDateTime::fromString(root.attribute(QStringLiteral("valid_until")), Qt::ISODate);
    record.sessionId = root.firstChildElement(QStringLiteral("session")).text();
    record.controllerUrl = root.firstChildElement(QStringLiteral("controller")).text();
    record.declaredPool = root.firstChildElement(QStringLiteral("pool")).text();
    for (QDomElement file = root.firstChildElement(QStringLiteral("file")); !file.isNull();
         file = file.nextSiblingElement(QStringLiteral("file")))
        record.files.append(file.text());
    record.confirmation = root.firstChildElement(QStringLiteral("confirmation")).text();
    if (record.sessionId.isEmpty() || !record.validUntil.isValid() || record.declaredPool.isEmpty())
        return std::nullopt;
    return record;
}

QList<int> ETUploadResume::keyAccounts()
{
    static const QRegularExpression number(QStringLiteral("\\A[1-9][0-9]{0,8}\\z"));
    QList<int> ids;
    for (const QString &name : QDir(directory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (number.match(name).hasMatch())
            ids.append(name.toInt());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

ETUploadOrder ETUploadResume::uploadOrder(int keyAccount)
{
    ETUploadOrder order;
    order.keyAccount = keyAccount;
    const std::optional<Record> kept = record(keyAccount);
    if (!kept) {
        order.sessionId = ETKeyAccountManager::instance()->sessionId(keyAccount);
        order.controllerUrl = ETNetworkingSettings::current().serverUrl;
        return order;
    }
    order.sessionId = kept->sessionId;
    order.controllerUrl = kept->controllerUrl;
    order.poolDirectory = recordFolder(keyAccount) + QLatin1Char('/') + QLatin1String(uploadResumeFilesName);
    order.declaredPool = kept->declaredPool;
    order.declaredFileList = kept->files;
    return order;
}

void ETUploadResume::remove(int keyAccount)
{
    const QString folder = recordFolder(keyAccount);
    if (QFileInfo::exists(folder))
        ETFileHandler().removeDirectoryRecursively(folder);
}

QList<int> ETUploadResume::restoreSessions()
{
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<int> restored;
    for (int keyAccount : keyAccounts()) {
        const std::optional<Record> kept = record(keyAccount);
        if (!kept || kept->validUntil <= now || !manager->keyAccount(keyAccount)) {
            qWarning().noquote() << "ETUploadResume: the upload of key account" << keyAccount
                                 << "cannot be resumed any more";
            remove(keyAccount);
            continue;
        }
        manager->setSession(keyAccount, kept->sessionId, kept->validUntil);
        restored.append(keyAccount);
    }
    return restored;
}

void ETUploadResume::dropEnded()
{
    const QList<int> live = ETKeyAccountManager::instance()->keyAccountsWithSession();
    for (int keyAccount : keyAccounts()) {
        if (!live.contains(keyAccount))
            remove(keyAccount);
    }
}
