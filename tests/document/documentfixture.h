#pragma once

#include "document/etphotofunabstracttextarea.h"
#include "document/etphotofunarea.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class ETPhotoFunController;
class ETPhotoFunModel;
class ETPhotoFunModelCalendar;
class ETPhotoFunModelFotoBook;
class ETPhotoFunPage;
class ETPhotoFunTemplate;

// A frame as the picture and text kinds are: its mementos carry its border, and its
// resolution can be set.
class TestFrame : public ETPhotoFunArea
{
public:
    TestFrame(ETPhotoFunPage *page, const QRect &rect, int rotation = 0, bool editable = true);

    bool isEmpty() const override { return m_empty; }
    ETMementoPtr createMemento() override;
    int areaType() const override { return m_type; }
    double effectiveResolution() const override { return m_resolution; }

    void setEmpty(bool empty) { m_empty = empty; }
    void setType(int type) { m_type = type; }
    void setResolution(double resolution) { m_resolution = resolution; }

private:
    bool m_empty = true;
    int m_type = ImageType;
    double m_resolution = -0.1;
};

// A text-like area with a text of its own.
class TestTextArea : public ETPhotoFunAbstractTextArea
{
public:
    TestTextArea(ETPhotoFunPage *page, const QRect &rect, const QString &html = QString());

    bool isEmpty() const override { return m_html.isEmpty(); }
    ETMementoPtr createMemento() override;
    int areaType() const override { return TextType; }
    bool isText() const override { return true; }
    QString text() const override { return m_html; }
    bool isSpineText() const override { return m_spine; }

    void setText(const QString &html) { m_html = html; }
    void setSpineText(bool spine) { m_spine = spine; }

private:
    QString m_html;
    bool m_spine = false;
};

// Photo books and calendars on a resource folder of their own: "ALB15" pages are 2100 x
// 2970 with a 30 bleed (spine 60 wide), the clamped book "ALB32" 2000 x 2800, "CAL7", the
// one-sided "CAL9" and the one-page calendar "CAL13" pages 2100 x 1000, the one-sided
// calendar "CAL11" 2000 x 900; CAL13 dresses its pages with the templates "kalender-front" and
// "kalender-monat" when they are registered before its first use. The theme "normal" is
// the shipped one. The undo history and the template registry start and end empty;
// documents and templates made here are deleted with the fixture.
class DocumentFixture
{
public:
    DocumentFixture();
    ~DocumentFixture();

    // The photo-book formats the program ships in place of the fixture's own.
    bool useShippedBookFormats();
    // Back cover, spine and front cover (when asked), then the normal pages.
    ETPhotoFunModelFotoBook *book(int normalPages, bool covers = true, const QString &type = QStringLiteral("ALB15"));
    // A calendar front and the month pages, stacked.
    ETPhotoFunModelCalendar *calendar(int monthPages, const QString &type = QStringLiteral("CAL7"));
    // Gives up a document made here: the caller owns it from then on (an editor controller
    // that takes it frees it when it is replaced).
    ETPhotoFunModel *release(ETPhotoFunModel *document);
    // Gives the editor a fresh empty document and frees the one it showed, while the
    // resources that document used are still there.
    // The undo steps in the history: the macros and commands at the top level.
    static QStringList undoSteps();
    // The page types of the document's pages in page-list order.
    static QList<int> pageTypes(const ETPhotoFunModel *document);
    static void replaceEditorDocument(ETPhotoFunController *editor, ETPhotoFunModel *fresh);
    // A template with a picture file, of the content type, owned by the fixture.
    ETPhotoFunTemplate *addTemplate(const QString &name, int contentType = 1);
    // A template without picture file, owned by the fixture.
    ETPhotoFunTemplate *addEmptyTemplate(const QString &name);
    // Enters a template in the registry. A fixture's template stays the fixture's: freed
    // with it, it leaves the registry; freed by a registry reset first, it is not freed again.
    static void registerTemplate(ETPhotoFunTemplate *photoFunTemplate);
    // A frame appended on top of its kind.
    TestFrame *addFrame(ETPhotoFunPage *page, const QRect &rect, int rotation = 0);

private:
    QTemporaryDir m_resources;
    std::vector<QPointer<ETPhotoFunTemplate>> m_templates;
    std::vector<std::unique_ptr<ETPhotoFunModel>> m_documents;
};
