/*
 * Prepares what a test of automatic books works with: the shipped catalogue and templates, an
 * empty undo history and a fresh photo book in the shared editor. The constructor ends with
 * newBook, so a test can use book() at once, and the destructor puts a blank book in the editor
 * before it drops photos and catalogue. photo and bursts make dated pictures to fill the book
 * with, while pagePictures and snapshot read the result back from the editor's model.
 */
#include "autobookfixture.h"

#include "../items/photofixture.h"
#include "lumotestutil.h"

#include "app/etapplicationcontroller.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttypeconfigfotobook.h"
#include "core/etapplicationconfig.h"
#include "core/etappearanceconfig.h"
#include "core/etconfigeditor.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "items/etimage.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"
#include "ui/etleftsidecontroller.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Used at both ends of the fixture, so that a test neither inherits loaded products, templates and
// settings nor leaves its own behind.
void autoBookFixtureResetCatalogue()
{
    ETApplicationConfig::resetForTests();
    ETAppearanceConfig::resetForTests();
    ETKeyAccountManager::resetForTests();
    ETProductRegistry::discardForTests();
    ETProductTypeConfigFotoBook::resetForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    ETThemeList::resetForTests();
    ETConfigEditor::resetForTests();
}

void autoBookFixtureSetEditorBook(ETPhotoFunModelFotoBook *book)
{
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    // The selection is dropped while the old book is still the model. The qualified name runs the
    // base class version even if the photo book editor overrides it.
    editor->ETPhotoFunController::resetSelection();
    editor->setModel(book);
    // Carries out pending deleteLater calls now. Without a running event loop those objects would
    // otherwise outlive the book they belong to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

AutoBookFixture::AutoBookFixture()
{
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    autoBookFixtureResetCatalogue();
    ETThemeList::instance()->load();
    ETPhotoFunTemplateRegistry::instance()->loadPackages(true);
    PhotoFixture::restart();
    ETUndoManager::instance()->clear();
    // Comes last because it takes its start template from the product registry and the templates
    // loaded above.
    newBook();
}

AutoBookFixture::~AutoBookFixture()
{
    // The assistant shows its pictures in the left side's search results; they go with the photos.
    ETLeftSideController::resetForTests();
    autoBookFixtureSetEditorBook(new ETPhotoFunModelFotoBook);
    ETUndoManager::instance()->clear();
    PhotoFixture::restart();
    autoBookFixtureResetCatalogue();
    ETPlatformIndependent::resetForTests();
}

// A fixed time keeps the capture dates, and what is derived from them, the same in each run.
const QDateTime &AutoBookFixture::start()
{
    static const QDateTime s_start(QDate(2024, 7, 12), QTime(9, 0, 0));
    return s_start;
}

// Writes a plain picture of one colour as a JPEG with the given capture time and returns its
// registered image, or null when no file was written. The name comes without its extension.
ETImage *AutoBookFixture::photo(const QString &name, const QDateTime &captured, const QSize &size,
                                const QColor &colour, int orientation)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = PhotoFixture::writeBytes(m_folder, name + QStringLiteral(".jpg"),
                                                  PhotoFixture::datedJpeg(picture, captured, orientation));
    return path.isEmpty() ? nullptr : ETItemRegistry::imageForFile(QFileInfo(path));
}

// Makes one burst for each entry of sizes, each a day after the one before, with two seconds
// between its photos. Sizes of 3 and 2 give 9:00:00, 9:00:02 and 9:00:04 on 12 July, then 9:00:00
// and 9:00:02 on 13 July. A size of 0 adds no photo but still uses up its day.
QList<ETImage *> AutoBookFixture::bursts(const QList<int> &sizes, const QString &prefix)
{
    QList<ETImage *> photos;
    for (int burst = 0; burst < sizes.size(); ++burst) {
        const QDateTime first = start().addDays(burst);
        for (int i = 0; i < sizes.at(burst); ++i) {
            // Each fifth photo of a burst is upright: those with i = 4, 9, 14 and so on.
            const QSize size = i % 5 == 4 ? QSize(32, 48) : QSize(48, 32);
            // Bursts start 90 degrees of hue apart and their photos 7, so photo 3 of burst 1 has
            // hue 111.
            const QColor colour = QColor::fromHsv((burst * 90 + i * 7) % 360, 120, 200);
            photos << photo(QStringLiteral("%1-%2-%3").arg(prefix).arg(burst).arg(i, 3, 10, QLatin1Char('0')),
                            first.addSecs(2 * i), size, colour);
        }
    }
    return photos;
}

// Replaces the editor's book and applies the start template of the product for this type. Without
// such a product or template the book stays blank.
ETPhotoFunModelFotoBook *AutoBookFixture::newBook(const QString &productType)
{
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    autoBookFixtureSetEditorBook(new ETPhotoFunModelFotoBook);
    const ETProductFotoBook *product = ETProductRegistry::instance()->productForType(ETProductType(productType));
    ETPhotoFunTemplate *start = product ? product->photoFunTemplate() : nullptr;
    if (start)
        editor->setTemplate(start, false, nullptr);
    // Cleared after the template is set, so that the undo history begins with the finished start
    // book.
    ETUndoManager::instance()->clear();
    return book();
}

// Null when the editor has no model or one that is not a photo book. pagePictures and snapshot
// don't check for that, so they need a book in place.
ETPhotoFunModelFotoBook *AutoBookFixture::book()
{
    return qobject_cast<ETPhotoFunModelFotoBook *>(ETPhotoFunControllerFotoBook::instance()->model());
}

// Lists the pictures of the normal pages in page order. Empty areas are skipped, but a page
// without pictures still adds an empty list, so an index stays the number of its page.
QList<QList<ETImage *>> AutoBookFixture::pagePictures()
{
    QList<QList<ETImage *>> pages;
    for (const ETPhotoFunPage *page : book()->pageListModel()->normalPages()) {
        QList<ETImage *> pictures;
        for (const ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType)) {
            if (area->image())
                pictures << area->image();
        }
        pages << pictures;
    }
    return pages;
}

// Describes each page in one line: its type number, its background templates, then the file name
// in each picture area, or "-" for an empty one. A line may read "3 Sky a-0-000.jpg -". Comparing
// two snapshots shows changes in these, but not in the position or size of an area.
QString AutoBookFixture::snapshot()
{
    QStringList lines;
    for (const ETPhotoFunPage *page : book()->pageListModel()->pages()) {
        QStringList parts{QString::number(page->pageType())};
        for (const ETPhotoFunTemplate *t : page->backgroundTemplates())
            parts << t->name();
        for (const ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType))
            parts << (area->image() ? area->image()->fileInfo().fileName() : QStringLiteral("-"));
        lines << parts.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}
