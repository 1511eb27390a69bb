/*
 * Stores the state of one area and decides whether two stored states differ. The base class holds
 * what the area kinds have in common, and the derived classes add their own fields. A derived
 * equals() first casts the other memento to its own class, then has the base compare the area
 * part, then compares what it added. Areas and pages are held through ETMementoRef, so one deleted
 * since the snapshot reads as null.
 */
#include "document/etmementoarea.h"

#include "document/etphotofunarea.h"
#include "document/etphotofunpage.h"

// The area is held with a keeping reference, the pages are only watched: a memento can hold a
// detached area alive but not the page it was on. The geometry carries a page pointer of its own,
// which gets a separate watch because it need not be the page passed in.
ETMementoArea::ETMementoArea(ETPhotoFunArea *area, const ETPhotoFunAreaGeometry &position, ETPhotoFunPage *page,
                             bool editable, ETImageFXs effects)
    : m_area(area, true)
    , m_page(page, false)
    , m_editable(editable)
    , m_position(position)
    , m_positionPage(position.page(), false)
    , m_effects(effects)
{
}

int ETMementoArea::type() const
{
    return AreaType;
}

bool ETMementoArea::equals(const ETMemento *other) const
{
    // The area kinds share one type code, so only a dynamic_cast can tell them apart; it also
    // turns a null argument into "not equal".
    const auto *area = dynamic_cast<const ETMementoArea *>(other);
    if (!area)
        return false;
    // Both sides are read through position(), not m_position, so that a stale page pointer never
    // enters the comparison.
    return position() == area->position() && m_editable == area->m_editable && m_effects == area->m_effects
        && m_borderColor == area->m_borderColor && m_borderWidth == area->m_borderWidth;
}

// This and page() are defined here because ETMementoRef casts from ETMementoSubject to the
// element's class, which needs the complete type; the header only has forward declarations.
ETPhotoFunArea *ETMementoArea::area() const
{
    return m_area.get();
}

ETPhotoFunPage *ETMementoArea::page() const
{
    return m_page.get();
}

// Corrects the page in a copy and leaves m_position as recorded, possibly with the address of a
// deleted page. Code in this class should therefore read the geometry through this method.
ETPhotoFunAreaGeometry ETMementoArea::position() const
{
    // A page deleted since the snapshot must not come back as a dangling pointer.
    ETPhotoFunAreaGeometry position = m_position;
    position.setPage(m_positionPage.get());
    return position;
}

void ETMementoArea::setBorder(int width, const QColor &color)
{
    m_borderWidth = width;
    m_borderColor = color;
}

ETMementoBackground::ETMementoBackground(ETPhotoFunArea *area, const ETPhotoFunAreaGeometry &position,
                                         ETPhotoFunPage *page, bool editable,
                                         const QMap<int, ETPhotoFunTemplate *> &templates,
                                         const QMap<int, QString> &missingTemplates)
    : ETMementoArea(area, position, page, editable, 0)
    , m_templates(templates)
    , m_missingTemplates(missingTemplates)
{
}

// Installed templates are compared by address and missing ones by name, each under its content
// type. The same template filed under another content type therefore counts as a change.
bool ETMementoBackground::equals(const ETMemento *other) const
{
    const auto *background = dynamic_cast<const ETMementoBackground *>(other);
    // QMap compares size, then key and value entry by entry in key order.
    return background && ETMementoArea::equals(other) && m_templates == background->m_templates
        && m_missingTemplates == background->m_missingTemplates;
}

ETMementoCalendarium::ETMementoCalendarium(ETPhotoFunArea *area, const ETPhotoFunAreaGeometry &position,
                                           ETPhotoFunPage *page, bool editable, int year, int month,
                                           const ETCalendariumParameters &parameters)
    : ETMementoArea(area, position, page, editable, 0)
    , m_year(year)
    , m_month(month)
    , m_parameters(parameters)
{
}

bool ETMementoCalendarium::equals(const ETMemento *other) const
{
    const auto *calendarium = dynamic_cast<const ETMementoCalendarium *>(other);
    return calendarium && ETMementoArea::equals(other) && m_year == calendarium->m_year
        && m_month == calendarium->m_month && m_parameters == calendarium->m_parameters
        // The parameters compare colour schemas by name; a recoloured grid is a change too.
        && m_parameters.sameColors(calendarium->m_parameters);
}

// The image is a plain pointer, neither owned nor watched by the memento, unlike the area and the
// pages.
ETMementoImage::ETMementoImage(ETPhotoFunArea *area, const ETPhotoFunAreaGeometry &position, ETPhotoFunPage *page,
                               bool editable, ETImageFXs effects, ETImage *image, const QPoint &offset, double zoom,
                               bool autoCorrection)
    : ETMementoArea(area, position, page, editable, effects)
    , m_image(image)
    , m_offset(offset)
    , m_zoom(zoom)
    , m_autoCorrection(autoCorrection)
{
}

// The image is compared by address, and the zoom exactly, without tolerance: 1.0 and 1.0000001 are
// different states.
bool ETMementoImage::equals(const ETMemento *other) const
{
    const auto *image = dynamic_cast<const ETMementoImage *>(other);
    return image && ETMementoArea::equals(other) && m_image == image->m_image && m_offset == image->m_offset
        && m_zoom == image->m_zoom;
}

ETMementoImageBackground::ETMementoImageBackground(ETPhotoFunArea *area, const ETPhotoFunAreaGeometry &position,
                                                   ETPhotoFunPage *page, bool editable, ETImage *image,
                                                   const QPoint &offset, double zoom, bool autoCorrection,
                                                   bool wholeBundle)
    : ETMementoArea(area, position, page, editable, 0)
    , m_image(image)
    , m_offset(offset)
    , m_zoom(zoom)
    , m_autoCorrection(autoCorrection)
    , m_wholeBundle(wholeBundle)
{
}

// Unlike for a picture frame, a change of the automatic correction alone makes two snapshots
// differ here.
bool ETMementoImageBackground::equals(const ETMemento *other) const
{
    const auto *background = dynamic_cast<const ETMementoImageBackground *>(other);
    return background && ETMementoArea::equals(other) && m_image == background->m_image
        && m_offset == background->m_offset && m_zoom == background->m_zoom
        && m_autoCorrection == background->m_autoCorrection && m_wholeBundle == background->m_wholeBundle;
}

ETMementoText::ETMementoText(ETPhotoFunArea *area, const ETPhotoFunAreaGeometry &position, ETPhotoFunPage *page,
                             bool editable, const QString &text, const QFont &font, const QColor &color,
                             const QString &secondText, bool spineText)
    : ETMementoArea(area, position, page, editable, 0)
    , m_text(text)
    , m_font(font)
    , m_color(color)
    , m_secondText(secondText)
    , m_spineText(spineText)
{
}

// The base part counts as well: with the same text, a border width of 0 against 2 is enough to
// make the snapshots unequal.
bool ETMementoText::equals(const ETMemento *other) const
{
    const auto *text = dynamic_cast<const ETMementoText *>(other);
    return text && ETMementoArea::equals(other) && m_text == text->m_text && m_font == text->m_font
        && m_color == text->m_color && m_secondText == text->m_secondText;
}
