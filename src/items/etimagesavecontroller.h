#pragma once

#include <QString>

#include <functional>

class ETImage;

// Saves a photo's picture as a JPEG file under a name the user chooses. The model asks no
// one itself: the GUI installs the question for the file name (the save dialog of the
// message catalogue); while none is installed nothing is saved.
class ETImageSaveController
{
public:
    // Answers the suggested file name with the chosen path, or with an empty text when the
    // user cancelled.
    using FileNameRequest = std::function<QString(const QString &suggestedFile)>;
    static void setFileNameRequest(FileNameRequest request);

    // Suggests the photo's visible name with the suffix "jpg" and writes the picture to the
    // chosen file: a JPEG file is copied as it is, any other picture is written as JPEG with
    // its EXIF facts. False without a photo or a question, when the user cancelled and when
    // the file could not be written; the user is told why once (a full disk named as such, or
    // a picture that cannot be read), and a file of that name stays as it was.
    static bool save(const ETImage *image);
};
