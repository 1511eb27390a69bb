#pragma once

#include <QComboBox>

class ETPhotoFunControllerFotoBook;

// The page-count box of the photo-book editor: the counts the product allows ("%1 Seiten"
// in steps of 8), the current count shown. A count the user picks goes to the controller
// as one undo step; the controller keeps the box current through its control group.
class ETPhotoFunPageCountBox : public QComboBox
{
    Q_OBJECT

public:
    ETPhotoFunPageCountBox(ETPhotoFunControllerFotoBook *controller, QWidget *parent = nullptr);
};
