#pragma once

#include "editor/etphotofunfactory.h"

class ETPhotoFunControllerPreview;
class QFrame;
class QWidget;

// Builds the frame of the editor's full-screen preview for a preview controller: the
// painting area over the whole width and, centred below it, the buttons to the first,
// previous, next and last spread and the one that closes the preview (keys Home, Left,
// Right, End and Escape). It builds no program mode and has no editor controller: the
// buttons go to the preview controller, which keeps them.
class ETPhotoFunFactoryPreview : public ETPhotoFunFactory
{
    Q_OBJECT

public:
    static ETPhotoFunFactoryPreview *instance();

    // The mode id the preview stands for; it puts no page on the mode stack.
    int programModeId() const override;

    QFrame *createPreviewWidget(QWidget *parent, ETPhotoFunControllerPreview *controller) const;

private:
    ETPhotoFunFactoryPreview();
};
