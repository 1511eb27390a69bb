/*
 * Holds template pointers in order and answers queries on them by scanning from the front, so the
 * order decides which template a search finds first. Drag data carries keys instead of pointers:
 * toMimeData writes them and fromMimeData turns them back into templates through the registry. The
 * product and category queries collect their results from properties of the templates and change
 * none of them.
 */
#include "templates/etphotofuntemplatelist.h"

#include "catalog/etproductcontent.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproductset.h"
#include "core/etlogging.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/ettheme.h"

#include <QDataStream>
#include <QDebug>
#include <QMap>
#include <QMimeData>

const QString ETPhotoFunTemplateList::MimeType = QStringLiteral("text/template-list");

namespace {

// For this theme id the category and template queries skip their theme test.
bool templateListAnyTheme(const ETTheme &theme)
{
    return theme.id() == QLatin1String("unbekannt");
}

} // namespace

// A null template gives an empty list, since append drops it.
ETPhotoFunTemplateList::ETPhotoFunTemplateList(ETPhotoFunTemplate *photoFunTemplate)
{
    append(photoFunTemplate);
}

void ETPhotoFunTemplateList::append(ETPhotoFunTemplate *photoFunTemplate)
{
    if (photoFunTemplate)
        m_templates.append(photoFunTemplate);
}

void ETPhotoFunTemplateList::append(const ETPhotoFunTemplateList &other)
{
    m_templates.append(other.m_templates);
}

bool ETPhotoFunTemplateList::contains(const ETPhotoFunTemplate *photoFunTemplate) const
{
    return indexOf(photoFunTemplate) >= 0;
}

// Compares pointers, not keys; -1 means the template is not in the list.
qsizetype ETPhotoFunTemplateList::indexOf(const ETPhotoFunTemplate *photoFunTemplate) const
{
    for (qsizetype i = 0; i < m_templates.size(); ++i) {
        if (m_templates.at(i) == photoFunTemplate)
            return i;
    }
    return -1;
}

bool ETPhotoFunTemplateList::canDecode(const QMimeData *data)
{
    return data && data->hasFormat(MimeType);
}

ETPhotoFunTemplateList ETPhotoFunTemplateList::fromMimeData(const QMimeData *data)
{
    ETPhotoFunTemplateList list;
    if (!canDecode(data))
        return list;
    QDataStream stream(data->data(MimeType));
    ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
    // The limit counts keys read, including those that name no template. A key cut off in the
    // stream ends the loop, and the templates found before it are kept.
    for (int read = 0; read < MaxDragEntries && !stream.atEnd(); ++read) {
        QString key;
        stream >> key;
        if (stream.status() != QDataStream::Ok)
            break;
        // append drops the null pointer of an unknown key, so the list can be shorter than the
        // stream.
        list.append(registry->findTemplate(key));
    }
    return list;
}

QMimeData *ETPhotoFunTemplateList::toMimeData() const
{
    QByteArray bytes;
    // The stream keeps its default version, as does the one in fromMimeData; a version set on one
    // side has to be set on the other too.
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const ETPhotoFunTemplate *photoFunTemplate : m_templates)
        stream << photoFunTemplate->key();
    auto *data = new QMimeData;
    data->setData(MimeType, bytes);
    return data;
}

int ETPhotoFunTemplateList::pageCount() const
{
    int pages = 0;
    for (const ETPhotoFunTemplate *photoFunTemplate : m_templates)
        pages += photoFunTemplate->numberOfPages();
    return pages;
}

void ETPhotoFunTemplateList::contentProducts(const ETProductType &productType, ETProductSet &products) const
{
    // Ordered by the class text, so that the products come in the same order every time.
    QMap<QString, int> counts;
    // Counts templates, one for each entry in the list, so a template listed twice counts twice.
    // Empty classes and those that end with zero are left out.
    for (const ETPhotoFunTemplate *photoFunTemplate : m_templates) {
        const ETPriceClass priceClass = photoFunTemplate->priceClass();
        if (!priceClass.isEmpty() && !priceClass.endsWithZero())
            ++counts[priceClass.toString()];
    }
    products.clear();
    ETProductRegistry *registry = ETProductRegistry::instance();
    // The division for class "11" drops the remainder: seven templates give 7 / 3 = 2 contents,
    // and two give 0.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        ETProductContent *content = registry->contentProduct(productType, it.key());
        if (!content) {
            // Most price classes have no extra-page product of their own (the catalogue's
            // usual "01" among them); asked on every change of a document.
            qCDebug(lumoTemplates).noquote() << QStringLiteral("Content nicht spezifziert, ob es sein sollte: %1, %2")
                                                     .arg(productType.toString(), it.key());
            continue;
        }
        // Three pages of class "11" make one content.
        products.add(content, it.key() == QLatin1String("11") ? it.value() / 3 : it.value());
    }
}

// Availability is not tested here, unlike in templatesFor, so a category can be listed although
// that query returns nothing for it. A mask of 0 matches no template.
QStringList ETPhotoFunTemplateList::categories(int kindMask, const ETTheme &theme) const
{
    const bool anyTheme = templateListAnyTheme(theme);
    QStringList found;
    for (const ETPhotoFunTemplate *photoFunTemplate : m_templates) {
        if (!(photoFunTemplate->type() & kindMask) || (!anyTheme && !photoFunTemplate->belongsToTheme(theme)))
            continue;
        if (!found.contains(photoFunTemplate->category()))
            found.append(photoFunTemplate->category());
    }
    return found;
}

ETPhotoFunTemplateList ETPhotoFunTemplateList::templatesFor(const QString &category, int kindMask,
                                                            const ETTheme &theme) const
{
    const bool anyTheme = templateListAnyTheme(theme);
    ETPhotoFunTemplateList found;
    for (ETPhotoFunTemplate *photoFunTemplate : m_templates) {
        if (!category.isEmpty() && photoFunTemplate->category() != category)
            continue;
        if (!(photoFunTemplate->type() & kindMask) || !photoFunTemplate->isAvailable())
            continue;
        if (anyTheme || photoFunTemplate->belongsToTheme(theme))
            found.append(photoFunTemplate);
    }
    return found;
}

// With the numbers 201, 5, 201 a search for 5 returns the second template and a search for 7 the
// third. A search for 201 returns the first, because the exact match is tested before the
// fallback. Without a match or a 201 the result is null.
ETPhotoFunTemplate *ETPhotoFunTemplateList::findByMulticolorId(int id) const
{
    ETPhotoFunTemplate *fallback = nullptr;
    for (ETPhotoFunTemplate *photoFunTemplate : m_templates) {
        const int number = photoFunTemplate->multicolorId();
        if (number == id)
            return photoFunTemplate;
        if (number == 201)
            fallback = photoFunTemplate;
    }
    return fallback;
}

// The theme test is left to belongsToTheme alone, without the shortcut for "unbekannt" that the
// other queries take. Null when no template meets all three conditions.
ETPhotoFunTemplate *ETPhotoFunTemplateList::findByPriceClass(const ETPriceClass &priceClass, const ETTheme &theme,
                                                             const ETProductType &productType) const
{
    for (ETPhotoFunTemplate *photoFunTemplate : m_templates) {
        if (photoFunTemplate->belongsToTheme(theme) && photoFunTemplate->priceClass() == priceClass
            && photoFunTemplate->bookTypes().contains(productType))
            return photoFunTemplate;
    }
    return nullptr;
}
