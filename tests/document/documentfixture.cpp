/*
 * Sets up a temporary resource folder with small book and calendar formats, points the program at
 * it and resets the singletons that tests share, then builds documents, templates and frames on
 * top. The constructor fills the folder before anything is loaded from it, and the destructor
 * takes things down in the order history, documents, templates, registries. Documents are owned
 * through m_documents until release() hands one out; templates are only watched, because a
 * registry reset may free them first. TestFrame and TestTextArea are plain areas whose mementos
 * carry what the tests set on them.
 */
#include "documentfixture.h"

#include "lumotestutil.h"

#include "catalog/etproducttypeconfigcalendar.h"
#include "catalog/etproducttypeconfigfotobook.h"
#include "core/etplatformindependent.h"
#include "document/etmementoarea.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontroller.h"
#include "editor/etphotofundialogfactory.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>

TestFrame::TestFrame(ETPhotoFunPage *page, const QRect &rect, int rotation, bool editable)
    : ETPhotoFunArea(page, rect, rotation, editable)
{
}

ETMementoPtr TestFrame::createMemento()
{
    // The border is not among the constructor's arguments, so it is set afterwards; without that
    // call the memento would not receive the frame's border.
    auto memento = std::make_shared<ETMementoArea>(this, position(), parentPage(), isResizable(), effects());
    memento->setBorder(borderWidth(), borderColor());
    return memento;
}

TestTextArea::TestTextArea(ETPhotoFunPage *page, const QRect &rect, const QString &html)
    : ETPhotoFunAbstractTextArea(page, rect, 0, true)
    , m_html(html)
{
}

ETMementoPtr TestTextArea::createMemento()
{
    // Of the text settings only the HTML and the spine flag come from the area. The font is a
    // default one and the colour is red whatever the test does, so neither can tell two mementos
    // apart.
    auto memento = std::make_shared<ETMementoText>(this, position(), parentPage(), isResizable(), m_html, QFont(),
                                                   QColor(Qt::red), QString(), m_spine);
    memento->setBorder(borderWidth(), borderColor());
    return memento;
}

DocumentFixture::DocumentFixture()
{
    // The spine is 60 wide for every page count the tests reach.
    QByteArray spines;
    // Entries for 0 to 200 pages inclusive, 201 in all, shared by both books below. A test that
    // goes past 200 pages needs a higher limit here.
    for (int pages = 0; pages <= 200; ++pages)
        spines += "<spine pages=\"" + QByteArray::number(pages) + "\" width=\"60\"/>";
    LumoTest::writeFile(m_resources.filePath(QStringLiteral("fotobook.xml")),
                        "<?xml version=\"1.0\"?><fotobooks>"
                        "<album name=\"ALB15\" safetymargin=\"50\" bleedmargin=\"30\" bleedmargincover=\"30\" "
                        "binding=\"hardcover\" orientation=\"portrait\" space=\"600cm2\">"
                        "<usablesize width=\"2100\" height=\"2970\"/>"
                        "<pages>hardcoverback, spine, hardcoverfront, normalpages</pages>"
                        "<spines>" + spines + "</spines></album>"
                        // A clamped book of a size of its own, so it is related to no other.
                        "<album name=\"ALB32\" safetymargin=\"50\" bleedmargin=\"30\" bleedmargincover=\"30\" "
                        "binding=\"clamp\" orientation=\"portrait\" space=\"500cm2\">"
                        "<usablesize width=\"2000\" height=\"2800\"/>"
                        "<pages>hardcoverback, spine, hardcoverfront, normalpages</pages>"
                        "<spines>" + spines + "</spines></album></fotobooks>");
    // CAL7 and CAL9 differ in nothing but their name, and CAL13 adds default templates to the same
    // format. CAL11 alone has a binding and a size that no other calendar here shares.
    LumoTest::writeFile(m_resources.filePath(QStringLiteral("calendar.xml")),
                        "<?xml version=\"1.0\"?><calendars>"
                        "<album name=\"CAL7\" safetymargin=\"40\" bleedmargin=\"30\" space=\"200cm2\">"
                        "<usablesize width=\"2100\" height=\"1000\"/>"
                        "<pages>calendarfront, duplexmonthcalendar, calendarback</pages></album>"
                        "<album name=\"CAL9\" safetymargin=\"40\" bleedmargin=\"30\" space=\"200cm2\">"
                        "<usablesize width=\"2100\" height=\"1000\"/>"
                        "<pages>calendarfront, duplexmonthcalendar, calendarback</pages></album>"
                        "<album name=\"CAL13\" safetymargin=\"40\" bleedmargin=\"30\" space=\"200cm2\">"
                        "<usablesize width=\"2100\" height=\"1000\"/>"
                        "<pages>calendarfront, duplexmonthcalendar, calendarback</pages>"
                        "<defaults><default pageType=\"calendarfront\" templates=\"kalender-front\"/>"
                        "<default pageType=\"duplexmonthcalendar\" alignment=\"bottom\" "
                        "templates=\"kalender-monat\"/></defaults></album>"
                        // A calendar printed on one side, of a size of its own.
                        "<album name=\"CAL11\" safetymargin=\"40\" bleedmargin=\"30\" space=\"150cm2\" "
                        "binding=\"calendar_simplex\">"
                        "<usablesize width=\"2000\" height=\"900\"/>"
                        "<pages>calendarfront, duplexmonthcalendar, calendarback</pages></album></calendars>");
    // The border dialog paints with the appearance colours; the editor settings read the
    // application's defaults; the general settings, which the image cache reads, start from
    // the program's version file.
    for (const char *name : {"appearance.xml", "default.xml", "version.xml"})
        QFile::copy(LumoTest::shippedResource(QLatin1String(name)), m_resources.filePath(QLatin1String(name)));
    // The editor's decorations warn with the shipped sign.
    QDir().mkpath(m_resources.filePath(QStringLiteral("icons/status")));
    // QFile::copy() does not create folders, which is why the target folder is made first, here
    // and for the theme.
    QFile::copy(LumoTest::shippedResource(QStringLiteral("icons/status/warning.png")),
                m_resources.filePath(QStringLiteral("icons/status/warning.png")));
    QDir().mkpath(m_resources.filePath(QStringLiteral("photofun/themes")));
    QFile::copy(LumoTest::shippedResource(QStringLiteral("photofun/themes/normal.xml")),
                m_resources.filePath(QStringLiteral("photofun/themes/normal.xml")));
    // From here the order matters: the folder is complete before it becomes the resource
    // directory, and the resets and the loading of the themes follow, so that what is read now
    // comes from this folder and not from that of an earlier fixture.
    ETPlatformIndependent::setResourceDirectory(m_resources.path());
    ETPlatformIndependent::setResourceDirectoryCopy(m_resources.path());
    ETProductTypeConfigFotoBook::resetForTests();
    ETProductTypeConfigCalendar::resetForTests();
    ETThemeList::resetForTests();
    ETThemeList::instance()->load();
    ETPhotoFunTemplateRegistry::resetForTests();
    // The history and the prepared dialog answers are shared by the whole process, so leftovers of
    // an earlier test would show up in undoSteps() or answer a dialog of this one.
    ETUndoManager::instance()->clear();
    ETPhotoFunDialogFactory::clearAnswers();
}

DocumentFixture::~DocumentFixture()
{
    // The history lets go of detached pages and areas before the documents go.
    ETUndoManager::instance()->clear();
    // Still before the templates and the format resets, so the documents are destroyed while what
    // they were built from exists.
    m_documents.clear();
    // The fixture's templates leave the registry as they go; the registry frees the rest.
    for (const QPointer<ETPhotoFunTemplate> &photoFunTemplate : m_templates)
        delete photoFunTemplate.data();
    // A template that a registry reset has already freed left a null QPointer behind, and deleting
    // null does nothing. The others were deleted just above, ahead of the registry reset that
    // follows.
    m_templates.clear();
    ETPhotoFunTemplateRegistry::resetForTests();
    ETPhotoFunDialogFactory::clearAnswers();
    ETProductTypeConfigFotoBook::resetForTests();
    ETProductTypeConfigCalendar::resetForTests();
    ETThemeList::resetForTests();
    // The temporary folder itself is still on disk here: m_resources is the first member declared,
    // so it is destroyed last, after this body has run.
    ETPlatformIndependent::resetForTests();
}

// The unique_ptr has to let go before its entry is erased, or erasing would delete the document.
// The loop stops there because erase() invalidates the iterator. A document that is not in the
// list, null included, is returned as it came and its ownership does not change.
ETPhotoFunModel *DocumentFixture::release(ETPhotoFunModel *document)
{
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        if (it->get() == document) {
            it->release();
            m_documents.erase(it);
            break;
        }
    }
    return document;
}

QList<int> DocumentFixture::pageTypes(const ETPhotoFunModel *document)
{
    QList<int> types;
    for (const ETPhotoFunPage *page : document->pages())
        types << page->pageType();
    return types;
}

QStringList DocumentFixture::undoSteps()
{
    QStringList steps;
    // The depth counts the macros that are open, and only what starts at depth 0 is listed. A
    // macro "Move" holding A and an inner macro with B, followed by a command C, gives "Move" and
    // "C": the inner begin meets depth 1, and A and B are met at depths 1 and 2.
    int depth = 0;
    for (const ETCommandPtr &command : ETUndoManager::instance()->commandQueue().commands()) {
        if (command->type() == ETCommand::MacroBeginType) {
            if (depth++ == 0)
                steps.append(command->text().remove(QStringLiteral("Macro begin: ")));
        } else if (command->type() == ETCommand::MacroEndType) {
            --depth;
        } else if (depth == 0) {
            steps.append(command->text());
        }
    }
    return steps;
}

void DocumentFixture::replaceEditorDocument(ETPhotoFunController *editor, ETPhotoFunModel *fresh)
{
    // The base's reset only: the kinds would rearrange the left side's tabs.
    editor->ETPhotoFunController::resetSelection();
    editor->setModel(fresh);
    // Objects handed to deleteLater() are normally freed by the event loop, which a test may not
    // reach in time. Sending the pending DeferredDelete events, with nullptr for all receivers,
    // frees them before this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// QFile::copy() refuses to overwrite, so the fixture's file is removed first. When false comes
// back that file is already gone and the formats have not been reset, so a test should stop there.
bool DocumentFixture::useShippedBookFormats()
{
    const QString formats = m_resources.filePath(QStringLiteral("fotobook.xml"));
    QFile::remove(formats);
    if (!QFile::copy(LumoTest::shippedResource(QStringLiteral("fotobook.xml")), formats))
        return false;
    ETProductTypeConfigFotoBook::resetForTests();
    return true;
}

ETPhotoFunModelFotoBook *DocumentFixture::book(int normalPages, bool covers, const QString &type)
{
    // The list takes the document at once, so the fixture owns it through all the steps that
    // follow; the pointer returned is only borrowed.
    auto *document = new ETPhotoFunModelFotoBook;
    m_documents.emplace_back(document);
    document->setProductType(ETProductType(type));
    if (covers) {
        // The index names the page after which the new one goes, with -1 for the front. Covers go
        // in at -1, 0 and 1 and end up as pages 0, 1 and 2.
        document->insertPage(-1, ETPhotoFunPageProperties::BackCover, document->theme());
        document->insertPage(0, ETPhotoFunPageProperties::Spine, document->theme());
        document->insertPage(1, ETPhotoFunPageProperties::FrontCover, document->theme());
    }
    // Each page goes after the current last one: with covers the first index is 2, then 3. Without
    // covers the count is 0 and the index -1, which suits an empty document too.
    for (int i = 0; i < normalPages; ++i)
        document->insertPage(document->numberOfPages() - 1, ETPhotoFunPageProperties::NormalPage, document->theme());
    return document;
}

ETPhotoFunModelCalendar *DocumentFixture::calendar(int monthPages, const QString &type)
{
    auto *document = new ETPhotoFunModelCalendar;
    m_documents.emplace_back(document);
    document->setProductType(ETProductType(type));
    // Only the front and the month pages are made; the back page that the formats list is left
    // out. With no month pages the document has the front alone.
    document->insertPage(-1, ETPhotoFunPageProperties::CalendarFront, document->theme());
    for (int i = 0; i < monthPages; ++i)
        document->insertPage(document->numberOfPages() - 1, ETPhotoFunPageProperties::DuplexMonthCalendar,
                             document->theme());
    return document;
}

ETPhotoFunTemplate *DocumentFixture::addTemplate(const QString &name, int contentType)
{
    // The template is not in the registry yet: a test that wants it found there must also call
    // registerTemplate(). The picture is only a name, "x" giving "x.jpg", and no file is written.
    auto *photoFunTemplate = new ETPhotoFunTemplate;
    m_templates.emplace_back(photoFunTemplate);
    photoFunTemplate->setName(name);
    photoFunTemplate->setFileName(name + QStringLiteral(".jpg"));
    photoFunTemplate->setBackgroundType(contentType);
    return photoFunTemplate;
}

ETPhotoFunTemplate *DocumentFixture::addEmptyTemplate(const QString &name)
{
    // Neither a file name nor a background type is set, so both keep the defaults of
    // ETPhotoFunTemplate.
    auto *photoFunTemplate = new ETPhotoFunTemplate;
    m_templates.emplace_back(photoFunTemplate);
    photoFunTemplate->setName(name);
    return photoFunTemplate;
}

void DocumentFixture::registerTemplate(ETPhotoFunTemplate *photoFunTemplate)
{
    ETPhotoFunTemplateRegistry::instance()->append(photoFunTemplate);
}

TestFrame *DocumentFixture::addFrame(ETPhotoFunPage *page, const QRect &rect, int rotation)
{
    // The frame starts out empty, of the image type and with a resolution of -0.1; tests change
    // these through its setters. The fixture keeps no pointer to it.
    auto *frame = new TestFrame(page, rect, rotation);
    page->addArea(frame, true);
    return frame;
}
