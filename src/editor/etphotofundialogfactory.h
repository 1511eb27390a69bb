#pragma once

#include "ui/etfactory.h"

#include <QColor>

#include <optional>

// The small modal dialogs of the photo-product editor; they return the user's choices to
// the caller. Tests and batch runs never block on them: answers queued with
// queueBorderAnswer() are taken without showing anything, and where no widget may be shown
// a dialog counts as cancelled.
class ETPhotoFunDialogFactory : public ETFactory
{
    Q_OBJECT

public:
    static ETPhotoFunDialogFactory *instance();

    // The border dialog: width in tenths of a millimetre (0 to 1000), colour and scope of
    // the change (0 this frame, 1 the frames of the page, 2 the frames of all pages). True
    // with the edited values when confirmed; the values stay untouched otherwise.
    bool borderSettings(int *width, QColor *color, int *scope);

    // A scripted answer: accept or cancel, after putting the given values into the dialog.
    struct BorderAnswer
    {
        bool accept = true;
        std::optional<int> width;
        std::optional<QColor> color;
        int scope = 0;
    };
    static void queueBorderAnswer(const BorderAnswer &answer);
    static void clearAnswers();

private:
    ETPhotoFunDialogFactory();
};
