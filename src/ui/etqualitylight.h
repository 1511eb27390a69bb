#pragma once

#include <QLabel>
#include <QMap>
#include <QPixmap>

// A small signal light for the print quality of a picture: levels 0 (poor) to 4 (very
// good), or -1 when there is nothing to judge. The editor sets it through the quality-light
// control group of its screen controller.
class ETQualityLight : public QLabel
{
    Q_OBJECT

public:
    // Loads "icons/quality/0.png" … "4.png" and "disabled.png" and shows the disabled one.
    explicit ETQualityLight(QWidget *parent = nullptr);

    int level() const { return m_level; }

public slots:
    // Shows the picture of the level; the current level changes nothing.
    void displayQuality(int level);

private:
    int m_level = -1;
    QMap<int, QPixmap> m_pictures;
};
