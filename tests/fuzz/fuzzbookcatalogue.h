/*
 * Sets up, through one call to fuzzBookCatalogue(), the surroundings the photo-book readers look
 * things up in. The call writes fotobook.xml into a temporary folder, points both resource
 * directories at it, resets the registries and then fills them in code. The album names tie the
 * parts together: the XML, the product types and the preview templates must all use the same
 * three.
 */
#pragma once

// The catalogue the photo-book readers need, built once per fuzz process: a resource folder
// with the book types "ALB15", "ALB6" and "ALB9" (back cover, spine, front cover, normal
// pages), their books of 24 to 96 pages and preview templates, and a Qt application on the
// offscreen platform. Each input is read into a fresh document, which is deleted afterwards.

#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttypeconfigfotobook.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunmodel.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etrequestercontroller.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

inline QTemporaryDir &fuzzBookFolder()
{
    static QTemporaryDir folder;
    return folder;
}

inline void fuzzBookCatalogue()
{
    static bool ready = false;
    if (ready)
        return;
    // Set before the work, so the setup is tried once per process, whatever its outcome.
    ready = true;
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and uses argv for its whole life, so both are static
    // like the application itself.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    ETRequesterController::setBatchMode(true);
    const QString resources = fuzzBookFolder().filePath(QStringLiteral("Resources"));
    QDir().mkpath(resources);
    QFile types(resources + QStringLiteral("/fotobook.xml"));
    if (types.open(QIODevice::WriteOnly)) {
        types.write("<?xml version=\"1.0\"?><fotobooks>");
        for (const char *album : {"ALB15", "ALB6", "ALB9"})
            types.write(QByteArray("<album name=\"") + album
                        + "\" safetymargin=\"50\" bleedmargin=\"30\" binding=\"hardcover\" orientation=\"portrait\" "
                          "space=\"600cm2\"><usablesize width=\"2100\" height=\"2970\"/>"
                          "<pages>hardcoverback, spine, hardcoverfront, normalpages</pages></album>");
        types.write("</fotobooks>");
    }
    // Closing flushes the text, so whoever opens the file from here on finds it whole.
    types.close();
    ETPlatformIndependent::setResourceDirectory(resources);
    ETPlatformIndependent::setResourceDirectoryCopy(resources);
    ETProductTypeConfigFotoBook::resetForTests();
    ETProductRegistry::resetForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    for (const QString &album : {QStringLiteral("ALB15"), QStringLiteral("ALB6"), QStringLiteral("ALB9")}) {
        // Steps of 8 from 24 to 96 give ten sizes per album, thirty products in all.
        for (int pages = 24; pages <= 96; pages += 8) {
            QDomDocument document;
            // The first arg() fills every %1 with the page count, the second every %2 with the
            // album: 24 pages of ALB6 become the type "ALB6_24".
            document.setContent(QStringLiteral("<product visible_name=\"Buch %2 %1\"><order_txt_lines>"
                                               "<l>TYPE=%2_%1</l></order_txt_lines><size pages=\"%1\"/>"
                                               "<printfun_info type=\"%2_%1\"/></product>")
                                    .arg(pages)
                                    .arg(album));
            ETProductRegistry::instance()->addProduct(new ETProductFotoBook(1, document.documentElement()));
        }
        auto *preview = new ETPhotoFunTemplate;
        preview->setName(QStringLiteral("Vorschau ") + album);
        preview->setType(ETPhotoFunTemplate::FotoBookPreviewKind);
        // The bare album name without a page count: one template stands beside the ten products of
        // its album.
        preview->setProductTypeName(album);
        ETPhotoFunTemplateRegistry::instance()->append(preview);
    }
}
