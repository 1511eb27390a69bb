#pragma once

#include <QImage>
#include <QWidget>

// A fixed-size widget that shows one picture centred, with a black outline.
class ETImageLabel : public QWidget
{
    Q_OBJECT

public:
    ETImageLabel(QWidget *parent, const QSize &size);

    void setImage(const QImage &image);
    QImage image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
