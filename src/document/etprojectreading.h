#pragma once

#include "core/etxmlconfig.h"
#include "core/etxmltree.h"
#include "document/etprojectpictures.h"

#include <QDir>
#include <QDomElement>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>

// A project file as read from the disk before its document is built: its content in the form
// its kind is read in, where its pictures lie and which of the picture files it names are
// there. read() asks the disk for all of it and touches no photo and no document, so it runs
// on any thread: the window has it run away from its own (ETProjectOpening), and the
// document is then built from it (ETProjectFile::load) without asking the disk for anything
// but the pictures' facts.
struct ETProjectReading
{
    // By the file's complete suffix: "pbf" an older book, "txt" an order text, any other a
    // project.
    enum Kind { Project, OrderText, OlderBook };

    // Whose root element is read as XML: a project's, or that of every file (the start page
    // takes the product from it whatever the file's suffix).
    enum class Roots { OfProjects, OfEveryFile };

    static ETProjectReading read(const QFileInfo &file, Roots roots = Roots::OfProjects);

    QFileInfo file;
    // Whether the file was there when it was read.
    bool exists = false;
    Kind kind = Project;
    // A project's root element (see Roots); null when the file could not be read, and where
    // it could not be parsed, the parser's place and message.
    ETXmlElement root;
    ETXmlParseError parseError;
    // An older book's root element; null when the file could not be read.
    QDomElement olderBook;
    // An order text's keys; empty when the file could not be read.
    QMap<QString, QString> orderText;
    // The folder the content's pictures are looked for in, and the picture files it names as
    // looked at.
    QDir pictureFolder;
    ETProjectPictures pictures;
    // The picture files of those that are there whose facts building the document asks for
    // (originals that only stand behind another picture are not among them), in the order the
    // document names them.
    QStringList photos;
};
