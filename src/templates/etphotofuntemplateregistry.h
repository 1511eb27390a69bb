#pragma once

#include "templates/etphotofuntemplateconfig.h"
#include "templates/etphotofuntemplatelist.h"

#include <QDomNode>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class ETPhotoFunPackage;
class ETProductAbstract;

// Every loaded template, in the order of creation, and the template packages by name. It
// loads the package files of the shipped and the per-user "categories" folders and answers
// the template questions of the program; every query is a scan of the list.
//
// The registry owns every template entered in it and frees them when it goes. Templates a
// reload replaces are kept, out of the list, until then: open documents, their undo steps
// and the product-type defaults still point at them. Documents, areas, lists and packages
// hold templates without owning them. A template freed by anyone else leaves the registry.
class ETPhotoFunTemplateRegistry : public ETPhotoFunTemplateList
{
public:
    // Built and filled from the package files on first use.
    static ETPhotoFunTemplateRegistry *instance();
    // Test-only: a fresh, empty registry that loads nothing until loadPackages() is called
    // (the old registry's packages and templates are deleted).
    static void resetForTests();
    // Called by a package that is destroyed: its entry leaves the package map.
    static void forgetPackage(ETPhotoFunPackage *package);
    // Called by a template that is destroyed: it leaves the list and the replaced templates.
    static void forgetTemplate(ETPhotoFunTemplate *photoFunTemplate);

    ETPhotoFunTemplateRegistry(const ETPhotoFunTemplateRegistry &) = delete;
    ETPhotoFunTemplateRegistry &operator=(const ETPhotoFunTemplateRegistry &) = delete;

    // Loads the package files not loaded yet; a file is known by its absolute path, so a
    // second call adds no template twice. clearFirst empties the list and forgets the files
    // first, so that every file is read anew; the templates it takes out of the list stay
    // alive as long as the registry.
    void loadPackages(bool clearFirst);
    // Files the package under its display name; an older package of that name is destroyed
    // (its templates stay).
    void addPackage(ETPhotoFunPackage *package);
    QMap<QString, ETPhotoFunPackage *> packages() const { return m_packages; }

    // The general query: templates of the category (any when empty), kind, product type,
    // image count (any below 1), sub-category (any when empty), page types (4095 also takes
    // templates naming none) and colour filter, in the current controller's theme ("normal"
    // without one). The flag only goes into the debug line.
    ETPhotoFunTemplateList getTemplates(const QString &category, int kindMask, const ETProductType &productType,
                                        bool flag, int imageCount, const QString &subCategory, int pageTypeMask,
                                        const ETPhotoFunTemplateConfig &config) const;
    ETPhotoFunTemplateList layoutTemplates(const ETProductType &productType) const;
    ETPhotoFunTemplateList multicolorBackgrounds() const;
    // Sorted sub-categories of the current product's backgrounds and theme contents; empty
    // without a current controller.
    QStringList backgroundSubCategories(int pageTypeMask) const;
    QStringList themeContentSubCategories(int pageTypeMask) const;

    // The first template whose name, or failing that whose key, equals the text.
    ETPhotoFunTemplate *findTemplate(const QString &nameOrKey) const;
    // The template whose "product" is the product's order-text TYPE (for an album code
    // also its part before "_"); null for no product or no match.
    ETPhotoFunTemplate *templateForProduct(const ETProductAbstract *product) const;
    // The same content made for another book type.
    ETPhotoFunTemplate *templatesForProduct(ETPhotoFunTemplate *photoFunTemplate,
                                            const ETProductType &productType) const;
    using ETPhotoFunTemplateList::templatesFor;
    // The cover template of the theme content the template starts or belongs to.
    ETPhotoFunTemplate *templatesFor(ETPhotoFunTemplate *photoFunTemplate, const ETProductType &productType) const;
    ETPhotoFunTemplateList defaultTemplates(int kindMask, const ETTheme &theme) const;
    // The first default template of the kind and theme that has a file (unless not
    // required), a layout (unless not required) and the orientation (63: any).
    ETPhotoFunTemplate *defaultTemplate(int kindMask, bool requireLayout, bool requireFile, int orientation,
                                        const ETTheme &theme) const;
    // A template description downloaded with a product: re-read into the product's
    // template, or a new template when the product has none yet.
    void addTemplateDescription(const QString &productCode, const QDomNode &element, const QString &theme);

private:
    ETPhotoFunTemplateRegistry() = default;
    ~ETPhotoFunTemplateRegistry();
    QStringList subCategoriesOf(const QString &category, int pageTypeMask) const;

    QMap<QString, ETPhotoFunPackage *> m_packages;
    QSet<QString> m_loadedFiles;
    // Owned templates out of the list since a reload.
    QList<ETPhotoFunTemplate *> m_replaced;
};
