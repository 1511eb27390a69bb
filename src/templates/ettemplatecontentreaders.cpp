#include "templates/ettemplatecontentreaders.h"

#include "core/etxmlhelpers.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateareadefinition.h"

#include <QDebug>
#include <QLatin1StringView>
#include <QStringList>

namespace {

int areaTypeForNodeName(const QString &name)
{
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

bool isIgnoredTemplateChild(const QString &name)
{
    static const QStringList ignored = {
        QStringLiteral("total"),  QStringLiteral("description"), QStringLiteral("priceclass"),
        QStringLiteral("pdfname"), QStringLiteral("filename"),   QStringLiteral("#comment"),
    };
    return ignored.contains(name);
}

} // namespace

ETPriceClass readPriceClass(const QDomNode &node, const ETPriceClass &defaultClass)
{
    if (!node.isElement())
        return defaultClass;
    return ETPriceClass(node.toElement().text());
}

void readTemplateTotalSize(ETPhotoFunTemplate *target, const QDomNode &node)
{
    const QDomElement total = childNamed(node, QStringLiteral("total")).toElement();
    if (!target || total.isNull())
        return;
    target->setTotalSize(QSize(elementInt(total, QStringLiteral("width"), 0),
                               elementInt(total, QStringLiteral("height"), 0)));
}

QList<ETProductType> readBookTypes(const QDomNode &node)
{
    QList<ETProductType> types;
    if (!node.isElement())
        return types;
    for (QDomElement child = node.firstChildElement(QStringLiteral("booktype")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("booktype")))
        types.append(ETProductType(child.text()));
    return types;
}

void readTemplateAreas(ETPhotoFunTemplate *target, const QDomNode &node)
{
    if (!target)
        return;
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString name = child.nodeName();
        const int type = areaTypeForNodeName(name);
        if (type != 0) {
            target->addAreaDefinition(ETPhotoFunTemplateAreaDefinition(target, child.toElement(), type));
            continue;
        }
        if (!isIgnoredTemplateChild(name))
            qWarning().noquote() << QStringLiteral("Unbekannter Knotentyp: ") + name;
    }
}
