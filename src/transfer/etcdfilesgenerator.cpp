#include "transfer/etcdfilesgenerator.h"

#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etdirectorychecksum.h"
#include "core/etfilehandler.h"
#include "core/etregularfile.h"
#include "core/etsafefile.h"
#include "core/etuserquestions.h"
#include "core/etversionconfig.h"
#include "transfer/etcdburner.h"
#include "transfer/etcdburnhelper.h"
#include "transfer/etcdordercontent.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

namespace {

// The content of a text file of the CD: CR LF line ends whatever the text holds.
QByteArray etCDFilesCrLf(const QString &text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normalised.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return normalised.toUtf8();
}

// A file of the CD; a failure is told here, naming the file and a full disk.
bool etCDFilesWrite(const QString &path, const QByteArray &bytes)
{
    ETWriteFailure failure;
    if (ETSafeFile::writeFile(path, bytes, &failure))
        return true;
    qWarning().noquote() << "Order CD: cannot write" << path << failure.describe();
    ETUserQuestions::instance()->warnWriteFailed(failure);
    return false;
}

// One file on the CD: a hard link to the prepared file, or a copy where no link can be made;
// why the copy could not be written goes to `failure`.
bool etCDFilesPutFile(const QString &source, const QString &target, ETWriteFailure *failure)
{
    if (QFileInfo::exists(target))
        return false;
    // A prepared file that cannot be read would reach the CD empty or not at all.
    QFile readable;
    if (ETRegularFile::open(readable, source) != ETRegularFile::Opened)
        return false;
    readable.close();
    return ETFileHandler().linkOrCopy(source, target, failure);
}

bool etCDFilesPut(const QString &source, const QString &target, ETWriteFailure *failure)
{
    const QFileInfo info(source);
    // Only what the preparation wrote: plain files and folders, never links or devices.
    if (info.isSymLink())
        return false;
    if (info.isFile())
        return etCDFilesPutFile(source, target, failure);
    if (!info.isDir() || !QDir().mkpath(target))
        return false;
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (!etCDFilesPut(entry.absoluteFilePath(), target + QLatin1Char('/') + entry.fileName(), failure))
            return false;
    }
    return true;
}

} // namespace

ETCDFilesGenerator::ETCDFilesGenerator(const QDir &baseFolder, ETCDOrderContent *content)
    : QObject(nullptr)
    , m_content(content)
{
    // A fresh folder of its own: nothing else of the pool goes on the CD or away with it.
    QTemporaryDir folder(baseFolder.absoluteFilePath(QStringLiteral("ordercd-XXXXXX")));
    folder.setAutoRemove(false);
    m_valid = folder.isValid();
    m_directory = QDir(m_valid ? folder.path() : baseFolder.absoluteFilePath(QStringLiteral("ordercd-invalid")));
}

ETCDFilesGenerator::~ETCDFilesGenerator() = default;

bool ETCDFilesGenerator::generate(ETCDBurnHelper *burnHelper)
{
    emit resetProgress();
    emit taskChanged(tr("Stelle Daten zusammen..."));
    emit progressStepsChanged(1);
    emit actionStarted(ETCDBurner::CollectContent);

    if (!m_valid) {
        warnDirectoryNotWritable();
        return false;
    }
    if (!writeOrderFiles())
        return false;

    ETCDBurner *burner = burnHelper ? burnHelper->burner() : nullptr;
    if (!checkName(writeDebugFile(burner)) || !checkName(writeOfflineFile()) || !checkName(writePadFile()))
        return false;
    if (!finishOrderFiles())
        return false;

    emit taskChanged(tr("Daten zusammengestellt."));
    emit actionFinished(ETCDBurner::CollectContent);
    return true;
}

void ETCDFilesGenerator::cleanUp()
{
    if (m_content)
        m_content->resetJobs();
    if (m_valid)
        ETFileHandler().removeDirectoryRecursively(m_directory.absolutePath());
}

bool ETCDFilesGenerator::putEntry(const QString &source, const QString &target, ETWriteFailure *failure)
{
    return etCDFilesPut(source, target, failure);
}

bool ETCDFilesGenerator::putOnCd(const QStringList &paths, const QString &folder)
{
    const QString target = folder.isEmpty() ? m_directory.absolutePath() : m_directory.absoluteFilePath(folder);
    for (const QString &path : paths) {
        ETWriteFailure failure;
        if (etCDFilesPut(path, target + QLatin1Char('/') + QFileInfo(path).fileName(), &failure))
            continue;
        if (!failure.failed()) {
            qWarning().noquote() << "Order CD: cannot put" << path << "into" << target;
            warnPreparationFailed();
            return false;
        }
        // A copy that could not be written is told as a file of the CD that could not be.
        qWarning().noquote() << "Order CD: cannot put" << path << "into" << target << failure.describe();
        ETUserQuestions::instance()->warnWriteFailed(failure);
        setFailureTold();
        return false;
    }
    return true;
}

QStringList ETCDFilesGenerator::missingOrderTextFiles(const QString &orderText, const QString &folder)
{
    static const QRegularExpression fileLine(QStringLiteral("^(?:FILE|IFILE|ALPDF)\\d*=(.*)$"),
                                             QRegularExpression::MultilineOption);
    QString text = orderText;
    text.remove(QLatin1Char('\r'));
    QStringList missing;
    for (auto it = fileLine.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        // The service's own content (PDF backgrounds and contents of the templates) is named
        // by its place at the service; it is never on the CD.
        if (name.startsWith(QLatin1String("$CONTENT/")))
            continue;
        const QFileInfo info(folder + QLatin1Char('/') + name);
        // The CD holds the files at its root, each under the name the text gives.
        const bool onCd = !name.isEmpty() && !name.contains(QLatin1Char('/')) && info.isFile() && !info.isSymLink();
        if (!onCd && !missing.contains(name))
            missing << name;
    }
    return missing;
}

bool ETCDFilesGenerator::isPrepared(int keyAccountId)
{
    const QStringList missing = m_content ? m_content->unpreparedItems(keyAccountId) : QStringList();
    if (missing.isEmpty())
        return true;
    qWarning().noquote() << "Order CD: key account" << keyAccountId
                         << "has lines without prepared files:" << missing.join(QStringLiteral(", "));
    return false;
}

void ETCDFilesGenerator::warnPreparationFailed()
{
    // A preparation the customer cancelled did not fail: nothing is said. A job that could
    // not write its file has named it: a second, vaguer box would only repeat it.
    if (m_content && m_content->isCancelled())
        return;
    if (!m_content || !m_content->failureReported())
        ETUserQuestions::instance()->warnDiskWriteFailed();
    setFailureTold();
}

void ETCDFilesGenerator::warnDirectoryNotWritable()
{
    ETUserQuestions::instance()->warnDirectoryNotWritable(m_directory.absolutePath());
    setFailureTold();
}

void ETCDFilesGenerator::taskStart(const QString &text, int steps)
{
    emit resetProgress();
    emit taskChanged(text);
    emit progressStepsChanged(steps);
    emit actionStarted(ETCDBurner::CollectContent);
}

bool ETCDFilesGenerator::checkName(const QString &name)
{
    // An empty name is a file that could not be written; its writer has told the user.
    if (name.isEmpty())
        setFailureTold();
    return !name.isEmpty();
}

QString ETCDFilesGenerator::writeOrderText(const QString &name, const QString &text)
{
    return etCDFilesWrite(m_directory.absoluteFilePath(name), etCDFilesCrLf(text)) ? name : QString();
}

QString ETCDFilesGenerator::writeDebugFile(ETCDBurner *burner)
{
    QStringList lines;
    lines << QStringLiteral("OSName=Linux") << QStringLiteral("OSVersion=") + QSysInfo::kernelVersion();
    for (int id : ETKeyAccountManager::instance()->keyAccountIds())
        lines << QStringLiteral("KeyAccount=") + QString::number(id);
    const ETVersionConfig *version = ETVersionConfig::instance();
    lines << QStringLiteral("ProgramName=") + ETApplicationConfig::instance()->programName()
          << QStringLiteral("ProgramVersion=") + version->version() + QLatin1Char(',')
                 + version->buildDate().toString(Qt::ISODate);
    if (burner) {
        lines << QStringLiteral("CDWriterLibrary=") + burner->libraryName()
              << QStringLiteral("CDWriterModel=") + burner->externalName()
              << QStringLiteral("CDWriterSpeed=") + QString::number(burner->currentSpeed())
              << QStringLiteral("CDWriterMaxSpeed=") + QString::number(burner->maxSpeed());
    } else {
        lines << QStringLiteral("CDWriterLibrary=") << QStringLiteral("CDWriterModel=")
              << QStringLiteral("CDWriterSpeed=0") << QStringLiteral("CDWriterMaxSpeed=0");
    }
    const QString name = debugFileName();
    return etCDFilesWrite(m_directory.absoluteFilePath(name), etCDFilesCrLf(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')))
               ? name
               : QString();
}

QString ETCDFilesGenerator::writeOfflineFile()
{
    const QString name = offlineFileName();
    return etCDFilesWrite(m_directory.absoluteFilePath(name), QByteArray()) ? name : QString();
}

QString ETCDFilesGenerator::writePadFile()
{
    const QString name = padFileName();
    ETSafeFile file(m_directory.absoluteFilePath(name));
    bool written = file.open();
    const QByteArray block(1024, '\0');
    for (qint64 done = 0; written && done < PadSize; done += block.size())
        written = file.write(block) == block.size();
    if (written && file.commit())
        return name;
    file.cancel(QStringLiteral("write error"));
    qWarning().noquote() << "Order CD: cannot write" << file.path() << file.failure().describe();
    ETUserQuestions::instance()->warnWriteFailed(file.failure());
    return QString();
}

bool ETCDFilesGeneratorManyOrderTxt::isAcceptableFolderName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9._-]{1,64}\\z"));
    return name != QLatin1String(".") && name != QLatin1String("..") && pattern.match(name).hasMatch();
}

bool ETCDFilesGeneratorManyOrderTxt::writeOrderFiles()
{
    if (!content())
        return false;
    const QList<ETCDOrderContent::Order> orders = content()->orders(ETCDOrderContent::SelectedOrders);
    // Every order is prepared before any is registered: where the customer decides not to
    // send one, no other is registered for a CD that is not made. After the first failure
    // the others are not prepared.
    QStringList declarations;
    for (const ETCDOrderContent::Order &order : orders) {
        QString declaration;
        if (!prepareOrder(order.keyAccountId, order.typeName, &declaration))
            return false;
        declarations << declaration;
    }
    // What becomes of each order is asked before anything is sent: an order whose earlier
    // registration may have arrived goes again only on the customer's word, and without it no
    // CD is made.
    QList<ETCDOrderContent::Plan> plans;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        plans << content()->plan(orders.at(i).keyAccountId, declarations.at(i));
        if (plans.last().kind == ETCDOrderContent::Plan::Stop) {
            setFailureTold();
            return false;
        }
    }
    for (qsizetype i = 0; i < orders.size(); ++i) {
        // After the first failed order the others are not registered.
        if (!finishOrder(orders.at(i).keyAccountId, declarations.at(i), plans.at(i)))
            return false;
    }
    return true;
}

bool ETCDFilesGeneratorManyOrderTxt::prepareOrder(int keyAccountId, const QString &typeName, QString *declaration)
{
    const QString idName = QString::number(keyAccountId);
    if (!directory().mkdir(idName) && !QFileInfo(directory().absoluteFilePath(idName)).isDir()) {
        warnDirectoryNotWritable();
        return false;
    }
    ETCDOrderContent *orders = content();
    bool prepared = true;
    const int steps = orders->addOrder(keyAccountId);
    if (steps > 0) {
        taskStart(tr("%1 vorbereiten").arg(typeName), steps);
        prepared = orders->run();
    }
    if (prepared)
        prepared = isPrepared(keyAccountId);
    if (!prepared)
        warnPreparationFailed();
    if (prepared) {
        // The declaration names the files as the run wrote them, before its jobs are reset.
        *declaration = orders->declaration(keyAccountId);
        prepared = putOnCd(orders->preparedFiles(), idName);
    }
    // The jobs are reset before the queue is emptied: otherwise nothing could reset them later.
    orders->resetJobs();
    orders->clearJobs();
    return prepared;
}

bool ETCDFilesGeneratorManyOrderTxt::finishOrder(int keyAccountId, const QString &declaration,
                                                 const ETCDOrderContent::Plan &plan)
{
    const QString idName = QString::number(keyAccountId);
    const QString folder = directory().absoluteFilePath(idName);
    ETCDOrderContent *orders = content();
    QString serverName;
    if (plan.kind == ETCDOrderContent::Plan::UseKept) {
        // The server holds the order already: its CD carries the files its order text names,
        // as they were when it was registered, in place of those prepared now.
        ETFileHandler().removeDirectoryRecursively(folder);
        const ETCDOrderContent::Registration put = directory().mkdir(idName)
            ? orders->putKeptOrder(plan.keptRecord, folder, &serverName)
            : ETCDOrderContent::Registration::Failed;
        if (put == ETCDOrderContent::Registration::Told)
            setFailureTold();
        if (put != ETCDOrderContent::Registration::Registered) {
            if (put == ETCDOrderContent::Registration::Failed)
                warnDirectoryNotWritable();
            return false;
        }
    } else {
        const ETCDOrderContent::Registration registration =
            orders->registerOrder(keyAccountId, folder, declaration, &serverName);
        if (registration == ETCDOrderContent::Registration::Told)
            setFailureTold();
        if (registration != ETCDOrderContent::Registration::Registered || serverName.isEmpty())
            return false;
    }

    // The server's order text must be on the CD; without it the order cannot be produced.
    const QFileInfo orderText(QDir(folder).filePath(QStringLiteral("order.txt")));
    if (!orderText.isFile() || orderText.isSymLink() || orderText.size() == 0) {
        qWarning().noquote() << "Order CD: no order text in" << folder;
        return false;
    }
    if (!isAcceptableFolderName(serverName)) {
        qWarning().noquote() << "Order CD: the server's folder name" << serverName << "is refused";
        return false;
    }
    if (serverName != idName && !directory().rename(idName, serverName))
        qWarning().noquote() << "Order CD: the folder" << idName << "keeps its name; renaming to" << serverName
                             << "failed";
    return true;
}

bool ETCDFilesGeneratorOneOrderTxt::writeOrderFiles()
{
    if (!content())
        return false;
    ETCDOrderContent *orders = content();
    // The store receives the whole basket: its order text names every order.
    const QList<ETCDOrderContent::Order> all = orders->orders(ETCDOrderContent::AllOrders);
    int steps = 0;
    for (const ETCDOrderContent::Order &order : all)
        steps += orders->addOrder(order.keyAccountId);
    if (steps >= 1) {
        taskStart(tr("Produkte vorbereiten"), steps);
        if (!orders->run()) {
            warnPreparationFailed();
            return false;
        }
    }
    // The order text names the lines of every key account's order.
    for (int keyAccountId : ETKeyAccountManager::instance()->keyAccountIds()) {
        if (!isPrepared(keyAccountId)) {
            warnPreparationFailed();
            return false;
        }
    }
    if (!putOnCd(orders->preparedFiles(), QString()))
        return false;

    const QString text = orders->orderText();
    const QStringList missing = missingOrderTextFiles(text, directory().absolutePath());
    if (!missing.isEmpty()) {
        qWarning().noquote() << "Order CD: the order text names files that are not on the CD:"
                             << missing.join(QStringLiteral(", "));
        warnPreparationFailed();
        return false;
    }
    if (!checkName(writeOrderText(QStringLiteral("00000000.txt"), text)))
        return false;
    if (!checkName(writeOrderText(QStringLiteral("order.txt"), text)))
        return false;

    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>\n")
                       .arg(ETApplicationConfig::instance()->programName().toHtmlEscaped());
    html += orders->summaryPages().join(QLatin1Char('\n'));
    html += QStringLiteral("\n</body></html>\n");
    if (!etCDFilesWrite(directory().absoluteFilePath(summaryFileName()), html.toUtf8())) {
        setFailureTold();
        return false;
    }
    return true;
}

bool ETCDFilesGeneratorOneOrderTxt::finishOrderFiles()
{
    // After the information files, so that the store's check of the CD covers them too.
    if (writeDirectoryChecksum(directory().absolutePath()))
        return true;
    warnDirectoryNotWritable();
    return false;
}
