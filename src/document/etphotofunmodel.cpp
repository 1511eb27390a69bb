#include "document/etphotofunmodel.h"

#include "core/etversionconfig.h"
#include "core/etxmlconfig.h"
#include "core/etxmlhelpers.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etthemelist.h"

#include <QDebug>
#include <QDomElement>

ETPhotoFunModel::ETPhotoFunModel(QObject *parent)
    : QObject(parent)
{
}

QString ETPhotoFunModel::fileSuffix() const
{
    return QStringLiteral("qpb");
}

bool ETPhotoFunModel::load()
{
    m_pageTypes.clear();
    const QDomElement root = readXmlFile(m_fileInfo);
    if (root.isNull() || root.tagName() != QLatin1String("fotobook"))
        return false;
    const int fileVersion = attributeString(root, QStringLiteral("programversion"), QStringLiteral("0")).toInt();
    if (fileVersion > ETVersionConfig::instance()->versionNumber()) {
        qWarning() << "Project written by a newer program version:" << m_fileInfo.absoluteFilePath();
        return false;
    }
    const QString name = attributeString(root, QStringLiteral("productname"), QStringLiteral("ALB9_30"));
    const int code = attributeString(root, QStringLiteral("producttype"), QStringLiteral("-1")).toInt();
    setProductType(code == -1 ? ETProductType(name) : ETProductType(name, code));
    m_themeId = attributeString(root, QStringLiteral("theme"), QStringLiteral("normal"));
    for (QDomElement page = root.firstChildElement(QStringLiteral("svg")); !page.isNull();
         page = page.nextSiblingElement(QStringLiteral("svg")))
        m_pageTypes.append(page.attribute(QStringLiteral("type")).toInt());
    return true;
}

void ETPhotoFunModel::setProductType(const ETProductType &type)
{
    m_productType = type;
    emit productTypeChanged(type);
}

ETTheme ETPhotoFunModel::theme() const
{
    return ETThemeList::instance()->theme(m_themeId);
}

void ETPhotoFunModel::setTemplate(ETPhotoFunTemplate *photoFunTemplate)
{
    if (!photoFunTemplate)
        return;
    setProductType(ETProductType(photoFunTemplate->productTypeName()));
    m_pageTypes = m_productType.pageTypes(newProductPageCount(m_productType));
    m_themeId = QStringLiteral("normal");
}

int ETPhotoFunModel::numberOfNormalPages() const
{
    return int(std::count_if(m_pageTypes.cbegin(), m_pageTypes.cend(),
                             [](int type) { return type & NormalPageType; }));
}

void ETPhotoFunModel::loadFromFile(const QFileInfo &file)
{
    setFileInfo(file);
    load();
    if (file.suffix().toLower() == fileSuffix())
        return;
    const QString path = file.absoluteFilePath();
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > path.lastIndexOf(QLatin1Char('/')) ? path.left(dot) : path;
    setFileInfo(QFileInfo(base + QLatin1Char('.') + fileSuffix()));
}

int ETPhotoFunModel::newProductPageCount(const ETProductType &type) const
{
    return type.minPages();
}

ETPhotoFunModelFotoBook::ETPhotoFunModelFotoBook(QObject *parent)
    : ETPhotoFunModel(parent)
{
}

ETPhotoFunModelFotoBook::ETPhotoFunModelFotoBook(const QFileInfo &file)
{
    loadFromFile(file);
}

int ETPhotoFunModelFotoBook::newProductPageCount(const ETProductType &type) const
{
    return type.defaultSellingPages();
}

ETPhotoFunModelCalendar::ETPhotoFunModelCalendar(QObject *parent)
    : ETPhotoFunModel(parent)
{
}

ETPhotoFunModelCalendar::ETPhotoFunModelCalendar(const QFileInfo &file)
{
    loadFromFile(file);
}

ETPhotoFunModelCard::ETPhotoFunModelCard(QObject *parent)
    : ETPhotoFunModel(parent)
{
}

ETPhotoFunModelCard::ETPhotoFunModelCard(const QFileInfo &file)
{
    loadFromFile(file);
}

ETPhotoFunModelGift::ETPhotoFunModelGift(QObject *parent)
    : ETPhotoFunModel(parent)
{
}

ETPhotoFunModelGift::ETPhotoFunModelGift(const QFileInfo &file)
{
    loadFromFile(file);
}
