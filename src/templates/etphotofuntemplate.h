#pragma once

#include "catalog/etpriceclass.h"
#include "catalog/etproducttype.h"
#include "templates/etphotofuntemplateareadefinition.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

class ETCalendariumColorSchema;
class ETPhotoFunArea;
class ETPhotoFunPage;
class ETPhotoFunTemplateConfig;
class ETPhotoFunTemplateLayoutInfo;
class ETProductAbstract;
class ETTheme;

// A page layout: a background picture, a set of slots, or both, in tenths of a millimetre,
// with the facts that decide where it is offered. Templates are never parented; the
// registry owns those entered in it and frees them when it goes.
class ETPhotoFunTemplate : public QObject
{
    Q_OBJECT
public:
    // Total sizes outside 1..MaxTotal are not taken: such a template has no layout.
    static constexpr int MaxTotal = 20000;
    static constexpr int MaxZoomFactor = 10;

    // Template kinds ("type").
    enum Kind {
        CardKind = 1,
        GameKind = 2,
        FotoBookKind = 4,
        GiftKind = 8,
        InvisibleKind = 32,
        FotoBookPreviewKind = 64,
        CalendarPreviewKind = 128,
        CalendarKind = 256,
    };

    // An empty template; it is not entered in the registry.
    ETPhotoFunTemplate();
    // A colour variant of the base: every field and slot copied, the configuration (an
    // entry of the colour grid, not owned) set. With a configuration the base becomes the
    // variant's base template and the variant is entered in the registry, which owns it.
    ETPhotoFunTemplate(const ETPhotoFunTemplate *base, const ETPhotoFunTemplateConfig *config);
    // Leaves the registry when freed by another owner.
    ~ETPhotoFunTemplate() override;

    // Slots in document order.
    const QList<ETPhotoFunTemplateAreaDefinition> &areaDefinitions() const { return m_areaDefinitions; }
    void addAreaDefinition(const ETPhotoFunTemplateAreaDefinition &area);
    // Removes every slot and drops the cached preview.
    void clearAreas();
    // Gives every slot's calendar settings a copy of the colour schema and drops the cached
    // preview.
    void setCalendarColorSchema(const ETCalendariumColorSchema &schema);
    int areaCount(int type) const;
    int imageAreaCount() const { return areaCount(ETPhotoFunTemplateAreaDefinition::ImageType); }
    bool hasTextAreas() const { return areaCount(ETPhotoFunTemplateAreaDefinition::TextType) > 0; }
    // A copy of the first slot whose type has a bit of the mask; an invalid slot when none.
    ETPhotoFunTemplateAreaDefinition areaDefinitionOfKind(int typeMask) const;
    // New areas for the page from the slots placed at its position, scaled from the total
    // size to the page size (kept in template units when the page has no size); the caller
    // owns them. None without a usable total size.
    QList<ETPhotoFunArea *> createAreas(ETPhotoFunPage *page) const;

    // "%1,%2,%3,%4" of name, total width, total height and first theme, or with a colour
    // configuration "%1,%2,%3,%4,%5,%6" with hue and fading before the theme; then
    // ",imagename" and ",pdfname" when they are set. Project files keep pages' templates
    // by this key.
    QString key() const;

    // Slot coordinates of the template file are multiplied by it (kept to 1..10); the
    // total size is not.
    int zoomFactor() const { return d.zoomFactor; }
    void setZoomFactor(int factor);
    QString fileName() const { return d.fileName; }
    void setFileName(const QString &name) { d.fileName = name; }
    // "layout", "background" or another word: which preview the lists show.
    QString autoThumb() const { return d.autoThumb; }
    void setAutoThumb(const QString &autoThumb) { d.autoThumb = autoThumb; }
    QColor frameColor() const { return d.frameColor; }
    void setFrameColor(const QColor &color) { d.frameColor = color; }
    QColor frameColorHighlight() const { return d.frameColorHighlight; }
    void setFrameColorHighlight(const QColor &color) { d.frameColorHighlight = color; }
    QString name() const { return d.name; }
    void setName(const QString &name) { d.name = name; }
    QString category() const { return d.category; }
    void setCategory(const QString &category) { d.category = category; }
    // "product": the order-text TYPE of the product the template belongs to.
    QString productTypeName() const { return d.productTypeName; }
    void setProductTypeName(const QString &name) { d.productTypeName = name; }
    // "subcategory": a comma-separated list.
    QString subCategory() const { return d.subCategory; }
    void setSubCategory(const QString &subCategory) { d.subCategory = subCategory; }
    // Page-type bits the template is offered for.
    int pageType() const { return d.pageType; }
    void setPageType(int pageType) { d.pageType = pageType; }
    // "maxsize" of the "font" child; 0 when the child lacks it, -1 without the child.
    int fontMaxSize() const { return d.fontMaxSize; }
    void setFontMaxSize(int size) { d.fontMaxSize = size; }
    // Template kind bits (Kind).
    int type() const { return d.type; }
    void setType(int type) { d.type = type; }
    // Invalid until the template file gives a usable "total".
    QSize totalSize() const { return d.totalSize; }
    void setTotalSize(const QSize &size) { d.totalSize = size; }
    // Both sides within 1..MaxTotal: the template has a layout one can scale.
    bool hasUsableTotalSize() const;
    bool isDefault() const { return d.isDefault; }
    void setDefault(bool isDefault) { d.isDefault = isDefault; }
    bool paintToFront() const { return d.paintToFront; }
    void setPaintToFront(bool paintToFront) { d.paintToFront = paintToFront; }
    // Orientation bits: 1 portrait, 2 landscape, 4 square, 8/16/32 slim and large ones.
    int orientation() const { return d.orientation; }
    void setOrientation(int orientation) { d.orientation = orientation; }
    QString description() const { return d.description; }
    void setDescription(const QString &description) { d.description = description; }
    QString coverColor() const { return d.coverColor; }
    void setCoverColor(const QString &color) { d.coverColor = color; }
    // The colour grid entry of a colour variant; null for every other template.
    const ETPhotoFunTemplateConfig *config() const { return d.config; }
    const ETPhotoFunTemplate *baseTemplate() const { return d.baseTemplate; }
    bool isMulticolor() const { return d.multicolor; }
    void setMulticolor(bool multicolor) { d.multicolor = multicolor; }
    // "multicolor_id" as written; multicolorId() is the number the queries use.
    int multicolorIdAttribute() const { return d.multicolorIdAttribute; }
    void setMulticolorIdAttribute(int id) { d.multicolorIdAttribute = id; }
    QString pdfName() const { return d.pdfName; }
    void setPdfName(const QString &name) { d.pdfName = name; }
    QString imageName() const { return d.imageName; }
    void setImageName(const QString &name) { d.imageName = name; }
    QString imagePathPrefix() const { return d.imagePathPrefix; }
    void setImagePathPrefix(const QString &prefix) { d.imagePathPrefix = prefix; }
    // Placement of a content template: 0 nowhere, 1 left, 2 right, 4 cover, 3 normal pages, 7 anywhere.
    int align() const { return d.align; }
    void setAlign(int align) { d.align = align; }
    // Insertion strategy ("repeat"), 1 once.
    int repeat() const { return d.repeat; }
    void setRepeat(int repeat) { d.repeat = repeat; }
    // Content type bits ("backgroundType"), 1 content background.
    int backgroundType() const { return d.backgroundType; }
    void setBackgroundType(int type) { d.backgroundType = type; }
    ETPhotoFunTemplate *nextTemplate() const { return d.nextTemplate; }
    ETPhotoFunTemplate *previousTemplate() const { return d.previousTemplate; }
    // Makes next the template after this one and this one the template before next.
    void setNextTemplate(ETPhotoFunTemplate *next);
    // 0 invisible, 1 background, 2 layout.
    int selectionCategory() const { return d.selectionCategory; }
    void setSelectionCategory(int category) { d.selectionCategory = category; }
    // 1 for a picture across a spread ("doublepage"), else 0.
    int imageSize() const { return d.imageSize; }
    void setImageSize(int size) { d.imageSize = size; }
    bool fromTemplatePackage() const { return d.fromTemplatePackage; }
    void setFromTemplatePackage(bool fromPackage) { d.fromTemplatePackage = fromPackage; }
    bool isLocked() const { return d.isLocked; }
    void setLocked(bool locked) { d.isLocked = locked; }
    ETPriceClass priceClass() const { return d.priceClass; }
    void setPriceClass(const ETPriceClass &priceClass) { d.priceClass = priceClass; }
    // The theme list; theme() is its first entry, empty when the list is.
    QStringList themes() const { return d.themes; }
    void setThemes(const QStringList &themes) { d.themes = themes; }
    QString theme() const;
    void setTheme(const QString &theme) { d.themes = QStringList{theme}; }
    QString contentDescription() const { return d.contentDescription; }
    void setContentDescription(const QString &description) { d.contentDescription = description; }
    QList<ETProductType> bookTypes() const { return d.bookTypes; }
    void setBookTypes(const QList<ETProductType> &types) { d.bookTypes = types; }
    int contentNumber() const { return d.contentNumber; }
    void setContentNumber(int number) { d.contentNumber = number; }
    bool stayOnPage() const { return d.stayOnPage; }
    void setStayOnPage(bool stay) { d.stayOnPage = stay; }
    bool doNotCenter() const { return d.doNotCenter; }
    void setDoNotCenter(bool doNotCenter) { d.doNotCenter = doNotCenter; }
    // Print-quality factors of image areas on pages with this background; 0 is unset.
    double initialQualityFactor() const { return d.initialQualityFactor; }
    void setInitialQualityFactor(double factor) { d.initialQualityFactor = factor; }
    double qualityDegression() const { return d.qualityDegression; }
    void setQualityDegression(double factor) { d.qualityDegression = factor; }
    QString referenceId() const { return d.referenceId; }
    void setReferenceId(const QString &id) { d.referenceId = id; }

    // The theme list holds the theme's id (case-sensitive).
    bool belongsToTheme(const ETTheme &theme) const;
    // "subcategory" split at ",", empty parts kept.
    QStringList subCategories() const;
    bool hasSubCategory(const QString &subCategory) const;
    bool hasReferenceId() const { return !d.referenceId.isEmpty(); }
    // A reference id starting with "cover".
    bool isCoverReference() const;
    // The reference id from its first "_" on; empty without one.
    QString referenceSuffix() const;
    bool sameReferenceSuffix(const ETPhotoFunTemplate *other) const;

    // "pagetype" has a cover bit (spine, covers, foil, full cover, calendar covers,
    // cromolinen, leather).
    bool isCoverTemplate() const;
    // Binding bits served by the cover page types.
    int coverBindings() const;
    // The number of a colour variant, from "multicolor_id", the name or the file name.
    int multicolorId() const;
    // Whether the template passes a colour filter of the template queries.
    bool matchesConfig(const ETPhotoFunTemplateConfig &filter) const;
    // Hue and fading of the configuration; -1 each without one.
    int backgroundHue() const;
    int backgroundFading() const;
    // "$CONTENT/<price class>/<path prefix>/<pdf name>".
    QString contentPath() const;

    // The start of the chain this template belongs to.
    ETPhotoFunTemplate *firstTemplate();
    // Pages the chain from this template on covers.
    int numberOfPages() const;

    ETProductType productType() const { return ETProductType(d.productTypeName); }
    // The catalogue product of "product"; null when there is none.
    ETProductAbstract *product() const;
    // True without "product"; else whether that product exists and is valid.
    bool isAvailable() const;

    // Layout figures; layoutInfo() belongs to the caller.
    ETPhotoFunTemplateLayoutInfo *layoutInfo();
    QList<int> imageAreaOrientations() const;
    double imageAreaCoverage(bool imageAreasOnly = true) const;
    double maxImageAspect() const;
    int portraitImageAreaCount() const;
    int otherImageAreaCount() const;
    bool hasRotatedOrOverlappingAreas() const;

    // Pictures. The background picture is kept in a cache of bounded size and read again
    // when it was dropped; the preview is kept on the template.
    QImage backgroundImage() const;
    QImage previewImage() const;
    QFileInfo templateFileInfo() const;
    QFileInfo imageFileInfo() const;
    // The picture standing for a photo in layout previews.
    static QImage bookBackgroundImage();

private:
    QImage loadBackgroundImage() const;
    QImage thumbnailPreview() const;
    QImage backgroundPreview() const;
    QImage layoutPreview() const;
    // A calendar slot's grid drawn for the layout preview, transparent around the cells.
    static QImage calendarSlotPreview(const ETPhotoFunTemplateAreaDefinition &slot);
    // "./<theme>/<price class>/<path prefix>/<name>" of a content template's pictures.
    QString contentPictureName(const QString &name) const;

    // Every field but the slots, so that a colour variant copies them at once.
    struct Fields
    {
        int zoomFactor = 1;
        QString fileName;
        QString autoThumb;
        QColor frameColor;
        QColor frameColorHighlight;
        QString name;
        QString category;
        QString productTypeName;
        QString subCategory;
        int pageType = 0;
        int fontMaxSize = 12;
        int type = CardKind;
        QSize totalSize;
        bool isDefault = false;
        bool paintToFront = false;
        int orientation = 63;
        QString description;
        QString coverColor;
        const ETPhotoFunTemplateConfig *config = nullptr;
        const ETPhotoFunTemplate *baseTemplate = nullptr;
        bool multicolor = false;
        int multicolorIdAttribute = 0;
        QString pdfName;
        QString imageName;
        QString imagePathPrefix;
        int align = 7;
        int repeat = 1;
        int backgroundType = 1;
        ETPhotoFunTemplate *nextTemplate = nullptr;
        ETPhotoFunTemplate *previousTemplate = nullptr;
        int selectionCategory = 0;
        int imageSize = 1;
        bool fromTemplatePackage = true;
        bool isLocked = false;
        ETPriceClass priceClass = ETPriceClass(QStringLiteral("00"));
        QStringList themes = {QStringLiteral("normal")};
        QString contentDescription;
        QList<ETProductType> bookTypes;
        int contentNumber = 0;
        bool stayOnPage = false;
        bool doNotCenter = false;
        double initialQualityFactor = 0.0;
        double qualityDegression = 0.0;
        QString referenceId;
    };

    QList<ETPhotoFunTemplateAreaDefinition> m_areaDefinitions;
    Fields d;
    mutable QImage m_previewCache;
};
