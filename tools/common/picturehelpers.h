#pragma once

// Drawing helpers and the house colours shared by the picture generators under tools/.
// generate.sh beside this file builds a generator together with picturehelpers.cpp.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>

#include <array>
#include <functional>

// The colours of the shipped "appearance.xml" and of the program's mark.
inline const QColor accent(0x1c, 0x6e, 0xa4);
inline const QColor accentLight(0x3f, 0x9c, 0xc9);
inline const QColor orange(0xf2, 0xa5, 0x3a);
inline const QColor ink(0x1f, 0x29, 0x33);
inline const QColor subInk(0x3e, 0x4c, 0x59);

// The one argument of a generator. Prints the usage and answers false when there is not
// exactly one.
bool takeArgument(int argc, char **argv, const char *usage, QString *argument);

QImage transparentImage(int width, int height);

// Writes the picture, creating its folders, in the format its suffix names unless one is given;
// says on stderr what could not be written.
bool savePicture(const QImage &image, const QString &path, const char *format = nullptr);
// The same for a file below the resource directory.
bool saveResource(const QImage &image, const QString &root, const QString &name);

QFont sansFont(int pixelSize, bool bold);

// The mark of the program: three overlapping circles in accent, accentLight and orange,
// drawn without outline in that order.
void drawLens(QPainter &painter, const std::array<QPointF, 3> &centres, qreal radius, int alpha);

// Draws a white pictogram on a round button; `fill` is the button's colour, for holes in
// the pictogram.
using Pictogram = std::function<void(QPainter &, const QColor &fill)>;

// A filled circle of 28 pixels with the pictogram drawn in a 32 by 32 box.
QImage roundButton(const QColor &fill, const Pictogram &draw);

// A bold white sign centred on the round button.
void buttonSign(QPainter &painter, const QString &sign, int pixelSize);

// The button in its three states, "<base>normal.png", "<base>down.png" and "<base>over.png".
bool saveRoundButtons(const QString &root, const QString &base, const Pictogram &draw);
