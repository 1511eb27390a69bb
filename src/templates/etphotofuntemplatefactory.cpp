/*
 * Fills template objects from XML elements, either new ones that are then entered in the registry
 * or existing ones that are read again in place. Both ways go through readTemplate, which takes
 * the attributes first, then the slots, and last the values derived from them. Numbers that are
 * not finite or a total size out of bounds are replaced, so that one bad value does not stop the
 * reading. Log lines name the package file held by the singleton, so the source file has to be set
 * before a package's templates are read.
 */
#include "templates/etphotofuntemplatefactory.h"

#include "core/etappearanceconfig.h"
#include "core/etapplicationconfig.h"
#include "core/ettemplateattributereaders.h"
#include "core/ettranslate.h"
#include "core/etxmlenumregistry.h"
#include "core/etxmlhelpers.h"
#include "templates/etphotofunfiles.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateimagecache.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/ettemplatecontentreaders.h"

#include <QDebug>

#include <cmath>

namespace {

// Text such as "nan" or "inf" can parse to a double; such a value would spread through every later
// calculation, so it counts as 0.
double templateFiniteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// Gives for example: pack.xml, Template "Sun". Both texts go into a single arg call, so a "%2"
// inside the file name is not taken for a placeholder. A null template gives an empty name.
QString templateSourceName(const ETPhotoFunTemplate *photoFunTemplate)
{
    const QString file = ETPhotoFunTemplateFactory::instance()->sourceFile();
    const QString name = photoFunTemplate ? photoFunTemplate->name() : QString();
    return file.isEmpty() ? QStringLiteral("Template \"%1\"").arg(name)
                          : QStringLiteral("%1, Template \"%2\"").arg(file, name);
}

} // namespace

ETPhotoFunTemplateFactory *ETPhotoFunTemplateFactory::instance()
{
    // The object is never deleted, so it can still be used while other static objects are
    // destroyed at exit.
    static ETPhotoFunTemplateFactory *const factory = new ETPhotoFunTemplateFactory;
    return factory;
}

// The template is entered in the registry only after it has been read, so the registry receives it
// with its name, kind and slots already set.
ETPhotoFunTemplate *ETPhotoFunTemplateFactory::createTemplate(const ETXmlElement &element, const QString &defaultTheme)
{
    auto *photoFunTemplate = new ETPhotoFunTemplate;
    readTemplate(photoFunTemplate, element, defaultTheme);
    ETPhotoFunTemplateRegistry::instance()->append(photoFunTemplate);
    return photoFunTemplate;
}

// Works on the existing object and does not append it again, so pointers held by template lists
// stay valid and the registry gains no second entry.
void ETPhotoFunTemplateFactory::reReadTemplate(ETPhotoFunTemplate *photoFunTemplate, const ETXmlElement &element,
                                               const QString &defaultTheme)
{
    if (!photoFunTemplate)
        return;
    photoFunTemplate->clearAreas();
    // The new description may name another picture.
    ETPhotoFunTemplateImageCache::instance()->remove(photoFunTemplate);
    readTemplate(photoFunTemplate, element, defaultTheme);
}

// The order matters: the selection category at the end is derived from the kind, total size, slots
// and file name set before it.
void ETPhotoFunTemplateFactory::readTemplate(ETPhotoFunTemplate *photoFunTemplate, const ETXmlElement &element,
                                             const QString &defaultTheme)
{
    if (!photoFunTemplate)
        return;
    readAttributes(photoFunTemplate, element, defaultTheme);
    readTemplateAreas(photoFunTemplate, element);

    const ETXmlElement font = element.firstChildElement(u"font");
    // -1 means there is no font element; a font element without a maxsize gives 0.
    photoFunTemplate->setFontMaxSize(font.isNull() ? -1 : elementInt(font, u"maxsize", 0));

    const QString kind = elementAttribute(element, u"type");
    photoFunTemplate->setType(kind.isEmpty() ? int(ETPhotoFunTemplate::CardKind)
                                             : ETXMLEnumRegistry::instance()->templateTypeTable().valueForName(kind));

    // An explicit category wins. Otherwise an invisible template gets 0, one with a usable total
    // size or at least one slot gets 2, one with just a file name gets 1, and one with none of
    // these stays at 0.
    const QString selection = elementAttribute(element, u"selectionCategory");
    int selectionCategory = 0;
    if (!selection.isEmpty())
        selectionCategory = ETXMLEnumRegistry::instance()->selectionCategory(selection);
    else if (photoFunTemplate->type() == ETPhotoFunTemplate::InvisibleKind)
        selectionCategory = 0;
    else if (photoFunTemplate->hasUsableTotalSize() || !photoFunTemplate->areaDefinitions().isEmpty())
        selectionCategory = 2;
    else if (!photoFunTemplate->fileName().isEmpty())
        selectionCategory = 1;
    photoFunTemplate->setSelectionCategory(selectionCategory);
}

void ETPhotoFunTemplateFactory::readAttributes(ETPhotoFunTemplate *photoFunTemplate, const ETXmlElement &element,
                                               const QString &defaultTheme)
{
    ETPhotoFunTemplate *t = photoFunTemplate;
    // Reads one attribute as text, with an empty string as the default unless another is given, as
    // for the price class "01".
    const auto text = [&element](const char *name, const char *defaultValue = "") {
        return elementAttribute(element, QLatin1StringView(name), QLatin1StringView(defaultValue));
    };

    t->setSubCategory(ETTranslate::tr(text("subcategory")));
    t->setName(text("name"));
    t->setCategory(text("category"));
    t->setFileName(text("filename"));
    // Runs after setName and setFileName, because the source text passed along contains the
    // template's name.
    ETPhotoFunFiles::checkName(t->fileName(), templateSourceName(t));
    t->setProductTypeName(text("product"));
    t->setAutoThumb(text("autoThumb"));
    t->setCoverColor(text("covercolor"));
    // The default theme applies only when the attribute is absent. An attribute that is present
    // but empty gives an empty theme list, and "a,,b" gives the two themes a and b.
    if (element.hasAttribute(u"theme"))
        t->setThemes(text("theme").split(QLatin1Char(','), Qt::SkipEmptyParts));
    else
        t->setTheme(defaultTheme);
    t->setPdfName(text("pdfname"));
    t->setImagePathPrefix(text("imagePathPrefix"));
    t->setPriceClass(ETPriceClass(text("priceclass", "01")));
    t->setMulticolor(elementBool(element, u"multicolor", false));
    t->setDefault(elementBool(element, u"default", false));
    t->setPaintToFront(elementBool(element, u"paintToFront", false));
    t->setDoNotCenter(elementBool(element, u"doNotCenter", false));
    const int zoom = elementInt(element, u"zoomfactor", 1);
    // This block only logs; the number goes on to setZoomFactor as it was read.
    if (zoom < 1 || zoom > ETPhotoFunTemplate::MaxZoomFactor) {
        warnOutOfBounds(t, QStringLiteral("zoomfactor %1 außerhalb von 1..%2 begrenzt")
                               .arg(zoom)
                               .arg(ETPhotoFunTemplate::MaxZoomFactor));
    }
    t->setZoomFactor(zoom);
    t->setOrientation(readOrientation(element));
    t->setMulticolorIdAttribute(elementInt(element, u"multicolor_id", 0));
    t->setPageType(ETXMLEnumRegistry::instance()->pageTypeTable().flagsForNames(
        elementAttributeLower(element, u"pagetype")));
    t->setDescription(childText(element, u"description"));
    t->setRepeat(readRepeat(element));
    t->setBackgroundType(readBackgroundType(element));
    t->setLocked(readIsLocked(element, false));
    t->setInitialQualityFactor(templateFiniteOrZero(elementDouble(element, u"initialQualityFactor", 0.0)));
    t->setQualityDegression(templateFiniteOrZero(elementDouble(element, u"qualitydegression", 0.0)));

    // The description in the program's language replaces name and text; the key then
    // carries the localized name.
    const QString language = ETApplicationConfig::instance()->language();
    // Only the first description in the program's language counts. The attribute is lowered before
    // comparing, so the language setting must be lower case to match. An empty name or text leaves
    // the value set above in place.
    for (ETXmlElement child = element.firstChildElement(u"description"); !child.isNull();
         child = child.nextSiblingElement(u"description")) {
        if (child.attribute(u"lang").toLower() != language)
            continue;
        const QString localizedName = child.attribute(u"name");
        if (!localizedName.isEmpty())
            t->setName(localizedName);
        if (!child.text().isEmpty())
            t->setDescription(child.text());
        break;
    }

    const ETAppearanceConfig *appearance = ETAppearanceConfig::instance();
    const QString frame = text("framecolor");
    t->setFrameColor(frame.isEmpty() ? appearance->color(ETAppearanceConfig::Light) : QColor::fromString(frame));
    const QString highlight = text("framecolorhighlight");
    t->setFrameColorHighlight(highlight.isEmpty() ? appearance->color(ETAppearanceConfig::Highlight)
                                                  : QColor::fromString(highlight));

    // Comes after the localized name is set, so a warning about the total size names the template
    // by that name.
    readTemplateTotalSize(t, element);
    boundTotalSize(t);
}

void ETPhotoFunTemplateFactory::warnOutOfBounds(const ETPhotoFunTemplate *photoFunTemplate, const QString &what)
{
    qWarning().noquote() << QStringLiteral("%1: %2").arg(templateSourceName(photoFunTemplate), what);
}

// A size that QSize itself calls invalid, such as the default -1 x -1, returns without a log line.
// 0 x 500 is valid for QSize but out of bounds, so it is logged and replaced by an invalid size,
// and the template goes on without a total size.
void ETPhotoFunTemplateFactory::boundTotalSize(ETPhotoFunTemplate *photoFunTemplate)
{
    if (!photoFunTemplate || !photoFunTemplate->totalSize().isValid() || photoFunTemplate->hasUsableTotalSize())
        return;
    const QSize total = photoFunTemplate->totalSize();
    warnOutOfBounds(photoFunTemplate, QStringLiteral("Gesamtgröße %1 x %2 außerhalb von 1..%3, ohne Layout gelesen")
                                          .arg(total.width())
                                          .arg(total.height())
                                          .arg(ETPhotoFunTemplate::MaxTotal));
    photoFunTemplate->setTotalSize(QSize());
}
