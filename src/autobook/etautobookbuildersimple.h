#pragma once

#include "autobook/etautobookbuilderabstract.h"

#include <QDir>
#include <QDomElement>
#include <QHash>
#include <QList>
#include <QString>

class ETImage;
class ETPhotoFunPage;
class ETPhotoFunTemplate;

// The photo book built from a folder without anybody at the screen (-Q): the folder's
// "batchbook.xml" names the key account, dealer, envelope, book type, copies, pictures a
// page, cover and page colours and the pictures with their turns. The pictures go in
// capture-time order onto the pages with the type's batch layouts, nine of them onto the
// title; the book goes into the basket, is prepared into the folder, and the order texts
// "00000000.txt" and "order.txt" and an empty "Offline2.clt" are written beside it. Every
// failure ends the run with an error text; nothing asks.
class ETAutoBookBuilderSimple : public ETAutoBookBuilderAbstract
{
public:
    static ETAutoBookBuilderSimple *instance();
    // Test-only: the next instance() starts afresh.
    static void resetForTests();

    // Checks and opens the description of the folder (or the description file itself);
    // false with the error text when it cannot be read.
    bool readOrderDescription(const QString &path);
    bool isRequested() const { return m_requested; }
    // "A4", "21x21cm" or "ALB13_26".
    QString bookTypeName() const { return m_bookTypeName; }
    QString errorText() const { return m_errorText; }
    // The failure was told where it happened (a preparation job names the file it could not
    // write): whoever ends the run adds no line of its own.
    bool errorTold() const { return m_errorTold; }
    QString descriptionPath() const { return m_descriptionPath; }
    // Puts the book into the basket, prepares it into the folder and writes the order texts.
    bool writeOrder();

    bool prepare() override;
    bool fill() override;

    // The page count for the pages needed: from the smallest count in steps of 8 up to the
    // need, never beyond the largest count.
    static int pageCountFor(int neededPages, int minPages, int maxPages);
    // Which of p title picks each of the nine title frames shows.
    static QList<int> titleArrangement(int picks);

    // What the description and its computation left, for the tests.
    int skippedImages() const { return m_skippedImages; }
    int usedImages() const { return m_usedImages; }
    int imagesPerPage() const { return m_imagesPerPage; }
    int layout() const { return m_layout; }
    int quantity() const { return m_quantity; }
    int keyAccountId() const { return m_keyAccountId; }
    QString dealer() const { return m_dealer; }
    QString envelope() const { return m_envelope; }
    QString coverColor() const { return m_coverColor; }
    QString backgroundTemplateName() const { return m_backgroundTemplateName; }
    QString coverTemplateName() const { return m_coverTemplateName; }
    // The template of the cover's colour; "Scharz" falls back to "Schwarz".
    ETPhotoFunTemplate *coverTemplate() const;
    ETProductType bookType() const { return m_bookType; }
    QDir directory() const { return m_directory; }
    int rotation(const ETImage *picture) const { return m_rotations.value(picture); }
    // The title pictures and whether the title is landscape, as the last fill chose them.
    QList<ETImage *> titlePicks() const { return m_titlePicks; }
    bool titleLandscape() const { return m_titleLandscape; }

private:
    ETAutoBookBuilderSimple() = default;

    bool fail(const QString &text, bool told = false);
    bool readPhotoBook(const QDomElement &photoBook);
    // The picture of the "src" name, taken as a name inside the description's folder; null
    // with the reason when there is none, the name has a line break or ends in white space, or
    // the file is no picture.
    ETImage *pictureFor(const QString &source, QString *refusal);
    bool computePageCount();
    ETPhotoFunTemplate *findTemplate(const QString &name) const;
    // Sets the layout for the pictures a page on the page; false when the type has none.
    bool setBatchLayout(ETPhotoFunPage *page, int imagesPerPage);
    void placePicture(ETPhotoFunPage *page, int areaIndex, ETImage *picture);
    bool isLandscape(ETImage *picture) const;
    void fillCovers(const QList<ETImage *> &placed);

    QString m_coverColor;
    QString m_backgroundColor;
    QString m_backgroundTemplateName;
    QString m_coverTemplateName;
    QString m_descriptionPath;
    QString m_errorText;
    bool m_errorTold = false;
    QString m_envelope;
    QString m_dealer;
    bool m_requested = false;
    QDomElement m_root;
    QDir m_directory;
    QString m_bookTypeName;
    // The type the description names ("A4 Upright" ...).
    QString m_typeName;
    int m_imagesPerPage = 0;
    int m_skippedImages = 0;
    int m_usedImages = 0;
    int m_quantity = 1;
    int m_keyAccountId = 0;
    int m_layout = 0;
    ETProductType m_bookType = ETProductType(ETProductType::UnknownCode);
    QList<int> m_layouts;
    QHash<const ETImage *, int> m_rotations;
    QList<ETImage *> m_titlePicks;
    bool m_titleLandscape = true;
};
