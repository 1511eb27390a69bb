#pragma once

#include "document/etphotofunrenderoptions.h"

#include <QPointer>
#include <QWidget>

class ETPhotoFunControllerPreview;

// Paints the spread that the preview controller shows, as large as the widget allows; a
// one-sided calendar shows its right page alone. While it exists the image cache keeps the
// preview's full-size budget; its end gives the budget back and drops the full-size
// pictures still queued for loading.
class ETPhotoFunPreviewArea : public QWidget
{
    Q_OBJECT

public:
    ETPhotoFunPreviewArea(QWidget *parent, ETPhotoFunControllerPreview *controller);
    ~ETPhotoFunPreviewArea() override;

    ETPhotoFunControllerPreview *previewController() const { return m_controller; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<ETPhotoFunControllerPreview> m_controller;
    ETPhotoFunRenderOptions m_doublePageOptions;
    ETPhotoFunRenderOptions m_pageOptions;
};
