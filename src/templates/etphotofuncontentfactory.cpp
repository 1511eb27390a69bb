/*
 * Turns the content elements of a package file into chains of registered content templates.
 * readContent() numbers a content and hands each bookversion to readBookVersion(), which gathers
 * what its templates share in one record and links the templates in file order.
 * createContentTemplate() fills a template from that record and its own element. The caller's
 * budget runs through the calls as a pointer, and the number counter is shared by all contents
 * read in the process.
 */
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

// Given to templates with alignment 4. The value equals templateCoverPageTypes in
// etphotofuntemplate.cpp, so isCoverTemplate() holds for them; change both together.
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

void ETPhotoFunContentFactory::readContent(const ETXmlElement &content, int *budget)
{
    // Taken once per content, so all its bookversions share one number; a content without any
    // bookversion uses one up too.
    const int number = ++s_lastContentNumber;
    const QString theme = elementAttribute(content, QStringLiteral("theme_id"), QStringLiteral("normal"));
    const QString category = childText(content, QStringLiteral("category"));
    // A spent budget does not end this loop: each further version that has templates stops at its
    // first one and sets -1 again.
    for (ETXmlElement version = content.firstChildElement(u"bookversion"); !version.isNull();
         version = version.nextSiblingElement(u"bookversion"))
        readBookVersion(version, theme, category, number, budget);
}

void ETPhotoFunContentFactory::readBookVersion(const ETXmlElement &bookVersion, const QString &theme,
                                               const QString &category, int contentNumber, int *budget)
{
    BookVersion version;
    version.theme = theme;
    version.category = category;
    version.contentNumber = contentNumber;
    version.orientation = readOrientation(bookVersion);
    version.pathPrefix = elementAttribute(bookVersion, QStringLiteral("pathprefix"));
    version.bookTypes = readBookTypes(bookVersion.firstChildElement(u"booktypes"));
    // Stands only when there is no thumbnail element; an element that is present replaces it with
    // its own filename attribute.
    version.thumbnail = QStringLiteral("unbekannt.png");
    const ETXmlElement thumbnail = bookVersion.firstChildElement(u"thumbnail");
    if (!thumbnail.isNull())
        version.thumbnail = elementAttribute(thumbnail, u"filename");
    version.description = childText(bookVersion, QStringLiteral("description"));

    ETPhotoFunTemplate *previous = nullptr;
    const ETXmlElement templates = bookVersion.firstChildElement(u"templates");
    for (ETXmlElement element = templates.firstChildElement(u"template"); !element.isNull();
         element = element.nextSiblingElement(u"template")) {
        // A null budget means no limit. With a budget of 2 and three templates it goes 1, 0, then
        // -1 and the third is not made; the two already made stay linked and registered.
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

ETPhotoFunTemplate *ETPhotoFunContentFactory::createContentTemplate(const ETXmlElement &element,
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
    // Reads back the alignment set above. 16 lies outside the cover mask, so any other alignment
    // gives a template that is no cover.
    t->setPageType(t->align() == 4 ? contentCoverPageTypes : 16);
    t->setImagePathPrefix(version.pathPrefix);
    t->setImageName(childText(element, QStringLiteral("imagename")));
    t->setPdfName(childText(element, QStringLiteral("pdfname")));
    t->setPriceClass(readPriceClass(element.firstChildElement(u"priceclass"), ETPriceClass(QStringLiteral("00"))));

    // The pictures lie in "<theme>/<price class>/<path prefix>/" of the templates folder.
    const QString pictureFolder =
        QStringLiteral("./%1/%2/%3/").arg(t->theme(), t->priceClass().toString(), t->imagePathPrefix());
    const QString source = QStringLiteral("%1, Inhalt \"%2\"")
                               .arg(ETPhotoFunTemplateFactory::instance()->sourceFile(), version.description);
    // Folder and name are checked together, so a ".." in the theme or path prefix is noticed as
    // well. The check only logs; ETPhotoFunFiles::resolve() refuses the name again when the
    // picture is looked up.
    ETPhotoFunFiles::checkName(pictureFolder + t->fileName(), source);
    if (!t->imageName().isEmpty())
        ETPhotoFunFiles::checkName(pictureFolder + t->imageName(), source);

    const ETXmlElement layout = element.firstChildElement(u"layout");
    if (!layout.isNull()) {
        readTemplateTotalSize(t, layout);
        ETPhotoFunTemplateFactory::boundTotalSize(t);
        readTemplateAreas(t, layout);
    }
    // Entered once its fields and areas are set; only the link to the next template follows, in
    // readBookVersion().
    ETPhotoFunTemplateRegistry::instance()->append(t);
    return t;
}
