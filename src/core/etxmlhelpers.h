#pragma once

#include "core/etxmltree.h"

#include <QColor>
#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QDomNode>
#include <QFileInfo>
#include <QFont>
#include <QSize>
#include <QString>

struct ETWriteFailure;

// Helpers over Qt's DOM that every XML reader and writer of the program uses.
//
// Two families of attribute readers follow different rules:
// - the node readers (attributeString and its typed siblings) do not trim and fall back to
//   the default when the value is empty, whether missing or "";
// - the element and attribute-map readers (elementAttribute, namedNodeMapValue and their
//   typed siblings) simplify white space and fall back to the default only when the
//   attribute is missing; a present but empty attribute reads as "".
// Booleans are written "yes"/"no" and read as yes/true/1 or no/false/0 in any case.
// A text that is no number reads as 0, not as the default.
//
// The document is taken by reference: a default-constructed document gets its content
// only when the first node is created, and that must happen in the caller's object.

// Building documents.
QDomElement appendChildElement(QDomDocument &document, const QDomNode &parent, const QString &tagName);
QDomElement appendTextElement(QDomDocument &document, const QDomNode &parent, const QString &tagName,
                              const QString &text);
QDomElement appendIntElement(QDomDocument &document, const QDomNode &parent, const QString &tagName,
                             qint64 value);
void setBoolAttribute(QDomElement element, const QString &name, bool value);

// & < > ' " as entities; an entity already in the text is escaped again.
QString escapeXml(const QString &text);

// The document as UTF-8 text, one blank of indentation per level. Unlike QDomDocument's
// own text, attributes come in name order: QDom keeps them in a hash whose order changes
// from run to run, and written files must not.
QByteArray xmlDocumentBytes(const QDomDocument &document);

// Writes xmlDocumentBytes() through ETSafeFile; an existing file that is a whole document is
// kept as "<name>~" (one generation; an empty or cut file never replaces that backup). A file
// that holds exactly what this run saved there (or read there whole, see noteWholeXmlFile())
// counts as whole without being parsed again.
// False, with the previous file untouched, on any failure: logged, or given to `failure` for
// the caller to tell.
bool saveXmlDocument(const QDomDocument &document, const QFileInfo &file, ETWriteFailure *failure = nullptr);
// The same for a document already written as bytes (see ETXmlWriter).
bool saveXmlBytes(const QByteArray &bytes, const QFileInfo &file, ETWriteFailure *failure = nullptr);
// Notes that the file held these bytes, read and parsed whole: while it still holds exactly
// them, the next save over it keeps it as the backup without parsing it again.
void noteWholeXmlFile(const QString &path, const QByteArray &bytes);

// Node readers: untrimmed, default when the value is empty.
QDomNode childNamed(const QDomNode &node, const QString &name);
QString attributeString(const QDomNode &node, const QString &name, const QString &defaultValue = QString());
int attributeInt(const QDomNode &node, const QString &name, int defaultValue);
double attributeDouble(const QDomNode &node, const QString &name, double defaultValue);
bool attributeBool(const QDomNode &node, const QString &name, bool defaultValue);
bool parseBool(const QString &text, bool defaultValue);
bool parseBool(QStringView text, bool defaultValue);
// Format "yyyyMMddHHmm", local time; the default is a text in the same format.
QDateTime attributeDateTime(const QDomNode &node, const QString &name, const QString &defaultText = QString());
// "PRODUCT_FOTO" 1, "PRODUCT_GIFT" 2, "PRODUCT_CALENDAR" 4, "PRODUCT_FOTOBOOK" 8,
// "PRODUCT_COUPON" 16, "PRODUCT_POSTER" 32 in any case; another word 0, an empty value the default.
int attributeProductKind(const QDomNode &node, const QString &name, int defaultValue);
// A missing attribute gives the default when valid, else an invalid colour with alpha 0;
// a present one is parsed even when empty (then invalid).
QColor attributeColor(const QDomNode &node, const QString &name, const QColor &defaultColor = QColor());
// First child whose attribute equals value exactly; non-elements compare as "".
QDomNode findChildByAttribute(const QDomNode &parent, const QString &name, const QString &value);

// Element and attribute-map readers: simplified, default only when missing.
QString elementAttribute(const QDomElement &element, const QString &name, const QString &defaultValue = QString());
QString elementAttributeLower(const QDomElement &element, const QString &name,
                              const QString &defaultValue = QString());
QString namedNodeMapValue(const QDomNamedNodeMap &map, const QString &name, const QString &defaultValue = QString());
// Whole text of the first child of that name, untrimmed; the default when it is empty.
QString childText(const QDomNode &node, const QString &childName, const QString &defaultValue = QString());
int elementInt(const QDomElement &element, const QString &name, int defaultValue);
int namedNodeMapInt(const QDomNamedNodeMap &map, const QString &name, int defaultValue);
double namedNodeMapDouble(const QDomNamedNodeMap &map, const QString &name, double defaultValue);
bool namedNodeMapBool(const QDomNamedNodeMap &map, const QString &name, bool defaultValue);
QColor readColorAttribute(const QDomNamedNodeMap &map, const QString &name, const QColor &defaultColor = QColor());
// "bold", "face" (Arial), "italic" (exactly "true" counts) and "size" over "fontsize" (12).
QFont readFont(const QDomElement &element);
// "width" and "height"; missing or no number gives 0.
QSize readSizeAttributes(const QDomElement &element);

// The same two families over the read-only tree (ETXmlElement), under the same rules.
QString attributeString(const ETXmlElement &element, QAnyStringView name, const QString &defaultValue = QString());
int attributeInt(const ETXmlElement &element, QAnyStringView name, int defaultValue);
double attributeDouble(const ETXmlElement &element, QAnyStringView name, double defaultValue);
bool attributeBool(const ETXmlElement &element, QAnyStringView name, bool defaultValue);
QColor attributeColor(const ETXmlElement &element, QAnyStringView name, const QColor &defaultColor = QColor());
QString elementAttribute(const ETXmlElement &element, QAnyStringView name, const QString &defaultValue = QString());
QString elementAttributeLower(const ETXmlElement &element, QAnyStringView name,
                              const QString &defaultValue = QString());
int elementInt(const ETXmlElement &element, QAnyStringView name, int defaultValue);
double elementDouble(const ETXmlElement &element, QAnyStringView name, double defaultValue);
bool elementBool(const ETXmlElement &element, QAnyStringView name, bool defaultValue);
QString childText(const ETXmlElement &element, QAnyStringView childName, const QString &defaultValue = QString());
