#pragma once

#include "documentfixture.h"

#include <QDir>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class ETPhotoFunModel;
class ETPhotoFunModelFotoBook;
class ETPhotoFunPage;

// The catalogue a project file needs on top of the document fixture: photo books "ALB15"
// of 24 to 96 pages in steps of 8 (back cover, spine, front cover, normal pages), "ALB9"
// of 26 to 98 pages (no covers), the short-cover book "ALB13" and the clamp-cover book "ALB6"
// (clamp 100) of 24 to 48 pages, the calendar "CAL7", each with its preview template; and a
// project folder. The catalogue and the registries start and end empty.
class ProjectFixture
{
public:
    ProjectFixture();
    ~ProjectFixture();

    DocumentFixture &documents() { return *m_documents; }
    QDir folder() const { return QDir(m_folder.path()); }
    QString path(const QString &name) const { return m_folder.filePath(name); }
    // A JPEG of one colour in the folder (made when missing); its absolute path.
    static QString writePicture(const QString &folder, const QString &name, const QSize &size = QSize(300, 200));

    // The book formats the program ships ("fotobook.xml") in place of the fixture's own; the
    // fixture's products and preview templates stay. False when the file could not be copied.
    bool useShippedBooks();
    // The photo books of the product list the program ships in place of the fixture's
    // products (each kind in its shipped page counts); the preview templates stay. False when
    // the list could not be read.
    bool useShippedProducts();
    // The template packages the program ships, beside the templates registered so far. False
    // when a file could not be copied.
    bool loadShippedTemplates();

    // A photo-book product of the type ("ALB15") with that many pages, in key account 1.
    static void addBookProduct(const QString &type, int pages);
    // The product's start template of the kind ("Vorschau " and the product), owned by the
    // template registry.
    static void addPreviewTemplate(const QString &product, int kind);

    // A photo book laid out as a loaded "ALB15" book: its template and the normal pages.
    ETPhotoFunModelFotoBook *book(int normalPages);
    ETPhotoFunModelFotoBook *emptyBook();
    // Every fact of the document a project file keeps, one line each: pages with their
    // types, templates and names of missing templates, areas with placement and content.
    static QString snapshot(const ETPhotoFunModel *model);

private:
    std::unique_ptr<DocumentFixture> m_documents;
    QTemporaryDir m_folder;
};
