#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

class ETPhotoFunTemplateRegistry;

// A photo-product world of its own for one test: the shipped resources are a fresh folder
// (with the shipped configuration files, but no "photofun"), the per-user "photofun" folder is
// empty, and the template registry, theme list and content numbering start anew. Leaving
// the scope restores the default resource directory and empties the per-user folder again.
class PhotoFunFixture
{
public:
    PhotoFunFixture();
    ~PhotoFunFixture();

    bool isValid() const { return m_dir.isValid(); }
    QString resourcePath() const { return m_dir.path(); }
    // Below "photofun" of the shipped resources and of the per-user data.
    QString shippedPath(const QString &relative) const;
    static QString userPath(const QString &relative);
    bool writeShipped(const QString &relative, const QByteArray &bytes) const;
    static bool writeUser(const QString &relative, const QByteArray &bytes);
    // A picture of that size filled with the colour, as PNG.
    static bool writePicture(const QString &path, const QSize &size, const QColor &colour);

    // A fresh registry that has loaded the package files.
    static ETPhotoFunTemplateRegistry *loadRegistry();

    // A package file of templates around the elements.
    static QByteArray templates(const QByteArray &elements, const QByteArray &rootAttributes = QByteArray());

    static void resetSingletons();

private:
    QTemporaryDir m_dir;
};
