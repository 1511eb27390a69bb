/*
 * Turns the children of a template's XML element into values: a price class, a total size, a list
 * of product types and the area slots of a template. The readers keep no state, do not depend on
 * each other and look at direct children only. Those that fill a template take it by pointer and
 * do nothing when it is null; the others return their result.
 */
#include "templates/ettemplatecontentreaders.h"

#include "core/etxmlhelpers.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateareadefinition.h"

#include <QDebug>
#include <QLatin1StringView>
#include <QStringList>

namespace {

// Compares exactly, so "ImageArea" is not found. The result 0 is kept for "no area", so a type
// constant must not be 0, or readTemplateAreas() would take its area for an unknown child.
int areaTypeForNodeName(const QString &name)
{
    // "textarea" and "freetextarea" share one type, so the type alone no longer tells which word
    // was used.
    static constexpr struct
    {
        QLatin1StringView word;
        int type;
    } areaTypes[] = {
        {QLatin1StringView("imagearea"), ETPhotoFunTemplateAreaDefinition::ImageType},
        {QLatin1StringView("dummyarea"), ETPhotoFunTemplateAreaDefinition::DummyType},
        {QLatin1StringView("calendararea"), ETPhotoFunTemplateAreaDefinition::CalendarType},
        {QLatin1StringView("textarea"), ETPhotoFunTemplateAreaDefinition::TextType},
        {QLatin1StringView("freetextarea"), ETPhotoFunTemplateAreaDefinition::TextType},
    };
    for (const auto &entry : areaTypes) {
        if (name == entry.word)
            return entry.type;
    }
    return 0;
}

// Names that are known but make no area. "#comment" is the DOM name of a comment node.
bool isIgnoredTemplateChild(const QString &name)
{
    static const QStringList ignored = {
        QStringLiteral("total"),  QStringLiteral("description"), QStringLiteral("priceclass"),
        QStringLiteral("pdfname"), QStringLiteral("filename"),   QStringLiteral("#comment"),
    };
    return ignored.contains(name);
}

} // namespace

ETPriceClass readPriceClass(const ETXmlElement &element, const ETPriceClass &defaultClass)
{
    if (!element.isElement())
        return defaultClass;
    return ETPriceClass(element.text());
}

void readTemplateTotalSize(ETPhotoFunTemplate *target, const ETXmlElement &element)
{
    const ETXmlElement total = element.firstChildElement(u"total");
    if (!target || total.isNull())
        return;
    // Both measures are read with 0 as the default, and both are replaced together, whatever size
    // was set before.
    target->setTotalSize(QSize(elementInt(total, QStringLiteral("width"), 0),
                               elementInt(total, QStringLiteral("height"), 0)));
}

QList<ETProductType> readBookTypes(const ETXmlElement &element)
{
    QList<ETProductType> types;
    if (!element.isElement())
        return types;
    for (ETXmlElement child = element.firstChildElement(u"booktype"); !child.isNull();
         child = child.nextSiblingElement(u"booktype"))
        types.append(ETProductType(child.text()));
    return types;
}

void readTemplateAreas(ETPhotoFunTemplate *target, const ETXmlElement &element)
{
    if (!target)
        return;
    for (ETXmlElement child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString name = child.nodeName();
        const int type = areaTypeForNodeName(name);
        if (type != 0) {
            target->addAreaDefinition(ETPhotoFunTemplateAreaDefinition(target, child, type));
            continue;
        }
        // The list only silences the warning: ignored and unknown children alike add no area.
        if (!isIgnoredTemplateChild(name))
            qWarning().noquote() << QStringLiteral("Unbekannter Knotentyp: ") + name;
    }
}
