#include "templates/etphotofuncontentfactory.h"

#include "core/ettemplateattributereaders.h"
#include "core/etxmlhelpers.h"
#include "templates/etphotofunfiles.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatefactory.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/ettemplatecontentreaders.h"

namespace {

// Numbers contents across all packages; the first content read is 101.
int s_lastContentNumber = 100;

constexpr int contentCoverPageTypes = 0xf4f;

} // namespace

ETPhotoFunContentFactory *ETPhotoFunContentFactory::instance()
{
    static ETPhotoFunContentFactory *const factory = new ETPhotoFunContentFactory;
    return factory;
}

void ETPhotoFunContentFactory::resetForTests()
{
    s_lastContentNumber = 100;
}

void ETPhotoFunContentFactory::readContent(const QDomElement &content, int *budget)
{
    const int number = ++s_lastContentNumber;
    const QString theme = elementAttribute(content, QStringLiteral("theme_id"), QStringLiteral("normal"));
    const QString category = childText(content, QStringLiteral("category"));
    for (QDomElement version = content.firstChildElement(QStringLiteral("bookversion")); !version.isNull();
         version = version.nextSiblingElement(QStringLiteral("bookversion")))
        readBookVersion(version, theme, category, number, budget);
}

void ETPhotoFunContentFactory::readBookVersion(const QDomElement &bookVersion, const QString &theme,
                                               const QString &category, int contentNumber, int *budget)
{
    BookVersion version;
    version.theme = theme;
    version.category = category;
    version.contentNumber = contentNumber;
    version.orientation = readOrientation(bookVersion);
    version.pathPrefix = elementAttribute(bookVersion, QStringLiteral("pathprefix"));
    version.bookTypes = readBookTypes(childNamed(bookVersion, QStringLiteral("booktypes")));
    version.thumbnail = QStringLiteral("unbekannt.png");
    const QDomNode thumbnail = childNamed(bookVersion, QStringLiteral("thumbnail"));
    if (!thumbnail.isNull())
        version.thumbnail = elementAttribute(thumbnail.toElement(), QStringLiteral("filename"));
    version.description = childText(bookVersion, QStringLiteral("description"));

    ETPhotoFunTemplate *previous = nullptr;
    const QDomNode templates = childNamed(bookVersion, QStringLiteral("templates"));
    for (QDomElement element = templates.firstChildElement(QStringLiteral("template")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("template"))) {
        if (budget) {
            // -1 tells the caller that a template was left out.
            if (*budget <= 0) {
                *budget = -1;
                return;
            }
            --*budget;
        }
        ETPhotoFunTemplate *current = createContentTemplate(element, version);
        if (previous)
            previous->setNextTemplate(current);
        previous = current;
    }
}

ETPhotoFunTemplate *ETPhotoFunContentFactory::createContentTemplate(const QDomElement &element,
                                                                    const BookVersion &version)
{
    auto *t = new ETPhotoFunTemplate;
    t->setType(ETPhotoFunTemplate::FotoBookKind);
    t->setCategory(QStringLiteral("Themeninhalt"));
    t->setName(version.description);
    t->setContentDescription(version.description);
    t->setTheme(version.theme);
    t->setSubCategory(version.category);
    t->setFileName(version.thumbnail);
    t->setBookTypes(version.bookTypes);
    t->setContentNumber(version.contentNumber);
    t->setFromTemplatePackage(false);
    t->setSelectionCategory(0);
    t->setZoomFactor(1);
    t->setOrientation(version.orientation);

    t->setAlign(readTemplateAlign(element));
    t->setBackgroundType(readTemplateType(element));
    t->setRepeat(readRepeat(element));
    t->setStayOnPage(readStayOnPage(element));
    t->setImageSize(readImageSize(element));
    t->setLocked(readIsLocked(element, true));
    t->setReferenceId(readReferenceId(element, QString()));
    t->setPageType(t->align() == 4 ? contentCoverPageTypes : 16);
    t->setImagePathPrefix(version.pathPrefix);
    t->setImageName(childText(element, QStringLiteral("imagename")));
    t->setPdfName(childText(element, QStringLiteral("pdfname")));
    t->setPriceClass(readPriceClass(childNamed(element, QStringLiteral("priceclass")), ETPriceClass(QStringLiteral("00"))));

    // The pictures lie in "<theme>/<price class>/<path prefix>/" of the templates folder.
    const QString pictureFolder =
        QStringLiteral("./%1/%2/%3/").arg(t->theme(), t->priceClass().toString(), t->imagePathPrefix());
    const QString source = QStringLiteral("%1, Inhalt \"%2\"")
                               .arg(ETPhotoFunTemplateFactory::instance()->sourceFile(), version.description);
    ETPhotoFunFiles::checkName(pictureFolder + t->fileName(), source);
    if (!t->imageName().isEmpty())
        ETPhotoFunFiles::checkName(pictureFolder + t->imageName(), source);

    const QDomElement layout = childNamed(element, QStringLiteral("layout")).toElement();
    if (!layout.isNull()) {
        readTemplateTotalSize(t, layout);
        ETPhotoFunTemplateFactory::boundTotalSize(t);
        readTemplateAreas(t, layout);
    }
    ETPhotoFunTemplateRegistry::instance()->append(t);
    return t;
}
