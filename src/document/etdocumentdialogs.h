#pragma once

class ETImage;
class ETPhotoFunText;
class QColor;

// The dialogs an area opens on the customer's request: its border, the text editor, the
// easy correction of its picture. The page editor's dialog factory is installed by the
// shell; without it every dialog counts as cancelled, as where no window may be shown.
class ETDocumentDialogs
{
public:
    virtual ~ETDocumentDialogs() = default;

    // The installed dialogs, else the cancelling default; never null.
    static ETDocumentDialogs *instance();
    static void setInstance(ETDocumentDialogs *dialogs);

    // Width in tenths of a millimetre, colour and scope of the change (0 this frame, 1 the
    // frames of the page, 2 the frames of all pages); true with the edited values when
    // confirmed, the values untouched otherwise.
    virtual bool borderSettings(int *width, QColor *color, int *scope);
    // The text editor writes the text into the area itself; false when none was shown.
    virtual bool editText(ETPhotoFunText *area);
    // True when the customer accepted; `changed` then holds the corrected picture when the
    // picture changed (the caller owns it), null otherwise.
    virtual bool correctPhoto(ETImage *photo, bool *labCorrection, ETImage **changed);
};
