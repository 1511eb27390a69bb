#pragma once

#include "document/etphotofunabstracttextarea.h"

#include <QString>

// The rich-text area of a page: captions, titles and the text on a book's spine. The text
// is Qt rich text (HTML as QTextDocument writes it); it is always laid out in a document
// that loads no resources, so an image or link named in a stored text reads no file.
class ETPhotoFunText : public ETPhotoFunAbstractTextArea
{
    Q_OBJECT

public:
    // Template slots and the spine text of a new book bring their text.
    ETPhotoFunText(const ETPhotoFunAreaGeometry &geometry, bool resizable, const QString &text, bool spineText);
    // Empty and resizable: areas made in the editor and read from files.
    ETPhotoFunText(ETPhotoFunPage *page, const QRect &rect, int rotation, bool spineText);
    ~ETPhotoFunText() override;

    // Replaces the rectangle only (page, rotation and z stay), then notifies.
    void setPosition(const QRect &rect) override;
    // Opens the text editor; true.
    bool startEditing() override;
    bool canEditContent() const override;
    void clearContent() override;
    void editContent() override;
    // The text string is empty; a document without visible characters is not.
    bool isEmpty() const override;
    bool isText() const override;
    ETMementoPtr createMemento() override;
    // The base's restore, with the text and the spine flag of the memento.
    void applyMemento(const ETMemento *memento) override;
    int areaType() const override;
    QString text() const override;
    bool isSpineText() const override;

    void setText(const QString &text);
    // Plain text in place of the whole text: line breaks start paragraphs, markup characters
    // stay characters, and the text takes the format of the old text's first character.
    void setPlainText(const QString &plainText);
    void copyTextFrom(const ETPhotoFunText *other);
    // The text without its formatting.
    QString plainText() const;
    // Every character of the text gets the size; the other formats stay.
    void setFontPointSize(qreal pointSize);
    // Every paragraph of the text gets the alignment.
    void setAlignment(Qt::Alignment alignment);

private:
    void takeText(const QString &text);

    QString m_text;
    bool m_spineText;
};
