#include "editor/etphotofunpagecountbox.h"

#include "editor/etphotofuncontrollerfotobook.h"

ETPhotoFunPageCountBox::ETPhotoFunPageCountBox(ETPhotoFunControllerFotoBook *controller, QWidget *parent)
    : QComboBox(parent)
{
    setMinimumContentsLength(10);
    setMinimumWidth(100);
    if (!controller)
        return;
    controller->addWidget(ETPhotoFunControllerFotoBook::PageCountGroup, this);
    // Only the user's choice changes the book; the controller's own updates do not.
    connect(this, &QComboBox::activated, controller, &ETPhotoFunControllerFotoBook::setPagesToComboboxValue);
    controller->initPageAdjustCombobox();
}
