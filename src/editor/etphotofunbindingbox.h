#pragma once

#include <QComboBox>

class ETPhotoFunControllerFotoBook;

// The binding box of the photo-book editor: the bindings of the book's size that the theme
// offers, the current one shown. The binding the user picks goes to the controller, which
// converts the book as one undo step or snaps the box back.
class ETPhotoFunBindingBox : public QComboBox
{
    Q_OBJECT

public:
    ETPhotoFunBindingBox(ETPhotoFunControllerFotoBook *controller, QWidget *parent = nullptr);
};
