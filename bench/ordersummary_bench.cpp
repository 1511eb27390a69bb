// The basket page's summary of 1000 print lines in four formats and 20 books: the time to
// build the summary (the blocks of the orders set into the page's browser) and to paint the
// browser, against a bare QTextDocument that lays out and paints the same HTML at the same
// width. The browser lays the text out again when its scroll bar comes or goes.
//
//   cmake --build build --target ordersummary_bench && build/bench/ordersummary_bench [lines] [books]

#include "benchorderableitem.h"
#include "benchsetup.h"

#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "order/etordergroup.h"
#include "wizard/etorderdisplayfactory.h"
#include "wizard/ettextnonavigatebrowser.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Rounds = 5;
constexpr int Width = 900;
constexpr int Height = 700;

// The article number is derived from the format: summaryProduct(10, "9x13", 9) gives price="9" and
// art_id="1010". The name goes into the attribute as it is, so it must hold no quotes, ampersands
// or angle brackets.
QByteArray summaryProduct(int formatId, const QByteArray &name, int cents)
{
    return "<product format_id=\"" + QByteArray::number(formatId) + "\" visible_name=\"" + name
        + "\"><prices><price price=\"" + QByteArray::number(cents) + "\" art_id=\"" + QByteArray::number(1000 + formatId)
        + "\"/></prices></product>";
}

// The account numbers in default.xml, 1 for foto and 2 for book, come back in the names of the
// product and transfer lists, so they have to change together. The chain stops at the first file
// that cannot be written and returns false.
bool writeSummaryResources(const QString &dir)
{
    // Both accounts get the same transfer list, a single entry with the price 495.
    const QByteArray fees = "<transferlist><transfers><t price=\"495\" art_id=\"9000\"/></transfers></transferlist>";
    return benchWriteFile(dir + QStringLiteral("/default.xml"),
                           "<config><currency>EUR</currency><keyaccount type=\"foto\">1</keyaccount>"
                           "<keyaccount type=\"book\">2</keyaccount></config>")
        && benchWriteFile(dir + QStringLiteral("/productlist.1.xml"),
                           "<productlist>" + summaryProduct(10, "9x13", 9) + summaryProduct(11, "10x15", 12)
                               + summaryProduct(12, "13x18", 25) + summaryProduct(13, "20x30", 99) + "</productlist>")
        && benchWriteFile(dir + QStringLiteral("/productlist.2.xml"),
                           "<productlist>" + summaryProduct(40, "Fotobuch A4", 2995) + "</productlist>")
        && benchWriteFile(dir + QStringLiteral("/transferlist.1.xml"), fees)
        && benchWriteFile(dir + QStringLiteral("/transferlist.2.xml"), fees);
}

// drawContents paints only what the document holds, so the target is whitened first. The summary's
// timed round does the same fill, which keeps the two times comparable.
void paintSummaryDocument(QTextDocument *document, QImage &target)
{
    target.fill(Qt::white);
    QPainter painter(&target);
    document->drawContents(&painter, QRectF(0, 0, target.width(), target.height()));
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come before
    // it.
    setBenchOffscreenUnlessSet();
    QTemporaryDir home;
    setBenchHome(home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config")));
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which becomes one line here; the count of books may
    // stay 0.
    const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int books = argc > 2 ? std::max(0, atoi(argv[2])) : 20;
    QTemporaryDir dir;
    if (!dir.isValid() || !writeSummaryResources(dir.path())) {
        std::fprintf(stderr, "cannot write the resource directory\n");
        return 1;
    }
    // Both directories are set before the registry and the basket are first asked for, so that
    // what these read comes from the files just written.
    ETPlatformIndependent::setResourceDirectory(dir.path());
    ETPlatformIndependent::setResourceDirectoryCopy(dir.path());

    ETProductRegistry *registry = ETProductRegistry::instance();
    ETOrderGroup *basket = ETOrderGroup::instance();
    const QStringList formats = {QStringLiteral("9x13"), QStringLiteral("10x15"), QStringLiteral("13x18"),
                                 QStringLiteral("20x30")};
    // The vector owns the items and the basket is handed plain pointers. Because each item sits in
    // its own allocation, its address stays the same when the vector grows.
    std::vector<std::unique_ptr<BenchOrderableItem>> items;
    for (int i = 0; i < lines + books; ++i) {
        items.push_back(std::make_unique<BenchOrderableItem>());
        const QString name = i < lines ? formats.at(i % formats.size()) : QStringLiteral("Fotobuch A4");
        // One refused item ends the run, since the counts printed at the end would otherwise not
        // match the basket.
        if (!basket->addItem(items.back().get(), registry->productWithName(name, 255), 1, -1)) {
            std::fprintf(stderr, "line %d not added\n", i);
            return 1;
        }
    }

    ETTextNoNavigateBrowser browser;
    browser.resize(Width, Height);
    QImage target(Width, Height, QImage::Format_ARGB32_Premultiplied);
    // The same browser is filled again in each round, so setting new text into a used browser is
    // part of this time.
    const double summaryMs = benchBestMilliseconds(Rounds, [&browser, &target] {
        ETOrderDisplayFactory().fillSummary(&browser);
        target.fill(Qt::white);
        browser.render(&target);
    });

    // Built outside the timed rounds, so the bare document is not charged for producing the HTML.
    const QString html = ETOrderDisplayFactory().summaryHtml();
    const double htmlMs = benchBestMilliseconds(Rounds, [] { (void)ETOrderDisplayFactory().summaryHtml(); });
    // A new document in each round makes it parse and lay out the text every time; a kept one
    // could reuse its layout.
    const double bareMs = benchBestMilliseconds(Rounds, [&html, &target] {
        QTextDocument document;
        document.setHtml(html);
        document.setTextWidth(Width);
        paintSummaryDocument(&document, target);
    });

    std::printf("summary of %d print lines and %d books: %lld characters of HTML\n", lines, books,
                static_cast<long long>(html.size()));
    std::printf("build and paint the summary:      %9.3f ms\n", summaryMs);
    std::printf("  of which the HTML of the blocks: %9.3f ms\n", htmlMs);
    std::printf("bare QTextDocument, same HTML:    %9.3f ms\n", bareMs);
    // A bare time of zero prints the ratio 0 instead of dividing by it.
    std::printf("ratio:                            %9.2f\n", bareMs > 0 ? summaryMs / bareMs : 0.0);
    // The basket is a shared instance that was given pointers to the items of this function, so it
    // is emptied while they still exist.
    basket->removeAll();
    return 0;
}
