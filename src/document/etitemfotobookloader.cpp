#include "document/etitemfotobookloader.h"

#include "catalog/etproductabstract.h"
#include "catalog/etproductcalendar.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttype.h"
#include "core/etversionconfig.h"
#include "core/etxmlhelpers.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etprojectnumbers.h"
#include "editor/etphotofunpagelistmodel.h"
#include "templates/etphotofuntemplate.h"
#include "templates/ettheme.h"
#include "templates/etthemelist.h"
#include "ui/etrequestercontroller.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

const QString projectDateFormat = QStringLiteral("dd.MM.yyyy");

// The file's program version is newer than ours. Compared in 64 bits: a number too large
// even for them is newer still.
bool projectIsNewer(const QString &text, qint64 ownVersion)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    const qint64 version = trimmed.toLongLong(&ok);
    if (ok)
        return version > ownVersion;
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
    return digits.match(trimmed).hasMatch();
}

// "imagedir" names a folder inside the project folder (or the folder itself); anything
// that leaves it, also through a link, is ignored.
bool projectFolderContains(const QDir &projectFolder, const QString &path)
{
    const QString folder = projectFolder.canonicalPath();
    const QString target = QFileInfo(path).canonicalFilePath();
    if (folder.isEmpty() || target.isEmpty() || !QFileInfo(target).isDir())
        return false;
    return target == folder || target.startsWith(folder + QLatin1Char('/'));
}

}

ETItemFotoBookLoader *ETItemFotoBookLoader::instance()
{
    static ETItemFotoBookLoader *const loader = new ETItemFotoBookLoader;
    return loader;
}

ETProductAbstract *ETItemFotoBookLoader::productFor(const ETProductType &type)
{
    ETProductRegistry *registry = ETProductRegistry::instance();
    ETProductAbstract *product = nullptr;
    switch (type.category()) {
    case ETProductType::FotoBookCategory:
        product = registry->fotoBookProduct(type, 26);
        break;
    case ETProductType::CalendarCategory:
        product = registry->calendarProduct(type);
        break;
    case ETProductType::GiftCategory:
        product = registry->productWithType(type.name(), ETProductRegistry::AllKeyAccountTypes);
        if (!product)
            product = registry->productWithName(type.name(), ETProductRegistry::AllKeyAccountTypes);
        break;
    default:
        break;
    }
    return product && product->photoFunTemplate() ? product : nullptr;
}

QDomDocument &ETItemFotoBookLoader::writeFotoBook(QDomDocument &document, ETPhotoFunModel *model,
                                                  const QDir &projectFolder, const ETPreparedFiles *prepared,
                                                  const QString &imageFolderText)
{
    QDomElement root = appendChildElement(document, document, QStringLiteral("fotobook"));
    const ETProductType type = model->productType();
    root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    root.setAttribute(QStringLiteral("theme"), model->themeId());
    root.setAttribute(QStringLiteral("productname"), type.name());
    root.setAttribute(QStringLiteral("producttype"), type.code());
    root.setAttribute(QStringLiteral("fotobooksize"), type.toString());
    root.setAttribute(QStringLiteral("totalpages"), model->numberOfPages());
    root.setAttribute(QStringLiteral("normalpages"), model->numberOfNormalPages());
    root.setAttribute(QStringLiteral("covercolor"), QStringLiteral("000000"));
    root.setAttribute(QStringLiteral("startdatecalendarium"), model->startDate().toString(projectDateFormat));
    root.setAttribute(QStringLiteral("programversion"), ETVersionConfig::instance()->versionNumber());
    qDebug().noquote() << QStringLiteral("imageDir ") + imageFolderText;
    root.setAttribute(QStringLiteral("imagedir"), imageFolderText);

    ETPhotoFunSVGRenderer *renderer = ETPhotoFunSVGRenderer::instance();
    for (const ETPhotoFunPage *page : model->pages())
        renderer->renderPage(document, root, page, projectFolder, prepared);
    return document;
}

bool ETItemFotoBookLoader::loadFotoBook(const QDomElement &root, ETPhotoFunModel *model, const QDir &projectFolder,
                                        const QDir &imageFolder)
{
    if (root.isNull() || !model)
        return false;
    const QString themeName = attributeString(root, QStringLiteral("theme"), QStringLiteral("normal"));
    const QString productName = attributeString(root, QStringLiteral("productname"), QStringLiteral("ALB9_30"));
    const int code = ETProjectNumbers::intAttribute(root, QStringLiteral("producttype"), -1);
    if (projectIsNewer(root.attribute(QStringLiteral("programversion")),
                       ETVersionConfig::instance()->versionNumber())) {
        qWarning().noquote() << "ETItemFotoBookLoader::loadFotoBook: written by a newer program version";
        return false;
    }
    const ETProductType type = code == -1 ? ETProductType(productName) : ETProductType(productName, code);

    // Everything the pages are built from is found before the model changes.
    ETProductAbstract *product = productFor(type);
    if (!product) {
        qWarning() << "ETItemFotoBookLoader::loadFotoBook kein Produkt gefunden. +DROP";
        return false;
    }

    const QString dateText = root.attribute(QStringLiteral("startdatecalendarium"));
    QDate startDate = QDate::fromString(dateText, projectDateFormat);
    if (!startDate.isValid())
        startDate = QDate(QDate::currentDate().year(), 1, 1);

    ETTheme theme = ETThemeList::instance()->theme(themeName);
    if (theme.isExpired())
        ETRequesterController::instance()->warnThemeBookExpired(theme);

    const int normalPages = ETProjectNumbers::intAttribute(root, QStringLiteral("normalpages"), 26);
    const int totalPages = ETProjectNumbers::intAttribute(root, QStringLiteral("totalpages"), 30);

    QDir pictures = imageFolder;
    const QString imageDir = root.attribute(QStringLiteral("imagedir"), QStringLiteral("undefined"));
    if (imageDir != QLatin1String("undefined") && !imageDir.isEmpty()) {
        const QString named = projectFolder.path() + QLatin1Char('/') + imageDir;
        if (projectFolderContains(projectFolder, named))
            pictures = QDir(named);
    }

    ETPhotoFunPageListModel *pageList = model->pageListModel();
    pageList->setTemplate(product->photoFunTemplate(), false, nullptr);
    // The template names the format; the file's own name of the type stays.
    model->setProductType(type);
    model->setStartDate(startDate);
    pageList->setNormalPageCount(normalPages, true);
    model->initTheme(theme);

    int elements = 0;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        ++elements;
    if (elements != totalPages)
        qWarning().noquote() << QStringLiteral(
                                    "ETItemFotoBookLoader::loadFotoBook XML datei enthält falsche Anzahl an <svg> "
                                    "tags. %1, erwartet: %2")
                                    .arg(elements)
                                    .arg(totalPages);

    // Pages beyond the list have nothing to take an element; elements beyond "totalpages"
    // are ignored.
    ETPhotoFunSVGRenderer *renderer = ETPhotoFunSVGRenderer::instance();
    QDomElement element = root.firstChildElement();
    const int pages = std::min(totalPages, model->numberOfPages());
    for (int i = 0; i < pages; ++i) {
        ETPhotoFunPage *page = pageList->pageAt(i);
        page->setUpdatesEnabled(false);
        renderer->readPageFromSvg(element, pageList, page, projectFolder, pictures);
        page->setUpdatesEnabled(true);
        if (!element.isNull())
            element = element.nextSiblingElement();
    }
    for (ETPhotoFunPage *page : model->pages()) {
        for (ETPhotoFunArea *area : page->areas())
            area->setUpdatesEnabled(true);
    }
    return true;
}

bool ETItemFotoBookLoader::loadOrderFileFotoBook(const QFileInfo &, ETPhotoFunModel *)
{
    return false;
}
