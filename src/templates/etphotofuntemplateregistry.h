#pragma once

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

private:
    ETPhotoFunTemplateRegistry() = default;

    QList<ETPhotoFunTemplate *> m_templates;
};
