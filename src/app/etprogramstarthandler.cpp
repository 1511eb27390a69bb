/*
 * Turns the parsed arguments into at most one opening action. The two setters only check paths and
 * store what they find; start() reads the stored values later and takes the first case that
 * applies: start-directory mode, project file, folder. In the mode, openSelectedProduct() looks
 * the product up and passes it to ETApplicationController, while ETLeftSideController shows the
 * folder in its tree. The setters therefore have to run before start(), which otherwise finds
 * nothing to open or, in the mode, falls back to product "11".
 */
#include "app/etprogramstarthandler.h"

#include "app/etapplicationcontroller.h"
#include "app/etroot.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductregistry.h"
#include "core/etconfiggeneral.h"
#include "templates/etphotofuntemplateregistry.h"
#include "transfer/etuploadresume.h"
#include "ui/etleftsidecontroller.h"
#include "wizard/etkeptorders.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardfactory.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <memory>

namespace {

// A plain pointer, so that resetForTests() can delete the handler and the next instance() makes a
// new one; pointers fetched before that are then dangling.
ETProgramStartHandler *s_programStartHandler = nullptr;

} // namespace

ETProgramStartHandler *ETProgramStartHandler::instance()
{
    if (!s_programStartHandler)
        s_programStartHandler = new ETProgramStartHandler;
    return s_programStartHandler;
}

void ETProgramStartHandler::resetForTests()
{
    delete s_programStartHandler;
    s_programStartHandler = nullptr;
}

void ETProgramStartHandler::setStartFiles(const QStringList &files)
{
    if (files.isEmpty())
        return;
    const QFileInfo first(files.first());
    static const QStringList projectSuffixes = {QStringLiteral("qpb"), QStringLiteral("pbf"), QStringLiteral("qpc"),
                                                QStringLiteral("qpg")};
    // suffix() is the part after the last dot, so "Trip.2.QPB" counts as a project. A project file
    // that does not exist falls through to its folder.
    if (first.exists() && projectSuffixes.contains(first.suffix().toLower())) {
        m_projectFile = first.absoluteFilePath();
        return;
    }
    // The folder comes from the path text, so "/pics/a.jpg" gives "/pics" even when the picture is
    // gone. If the folder is missing too, nothing is stored.
    const QDir folder = first.absoluteDir();
    if (folder.exists())
        m_startDirectory = folder.absolutePath();
}

void ETProgramStartHandler::setStartDirectory(const QString &path, const QString &productId)
{
    // Cleared first, so that hasStartDirectory() is false for a path that does not exist, although
    // m_startDirectory then falls back to the root directory.
    m_selectionDirectory.clear();
    const QFileInfo info(path);
    if (info.isFile()) {
        m_startImages = readListFile(path);
        // With the lines "/gone/x.jpg" (missing) and "/a/b.jpg" (existing) the selection folder
        // becomes "/a", as readListFile() has dropped the first.
        if (!m_startImages.isEmpty())
            m_selectionDirectory = QFileInfo(m_startImages.first()).absolutePath();
    }
    if (info.isDir()) {
        m_startDirectory = info.absoluteFilePath();
        m_selectionDirectory = m_startDirectory;
    } else {
        qWarning().noquote() << path + QStringLiteral(" existiert nicht. Verwende stattdessen Root-Directory.");
        m_startDirectory = QDir::rootPath();
    }
    m_productId = productId;
}

QStringList ETProgramStartHandler::readListFile(const QString &path)
{
    QStringList files;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return files;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::System);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.isEmpty())
            continue;
        // A relative line is resolved against the current directory of the process, not the folder
        // of the list; folders fail isFile() and are left out.
        const QFileInfo picture(line);
        if (picture.isFile())
            files.append(picture.absoluteFilePath());
    }
    return files;
}

bool ETProgramStartHandler::start()
{
    const bool startDirectoryMode = ETConfigGeneral::instance()->startDirectoryMode;
    // The folder tree and the editors live in the home area, which is built on first need.
    if (startDirectoryMode || !m_projectFile.isEmpty() || !m_startDirectory.isEmpty())
        ETApplicationController::instance()->buildHomeArea();
    if (startDirectoryMode)
        return openSelectedProduct();
    if (!m_projectFile.isEmpty()) {
        ETApplicationController::instance()->loadProjectFromFile(QFileInfo(m_projectFile));
        return true;
    }
    if (!m_startDirectory.isEmpty()) {
        ETApplicationController::instance()->gotoFotoBookMode();
        ETLeftSideController::instance()->selectDirectoryInTree(m_startDirectory);
        return true;
    }
    return false;
}

bool ETProgramStartHandler::resumeInterruptedUpload()
{
    // Also an upload whose session expired: the order is declared anew in a new session.
    const QList<int> resumable = ETUploadResume::restoreSessions();
    // What this run cannot resume is told first; it goes only on the customer's word.
    ETKeptOrders::offerSetAside();
    if (resumable.isEmpty())
        return false;
    // The wizard belongs to this method and is destroyed after exec(). When the factory gives
    // none, the result is still true, because sessions were restored.
    const std::unique_ptr<ETOrderWizard> wizard(ETRoot::wizardFactory()->createResumeWizard());
    if (wizard)
        wizard->exec();
    return true;
}

bool ETProgramStartHandler::openSelectedProduct()
{
    if (!m_selectionDirectory.isEmpty())
        ETLeftSideController::instance()->selectDirectoryInTree(m_selectionDirectory);
    ETProductRegistry *registry = ETProductRegistry::instance();
    // Without a product the standard print "11" the command line announced is the one
    // opened, not a product of no name. It is the current one from now on. This waits until
    // the GUI is built, so that an -R after -B is already in force when the product lists
    // are read.
    const QString productId = m_productId.isEmpty() ? QStringLiteral("11") : m_productId;
    // Set before the lookup, so the default stays changed even when no product is found.
    registry->setDefaultImageProduct(productId);
    ETProductAbstract *product = registry->productWithType(productId, ETProductRegistry::AllKeyAccountTypes);
    if (!product)
        product = registry->productWithName(productId, ETProductRegistry::AllKeyAccountTypes);
    bool isNumber = false;
    // toInt() takes the whole text or nothing: once type and name have failed, "11" is tried as
    // format id 11, while "11a" is not.
    const int number = productId.toInt(&isNumber);
    if (!product && isNumber)
        product = registry->productWithFormatId(number);
    if (!product) {
        qWarning().noquote() << QStringLiteral(
                                    "*Orba Mode*: ETProgramStartHandler::openSelected Product() Konnte Produkt nicht finden: ")
                + productId;
        return false;
    }
    ETApplicationController *controller = ETApplicationController::instance();
    if (ETPhotoFunTemplate *photoFunTemplate = ETPhotoFunTemplateRegistry::instance()->templateForProduct(product)) {
        controller->enterPhotoFunMode(photoFunTemplate, product, QStringLiteral("normal"));
        return true;
    }
    qWarning() << "*Orba Mode*: ETProgramStartHandler::openSelected Product() Konnte Template nicht finden";
    controller->gotoOrderMode();
    return true;
}
