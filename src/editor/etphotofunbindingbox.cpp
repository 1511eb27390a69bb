/*
 * Registers a combo box with the photo-book controller and reports the user's own choices to it;
 * textActivated stays silent when code changes the entry.
 */
#include "editor/etphotofunbindingbox.h"

#include "editor/etphotofuncontrollerfotobook.h"

ETPhotoFunBindingBox::ETPhotoFunBindingBox(ETPhotoFunControllerFotoBook *controller, QWidget *parent)
    : QComboBox(parent)
{
    setMinimumWidth(120);
    if (!controller)
        return;
    controller->addWidget(ETPhotoFunControllerFotoBook::BindingGroup, this);
    connect(this, &QComboBox::textActivated, controller, &ETPhotoFunControllerFotoBook::setBindingType);
    controller->initPageAdjustCombobox();
}
