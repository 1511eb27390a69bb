/*
 * Runs the interactive photo-book assistant against a real editor book and checks what it chooses,
 * where it puts it and what the order then says. The cases either call the builder's selection
 * steps on their own or go the customer's way: prepare() with a dialog runner that stands in for
 * the user, setup() on the editor's book, then fill(). The results are read back from the editor's
 * book, the undo queue, the order text and the project copy. Dialog runners, progress factory,
 * patience and the picture pool are global state, so a case sets what it needs and cleanup() or a
 * scope guard puts it back.
 */
#include "autobookfixture.h"
#include "heldpicturefiles.h"
#include "lumotest.h"
#include "rawnames.h"
#include "windowfilelooks.h"
#include "../items/photofixture.h"

#include "app/etapplicationcontroller.h"
#include "autobook/etautobookbuilder.h"
#include "autobook/etautobookdialog.h"
#include "browse/etfoldermodel.h"
#include "browse/etfolderview.h"
#include "browse/etimagelistmodel.h"
#include "browse/etimagelistview.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductregistry.h"
#include "core/etconfigeditor.h"
#include "core/etnamealias.h"
#include "core/etuserprogress.h"
#include "core/etuserreport.h"
#include "document/etbackgroundcolorindex.h"
#include "document/etcommand.h"
#include "document/etcommandqueue.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "items/etclusterleaf.h"
#include "items/etclusternode.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etimagecachethread.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etitemfotobook.h"
#include "items/etitemregistry.h"
#include "items/etwindowpicturewait.h"
#include "order/etoptimizejob.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etprogressdialogcontroller.h"
#include "ui/etselectbooktypedialog.h"

#include <QDomDocument>
#include <QMutex>
#include <QDropEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QImageReader>
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include <unistd.h>

namespace {

// A progress whose user has pressed cancel.
class BuilderCancelledProgress : public ETUserProgress
{
public:
    // Says yes from the first question on, so a build that asks is cancelled without a click or a
    // timer.
    bool wasCanceled() override { return true; }
};

// Walks the undo queue with a nesting depth and keeps only what lies at depth 0: the title of an
// outermost macro, or a command outside every macro. The queue "begin A, x, begin B, y, end, end,
// z" gives "A" and "z", which is what the user can undo step by step.
QStringList builderTopLevelSteps()
{
    QStringList steps;
    int depth = 0;
    for (const ETCommandPtr &command : ETUndoManager::instance()->commandQueue().commands()) {
        if (command->type() == ETCommand::MacroBeginType) {
            // The depth is compared before it is raised, so the outermost begin finds 0 and is
            // listed, while a begin inside it finds 1 or more and only deepens the nesting.
            if (depth++ == 0)
                steps.append(command->text().remove(QStringLiteral("Macro begin: ")));
        } else if (command->type() == ETCommand::MacroEndType) {
            // Relies on begins and ends being balanced in the queue; an end too many would take
            // the depth below 0 and hide the steps after it.
            --depth;
        } else if (depth == 0) {
            steps.append(command->text());
        }
    }
    return steps;
}

// A missing tree counts as 0, so the cases can compare the number without looking at the pointer
// first.
int builderActiveLeaves(const ETClusterNode *root)
{
    return root ? int(root->leaves(true).size()) : 0;
}

// Turns photos into the paths that the dialog's list model takes, in the same order, so that an
// index into the photo list still fits what the assistant was given.
QStringList builderFiles(const QList<ETImage *> &photos)
{
    QStringList files;
    for (ETImage *photo : photos)
        files << photo->fileInfo().absoluteFilePath();
    return files;
}

// The picture files the areas of a project copy name (template pictures left aside).
QStringList builderCopyPictures(const QString &copy)
{
    QFile file(copy);
    QDomDocument document;
    // A copy that is absent or not well-formed gives an empty list; a caller has to check for
    // that, or a loop over the result passes without looking at a picture.
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {};
    QStringList pictures;
    const QDomNodeList images = document.elementsByTagName(QStringLiteral("image"));
    for (int i = 0; i < images.size(); ++i) {
        const QDomElement image = images.at(i).toElement();
        // The template's mark sits on the element two levels above the image. Where there is no
        // such element, toElement() gives a null element without attributes and the picture is
        // counted.
        if (!image.parentNode().parentNode().toElement().hasAttribute(QStringLiteral("templatename")))
            pictures << image.attribute(QStringLiteral("xlink:href"));
    }
    return pictures;
}

// What the lab receives of a book's cover: the order text's blocks on page 0 (pictures,
// texts, page PDFs) and the keys without a number, each picture file by the size of its
// JPEG and each PDF only as such; the declaration's parts on page 0 alike; and the page
// types of the project copy.
struct BuilderCoverOrder
{
    // Whether the optimize job ran through; the other fields are filled in either case, so a case
    // checks this one first.
    bool prepared = false;
    // Sorted, like the declaration, so that two orders compare by content and not by the sequence
    // of their blocks.
    QStringList orderText;
    QStringList declaration;
    // In the sequence of the pages in the copy, not sorted: the place of a cover among the pages
    // is part of what is compared.
    QList<int> copyPages;
};

// Prepares the order of the book in a temporary pool and reduces it to what can be compared
// between two books. The job must run first, since the order text, the declaration and the project
// copy are read from what it leaves, and everything that looks into the pool must be done before
// the function returns and the folder goes.
BuilderCoverOrder builderCoverOrder(ETPhotoFunModelFotoBook *book)
{
    BuilderCoverOrder result;
    QTemporaryDir pool;
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(pool.path()));
    ETItemFotoBook item(book);
    ETOptimizeJob *job = item.optimizeJob();
    result.prepared = job->run(false);
    const QStringList lines = job->toOrderTxt(nullptr, nullptr, nullptr).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QDomDocument declaration;
    QDomElement order = declaration.createElement(QStringLiteral("order"));
    declaration.appendChild(order);
    item.writeOrderXml(declaration, order, 1, item.product(), 0);
    // The book belongs to the caller, in one case as a local variable, so it is taken out of the
    // item before the item goes.
    item.takeModel();
    // Looks for the bare file name in the pool, whatever folder the order names, and reads the
    // size through the image reader. A file that is missing or no picture gives "-1x-1", which
    // then shows up as a difference in the comparison.
    const auto jpegSize = [&pool](const QString &name) {
        const QSize size = QImageReader(QDir(pool.path()).filePath(QFileInfo(name).fileName())).size();
        return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    };

    // Blocks by kind and number: "ALPAGE3" and "FILE3" are picture 3, "ALTEXTPAGE3" text 3.
    static const QRegularExpression numbered(QStringLiteral("^([A-Z_]*?)(\\d+)$"));
    // The PDF prefix is asked first, then the text words; what is left belongs to a picture.
    // "ALPDFPAGE2" becomes "pdf2", "ALTEXTPAGE2" becomes "text2" and "ALPAGE2" becomes "picture2",
    // so equal numbers of different kinds do not mix.
    const auto blockOf = [](const QString &key, const QString &number) {
        const QString kind = key.startsWith(QLatin1String("ALPDF")) ? QStringLiteral("pdf")
            : key.contains(QLatin1String("TEXT")) || key.contains(QLatin1String("FONT")) ? QStringLiteral("text")
                                                                                          : QStringLiteral("picture");
        return kind + number;
    };
    // The page of a block is known only once its page line has been read, and that may come after
    // its other lines. So the first loop collects the pages and the lines, and the second one
    // picks.
    QHash<QString, QString> pageOfBlock;
    QList<std::pair<QString, QString>> entries;
    for (const QString &line : lines) {
        // Only the first equals sign separates; the value is everything behind it, so one that
        // contains another equals sign stays whole.
        QString key = line.section(QLatin1Char('='), 0, 0);
        QString value = line.section(QLatin1Char('='), 1);
        // The first picture's file key carries no number. With "FILE1" it falls into the block
        // "picture1" together with "ALPAGE1"; left as it is, it would count as a key without a
        // number and be kept whatever its page.
        if (key == QLatin1String("FILE"))
            key = QStringLiteral("FILE1");
        if (key.startsWith(QLatin1String("FILE")))
            value = jpegSize(value);
        else if (key.startsWith(QLatin1String("ALPDF")) && !key.startsWith(QLatin1String("ALPDFPAGE"))
                 && !key.startsWith(QLatin1String("ALPDFLAYER")))
            value = QStringLiteral("pdf");
        // Matched after the renaming above. A key that does not end in digits has no match and
        // gets an empty block.
        const QRegularExpressionMatch match = numbered.match(key);
        const QString block = match.hasMatch() ? blockOf(key, match.captured(2)) : QString();
        // "ALPAGE3=0" stores page 0 for "picture3", and "ALTEXTPAGE3=5" stores page 5 for "text3".
        // In the loop below the first block stays and the second goes.
        if (match.hasMatch() && match.captured(1).endsWith(QLatin1String("PAGE")))
            pageOfBlock.insert(block, value);
        entries.append({block, key + QLatin1Char('=') + value});
    }
    for (const auto &[block, line] : std::as_const(entries)) {
        // A block without a page line yields an empty string here, which is not "0", so it is left
        // out.
        if (block.isEmpty() || pageOfBlock.value(block) == QLatin1String("0"))
            result.orderText << line;
    }
    result.orderText.sort();

    const QDomNodeList parts = order.elementsByTagName(QStringLiteral("part"));
    for (int i = 0; i < parts.size(); ++i) {
        const QDomElement part = parts.at(i).toElement();
        // Compared as text: a part without the attribute gives an empty string and is skipped,
        // where a conversion to a number would have made it page 0.
        if (part.attribute(QStringLiteral("position_page")) != QLatin1String("0"))
            continue;
        QStringList attributes;
        const QDomNamedNodeMap map = part.attributes();
        for (int a = 0; a < map.count(); ++a) {
            const QDomAttr attribute = map.item(a).toAttr();
            QString value = attribute.value();
            // These two may differ between orders that carry the same cover, so they stay out of
            // the comparison.
            if (attribute.name() == QLatin1String("filesize") || attribute.name() == QLatin1String("order_part_id"))
                continue;
            // The name itself is replaced by what can be compared: the pixel size for a part of
            // type "file", a bare "pdf" for the others.
            if (attribute.name() == QLatin1String("filename"))
                value = part.attribute(QStringLiteral("type")) == QLatin1String("file") ? jpegSize(value)
                                                                                        : QStringLiteral("pdf");
            attributes << attribute.name() + QLatin1Char('=') + value;
        }
        // The attribute map has no fixed sequence, so the attributes are sorted within the part
        // before the parts are sorted among themselves.
        attributes.sort();
        result.declaration << attributes.join(QLatin1Char(' '));
    }
    result.declaration.sort();

    // Read while the pool still exists. If the copy cannot be read, the page list stays empty and
    // the comparison with the expected page types fails.
    QFile copy(QDir(pool.path()).filePath(QStringLiteral("data.qpb")));
    QDomDocument project;
    if (copy.open(QIODevice::ReadOnly) && project.setContent(&copy)) {
        for (QDomElement page = project.documentElement().firstChildElement(); !page.isNull();
             page = page.nextSiblingElement())
            result.copyPages << page.attribute(QStringLiteral("type")).toInt();
    }
    // The pool folder is deleted on return, so the global work directory must not go on pointing
    // at it.
    ETImageDiskHandlingPool::instance()->clearWorkDir();
    return result;
}

// A photo of a burst as a camera writes it, with stripes and colours of its own, so that the
// ranking's measures tell the photos apart.
QByteArray builderStripedPhoto(int burst, int shot)
{
    // Every fifth shot is upright. Shot 4 of burst 1 is 32 by 48 with hue (90 + 92) % 360 = 182,
    // saturation 60 + 116 = 176 and value 140 + 52 = 192.
    QImage picture(shot % 5 == 4 ? QSize(32, 48) : QSize(48, 32), QImage::Format_RGB32);
    // The remainders keep the hue below 360, the saturation within 60 to 239 and the value within
    // 140 to 249, so QColor accepts them for any burst and shot from 0 on.
    const QColor light = QColor::fromHsv((burst * 90 + shot * 23) % 360, 60 + (shot * 29) % 180, 140 + (shot * 13) % 110);
    // The factor runs from 110 to 359 and stays above 100, so the second colour is darker than the
    // first and the contrast changes from shot to shot.
    const QColor dark = light.darker(110 + (shot * 37) % 250);
    // Stripes are 1 to 4 pixels wide, which varies the sharpness; the row divided by 1 to 3 in the
    // loop slants them differently.
    const int stripe = 1 + shot % 4;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, ((x + y / (shot % 3 + 1)) / stripe) % 2 ? light : dark);
    }
    // Two seconds between shots and a day between bursts, the spacing that the fixture's own
    // bursts have, so the pictures fall into the same kind of groups.
    return PhotoFixture::datedJpeg(picture, AutoBookFixture::start().addDays(burst).addSecs(2 * shot));
}

// The build of the cases that cancel: two bursts of five photos on 24 pages, three a page.
void builderTakesTenPhotos(ETAutoBookBuilder &builder, const QList<ETImage *> &photos)
{
    builder.setProductType(ETProductType(6));
    builder.setImages(photos);
    // As many places as pictures: nothing has to be dropped, so the ranking does not decide which
    // ones are taken.
    builder.setMaxImages(10);
    builder.setImagesPerPage(3.0);
    // Set by hand because these cases go to fill() without prepare(), so no dialog supplies the
    // numbers.
    builder.setPageCount(24);
}

// The waiting box the build shows now; null without one.
QProgressDialog *builderShownBox()
{
    // Searches the application's top-level windows, because the build opens the box itself and
    // hands out no pointer. A box that exists but is hidden does not count.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QProgressDialog *>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// The types in the book's own page sequence; two books with equal lists have the same kinds of
// covers and pages in the same places.
QList<int> builderPageTypes(const ETPhotoFunModel *book)
{
    QList<int> types;
    for (const ETPhotoFunPage *page : book->pages())
        types << page->pageType();
    return types;
}

} // namespace

// The interactive automatic photo book: which pictures it takes, its cover candidates and
// content pages, and a whole build into the editor's book with its one undo step.
class TestAutoBookBuilder : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function, and again for every row of a data-driven one,
    // with cleanup() after it, so no row sees the book of another.
    void init();
    void cleanup();

    void allPicturesFitMiddleIsCover();
    void oneMoreThanFitsCountsExactly();
    void noPlaceLeavesEveryLeafOut();
    void singlePictureGroupsComeLater();
    void coverCandidatesFromTheMiddleOfTheTimeLine();
    // Qt Test runs the function with the ending "_data" first and then the one without it once per
    // row.
    void contentPagesWithLeadPage_data();
    void contentPagesWithLeadPage();
    void travelContentFollowsTheCovers_data();
    void travelContentFollowsTheCovers();
    void picturesAreLaidOutAsTheyShow_data();
    void picturesAreLaidOutAsTheyShow();
    void wholeBookFromFourBursts();
    void hardcoverShowsTheCoverCandidate();
    void barcodeStaysFree();
    void convertedBookSendsOneCover_data();
    void convertedBookSendsOneCover();
    void cancelLeavesTheBook();
    void shownPicturesAreNotDecodedAgain();
    void theWindowWaitsForNoPictureFile();
    void cancelWhileAPictureDoesNotAnswer();
    void rejectedDialogOffersTheBinding();
    void theDroppedFolderIsShownAsTheCustomerKnowsIt();
    void editorBlocksModeChangesMeanwhile();
    void newBookFromPreviewStartsTheAssistant_data();
    void newBookFromPreviewStartsTheAssistant();

private:
    // Held by pointer so that init() can make a new world and cleanup() can end it between the
    // cases; the test object itself lives through all of them.
    std::unique_ptr<AutoBookFixture> m_fixture;
};

// A new fixture for each case and row, since the cases fill the editor's book and leave steps in
// the undo history.
void TestAutoBookBuilder::init()
{
    m_fixture = std::make_unique<AutoBookFixture>();
}

// Puts the global hooks back before the fixture goes, so that whatever its end triggers no longer
// meets the hooks of the case.
void TestAutoBookBuilder::cleanup()
{
    ETUserProgress::setFactory([] { return std::make_unique<ETProgressDialogController>(); });
    // The cases' runners hold references to their local variables, which are gone by now, so they
    // must be replaced. The ones put here reject at once, so a dialog opened later does not wait
    // for a user.
    ETAutoBookBuilder::setDialogRunnerForTests([](ETAutoBookDialog *) { return int(QDialog::Rejected); });
    ETAutoBookBuilder::setBookTypeRunnerForTests([](ETSelectBookTypeDialog *) { return int(QDialog::Rejected); });
    ETWindowPictureWait::setPatienceForTests(0);
    m_fixture.reset();
}

// Seven pictures for seven places: nothing is dropped and the cover is the picture in the middle,
// index 7 / 2 = 3, the last one of the first burst.
void TestAutoBookBuilder::allPicturesFitMiddleIsCover()
{
    const QList<ETImage *> photos = m_fixture->bursts({4, 3});
    ETAutoBookBuilder builder;
    builder.setImages(photos);
    builder.setMaxImages(7);
    builder.chooseImages();
    QCOMPARE(builderActiveLeaves(builder.clusterTree()), 7);
    QCOMPARE(builder.coverImage(), photos.at(3));
}

// Eight pictures for seven places, the smallest case in which the ranking has to decide. The count
// must come out at exactly 7, both in the builder's own counter and in the tree.
void TestAutoBookBuilder::oneMoreThanFitsCountsExactly()
{
    const QList<ETImage *> photos = m_fixture->bursts({4, 4});
    ETAutoBookBuilder builder;
    builder.setImages(photos);
    builder.setMaxImages(7);
    // The measures rank the pictures. Which one is dropped depends on them, so the case checks
    // numbers and membership and no particular picture.
    builder.setEvaluatorMask(ETAutoBookBuilder::Sharpness | ETAutoBookBuilder::Exposure | ETAutoBookBuilder::Similarity);
    builder.chooseImages();
    QCOMPARE(builder.countedSelections(), 7);
    QCOMPARE(builderActiveLeaves(builder.clusterTree()), 7);
    QVERIFY(photos.contains(builder.coverImage()));
    // Each group keeps at least its best picture.
    for (ETClusterNode *group : builder.clusterTree()->lowestNodes(false))
        QVERIFY(group->activeLeafCount() >= 3);
}

// With no places at all the selection must come out empty rather than keep one picture per group,
// and the steps after it must cope with that.
void TestAutoBookBuilder::noPlaceLeavesEveryLeafOut()
{
    ETAutoBookBuilder builder;
    builder.setImages(m_fixture->bursts({3, 3}));
    builder.setMaxImages(0);
    builder.chooseImages();
    QCOMPARE(builder.countedSelections(), 0);
    QCOMPARE(builderActiveLeaves(builder.clusterTree()), 0);
    QVERIFY(builder.bestImages(5).isEmpty());
    // Pages and density are given real values, so the empty distribution comes from the empty
    // selection and not from a book without room.
    builder.setPageCount(24);
    builder.setImagesPerPage(3.0);
    QVERIFY(builder.distributeImages().isEmpty());
}

void TestAutoBookBuilder::singlePictureGroupsComeLater()
{
    // A picture alone in its group never is in the top half of its share, but it is its
    // group's best: the second pass takes it while places are left.
    const QList<ETImage *> photos = m_fixture->bursts({1, 6});
    ETAutoBookBuilder builder;
    builder.setImages(photos);
    // Six places for seven pictures: one goes to the lone picture and five to the burst of six.
    builder.setMaxImages(6);
    builder.chooseImages();
    QCOMPARE(builderActiveLeaves(builder.clusterTree()), 6);
    // The groups come in the order of time, so the first is the one with the single picture.
    const QList<ETClusterNode *> groups = builder.clusterTree()->lowestNodes(false);
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups.first()->activeLeafCount(), 1);
}

void TestAutoBookBuilder::coverCandidatesFromTheMiddleOfTheTimeLine()
{
    // The bursts start at the indexes 0, 5, 7, 13 and 16. The candidates are the first pictures of
    // the three middle ones, by size: 7 (six pictures), 13 (three), 5 (two).
    const QList<ETImage *> photos = m_fixture->bursts({5, 2, 6, 3, 1});
    ETAutoBookBuilder builder;
    builder.setImages(photos);
    builder.setMaxImages(int(photos.size()));
    builder.chooseImages();
    // The first and the last group lie in the outer fifths; the others by their size.
    QCOMPARE(builder.bestImages(5), (QList<ETImage *>{photos.at(7), photos.at(13), photos.at(5)}));
    // Asking for fewer gives the head of the same ranking. Asking for five above gave only three,
    // so the number is an upper limit.
    QCOMPARE(builder.bestImages(2), (QList<ETImage *>{photos.at(7), photos.at(13)}));
}

void TestAutoBookBuilder::contentPagesWithLeadPage_data()
{
    QTest::addColumn<int>("productType");
    QTest::addColumn<int>("pages");
    // The index of the one page entry that carries the content template; the other entries must be
    // empty.
    QTest::addColumn<int>("contentAt");
    // Three content pages and the lead page make four, and the content begins behind the lead page
    // at index 1.
    QTest::newRow("booklet: an empty page first") << 13 << 4 << 1;
    QTest::newRow("A4 book") << 6 << 3 << 0;
}

void TestAutoBookBuilder::contentPagesWithLeadPage()
{
    QFETCH(int, productType);
    QFETCH(int, pages);
    QFETCH(int, contentAt);
    ETPhotoFunTemplate *travel = ETPhotoFunTemplateRegistry::instance()->findTemplate(QStringLiteral("Reise"));
    QVERIFY(travel);
    // The page counts in the rows rest on a template of three pages, so this is checked before
    // they are used.
    QCOMPARE(travel->numberOfPages(), 3);
    ETAutoBookBuilder builder;
    builder.setProductType(ETProductType(productType));
    builder.setContentTemplates(ETPhotoFunTemplateList(travel));
    QCOMPARE(builder.contentPageCount(), pages);
    const QList<ETPhotoFunPageModification> modifications = builder.contentPages();
    QCOMPARE(modifications.size(), pages);
    // The template is set once, at its first page. The entries for its other pages exist, so the
    // count is right, but carry no template and no pictures.
    for (int i = 0; i < modifications.size(); ++i) {
        const ETPhotoFunTemplateList templates = modifications.at(i).templates();
        QCOMPARE(templates.size(), i == contentAt ? 1 : 0);
        QVERIFY(modifications.at(i).images().isEmpty());
    }
    QCOMPARE(modifications.at(contentAt).templates().at(0), travel);
    // Without content there is no lead page either: the booklet, which adds one above, gives 0
    // here.
    QCOMPARE(ETAutoBookBuilder::contentPageCount(ETPhotoFunTemplateList(), ETProductType(13)), 0);
}

void TestAutoBookBuilder::travelContentFollowsTheCovers_data()
{
    QTest::addColumn<QString>("product");
    // The page number at which the first of the three parts must lie; the other two follow
    // directly.
    QTest::addColumn<int>("firstContentPage");
    QTest::newRow("A4 clamp: from page 1") << "ALB6" << 1;
    QTest::newRow("A4 hardcover: from page 1") << "ALB15" << 1;
    // Page 1 is the lead page that stays empty, so the content takes pages 2 to 4.
    QTest::newRow("booklet: behind its lead page") << "ALB13" << 2;
}

void TestAutoBookBuilder::travelContentFollowsTheCovers()
{
    // The shipped theme content of three pages, as the assistant places it before the
    // pictures: every page of it takes its part.
    QFETCH(QString, product);
    QFETCH(int, firstContentPage);
    m_fixture->newBook(product);
    const ETProductType type(product);
    ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
    // The theme is found by its name and then narrowed to the product, so the parts fit the book
    // that is open in the editor.
    ETPhotoFunTemplate *travel =
        registry->templatesForProduct(registry->findTemplate(QStringLiteral("Reise")), type);
    QVERIFY(travel);
    ETAutoBookBuilder builder;
    builder.setProductType(type);
    builder.setImages(m_fixture->bursts({6, 6}));
    builder.setMaxImages(12);
    builder.setImagesPerPage(2.0);
    // Taken from the book itself, since the products in the rows need not have the same number of
    // pages and setup() is not called here.
    builder.setPageCount(AutoBookFixture::book()->numberOfNormalPages());
    builder.setContentTemplates(ETPhotoFunTemplateList(travel));
    QVERIFY(builder.fill());
    const ETPhotoFunPageListModel *pages = AutoBookFixture::book()->pageListModel();
    // Each part on a page of the side it is made for, as a customer could drop it there.
    QStringList parts;
    for (int number = firstContentPage; number < firstContentPage + 3; ++number) {
        ETPhotoFunPage *page = pages->pageByNumber(number);
        const QList<ETPhotoFunTemplate *> content = page->backgroundTemplates(ETPhotoFunBackground::ThemeContentMask);
        QVERIFY2(content.size() == 1, qPrintable(QString::number(number)));
        // Both values are bit masks: a part made for one side must share a bit with the side the
        // page lies on.
        QVERIFY2(content.first()->align() & page->pagePosition(), qPrintable(QString::number(number)));
        parts << content.first()->imageName();
    }
    // The names also prove the sequence; three pages that repeated the first part would pass the
    // checks in the loop.
    QCOMPARE(parts, (QStringList{QStringLiteral("reise-1.png"), QStringLiteral("reise-2.png"),
                                 QStringLiteral("reise-3.png")}));
    // Asks the page list itself whether the theme may lie at this place, so the assistant keeps to
    // the rule for placing by hand.
    QVERIFY(pages->canSetPageTemplate(travel, pages->pageByNumber(firstContentPage), 0, 0));
}

void TestAutoBookBuilder::picturesAreLaidOutAsTheyShow_data()
{
    QTest::addColumn<int>("orientation");
    QTest::newRow("turned clockwise (6)") << 6;
    QTest::newRow("turned counter-clockwise (8)") << 8;
}

void TestAutoBookBuilder::picturesAreLaidOutAsTheyShow()
{
    // Wide and upright pictures, the wide ones once stored as they show and once stored
    // sideways with the EXIF orientation that turns them: both books are alike, frame by
    // frame, and so are the cover candidates.
    QFETCH(int, orientation);
    // Makes a new book and twelve photos and returns the layout as text. With turn 1 the files are
    // stored as they show; with another value the wide ones are stored sideways and marked with
    // that EXIF orientation.
    const auto build = [this](const QString &prefix, int turn) {
        m_fixture->newBook();
        QList<ETImage *> photos;
        for (int i = 0; i < 12; ++i) {
            const bool wide = i % 3 != 2;
            const bool sideways = wide && turn != 1;
            // Picture 0 with turn 6 is wide and sideways: stored as 32 by 48, shown as 48 by 32.
            // Picture 2 is upright and stays 32 by 48 with orientation 1 in both books. So
            // pictures of equal index look alike, and only their files differ.
            photos << m_fixture->photo(QStringLiteral("%1%2").arg(prefix).arg(i, 2, 10, QLatin1Char('0')),
                                       AutoBookFixture::start().addSecs(2 * i),
                                       wide != sideways ? QSize(48, 32) : QSize(32, 48),
                                       QColor::fromHsv(i * 25, 120, 200), sideways ? turn : 1);
        }
        ETAutoBookBuilder builder;
        builder.setProductType(ETProductType(6));
        builder.setImages(photos);
        builder.setMaxImages(int(photos.size()));
        builder.setImagesPerPage(2.0);
        builder.setPageCount(AutoBookFixture::book()->numberOfNormalPages());
        // The candidates need the selection, so it is made here already, before fill() runs the
        // whole build.
        builder.chooseImages();
        // Each frame as the number of the picture in it and its size; the cover candidates.
        QStringList frames;
        // Written as indexes into the photo list, because the two books hold different files and
        // their names would differ.
        for (ETImage *best : builder.bestImages(3))
            frames << QStringLiteral("cover %1").arg(photos.indexOf(best));
        // A failed build returns a text of its own, which the count of twelve frames after the
        // first build turns into a failure.
        if (!builder.fill())
            return QStringList{QStringLiteral("not filled")};
        for (const ETPhotoFunPage *page : AutoBookFixture::book()->pageListModel()->normalPages()) {
            for (const ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType)) {
                if (area->image())
                    frames << QStringLiteral("%1: %2x%3")
                                  .arg(photos.indexOf(area->image()))
                                  .arg(area->size().width())
                                  .arg(area->size().height());
            }
        }
        return frames;
    };
    const QStringList asTheyShow = build(QStringLiteral("gerade"), 1);
    // The cover lines start with a word and are left out of the count. Twelve frames for twelve
    // pictures show that the layout compared next is a full one.
    QCOMPARE(asTheyShow.filter(QRegularExpression(QStringLiteral("^\\d+: "))).size(), 12);
    // Another prefix gives other files in the same folder, so the second build cannot meet the
    // photos of the first.
    QCOMPARE(build(QStringLiteral("gedreht"), orientation), asTheyShow);
}

void TestAutoBookBuilder::wholeBookFromFourBursts()
{
    const QList<ETImage *> photos = m_fixture->bursts({30, 30, 30, 30});
    QHash<ETImage *, int> burstOf;
    // Thirty photos a burst: photo 29 belongs to burst 0 and photo 30 to burst 1.
    for (int i = 0; i < photos.size(); ++i)
        burstOf.insert(photos.at(i), i / 30);
    // Takes the place of the open dialog: fills its picture list as the user would and accepts,
    // leaving the other settings as the dialog proposes them.
    ETAutoBookBuilder::setDialogRunnerForTests([&photos](ETAutoBookDialog *dialog) {
        dialog->imageListModel()->setFiles(builderFiles(photos));
        return int(QDialog::Accepted);
    });

    ETAutoBookBuilder builder;
    builder.setProductType(ETProductType(6));
    QVERIFY(builder.prepare());
    QCOMPARE(builder.images().size(), 120);
    // The proposed numbers belong together: 42 pages with 2.9 pictures each are 121.8, cut to 121
    // places, which is enough for the 120 pictures.
    QCOMPARE(builder.pageCount(), 42);
    QCOMPARE(builder.imagesPerPage(), 2.9);
    QCOMPARE(builder.maxImages(), 121);
    QCOMPARE(builder.backgroundMask(), 1);
    builder.setup();
    QCOMPARE(AutoBookFixture::book()->numberOfNormalPages(), 42);
    // Taken after setup(), which has already brought the book to 42 pages; the undo at the end
    // must lead back to this state and not to the book before it.
    const QString before = AutoBookFixture::snapshot();
    // Clears what came before, so that the list of steps below shows fill() alone.
    ETUndoManager::instance()->clear();

    QVERIFY(builder.fill());
    QCOMPARE(builderTopLevelSteps(), QStringList{QStringLiteral("Fotobuchwizard")});
    // The pages grown for the book lie inside its covers: the pictures need no more of them.
    QCOMPARE(AutoBookFixture::book()->numberOfNormalPages(), 42);
    // Every picture is on the inner pages once, and no page mixes two occasions.
    QHash<ETImage *, int> uses;
    for (const QList<ETImage *> &page : AutoBookFixture::pagePictures()) {
        QSet<int> bursts;
        for (ETImage *picture : page) {
            ++uses[picture];
            // A picture that is not among the photos gets -1 and is caught below; without the
            // default it would pass as one of burst 0.
            bursts.insert(burstOf.value(picture, -1));
        }
        QVERIFY(bursts.size() <= 1);
        QVERIFY(!bursts.contains(-1));
    }
    // Together with the counts of 1 this proves that nothing is missing and nothing is shown
    // twice; either check alone would let one of the two through.
    QCOMPARE(uses.size(), 120);
    for (int count : std::as_const(uses))
        QCOMPARE(count, 1);
    // The cover shows a picture of the book, white pages lie behind the pictures.
    const ETPhotoFunPage *cover = AutoBookFixture::book()->pageListModel()->frontCover();
    QVERIFY(cover);
    const ETPhotoFunAreaList coverFrames = cover->areasOfType(ETPhotoFunArea::ImageType);
    QCOMPARE(coverFrames.size(), 1);
    QVERIFY(burstOf.contains(coverFrames.first()->image()));
    for (const ETPhotoFunPage *page : AutoBookFixture::book()->pageListModel()->normalPages())
        QCOMPARE(page->backgroundTemplates().first()->name(), QStringLiteral("Weiß"));

    QVERIFY(ETUndoManager::instance()->undo());
    QCOMPARE(AutoBookFixture::snapshot(), before);
}

void TestAutoBookBuilder::hardcoverShowsTheCoverCandidate()
{
    // The assistant as the customer runs it on the hardcover book, with the dialog's own
    // settings (white page backgrounds among them).
    m_fixture->newBook(QStringLiteral("ALB15"));
    ETPhotoFunModelFotoBook *book = AutoBookFixture::book();
    ETPhotoFunPageListModel *pages = book->pageListModel();
    ETPhotoFunPage *front = pages->frontCover();
    QVERIFY(front);
    QCOMPARE(front->pageType(), int(ETPhotoFunPageProperties::FrontCover));
    // Checked before the build, so that the picture found behind the cover later can only have
    // come from the assistant.
    QVERIFY(!front->hasImageBackground());
    const QList<ETImage *> photos = m_fixture->bursts({6, 6, 6, 6, 6});
    ETAutoBookBuilder::setDialogRunnerForTests([&photos](ETAutoBookDialog *dialog) {
        dialog->imageListModel()->setFiles(builderFiles(photos));
        return int(QDialog::Accepted);
    });
    ETAutoBookBuilder builder;
    builder.setProductType(ETProductType(15));
    QVERIFY(builder.prepare());
    QCOMPARE(builder.backgroundMask(), 1);
    builder.setup();
    QVERIFY(builder.fill());
    // The history is not cleared after setup() here, so the list also shows that setup() leaves no
    // step of its own when the binding stays.
    QCOMPARE(builderTopLevelSteps(), QStringList{QStringLiteral("Fotobuchwizard")});
    // The normal theme has no cover design of its own: the middle picture is the cover, and
    // page 1, a spread of its own, keeps its pictures on its white page.
    QCOMPARE(builder.coverImage(), photos.at(15));
    // The same page object as before: the build fills the cover that is there and does not put
    // another one in its place.
    QCOMPARE(pages->frontCover(), front);
    QVERIFY(front->hasImageBackground());
    const ETPhotoFunPage *first = pages->pageByNumber(1);
    QCOMPARE(first, pages->firstPage());
    QVERIFY(!first->isCover());
    QVERIFY(!first->hasImageBackground());
    QCOMPARE(first->backgroundTemplates().first()->name(), QStringLiteral("Weiß"));
    QVERIFY(!AutoBookFixture::pagePictures().first().isEmpty());

    // The order describes the cover's pictures on the cover (page 0) although its back
    // carries the barcode, and names no key twice.
    QVERIFY(pages->backCover()->carriesBarcode());
    QTemporaryDir pool;
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(pool.path()));
    ETItemFotoBook item(book);
    ETOptimizeJob *job = item.optimizeJob();
    // Kept in a variable and checked only after the item has given the book back and the work
    // directory is cleared, since a failing QVERIFY leaves the function at once.
    const bool prepared = job->run(false);
    const QStringList lines = job->toOrderTxt(nullptr, nullptr, nullptr).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QDomDocument declaration;
    QDomElement order = declaration.createElement(QStringLiteral("order"));
    declaration.appendChild(order);
    item.writeOrderXml(declaration, order, 1, item.product(), 0);
    // The copy lies in the pool, so it is read before the work directory is cleared.
    const QStringList copied = builderCopyPictures(QDir(pool.path()).filePath(QStringLiteral("data.qpb")));
    item.takeModel();
    ETImageDiskHandlingPool::instance()->clearWorkDir();
    QVERIFY(prepared);
    const QString text = lines.join(QLatin1Char('\n'));
    QHash<QString, QString> values;
    for (const QString &line : lines) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        // Checked while the map is filled, as a second insert would silently replace the first
        // value.
        QVERIFY2(!values.contains(key), qPrintable(line));
        values.insert(key, line.section(QLatin1Char('='), 1));
    }
    // Each picture block on page 0: "FILE" (index from 2 on), "ALPAGEn=0" and its layer.
    QMap<QString, QString> coverLayers;
    static const QRegularExpression pageKey(QStringLiteral("^ALPAGE(\\d+)$"));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QRegularExpressionMatch match = pageKey.match(it.key());
        if (!match.hasMatch() || it.value() != QLatin1String("0"))
            continue;
        const int n = match.captured(1).toInt();
        // "ALPAGE1=0" leads to "FILE" and "ALLAYER1", "ALPAGE3=0" to "FILE3" and "ALLAYER3". A
        // missing file key gives an empty name, which then finds no partner among the parts.
        const QString file = values.value(n < 2 ? QStringLiteral("FILE") : QStringLiteral("FILE%1").arg(n));
        coverLayers.insert(file, values.value(QStringLiteral("ALLAYER%1").arg(n)));
    }
    // The picture behind the covers (layer 1000) and the best pictures in the title's frame.
    QCOMPARE(std::count(coverLayers.cbegin(), coverLayers.cend(), QStringLiteral("1000")), 1);
    QVERIFY2(coverLayers.size() >= 2, qPrintable(text));
    QVERIFY2(values.contains(QStringLiteral("ALTITLEPOS")), qPrintable(text));
    // The declaration carries the same files on page 0, and every picture the project copy
    // names travels with it.
    QStringList partFiles;
    QStringList coverParts;
    const QDomNodeList parts = order.elementsByTagName(QStringLiteral("part"));
    for (int i = 0; i < parts.size(); ++i) {
        const QDomElement part = parts.at(i).toElement();
        const QString file = QFileInfo(part.attribute(QStringLiteral("filename"))).fileName();
        // The names of the parts of every type and page are collected here, for the check of the
        // project copy; only the pictures on page 0 go into the list for the cover.
        partFiles << file;
        if (part.attribute(QStringLiteral("type")) == QLatin1String("file")
            && part.attribute(QStringLiteral("position_page")) == QLatin1String("0"))
            coverParts << file;
    }
    // The keys of a QMap come out sorted, so only the other list has to be sorted. They are also
    // unique, so a cover picture declared twice would make the lists differ.
    QStringList coverFiles = coverLayers.keys();
    coverParts.sort();
    QCOMPARE(coverParts, coverFiles);
    // An empty list would let the loop below pass without a check, and an unreadable copy gives
    // just that.
    QVERIFY(!copied.isEmpty());
    for (const QString &picture : copied)
        QVERIFY2(partFiles.contains(picture), qPrintable(picture));
}

void TestAutoBookBuilder::barcodeStaysFree()
{
    // Every shipped book that prints a barcode on its back cover, as the assistant makes it:
    // nothing the customer fills lies over the barcode.
    const QList<ETImage *> photos = m_fixture->bursts({6, 6, 6});
    ETAutoBookBuilder::setDialogRunnerForTests([&photos](ETAutoBookDialog *dialog) {
        dialog->imageListModel()->setFiles(builderFiles(photos));
        return int(QDialog::Accepted);
    });
    int books = 0;
    for (const ETProductType &type : ETProductRegistry::instance()->fotoBookTypes()) {
        // The products are taken from the registry rather than from a list here, so a book that
        // gains a barcode is checked without a change to this case.
        if (!type.hasBarcodeOnCover())
            continue;
        ++books;
        m_fixture->newBook(type.toString());
        ETAutoBookBuilder builder;
        builder.setProductType(type);
        QVERIFY(builder.prepare());
        builder.setup();
        QVERIFY(builder.fill());
        ETPhotoFunPageListModel *pages = AutoBookFixture::book()->pageListModel();
        // The runner touches no binding button, so the book must still be the product whose
        // barcode is meant.
        QCOMPARE(AutoBookFixture::book()->productType(), type);
        QVERIFY2(!AutoBookFixture::pagePictures().first().isEmpty(), qPrintable(type.toString()));
        ETPhotoFunPage *back = pages->backCover();
        QVERIFY(back);
        const QRect barcode = back->barcodeRect();
        // An empty rectangle intersects nothing, so without this check the loop below would pass
        // on a book whose barcode area is unknown.
        QVERIFY2(!barcode.isEmpty(), qPrintable(type.toString()));
        const ETPhotoFunAreaList fillable = back->areasOfType(ETPhotoFunArea::ImageType | ETPhotoFunArea::TextType
                                                              | ETPhotoFunArea::CalendariumType);
        // For the same reason there must be at least one area on the back cover to compare.
        QVERIFY2(fillable.size() > 0, qPrintable(type.toString()));
        for (const ETPhotoFunArea *area : fillable) {
            QVERIFY2(!area->region().intersects(barcode),
                     qPrintable(QStringLiteral("%1: area of type %2 over the barcode")
                                    .arg(type.toString())
                                    .arg(area->areaType())));
        }
    }
    // Guards the loop itself: if the registry or the barcode flag gave no books, no check above
    // would have run.
    QVERIFY(books >= 2);
}

void TestAutoBookBuilder::convertedBookSendsOneCover_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    // Both directions are tried, since a book must gain the covers of the hardcover in one and
    // lose them in the other, for two formats.
    QTest::newRow("clamp to hardcover") << "ALB6" << "ALB15";
    QTest::newRow("square clamp to hardcover") << "ALB8" << "ALB17";
    QTest::newRow("hardcover to clamp") << "ALB15" << "ALB6";
    QTest::newRow("square hardcover to clamp") << "ALB17" << "ALB8";
}

// A book the assistant takes to another binding has the covers a new book of that binding
// has, in the editor and in the order, and sends the same cover after it was saved and
// opened again.
void TestAutoBookBuilder::convertedBookSendsOneCover()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    const ETProductType targetType(target);
    m_fixture->newBook(source);
    const QList<ETImage *> photos = m_fixture->bursts({6, 6, 6, 6, 6});
    ETAutoBookBuilder::setDialogRunnerForTests([&photos, &targetType](ETAutoBookDialog *dialog) {
        dialog->imageListModel()->setFiles(builderFiles(photos));
        // The button is clicked before the dialog is accepted, as a customer would. If there is no
        // button for the binding, nothing changes and the comparison of the product type after
        // prepare() fails.
        if (QAbstractButton *binding = dialog->bindingButtons()->button(targetType.binding()))
            binding->click();
        return int(QDialog::Accepted);
    });
    ETAutoBookBuilder builder;
    builder.setProductType(ETProductType(source));
    QVERIFY(builder.prepare());
    QCOMPARE(builder.productType(), targetType);
    builder.setup();
    QVERIFY(builder.fill());
    ETPhotoFunModelFotoBook *book = AutoBookFixture::book();
    QCOMPARE(book->productType(), targetType);
    // Two steps in this sequence: the change of binding and the filling can be undone separately,
    // which the end of the case relies on.
    QCOMPARE(builderTopLevelSteps(), (QStringList{"Bindung wechseln", "Fotobuchwizard"}));

    // The page list of a new book of the target product with as many pages.
    ETPhotoFunModelFotoBook fresh;
    fresh.setTemplate(ETProductRegistry::instance()->productForType(targetType)->photoFunTemplate());
    // The page count is matched first, otherwise the lists would differ in length for a reason
    // that has nothing to do with the covers.
    fresh.pageListModel()->setNormalPageCount(book->numberOfNormalPages(), true);
    const QList<int> freshTypes = builderPageTypes(&fresh);
    QCOMPARE(builderPageTypes(book), freshTypes);

    const BuilderCoverOrder first = builderCoverOrder(book);
    QVERIFY(first.prepared);
    QCOMPARE(first.copyPages, freshTypes);
    // The later comparisons are between two results of the same function, so two empty ones would
    // count as equal.
    QVERIFY(!first.orderText.isEmpty());

    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("hc.qpb"));
    QVERIFY(book->save(QFileInfo(file)));
    // A second model read from the file, next to the one in the editor; what was not saved cannot
    // reach it.
    ETPhotoFunModelFotoBook reopened{QFileInfo(file)};
    QCOMPARE(builderPageTypes(&reopened), freshTypes);
    const BuilderCoverOrder second = builderCoverOrder(&reopened);
    QVERIFY(second.prepared);
    QCOMPARE(second.copyPages, freshTypes);
    QCOMPARE(second.orderText, first.orderText);
    QCOMPARE(second.declaration, first.declaration);

    // Undone, the filling goes and then the binding with its covers.
    const QList<int> converted = builderPageTypes(book);
    QVERIFY(ETUndoManager::instance()->undo());
    QCOMPARE(book->productType(), targetType);
    QCOMPARE(builderPageTypes(book), converted);
    QVERIFY(ETUndoManager::instance()->undo());
    QCOMPARE(book->productType(), ETProductType(source));
    // The yardstick for the second undo: a new book of the source product with as many pages as
    // the book has now.
    ETPhotoFunModelFotoBook sourceBook;
    sourceBook.setTemplate(ETProductRegistry::instance()->productForType(ETProductType(source))->photoFunTemplate());
    sourceBook.pageListModel()->setNormalPageCount(book->numberOfNormalPages(), true);
    QCOMPARE(builderPageTypes(book), builderPageTypes(&sourceBook));

    // The same pictures in a new book of the target's product send the same cover.
    m_fixture->newBook(target);
    ETAutoBookBuilder direct;
    direct.setProductType(targetType);
    // The runner from above is still set and clicks the target's binding, which this book already
    // has, so no change of binding lies between this book and its order.
    QVERIFY(direct.prepare());
    direct.setup();
    QVERIFY(direct.fill());
    // The book is fetched anew, because newBook() has put another one into the editor since the
    // pointer above was taken.
    const BuilderCoverOrder made = builderCoverOrder(AutoBookFixture::book());
    QCOMPARE(made.copyPages, freshTypes);
    QCOMPARE(made.orderText, first.orderText);
    QCOMPARE(made.declaration, first.declaration);
}

void TestAutoBookBuilder::cancelLeavesTheBook()
{
    const QList<ETImage *> photos = m_fixture->bursts({5, 5});
    // Must be set before fill(), which gets its progress from this factory; cleanup() puts the
    // dialog back.
    ETUserProgress::setFactory([] { return std::make_unique<BuilderCancelledProgress>(); });
    const QString before = AutoBookFixture::snapshot();
    ETAutoBookBuilder builder;
    builderTakesTenPhotos(builder, photos);
    // A cancelled build still returns true: cancelling is not a failure, and the untouched book
    // and the empty history are the signs of it.
    QVERIFY(builder.fill());
    QCOMPARE(AutoBookFixture::snapshot(), before);
    QVERIFY(builderTopLevelSteps().isEmpty());
}

// Pictures whose thumbnails a list has shown are measured on those thumbnails when all of
// them fit the book: the assistant decodes none of them once more.
void TestAutoBookBuilder::shownPicturesAreNotDecodedAgain()
{
    const QList<ETImage *> photos = m_fixture->bursts({5, 5});
    // Loads the thumbnails before the hook is set, so these decodings do not count.
    for (ETImage *photo : photos)
        QVERIFY(!photo->thumbnail(4).isNull());
    // The hook can be called from the threads that decode, so the list is guarded both there and
    // where it is compared.
    QMutex mutex;
    QStringList decoded;
    ETImageCacheThread::setDecodeHookForTests([&](const QString &path) {
        const QMutexLocker lock(&mutex);
        decoded.append(QFileInfo(path).fileName());
    });
    // The hook refers to the two variables above. The guard is declared after them and so takes it
    // off before they go, also when a check fails.
    const auto unhook = qScopeGuard([] { ETImageCacheThread::setDecodeHookForTests({}); });
    ETAutoBookBuilder builder;
    builderTakesTenPhotos(builder, photos);
    QVERIFY(builder.fill());
    // Shows that the build ran to its end; one that stopped early would have decoded nothing
    // either.
    QVERIFY(!builder.stopped());
    QCOMPARE(builderActiveLeaves(builder.clusterTree()), 10);
    // The colours come from measuring the pixels, so valid ones prove that the pictures were
    // measured although nothing was decoded.
    for (ETImage *photo : photos)
        QVERIFY(photo->backgroundColor().isValid());
    const QMutexLocker lock(&mutex);
    QCOMPARE(decoded, QStringList());
}

// The assistant on pictures of a folder that does not answer, nothing of which was read before:
// their facts and the measures of their pixels are read away from the window's thread, which
// looks at none of their files and stays free; the box names the picture that keeps it
// waiting. Once the folder answers, the book is the one the steps make reading the files
// themselves: pictures chosen by rank, their places, covers and background colours.
void TestAutoBookBuilder::theWindowWaitsForNoPictureFile()
{
    // The same bytes in two folders: the files of the second have not been read when its build
    // starts, so nothing known from the first one can help it.
    QTemporaryDir asRead;
    QTemporaryDir share;
    QStringList names;
    for (int burst = 0; burst < 3; ++burst) {
        for (int shot = 0; shot < 6; ++shot) {
            const QString name = QStringLiteral("b%1-%2.jpg").arg(burst).arg(shot);
            const QByteArray bytes = builderStripedPhoto(burst, shot);
            QVERIFY(!PhotoFixture::writeBytes(asRead, name, bytes).isEmpty());
            QVERIFY(!PhotoFixture::writeBytes(share, name, bytes).isEmpty());
            names << name;
        }
    }
    const auto build = [this, &names](const QTemporaryDir &folder) {
        m_fixture->newBook();
        QList<ETImage *> photos;
        for (const QString &name : std::as_const(names))
            photos << ETItemRegistry::imageForListedFile(folder.filePath(name));
        ETAutoBookBuilder builder;
        builder.setProductType(ETProductType(6));
        builder.setImages(photos);
        // Twelve places for 18 pictures, so the ranking has to leave six out and a wrong measure
        // would change the book.
        builder.setMaxImages(12);
        builder.setImagesPerPage(2.0);
        builder.setPageCount(AutoBookFixture::book()->numberOfNormalPages());
        builder.setEvaluatorMask(ETAutoBookBuilder::Similarity | ETAutoBookBuilder::Sharpness
                                 | ETAutoBookBuilder::Exposure | ETAutoBookBuilder::Colourfulness);
        builder.setBackgroundMask(ETBackgroundColorIndex::Subtle | ETBackgroundColorIndex::MediumBright
                                  | ETBackgroundColorIndex::Vivid);
        builder.setLayoutMask(7);
        if (!builder.fill() || !builder.coverImage())
            return QStringLiteral("not filled");
        // The cover is added by its file name, which is the same in both folders, so the two
        // builds can be compared as text.
        return AutoBookFixture::snapshot() + QStringLiteral("\ncover ") + builder.coverImage()->fileInfo().fileName();
    };

    QString expected;
    {
        // Batch mode makes the reference build read the files itself, without the waiting box. The
        // guard ends it with this block, before the build that has to wait.
        ETUserReport::setBatchMode(true);
        const auto window = qScopeGuard([] { ETUserReport::setBatchMode(false); });
        expected = build(asRead);
    }
    // Rules out that both builds are equal only because both returned "not filled".
    QVERIFY(expected.contains(QLatin1String("b1-")));

    // With a short patience the box names the picture soon; cleanup() sets the value back to 0.
    ETWindowPictureWait::setPatienceForTests(20);
    WindowFileLooks looks(share.path());
    // Set up only after the reference build, and holds the files until release() is called.
    HeldPictureFiles held(share.path());
    QString named;
    QTimer watch;
    // The timer can fire only while the window's thread handles events. If the build blocked that
    // thread, the files would not be released and no name would be noted, so the release itself is
    // part of the proof.
    connect(&watch, &QTimer::timeout, this, [&] {
        const QProgressDialog *box = builderShownBox();
        // All three must hold: a file is being held, the box is shown, and its text has changed to
        // the message about the picture.
        if (!held.isHolding() || !box || !box->labelText().contains(QLatin1String("antwortet nicht")))
            return;
        named = box->labelText();
        watch.stop();
        held.release();
    });
    watch.start(5);
    const QString shown = build(share);
    // The first picture of the first burst is the one waited for.
    QVERIFY2(named.startsWith(QStringLiteral("Das Bild „b0-0.jpg“ antwortet nicht.")), qPrintable(named));
    QCOMPARE(shown, expected);
    QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
    QVERIFY2(held.openedOnWindow().isEmpty(), qPrintable(held.openedOnWindow().join(QLatin1Char(' '))));
}

// "Abbrechen" while a picture does not answer ends the wait at once, the picture still unread:
// the book stays as the setup left it, with no step to undo.
void TestAutoBookBuilder::cancelWhileAPictureDoesNotAnswer()
{
    const QList<ETImage *> photos = m_fixture->bursts({5, 5});
    // The book as it stands before fill(); the cancelled build must leave the same text.
    const QString before = AutoBookFixture::snapshot();
    ETAutoBookBuilder builder;
    builderTakesTenPhotos(builder, photos);

    WindowFileLooks looks(m_fixture->folder());
    HeldPictureFiles held(m_fixture->folder());
    bool cancelled = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        QProgressDialog *box = builderShownBox();
        // Waits until a reading really hangs and the box is there, so the click falls into the
        // wait and not before it.
        if (!held.isHolding() || !box)
            return;
        // Stopped before the click, so that the timer does not press the button a second time
        // while the build winds up.
        watch.stop();
        cancelled = true;
        box->findChild<QPushButton *>()->click();
    });
    watch.start(5);
    QVERIFY(builder.fill());
    QVERIFY(cancelled);
    // The file is still held after fill() has returned, so the wait ended by the click and not
    // because the picture answered.
    QVERIFY(held.isHolding());
    QVERIFY(builder.stopped());
    QCOMPARE(AutoBookFixture::snapshot(), before);
    QVERIFY(builderTopLevelSteps().isEmpty());
    QVERIFY(!builderShownBox());
    QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
    QVERIFY2(held.openedOnWindow().isEmpty(), qPrintable(held.openedOnWindow().join(QLatin1Char(' '))));
    // The readings left behind are let go and waited for, so that none is still at a file when the
    // fixture removes its folder.
    held.release();
    PhotoFixture::waitForLooks();
}

void TestAutoBookBuilder::rejectedDialogOffersTheBinding()
{
    int offered = 0;
    ETAutoBookBuilder::setBookTypeRunnerForTests([&offered](ETSelectBookTypeDialog *) {
        ++offered;
        return int(QDialog::Rejected);
    });
    ETAutoBookBuilder builder;
    QVERIFY(!builder.build(ETProductType(6)));
    // Whether there is a choice depends on the bindings the editor's theme allows, so the expected
    // number is worked out from them: one offer with a choice, none without.
    const int bindings = ETPhotoFunControllerFotoBook::instance()->theme().bindings();
    QCOMPARE(offered, ETSelectBookTypeDialog(ETProductType(6), bindings).hasChoice() ? 1 : 0);
    QCOMPARE(AutoBookFixture::book()->productType(), ETProductType(6));
}

void TestAutoBookBuilder::theDroppedFolderIsShownAsTheCustomerKnowsIt()
{
    // "Bilder/Urlaub" holds a picture whose name another system wrote in Latin-1: the
    // assistant takes it by the alias of its name.
    QTemporaryDir pictures;
    // Cleaned because it is later compared as text with the path the tree reports.
    const QString holiday = QDir::cleanPath(pictures.filePath(QStringLiteral("Bilder/Urlaub")));
    const QString written = PhotoFixture::writePicture(pictures, QStringLiteral("Bilder/Urlaub/k.jpg"),
                                                       PhotoFixture::markedPicture({8, 8}, Qt::red));
    // Put together as bytes: 0xE4 is the letter ä in Latin-1 but no valid UTF-8 in front of an s,
    // so a QString could not carry this name to the file system unchanged.
    const QByteArray kaese = QFile::encodeName(holiday) + "/K\xe4se.jpg";
    QVERIFY(RawNames::moveTo(written, kaese));
    // Removes the file by its bytes. The guard is declared after the temporary folder and so runs
    // before that folder is deleted.
    const auto removeName = qScopeGuard([kaese] { ::unlink(kaese.constData()); });
    ETFolderView tree;
    ETLeftSideController::instance()->setFolderView(&tree);
    QSignalSpy unavailable(&tree, &ETFolderView::nodeUnavailable);
    // Stays -1 if the dropped folder is not read in time, which tells that case from a folder read
    // as empty.
    int listed = -1;
    ETAutoBookBuilder::setDialogRunnerForTests([&holiday, &listed](ETAutoBookDialog *dialog) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(holiday)});
        // Dragged in and dropped, as the window delivers it.
        QWidget *grid = dialog->imageListView()->viewport();
        // A drop is only delivered to a widget that has accepted the drag, so the enter event has
        // to go first.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &drop);
        // The folder is read away from the window's thread.
        if (QTest::qWaitFor([dialog] { return !dialog->lastDraggedDirectory().isEmpty(); }))
            listed = dialog->imageListModel()->rowCount();
        return int(QDialog::Accepted);
    });

    ETAutoBookBuilder builder;
    QVERIFY(builder.prepare());
    QCOMPARE(listed, 1);
    // The editor's tree shows the folder the customer dropped, never the folder of the aliases.
    QTRY_COMPARE(tree.selectedPath(), holiday);
    QVERIFY(!ETFolderModel::isWithin(tree.selectedPath(), ETNameAlias::folder()));
    QVERIFY(unavailable.isEmpty());
    // The tree is a local variable, so the controller must let go of it before it is destroyed.
    ETLeftSideController::instance()->setFolderView(nullptr);
}

void TestAutoBookBuilder::editorBlocksModeChangesMeanwhile()
{
    // Starts as true, so the case also fails when the dialog is not reached at all.
    bool allowedMeanwhile = true;
    ETAutoBookBuilder::setDialogRunnerForTests([&allowedMeanwhile](ETAutoBookDialog *) {
        allowedMeanwhile = ETModeSwitchboard::instance()->isModeChangeAllowed();
        return int(QDialog::Rejected);
    });
    ETPhotoFunControllerFotoBook::instance()->twoClickFotoBook();
    QVERIFY(!allowedMeanwhile);
    // The block must end with the assistant, also when its dialog was rejected.
    QVERIFY(ETModeSwitchboard::instance()->isModeChangeAllowed());
}

void TestAutoBookBuilder::newBookFromPreviewStartsTheAssistant_data()
{
    QTest::addColumn<bool>("enabled");
    // How often the assistant's dialog must open: once when it is switched on, not at all when it
    // is off.
    QTest::addColumn<int>("starts");
    QTest::newRow("assistant on") << true << 1;
    QTest::newRow("assistant off") << false << 0;
}

void TestAutoBookBuilder::newBookFromPreviewStartsTheAssistant()
{
    QFETCH(bool, enabled);
    QFETCH(int, starts);
    ETConfigEditor::instance()->enableAssistant = enabled;
    int runs = 0;
    ETAutoBookBuilder::setDialogRunnerForTests([&runs](ETAutoBookDialog *) {
        ++runs;
        return int(QDialog::Rejected);
    });
    ETProductAbstract *product =
        ETProductRegistry::instance()->productWithType(QStringLiteral("ALB6_26"), ETProductRegistry::AllKeyAccountTypes);
    ETPhotoFunTemplate *preview = ETPhotoFunTemplateRegistry::instance()->templateForProduct(product);
    QVERIFY(preview);
    // Makes sure the way in is a preview, the kind of template from which a new book is started.
    QCOMPARE(preview->type(), int(ETPhotoFunTemplate::FotoBookPreviewKind));
    ETApplicationController::instance()->enterPhotoFunMode(preview, product, QStringLiteral("normal"));
    QCOMPARE(runs, starts);
    QVERIFY(ETModeSwitchboard::instance()->isModeChangeAllowed());
    // The setting and the controller outlive the case, so both are put back here; cleanup() does
    // not touch them.
    ETConfigEditor::instance()->enableAssistant = true;
    ETApplicationController::resetForTests();
}

LUMO_TEST(TestAutoBookBuilder)
#include "tst_autobookbuilder.moc"
