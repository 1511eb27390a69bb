#pragma once

#include <QList>

class ETImage;
class ETPhotoFunAreaList;
class ETPhotoFunTemplate;

// What a page of one page type admits: its class, the area kinds it holds, which pictures
// and templates it takes and whether its areas may be moved and resized. Built from the
// page type; a page replaces its record only when its page type is changed.
class ETPhotoFunPageProperties
{
public:
    // Page kinds (ETPhotoFunPageType); bits, so that masks ask for several kinds.
    enum Type {
        Unknown = 0,
        Spine = 1,
        FrontCover = 2,
        BackCover = 4,
        FoilCover = 8,
        NormalPage = 16,
        EmptyPage = 32,
        FullCover = 64,
        BarcodePage = 128,
        CalendarFront = 256,
        CalendarBack = 512,
        Cromolinen = 1024,
        Leather = 2048,
        DuplexMonthCalendar = 0x1000,
        SimplexYearCalendar = 0x2000,
        NormalPages = 0x4000,
        SimplexMonthCalendar = 0x8000,
        // The cover types: spine, covers, foil, full cover, calendar covers, cromolinen, leather.
        CoverMask = 0xf4f,
    };

    explicit ETPhotoFunPageProperties(int pageType);
    ETPhotoFunPageProperties(const ETPhotoFunPageProperties &other) = default;
    ETPhotoFunPageProperties &operator=(const ETPhotoFunPageProperties &other) = default;
    virtual ~ETPhotoFunPageProperties();

    virtual int pageType() const;
    // The template rule is 0.
    virtual bool refusesTemplates() const;
    // A template with a size or slots is a layout, any other a background.
    virtual bool canAcceptTemplate(const ETPhotoFunTemplate *photoFunTemplate, bool ignoreCoverRule) const;
    // The template's "pagetype" holds the page type (for page type 4095 also none at all).
    virtual bool canAcceptBackgroundTemplate(const ETPhotoFunTemplate *photoFunTemplate) const;
    virtual bool canAcceptCalendarTemplate(const ETPhotoFunTemplate *photoFunTemplate) const;
    // Where the cover rule holds and is not ignored, only cover templates.
    virtual bool canAcceptLayout(const ETPhotoFunTemplate *photoFunTemplate, bool ignoreCoverRule) const;
    // Never an empty list; onto an image area wherever the page may hold one, beside its
    // image areas only by the image-drop rule.
    virtual bool canAcceptImages(const QList<ETImage *> &images, const ETPhotoFunAreaList &targetAreas) const;
    // The same for a number of pictures: the rules ask no more of them.
    bool canAcceptImageCount(qsizetype count, const ETPhotoFunAreaList &targetAreas) const;
    // Image-drop rule 3: pictures may be dropped anywhere on the page.
    virtual bool acceptsImagesAnywhere() const;
    virtual bool canMoveAreas() const;
    virtual bool canResizeAreas() const;
    // 0 inner pages, 1 cover parts, 2 special pages.
    virtual int pageClass() const;
    virtual int areaTypeMask() const;

private:
    int m_pageType;
    int m_pageClass = 1;
    int m_areaTypeMask = 30;
    // Beside image areas: 0 and 1 refuse pictures, 3 takes them.
    int m_imageDropRule = 3;
    // Bits 1 and 2: templates for the page type; bit 4: only cover templates as layouts.
    int m_templateRule = 7;
    bool m_canMoveAreas = true;
    bool m_canResizeAreas = true;
};

using ETPhotoFunPageType = ETPhotoFunPageProperties::Type;
