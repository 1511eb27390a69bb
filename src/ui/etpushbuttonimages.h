#pragma once

#include <QImage>

// The four pictures of a picture button, copied by value. Pictures that are not given
// are copies of the normal one.
struct ETPushButtonImages {
    QImage normal;
    QImage down;
    QImage disabled;
    QImage over;

    // Sets the normal picture; every other picture that is still null becomes a copy of it.
    void setNormal(const QImage &image);
    // Set that picture, or a copy of the normal one when the given picture is null.
    void setDown(const QImage &image);
    void setOver(const QImage &image);

    // The set "icons/head/buttons/<name>_normal.png", "_down.png" and "_over.png" of the
    // resource directory; a missing file gives the normal picture in its place, and the
    // disabled picture is always the normal one.
    static ETPushButtonImages fromName(const QString &name);
};
