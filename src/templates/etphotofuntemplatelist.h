#pragma once

#include "catalog/etpriceclass.h"
#include "catalog/etproducttype.h"

#include <QList>
#include <QString>
#include <QStringList>

class ETPhotoFunTemplate;
class ETProductSet;
class ETTheme;
class QMimeData;

// An ordered list of templates, copied by value. A list never owns its templates: they
// belong to the template registry (itself built on a list). Lists cross between views as
// drag data of the format "text/template-list": a data stream of the templates' keys,
// nothing else.
class ETPhotoFunTemplateList
{
public:
    static const QString MimeType;
    // Keys read from one drag; the rest of a larger stream is ignored.
    static constexpr int MaxDragEntries = 10000;

    ETPhotoFunTemplateList() = default;
    explicit ETPhotoFunTemplateList(ETPhotoFunTemplate *photoFunTemplate);

    // A null template is not appended.
    void append(ETPhotoFunTemplate *photoFunTemplate);
    void append(const ETPhotoFunTemplateList &other);
    void clear() { m_templates.clear(); }
    qsizetype size() const { return m_templates.size(); }
    bool isEmpty() const { return m_templates.isEmpty(); }
    ETPhotoFunTemplate *at(qsizetype index) const { return m_templates.at(index); }
    bool contains(const ETPhotoFunTemplate *photoFunTemplate) const;
    qsizetype indexOf(const ETPhotoFunTemplate *photoFunTemplate) const;
    const QList<ETPhotoFunTemplate *> &templates() const { return m_templates; }
    QList<ETPhotoFunTemplate *>::const_iterator begin() const { return m_templates.cbegin(); }
    QList<ETPhotoFunTemplate *>::const_iterator end() const { return m_templates.cend(); }
    bool operator==(const ETPhotoFunTemplateList &other) const { return m_templates == other.m_templates; }

    static bool canDecode(const QMimeData *data);
    // The templates the keys name, looked up in the registry; keys naming no template are
    // left out.
    static ETPhotoFunTemplateList fromMimeData(const QMimeData *data);
    // New drag data, owned by the caller.
    QMimeData *toMimeData() const;

    // Pages the list's templates cover, chains counted whole.
    int pageCount() const;
    // Fills the set with the content products the priced templates call for, one entry per
    // price class in the order of the class texts.
    void contentProducts(const ETProductType &productType, ETProductSet &products) const;

    // Categories of the templates of a kind in the theme, each once, in first-appearance
    // order; the theme "unbekannt" stands for every theme.
    QStringList categories(int kindMask, const ETTheme &theme) const;
    // Available templates of a category (every category when empty), kind and theme.
    ETPhotoFunTemplateList templatesFor(const QString &category, int kindMask, const ETTheme &theme) const;
    // The first template of that colour-variant number, else the last one numbered 201.
    ETPhotoFunTemplate *findByMulticolorId(int id) const;
    // The first template of the theme, price class and book type.
    ETPhotoFunTemplate *findByPriceClass(const ETPriceClass &priceClass, const ETTheme &theme,
                                         const ETProductType &productType) const;

protected:
    QList<ETPhotoFunTemplate *> m_templates;
};
