#pragma once

#include <QSlider>

// The slider with which the user chooses the thumbnail size: horizontal, over a wedge that
// widens to the right.
class ETIconSizeSlider : public QSlider
{
    Q_OBJECT

public:
    // Range 20 to 200, page step 10, value 70.
    explicit ETIconSizeSlider(QWidget *parent = nullptr);
    ETIconSizeSlider(int minimum, int maximum, int pageStep, int value, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
