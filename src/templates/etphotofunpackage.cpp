/*
 * Loads one package file into templates while counting how many it may still make. A constructor
 * settles the path and calls init(), which loads the file, falls back to the file name if the root
 * gave no name, and enters the package in the registry. The root element decides between plain
 * templates, made through the template factory, and contents, left to the content factory; both
 * draw on m_budget.
 */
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
    // load() reads m_file, so it is set first; a refused name gives an empty path, and load() then
    // returns false.
    m_file = file.filePath().isEmpty() ? QString() : file.absoluteFilePath();
    m_loaded = load();
    if (m_name.isEmpty())
        m_name = file.fileName();
    // Entered even when loading failed; isLoaded() tells the difference.
    ETPhotoFunTemplateRegistry::instance()->addPackage(this);
}

bool ETPhotoFunPackage::load()
{
    ETPhotoFunTemplateFactory *factory = ETPhotoFunTemplateFactory::instance();
    // The factory is shared, so the file name used in log messages is set for this load only and
    // cleared on each way out, the early return included.
    factory->setSourceFile(m_file);
    const auto forgetSource = qScopeGuard([factory] { factory->setSourceFile(QString()); });

    // A name refused by the categories folder leaves no file to read.
    const ETXmlElement root = m_file.isEmpty() ? ETXmlElement() : ETPhotoFunFiles::readXmlTree(QFileInfo(m_file));
    if (root.isNull())
        return false;
    m_templates.clear();
    m_budget = MaxTemplates;
    if (root.hasName(u"templates"))
        readTemplates(root);
    else if (root.hasName(u"contents"))
        readContents(root);
    return true;
}

QString ETPhotoFunPackage::displayName() const
{
    return m_name.isEmpty() ? tr("Paket ohne Namen") : m_name;
}

void ETPhotoFunPackage::readTemplates(const ETXmlElement &root)
{
    if (m_name.isEmpty())
        m_name = elementAttribute(root, u"package");
    QString theme = elementAttribute(root, u"theme");
    if (theme.isEmpty())
        theme = QStringLiteral("normal");
    for (ETXmlElement element = root.firstChildElement(u"template"); !element.isNull();
         element = element.nextSiblingElement(u"template")) {
        if (!takeFromBudget())
            return;
        ETPhotoFunTemplate *photoFunTemplate = ETPhotoFunTemplateFactory::instance()->createTemplate(element, theme);
        m_templates.append(photoFunTemplate);
        if (photoFunTemplate->isMulticolor())
            createColorVariants(photoFunTemplate);
    }
}

void ETPhotoFunPackage::readContents(const ETXmlElement &root)
{
    for (ETXmlElement content = root.firstChildElement(u"content"); !content.isNull();
         content = content.nextSiblingElement(u"content")) {
        // The content factory counts m_budget down itself and leaves -1 when it stopped short;
        // takeFromBudget() is then called only for its warning.
        ETPhotoFunContentFactory::instance()->readContent(content, &m_budget);
        if (m_budget < 0) {
            takeFromBudget();
            return;
        }
    }
}

void ETPhotoFunPackage::createColorVariants(ETPhotoFunTemplate *photoFunTemplate)
{
    // A variant keeps the addresses of its grid entry and of its base, so both must outlive it.
    for (const ETPhotoFunTemplateConfig &entry : ETPhotoFunTemplateConfig::colorGrid()) {
        if (!takeFromBudget())
            return;
        m_templates.append(new ETPhotoFunTemplate(photoFunTemplate, &entry));
    }
}

// With 1 left, the first call returns true and leaves 0, the next logs and sets the spent mark,
// and later ones return false silently.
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
                                    .arg(m_file, QString::number(MaxTemplates));
        m_budget = spent;
    }
    return false;
}
