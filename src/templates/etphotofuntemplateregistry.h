#pragma once

#include <QDomNode>
#include <QList>
#include <QString>

class ETPhotoFunTemplate;
class ETProductAbstract;

// Every loaded template, in the order of creation. The registry never deletes a template.
// Loading the template packages is not part of this class yet: templates are appended by
// whoever creates them.
class ETPhotoFunTemplateRegistry
{
public:
    static ETPhotoFunTemplateRegistry *instance();
    // Test-only: a fresh, empty registry (the templates themselves are not deleted).
    static void resetForTests();

    void append(ETPhotoFunTemplate *photoFunTemplate);
    QList<ETPhotoFunTemplate *> templates() const { return m_templates; }

    // The first template of that name; null when none has it.
    ETPhotoFunTemplate *findTemplate(const QString &name) const;
    // The template whose "product" is the product's order-text TYPE (for an album code
    // its part before "_"); null for no product or no match.
    ETPhotoFunTemplate *templateForProduct(const ETProductAbstract *product) const;

    // A template description downloaded by the product update: the template of the
    // product whose TYPE is the code is read again from the element (name, product, total
    // size and slots), or a new one is appended when the product has none yet. Nothing
    // happens for an unknown product. The theme names the theme the new template belongs
    // to; templates of this build keep no theme list, so it is not stored.
    void addTemplateDescription(const QString &productCode, const QDomNode &element, const QString &theme);

private:
    ETPhotoFunTemplateRegistry() = default;

    QList<ETPhotoFunTemplate *> m_templates;
};
