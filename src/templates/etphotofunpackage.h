#pragma once

#include "core/etxmltree.h"
#include "templates/etphotofuntemplatelist.h"

#include <QFileInfo>
#include <QObject>
#include <QString>

// One template package file of the "categories" folder: either templates (root
// "templates"), each multicolor one followed by its 36 colour variants, or theme contents
// (root "contents"). The package reads its file once, when it is made, and enters itself in
// the template registry; the templates it reads belong to the registry and outlive it.
class ETPhotoFunPackage : public QObject
{
    Q_OBJECT
public:
    // Templates one package file makes at most, colour variants and contents included.
    static constexpr int MaxTemplates = 10000;

    // The package of that file name in the categories folder (per-user before shipped).
    explicit ETPhotoFunPackage(const QString &fileName);
    explicit ETPhotoFunPackage(const QFileInfo &file);
    // Leaves the registry's package map; the templates stay in the registry.
    ~ETPhotoFunPackage() override;

    // Reads the file; false when it gives no root element.
    bool load();

    // The root's "package" attribute, else the file name.
    QString name() const { return m_name; }
    // The name, or "Paket ohne Namen" when it is empty.
    QString displayName() const;
    QString file() const { return m_file; }
    bool isLoaded() const { return m_loaded; }
    // The templates of a "templates" file with their colour variants; empty for contents.
    const ETPhotoFunTemplateList &templates() const { return m_templates; }

private:
    void init(const QFileInfo &file);
    void readTemplates(const ETXmlElement &root);
    void readContents(const ETXmlElement &root);
    void createColorVariants(ETPhotoFunTemplate *photoFunTemplate);
    // Takes one template from the budget; false, logged once, when it is spent.
    bool takeFromBudget();

    bool m_loaded = false;
    QString m_name;
    QString m_file;
    ETPhotoFunTemplateList m_templates;
    int m_budget = MaxTemplates;
};
