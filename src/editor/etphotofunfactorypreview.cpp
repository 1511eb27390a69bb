/*
 * Assembles the preview screen from a painting area and five buttons, for the preview controller
 * the caller passes in. The one shared factory object keeps nothing about the frames it builds, so
 * the same object can serve several previews. The controller is needed twice: first as the
 * receiver of the button clicks and then, once the grid is complete, as the holder of the five
 * button pointers.
 */
#include "editor/etphotofunfactorypreview.h"

#include "editor/etphotofuncontrollerpreview.h"
#include "editor/etphotofunpreviewarea.h"

#include <QFrame>
#include <QGridLayout>
#include <QPushButton>

namespace {

// Appearance colour role of the preview's buttons.
constexpr int previewFactoryButtonRole = 1;

} // namespace

ETPhotoFunFactoryPreview::ETPhotoFunFactoryPreview()
    : ETPhotoFunFactory(nullptr)
{
}

int ETPhotoFunFactoryPreview::programModeId() const
{
    return 10;
}

ETPhotoFunFactoryPreview *ETPhotoFunFactoryPreview::instance()
{
    // Created on the first call and kept until the program ends; later calls return the same
    // object.
    static ETPhotoFunFactoryPreview *factory = new ETPhotoFunFactoryPreview;
    return factory;
}

QFrame *ETPhotoFunFactoryPreview::createPreviewWidget(QWidget *parent, ETPhotoFunControllerPreview *controller) const
{
    auto *frame = new QFrame(parent);
    setGradientBackground(frame, QPointF(0, 1000), QPointF(0, 0));
    auto *layout = new QGridLayout(frame);
    layout->setSpacing(5);
    layout->setContentsMargins(5, 5, 5, 5);

    auto *area = new ETPhotoFunPreviewArea(frame, controller);
    setGradientBackground(area, QPointF(0, 1000), QPointF(0, 0));
    layout->addWidget(area, 0, 0, 1, 7);

    // SLOT hands the slot over as text that the compiler does not check, so a slot renamed in the
    // controller has to be renamed in the calls below as well.
    const auto button = [&](int column, const QString &text, const char *slot, const QKeySequence &key) {
        QPushButton *created = createConnectedButton(text, frame, controller, slot, key);
        applyAppearanceColor(created, previewFactoryButtonRole);
        layout->addWidget(created, 1, column);
        return created;
    };
    QPushButton *first = button(1, QStringLiteral("|<<"), SLOT(gotoFirstPage()), QKeySequence(Qt::Key_Home));
    QPushButton *previous = button(2, QStringLiteral("<"), SLOT(gotoPreviousPage()), QKeySequence(Qt::Key_Left));
    QPushButton *close = button(3, tr("Vorschau schließen"), SLOT(emitCurrentPosition()), QKeySequence(Qt::Key_Escape));
    QPushButton *next = button(4, QStringLiteral(">"), SLOT(gotoNextPage()), QKeySequence(Qt::Key_Right));
    QPushButton *last = button(5, QStringLiteral(">>|"), SLOT(gotoLastPage()), QKeySequence(Qt::Key_End));
    // Row 0 takes the spare height, so the area grows and the buttons do not. Columns 0 and 6
    // share the spare width equally, which holds columns 1 to 5 together in the middle.
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(6, 1);

    if (controller) {
        controller->setFirstPageButton(first);
        controller->setPreviousPageButton(previous);
        controller->setCloseButton(close);
        controller->setNextPageButton(next);
        controller->setLastPageButton(last);
    }
    return frame;
}
