#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class ETImage;
class ETPhotoFunModelFotoBook;
class ETPhotoFunPage;

// The automatic photo book's world for one test: the shipped resources with fresh
// catalogue and template registries, a fresh A4 landscape book (clamp binding, 26 to 58
// pages) in the photo-book editor, an empty undo history and a folder for generated photos.
// Leaving it gives the editor an empty book and forgets the photos.
class AutoBookFixture
{
public:
    AutoBookFixture();
    ~AutoBookFixture();

    QString folder() const { return m_folder.path(); }
    // A JPEG of one colour with the capture time and the EXIF orientation in its EXIF data,
    // written into the folder; its photo.
    ETImage *photo(const QString &name, const QDateTime &captured, const QSize &size = QSize(48, 32),
                   const QColor &colour = QColor(0x80, 0x90, 0xa0), int orientation = 1);
    // Bursts of photos two seconds apart, the bursts a day apart; every fifth photo upright.
    QList<ETImage *> bursts(const QList<int> &sizes, const QString &prefix = QStringLiteral("burst"));

    // A new book of the type's product in the photo-book editor (as the editor opens it).
    ETPhotoFunModelFotoBook *newBook(const QString &productType = QStringLiteral("ALB6"));
    static ETPhotoFunModelFotoBook *book();

    // The photos the normal pages show, page by page.
    static QList<QList<ETImage *>> pagePictures();
    // One line per page: its templates and its photos, for comparing books.
    static QString snapshot();

    static const QDateTime &start();

private:
    QTemporaryDir m_folder;
};
