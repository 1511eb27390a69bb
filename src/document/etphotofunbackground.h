#pragma once

#include "document/etphotofunarea.h"

#include <QList>
#include <QMap>
#include <QRect>
#include <QSize>

class ETPhotoFunTemplate;

// A page's record of the templates applied to it, at most one per content type: the
// background picture or colour, masks, full-page and greeting-card contents and the theme
// content layers. Every page holds exactly one, outside its area list. It tells the areas
// whether the page is locked and how strictly print quality is rated. The templates belong
// to the template registry.
//
// A template a project file names but this installation lacks is kept by its name in place
// of a template: written back unchanged and drawn as a placeholder, so that the design
// comes back once its package is installed. A content type holds a template or such a
// name, never both; applying a template of the type replaces the name.
class ETPhotoFunBackground : public ETPhotoFunArea
{
    Q_OBJECT

public:
    // Content types (ETPhotoFunContentType), the template's "backgroundType".
    enum ContentType {
        ContentBackground = 1,
        ForegroundMask = 2,
        ContentFullPage = 4,
        ContentGreetingCard = 8,
        Content0 = 16,
        Content1 = 32,
        Content2 = 64,
        Content3 = 128,
        Content4 = 256,
        BackgroundMask = 512,
        // The theme contents: full page and the numbered layers.
        ThemeContentMask = 500,
        AllContentTypes = 1023,
    };

    explicit ETPhotoFunBackground(ETPhotoFunPage *page);

    void contentChanged() override;
    bool isEmpty() const override;
    ETMementoPtr createMemento() override;
    // The base's restore, then the templates of the memento.
    void applyMemento(const ETMemento *memento) override;

    ETPhotoFunTemplate *templateForType(int contentType) const;
    // A template with a picture file is stored under its content type, replacing the one
    // (or the missing one's name) there; one that also names a product type first removes
    // the background and the foreground mask. A template with a size or slots makes the background page-sized.
    void addTemplate(ETPhotoFunTemplate *photoFunTemplate);
    // Only when it is the template stored for its content type.
    void removeTemplate(ETPhotoFunTemplate *photoFunTemplate);
    // The template or the missing one's name.
    void removeTemplateOfType(int contentType);
    // In ascending content type.
    QList<ETPhotoFunTemplate *> templates() const;
    QList<ETPhotoFunTemplate *> templatesOfType(int mask) const;
    QList<ETPhotoFunTemplate *> contentTemplates() const;

    // The name kept for a template that is not installed; empty when there is none.
    QString missingTemplateName(int contentType) const;
    QMap<int, QString> missingTemplates() const { return m_missingTemplates; }
    // A name is kept for a content type of the mask.
    bool hasMissingTemplate(int mask) const;
    // Keeps the name for the content type in place of the template stored there; an empty
    // name or an unknown content type keeps nothing.
    void keepMissingTemplate(int contentType, const QString &name);
    void removeMissingTemplates(int mask);

    bool hasLockedTemplate() const;
    // The first value other than 0 in ascending content type; 1.0 and 2.0 when none.
    double initialQualityFactor() const;
    double qualityDegression() const;
    // Whether the page renderer places a spread-wide template of the type per page.
    bool paintsTemplatePerPage(int contentType) const;
    // The part of a background picture of that size that belongs to this page: a
    // double-page picture is cut in halves for portrait and quadratic products.
    QRect templateRect(const QSize &imageSize) const;
    QSize size() const;

protected:
    // Part of its page: never freed by a memento.
    bool isDetachedFromDocument() const override;

private:
    QMap<int, ETPhotoFunTemplate *> m_templates;
    QMap<int, QString> m_missingTemplates;
};

using ETPhotoFunContentType = ETPhotoFunBackground::ContentType;
