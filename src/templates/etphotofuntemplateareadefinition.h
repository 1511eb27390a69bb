#pragma once

#include "calendar/etcalendariumparameters.h"

#include "core/etxmltree.h"

#include <QPolygon>
#include <QRect>
#include <QString>

class ETPhotoFunTemplate;

// One slot of a template: where an image, text, calendar grid or placeholder goes, in the
// template's units (tenths of a millimetre), and how it behaves. A value class; the
// template keeps copies in document order.
class ETPhotoFunTemplateAreaDefinition
{
public:
    // Slot types; they are bits so that callers can ask for several kinds at once.
    enum Type {
        InvalidType = 1,
        ImageType = 2,
        TextType = 4,
        CalendarType = 8,
        DummyType = 16,
    };

    // Page positions a slot may be placed on ("align").
    enum Align {
        AlignNowhere = 0,
        AlignLeft = 1,
        AlignRight = 2,
        AlignSpine = 4,
        AlignAnywhere = 7,
    };

    // Slot coordinates are kept to this range before the zoom factor applies, so that no
    // product of them overflows.
    static constexpr int MaxCoordinate = 20000;

    // An invalid slot (type 1).
    ETPhotoFunTemplateAreaDefinition();
    // Reads one slot element of the template; coordinates are multiplied by the
    // template's zoom factor.
    ETPhotoFunTemplateAreaDefinition(const ETPhotoFunTemplate *owner, const ETXmlElement &element, int type);
    ETPhotoFunTemplateAreaDefinition(const ETPhotoFunTemplateAreaDefinition &) = default;
    ETPhotoFunTemplateAreaDefinition &operator=(const ETPhotoFunTemplateAreaDefinition &) = default;
    virtual ~ETPhotoFunTemplateAreaDefinition();

    // 1 greyscale, 0 none.
    virtual int imageFX() const;
    virtual void setImageFX(int imageFX);

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    QRect rect() const { return m_rect; }
    void setRect(const QRect &rect) { m_rect = rect; }
    int rotation() const { return m_rotation; }
    void setRotation(int degrees) { m_rotation = degrees; }
    bool isResizable() const { return m_resizable; }
    void setResizable(bool resizable) { m_resizable = resizable; }
    int align() const { return m_align; }
    void setAlign(int align) { m_align = align; }
    QString defaultText() const { return m_defaultText; }
    void setDefaultText(const QString &text) { m_defaultText = text; }
    // The grid settings of a calendar slot; default parameters for other slots.
    ETCalendariumParameters calendariumParameters() const { return m_calendariumParameters; }
    void setCalendariumParameters(const ETCalendariumParameters &parameters) { m_calendariumParameters = parameters; }

    // Back to an invalid slot.
    void reset();

    // The rectangle with left, top, width and height multiplied by the factors, each
    // truncated toward zero.
    QRect scaledRect(double factorX, double factorY) const;
    // The rectangle's corners turned by the rotation about its centre.
    QPolygon region() const;

    // 4 square, 1 portrait (narrower than high), 2 landscape.
    int orientation() const;
    // Whether the slot is placed on a page at that position (1 left, 2 right, 4 spine,
    // 8 outside a page list, other values stacked pages).
    bool appliesTo(int pagePosition) const;

private:
    void readRect(const ETXmlElement &element, int zoom, const ETPhotoFunTemplate *owner);

    int m_type = InvalidType;
    QRect m_rect;
    int m_rotation = 0;
    bool m_resizable = true;
    int m_align = AlignNowhere;
    QString m_defaultText = QStringLiteral("invalid Area");
    int m_imageFX = 0;
    ETCalendariumParameters m_calendariumParameters;
};
