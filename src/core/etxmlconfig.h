#pragma once

#include "core/etxmltree.h"

#include <QDomElement>
#include <QDomNode>
#include <QFileInfo>
#include <QString>
#include <QXmlStreamReader>

#include <functional>

// Base of the configuration files of the resource directory: reads the file once, keeps
// its root element and answers typed questions about the root's children. Getters never
// fail: a missing file, element or attribute gives the caller's default.
class ETXMLConfig
{
public:
    // Reads the file at once (the base load, not an override). With fallBackToDefault set,
    // "default.xml" is read when the file cannot be read. A file the order server sends
    // (receivedFile) is read where the program keeps what it receives, the shipped one
    // standing in while nothing was received.
    ETXMLConfig(const QString &fileName, bool fallBackToDefault, bool receivedFile = false);
    virtual ~ETXMLConfig();

    ETXMLConfig(const ETXMLConfig &) = delete;
    ETXMLConfig &operator=(const ETXMLConfig &) = delete;

    // Re-reads the file; an unreadable file leaves a null root.
    virtual void load();

    // Reads the resource file of that name as the new root; false when it yields nothing.
    bool open(const QString &name);

    const QString &fileName() const { return m_fileName; }
    QDomElement documentElement() const { return m_root; }
    // The root's first child of that name; a null node when there is none.
    QDomNode element(const QString &name) const;
    // Text of the root's first child of that name; the default when that text is empty.
    QString text(const QString &name, const QString &defaultValue = QString()) const;
    // Attribute of the root's first child of that name, untrimmed; the default when empty.
    QString attribute(const QString &elementName, const QString &attributeName,
                      const QString &defaultValue = QString()) const;
    bool boolAttribute(const QString &elementName, const QString &attributeName, bool defaultValue) const;
    // A text that is no number gives 0, not the default.
    int intAttribute(const QString &elementName, const QString &attributeName, int defaultValue) const;

private:
    QString m_fileName;
    bool m_fallBackToDefault;
    bool m_receivedFile;
    QDomElement m_root;
};

// Root element of an XML file read as UTF-8, or a null element. A parse error is logged
// and shown to the user (logged only in batch modes and off the GUI thread). Only regular
// files are read; a file beyond ETXmlBounds is refused with a log line naming the bound.
QDomElement readXmlFile(const QFileInfo &fileInfo);
// The same for callers that tell the user themselves: a parse error is only logged.
QDomElement readXmlFileWithoutReport(const QFileInfo &fileInfo);
// The same two as the program's read-only tree (see ETXmlElement), for readers that only
// take values out of the document.
ETXmlElement readXmlTreeFile(const QFileInfo &fileInfo);
// Where and why a document could not be parsed, as the box of a parse error names it
// (ETUserReport::xmlError).
struct ETXmlParseError
{
    int line = 0;
    int column = 0;
    QString message;
};
// For a file the program saves over (a project): read whole, it is known as such to the next
// save (see noteWholeXmlFile()). A parse error goes to `malformed` when given, for a caller on
// another thread to show.
ETXmlElement readXmlTreeFileWithoutReport(const QFileInfo &fileInfo, ETXmlParseError *malformed = nullptr);
// Reads the file as readXmlFileWithoutReport does, but hands it to `read` through a stream
// reader instead of building its tree, for callers that pick a few values out of a large
// file. The reader is driven to the end after `read` returns, so a document malformed
// anywhere fails as a whole: false then (after the same log lines), and the caller drops what
// it picked up.
bool streamXmlFileWithoutReport(const QFileInfo &fileInfo, const std::function<void(QXmlStreamReader &)> &read);

// Key of the scrambled XML of older photo-book files: from the first byte 0x6B on, byte i
// is XORed with key byte i % 9. Its first letter turns the "<" of the document into 0x6B.
inline constexpr char ETXmlScrambleKey[] = "WLumoKey9";

// Root element of a scrambled XML file (older photo-book files), or a null element. Bounded
// like readXmlFile; only a refusal and a file that cannot be opened are logged.
QDomElement readScrambledXmlFile(const QFileInfo &fileInfo);

// Sets target from the decimal text of parent's first child of that name when force is
// set or target is still 0 (a missing child or no number gives 0).
void readIntIfUnset(bool force, int &target, const QString &name, const QDomNode &parent);
void readIntIfUnset(bool force, qint64 &target, const QString &name, const QDomNode &parent);
// Sets target from the text of parent's first child of that name when force is set or
// target is still empty.
void readStringIfEmpty(bool force, QString &target, const QString &name, const QDomNode &parent);
