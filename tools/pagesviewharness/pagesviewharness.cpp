// A window with the editor's pages view on a photo book made from the shipped travel
// design, for looking at the canvas by eye:
//   pagesviewharness <folder> [--quit]
// Saves the book as "reise.qpb" and a desk calendar of the shipped preview as "kalender.qpc" in the folder
// (for the page renderer), shows an inner spread with its first picture selected, and
// writes the screen as "pagesview.png". With --quit it ends after the picture.

#include "catalog/etproducttype.h"
#include "core/etplatformindependent.h"
#include "core/etuserreport.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "document/etphotofuntext.h"
#include "editor/etphotofuncanvasservices.h"
#include "editor/etphotofuncontroller.h"
#include "editor/etphotofunpagesview.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

// Lets only the source rows from first to last through, both included, so that a view on it shows
// a single spread. Its own rows count from 0 again: with first = 5, source row 5 is row 0 here.
class HarnessSpread : public QSortFilterProxyModel
{
public:
    HarnessSpread(QAbstractItemModel *source, int first, int last) : m_first(first), m_last(last)
    {
        // The bounds are already set by the initialiser list, so filtering starts with valid ones.
        setSourceModel(source);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &) const override { return row >= m_first && row <= m_last; }

private:
    int m_first;
    int m_last;
};

// Paints a test photo, writes it as "foto<number>.jpg" and returns the registry's image for that
// file. The same number gives the same picture and overwrites the same file.
ETImage *harnessPhoto(const QDir &folder, int number)
{
    QImage picture(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 1200);
    // The modulo keeps the hue within the 0 to 359 that fromHsv() takes. Number 4 runs from hue
    // 280 at the top to 320 at the bottom.
    sky.setColorAt(0, QColor::fromHsv((number * 70) % 360, 120, 250));
    sky.setColorAt(1, QColor::fromHsv((number * 70 + 40) % 360, 200, 140));
    painter.fillRect(picture.rect(), sky);
    painter.setBrush(QColor(40, 90, 40));
    painter.setPen(Qt::NoPen);
    // The centre lies 100 pixels below the picture, so only the cap of the hill from y = 800 down
    // is seen. It moves 150 pixels to the right with each number.
    painter.drawEllipse(QPoint(400 + number * 150, 1300), 900, 500);
    painter.setBrush(QColor(255, 230, 120));
    painter.drawEllipse(QPoint(1250, 250), 120, 120);
    painter.end();
    const QString path = folder.filePath(QStringLiteral("foto%1.jpg").arg(number));
    // The registry is asked by file, so the picture has to be on disk before the next line.
    picture.save(path, "JPG", 90);
    return ETItemRegistry::instance()->imageForFile(QFileInfo(path));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    ETUserReport::setBatchMode(true);
    // QApplication has by now taken its own options, such as -platform, out of argc and argv.
    if (argc < 2) {
        std::fprintf(stderr, "usage: pagesviewharness <folder> [--quit]\n");
        return 2;
    }
    // Recognised only directly after the folder.
    const bool quit = argc > 2 && QByteArray(argv[2]) == "--quit";
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.absolutePath());
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));

    ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
    // A template that is not found is null; it is printed as "-" and the page loop then leaves the
    // pages concerned as they are.
    ETPhotoFunTemplate *right = registry->findTemplate(QStringLiteral("reise-1.png"));
    ETPhotoFunTemplate *left = registry->findTemplate(QStringLiteral("reise-2.png"));
    ETPhotoFunTemplate *wide = registry->findTemplate(QStringLiteral("reise-3.png"));
    std::printf("travel templates: %s %s %s\n", right ? "reise-1" : "-", left ? "reise-2" : "-", wide ? "reise-3" : "-");

    auto book = std::make_unique<ETPhotoFunModelFotoBook>();
    book->setTemplate(registry->findTemplate(QStringLiteral("Fotobuch A4 Hardcover")));
    if (book->numberOfPages() < 4) {
        std::fprintf(stderr, "pagesviewharness: the shipped preview \"Fotobuch A4 Hardcover\" gave no book\n");
        return 1;
    }
    book->setPageNumbersVisible(true);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    // Runs on through the book and the calendar. The modulo 5 where it is used keeps it to the
    // five files "foto0.jpg" to "foto4.jpg".
    int photoNumber = 0;
    int spreadStart = -1;
    for (int row = 0; row < pages->rowCount(); ++row) {
        ETPhotoFunPage *page = pages->pageAt(row);
        if (page->isSpine())
            continue;
        const int position = pages->pagePosition(page);
        // Left pages take "reise-2"; of the others, rows divisible by 4 take "reise-3" and the
        // rest "reise-1". Row 8 would get the wide one, row 5 the right one.
        ETPhotoFunTemplate *chosen = position == ETPhotoFunPageListModel::LeftPage ? left : (row % 4 ? right : wide);
        if (chosen != nullptr && page->canApplyTemplate(chosen, 0))
            page->setTemplate(chosen, 0);
        // Asked for only after the template is set, so that frames it brings are filled too. The
        // cast relies on areasOfType() returning image areas alone.
        for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType))
            static_cast<ETPhotoFunImage *>(area)->setETImage(harnessPhoto(folder, photoNumber++ % 5), false, false);
        // A cover gets its title in any case, an inner page a text only when it has none yet.
        if (page->isCover() || page->areasOfType(ETPhotoFunArea::TextType).isEmpty()) {
            auto *text = new ETPhotoFunText(page, QRect(300, page->size().height() - 500, 1400, 250), 0, false);
            page->addArea(text, true);
            text->setText(page->isCover() ? QStringLiteral("Unsere Reise") : QStringLiteral("Seite %1").arg(row));
        }
        // Keeps the row of the first inner left page; the row after it is shown as the other half
        // of the spread.
        if (spreadStart < 0 && !page->isCover() && position == ETPhotoFunPageListModel::LeftPage)
            spreadStart = row;
    }
    const bool bookSaved = book->save(QFileInfo(folder.filePath(QStringLiteral("reise.qpb"))));

    auto calendar = std::make_unique<ETPhotoFunModelCalendar>();
    calendar->setTemplate(registry->findTemplate(QStringLiteral("Tischkalender")));
    for (ETPhotoFunPage *page : calendar->pages()) {
        if (page->areasOfType(ETPhotoFunArea::ImageType).isEmpty()) {
            // Leaves 200 units free at the left and right and 150 at the top and bottom, hence 400
            // and 300 off the size: a page of 2100 x 1000 gets a frame of 1700 x 700.
            auto *frame = new ETPhotoFunImage(page, QRect(QPoint(200, 150), page->size() - QSize(400, 300)), 0, true);
            page->addArea(frame, true);
        }
        for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType))
            static_cast<ETPhotoFunImage *>(area)->setETImage(harnessPhoto(folder, photoNumber++ % 5), false, false);
    }
    const bool calendarSaved = calendar->save(QFileInfo(folder.filePath(QStringLiteral("kalender.qpc"))));
    // A failed save is only printed here; the window still opens and the exit code does not
    // change.
    std::printf("saved: book %d, calendar %d\n", bookSaved, calendarSaved);

    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    // The controller is a shared instance that outlives this function, while the book belongs to
    // it. The model is therefore taken away again at the end.
    editor->setModel(book.get());
    HarnessSpread spread(pages, spreadStart, spreadStart + 1);
    ETPhotoFunPagesView view(nullptr, QStringLiteral("pagesView"), editor);
    view.setWindowTitle(QStringLiteral("Seitenansicht"));
    view.setModel(&spread);
    view.resize(1200, 640);
    ETPhotoFunPage *shown = pages->pageAt(spreadStart + 1);
    const auto frames = shown->areasOfType(ETPhotoFunArea::ImageType);
    if (!frames.isEmpty())
        editor->setActivePageAndArea(shown, frames.first(), true);
    view.services()->setGridEnabled(false);
    view.show();

    // The delay gives the window time to appear and paint. The references stay valid because the
    // timer fires inside exec(), while all these locals still exist.
    QTimer::singleShot(800, &application, [&] {
        // Window 0 means the whole screen, other windows included. The second picture is drawn by
        // the widget itself and does not depend on what the screen shows.
        const QPixmap screen = view.screen()->grabWindow(0);
        const QString path = folder.filePath(QStringLiteral("pagesview.png"));
        screen.save(path);
        view.grab().save(folder.filePath(QStringLiteral("pagesview-widget.png")));
        std::printf("screen written to %s\n", qPrintable(path));
        if (quit)
            application.quit();
    });
    const int result = application.exec();
    // Must happen before book is destroyed on return, or the controller would keep a dangling
    // pointer.
    editor->setModel(nullptr);
    return result;
}
