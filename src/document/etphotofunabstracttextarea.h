#pragma once

#include "document/etphotofunarea.h"

#include <QSize>
#include <QString>

// Base of the areas whose content is laid out as text (text areas and calendar grids). A
// text passes the print-quality check when it fits its box at 200 dots per inch.
class ETPhotoFunAbstractTextArea : public ETPhotoFunArea
{
    Q_OBJECT

public:
    ETPhotoFunAbstractTextArea(ETPhotoFunPage *page, const QRect &rect, int rotation, bool editable);
    ETPhotoFunAbstractTextArea(const ETPhotoFunAreaGeometry &geometry, bool editable);

    // Whether the text, laid out at 200 dots per inch with lines wrapped at the box width,
    // is no higher than the box; an empty text always fits. The editor asks on every paint:
    // the answer is kept while text, box and default font stay the same.
    bool isQualityOk() const override;

    // The area's text as HTML.
    virtual QString text() const = 0;
    // A text printed on the spine of a book.
    virtual bool isSpineText() const;
    // Spine texts, and only they, are centred vertically in their box.
    virtual bool centersVertically() const;

    // What a layout change writes in place of a template's "Ihr Text" when the old text has no
    // characters: the translated "-- Ihr Text --".
    static QString layoutPlaceholder();
    // Whether the text says nothing but a placeholder, the template's "Ihr Text" or the layout
    // change's, in any case and spacing. The editor shows a placeholder in its place; it is
    // never printed.
    bool holdsPlaceholder() const;

private:
    struct FitCheck {
        QString text;
        QSize box;
        QString font;
        bool fits = true;
    };
    mutable FitCheck m_fitCheck;
};
