#pragma once

#include "calendar/etcalendariumparameters.h"
#include "document/etmemento.h"
#include "document/etmementosubject.h"
#include "document/etphotofunareageometry.h"
#include "items/etimagefxs.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QPoint>
#include <QString>

class ETImage;
class ETPhotoFunTemplate;

// The snapshot of one area: its placement, its edit permission as seen at that moment
// (false on a locked page), its picture effects and its border. Every area kind's memento
// derives from it; the placeholder uses it as it is. The area comparison ignores the area
// and page fields: only the state counts.
class ETMementoArea : public ETMemento
{
public:
    // Border width 0 and an invalid colour; the kinds that have a border copy it in with
    // setBorder right after construction.
    ETMementoArea(ETPhotoFunArea *area, const ETPhotoFunAreaGeometry &position, ETPhotoFunPage *page,
                  bool editable, ETImageFXs effects);
    ETMementoArea(const ETMementoArea &other) = default;

    int type() const override;
    bool equals(const ETMemento *other) const override;

    // Null once the area has been deleted.
    ETPhotoFunArea *area() const;
    ETPhotoFunPage *page() const;
    bool isEditable() const { return m_editable; }
    ETPhotoFunAreaGeometry position() const;
    ETImageFXs effects() const { return m_effects; }
    int borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }

    void setBorder(int width, const QColor &color);

private:
    // Keeps an area that left its page alive for undo.
    ETMementoRef<ETPhotoFunArea> m_area;
    ETMementoRef<ETPhotoFunPage> m_page;
    bool m_editable;
    ETPhotoFunAreaGeometry m_position;
    ETMementoRef<ETPhotoFunPage> m_positionPage;
    ETImageFXs m_effects;
    int m_borderWidth = 0;
    QColor m_borderColor;
};

// The page background's snapshot: the area part, the templates applied by content type and
// the names kept for templates that are not installed.
class ETMementoBackground : public ETMementoArea
{
public:
    ETMementoBackground(ETPhotoFunArea *area, const ETPhotoFunAreaGeometry &position, ETPhotoFunPage *page,
                        bool editable, const QMap<int, ETPhotoFunTemplate *> &templates,
                        const QMap<int, QString> &missingTemplates);
    ETMementoBackground(const ETMementoBackground &other) = default;

    bool equals(const ETMemento *other) const override;

    QMap<int, ETPhotoFunTemplate *> templates() const { return m_templates; }
    QMap<int, QString> missingTemplates() const { return m_missingTemplates; }

private:
    QMap<int, ETPhotoFunTemplate *> m_templates;
    QMap<int, QString> m_missingTemplates;
};

// A calendar grid's snapshot: the area part (no effects), the year and month its page
// showed, and its parameters.
class ETMementoCalendarium : public ETMementoArea
{
public:
    ETMementoCalendarium(ETPhotoFunArea *area, const ETPhotoFunAreaGeometry &position, ETPhotoFunPage *page,
                         bool editable, int year, int month, const ETCalendariumParameters &parameters);
    ETMementoCalendarium(const ETMementoCalendarium &other) = default;

    bool equals(const ETMemento *other) const override;

    int year() const { return m_year; }
    int month() const { return m_month; }
    ETCalendariumParameters parameters() const { return m_parameters; }

private:
    int m_year;
    int m_month;
    ETCalendariumParameters m_parameters;
};

// A picture frame's snapshot. The automatic-correction flag is restored but not compared.
class ETMementoImage : public ETMementoArea
{
public:
    ETMementoImage(ETPhotoFunArea *area, const ETPhotoFunAreaGeometry &position, ETPhotoFunPage *page,
                   bool editable, ETImageFXs effects, ETImage *image, const QPoint &offset, double zoom,
                   bool autoCorrection);
    ETMementoImage(const ETMementoImage &other) = default;

    bool equals(const ETMemento *other) const override;

    ETImage *image() const { return m_image; }
    QPoint offset() const { return m_offset; }
    double zoom() const { return m_zoom; }
    bool autoCorrection() const { return m_autoCorrection; }

private:
    ETImage *m_image;
    QPoint m_offset;
    double m_zoom;
    bool m_autoCorrection;
};

// An image background's snapshot: the picture fields, all compared, and whether it spans
// the whole page bundle.
class ETMementoImageBackground : public ETMementoArea
{
public:
    ETMementoImageBackground(ETPhotoFunArea *area, const ETPhotoFunAreaGeometry &position, ETPhotoFunPage *page,
                             bool editable, ETImage *image, const QPoint &offset, double zoom, bool autoCorrection,
                             bool wholeBundle);
    ETMementoImageBackground(const ETMementoImageBackground &other) = default;

    bool equals(const ETMemento *other) const override;

    ETImage *image() const { return m_image; }
    QPoint offset() const { return m_offset; }
    double zoom() const { return m_zoom; }
    bool autoCorrection() const { return m_autoCorrection; }
    bool wholeBundle() const { return m_wholeBundle; }

private:
    ETImage *m_image;
    QPoint m_offset;
    double m_zoom;
    bool m_autoCorrection;
    bool m_wholeBundle;
};

// A text area's snapshot. Only the text and the spine flag are restored; font, colour and
// second text take part in the comparison only, the spine flag is not compared.
class ETMementoText : public ETMementoArea
{
public:
    ETMementoText(ETPhotoFunArea *area, const ETPhotoFunAreaGeometry &position, ETPhotoFunPage *page,
                  bool editable, const QString &text, const QFont &font, const QColor &color,
                  const QString &secondText, bool spineText);
    ETMementoText(const ETMementoText &other) = default;

    bool equals(const ETMemento *other) const override;

    QString text() const { return m_text; }
    QFont font() const { return m_font; }
    QColor color() const { return m_color; }
    QString secondText() const { return m_secondText; }
    bool isSpineText() const { return m_spineText; }

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    QString m_secondText;
    bool m_spineText;
};
