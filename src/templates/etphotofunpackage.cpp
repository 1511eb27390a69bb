#include "templates/etphotofunpackage.h"

#include "core/etxmlhelpers.h"
#include "templates/etphotofuncontentfactory.h"
#include "templates/etphotofunfiles.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateconfig.h"
#include "templates/etphotofuntemplatefactory.h"
#include "templates/etphotofuntemplateregistry.h"

#include <QDebug>
#include <QScopeGuard>

#include <limits>

ETPhotoFunPackage::ETPhotoFunPackage(const QString &fileName)
{
    // A name of our own code may be absolute; anything else lies in the categories folder.
    init(QFileInfo(fileName).isAbsolute() ? QFileInfo(fileName)
                                          : ETPhotoFunFiles::resolve(QStringLiteral("categories"), fileName));
}

ETPhotoFunPackage::ETPhotoFunPackage(const QFileInfo &file)
{
    init(file);
}

ETPhotoFunPackage::~ETPhotoFunPackage()
{
    ETPhotoFunTemplateRegistry::forgetPackage(this);
}

void ETPhotoFunPackage::init(const QFileInfo &file)
{
    m_file = file.filePath().isEmpty() ? QString() : file.absoluteFilePath();
    m_loaded = load();
    if (m_name.isEmpty())
        m_name = file.fileName();
    ETPhotoFunTemplateRegistry::instance()->addPackage(this);
}

bool ETPhotoFunPackage::load()
{
    ETPhotoFunTemplateFactory *factory = ETPhotoFunTemplateFactory::instance();
    factory->setSourceFile(m_file);
    const auto forgetSource = qScopeGuard([factory] { factory->setSourceFile(QString()); });

    // A name refused by the categories folder leaves no file to read.
    const QDomElement root = m_file.isEmpty() ? QDomElement() : ETPhotoFunFiles::readXml(QFileInfo(m_file));
    if (root.isNull())
        return false;
    m_templates.clear();
    m_budget = MaxTemplates;
    if (root.tagName() == QLatin1String("templates"))
        readTemplates(root);
    else if (root.tagName() == QLatin1String("contents"))
        readContents(root);
    return true;
}

QString ETPhotoFunPackage::displayName() const
{
    return m_name.isEmpty() ? tr("Paket ohne Namen") : m_name;
}

void ETPhotoFunPackage::readTemplates(const QDomElement &root)
{
    if (m_name.isEmpty())
        m_name = elementAttribute(root, QStringLiteral("package"));
    QString theme = elementAttribute(root, QStringLiteral("theme"));
    if (theme.isEmpty())
        theme = QStringLiteral("normal");
    for (QDomElement element = root.firstChildElement(QStringLiteral("template")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("template"))) {
        if (!takeFromBudget())
            return;
        ETPhotoFunTemplate *photoFunTemplate = ETPhotoFunTemplateFactory::instance()->createTemplate(element, theme);
        m_templates.append(photoFunTemplate);
        if (photoFunTemplate->isMulticolor())
            createColorVariants(photoFunTemplate);
    }
}

void ETPhotoFunPackage::readContents(const QDomElement &root)
{
    for (QDomElement content = root.firstChildElement(QStringLiteral("content")); !content.isNull();
         content = content.nextSiblingElement(QStringLiteral("content"))) {
        ETPhotoFunContentFactory::instance()->readContent(content, &m_budget);
        if (m_budget < 0) {
            takeFromBudget();
            return;
        }
    }
}

void ETPhotoFunPackage::createColorVariants(ETPhotoFunTemplate *photoFunTemplate)
{
    for (const ETPhotoFunTemplateConfig &entry : ETPhotoFunTemplateConfig::colorGrid()) {
        if (!takeFromBudget())
            return;
        m_templates.append(new ETPhotoFunTemplate(photoFunTemplate, &entry));
    }
}

bool ETPhotoFunPackage::takeFromBudget()
{
    // The lowest value marks a budget that was spent and logged.
    constexpr int spent = std::numeric_limits<int>::min();
    if (m_budget > 0) {
        --m_budget;
        return true;
    }
    if (m_budget != spent) {
        qWarning().noquote() << QStringLiteral("%1: mehr als %2 Templates, der Rest wird nicht gelesen")
                                    .arg(m_file)
                                    .arg(MaxTemplates);
        m_budget = spent;
    }
    return false;
}
