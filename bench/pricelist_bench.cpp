// Loading a product list: the bounded parse the catalogue reads it with plus building every
// product with its price list, against the bare DOM parse of the same file. Prints times, heap
// use and their ratios.
//
//   cmake --build build --target pricelist_bench && build/bench/pricelist_bench [products]

#include "catalog/etproductabstract.h"
#include "core/etplatformindependent.h"
#include "core/etxmlbounds.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int EntriesPerProduct = 5;
constexpr int Rounds = 7;

// Five price entries per product; every third entry has no attributes but the price,
// so it stands for all levels, input sources and delivery types.
QByteArray productList(int products)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<productlist timestamp=\"202401151200\">\n";
    int entry = 0;
    for (int p = 0; p < products; ++p) {
        xml += "<product format_id=\"" + QByteArray::number(1000 + p) + "\" visible_name=\"Abzug "
            + QByteArray::number(p) + "\">\n <prices>\n";
        for (int e = 0; e < EntriesPerProduct; ++e, ++entry) {
            const QByteArray price = QByteArray::number(19 + (p + e) % 50);
            if (entry % 3 == 0) {
                xml += "  <price price=\"" + price + "\" art_id=\"" + QByteArray::number(50000 + p) + "\"/>\n";
                continue;
            }
            xml += "  <price discount_level=\"" + QByteArray::number(e * 10) + "\" input_source=\""
                + QByteArray::number(e % 2) + "\" delivery_type=\"" + QByteArray::number((e / 2) % 2) + "\" price=\""
                + price + "\" art_id=\"" + QByteArray::number(60000 + p) + "\" lumo_art_id=\""
                + QByteArray::number(70000 + p) + "\"/>\n";
        }
        xml += " </prices>\n <order_txt_lines head=\"[PHOTOPRODUCT]\"><line>TYPE=P" + QByteArray::number(p)
            + "</line><line>SCALE=1</line></order_txt_lines>\n</product>\n";
    }
    xml += "</productlist>\n";
    return xml;
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Measure
{
    double bestMs = 1e300;
    size_t heapBytes = 0;
};

template <typename Work>
Measure measure(Work work)
{
    Measure result;
    for (int round = 0; round < Rounds; ++round) {
        const size_t before = heapInUse();
        QElapsedTimer timer;
        timer.start();
        auto kept = work();
        const double ms = timer.nsecsElapsed() / 1e6;
        result.bestMs = std::min(result.bestMs, ms);
        result.heapBytes = heapInUse() - before;
        Q_UNUSED(kept)
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETPlatformIndependent::setResourceDirectoryCopy(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    const int products = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const QByteArray xml = productList(products);

    // Reading the first prices creates the payment configuration; keep that out of the timing.
    ETProductAbstract(1, parseBoundedXmlTree(xml).tree.firstChildElement());

    const Measure parse = measure([&xml] {
        auto document = std::make_unique<QDomDocument>();
        document->setContent(xml);
        return document;
    });

    // The catalogue keeps the products and drops the document once they are built.
    const Measure load = measure([&xml] {
        std::vector<std::unique_ptr<ETProductAbstract>> list;
        {
            const ETXmlParseResult parsed = parseBoundedXmlTree(xml);
            for (ETXmlElement product = parsed.tree.firstChildElement(); !product.isNull();
                 product = product.nextSiblingElement())
                list.push_back(std::make_unique<ETProductAbstract>(1, product));
        }
        return list;
    });

    std::printf("product list: %d products x %d price entries (a third without attributes), %lld bytes\n", products,
                EntriesPerProduct, static_cast<long long>(xml.size()));
    std::printf("QDomDocument parse          : %8.2f ms, heap %8.1f KiB (document)\n", parse.bestMs,
                parse.heapBytes / 1024.0);
    std::printf("parse + products and prices : %8.2f ms, heap %8.1f KiB (products kept)\n", load.bestMs,
                load.heapBytes / 1024.0);
    std::printf("time ratio load/parse       : %8.2f\n", load.bestMs / parse.bestMs);
    std::printf("memory ratio products/document: %6.2f\n", double(load.heapBytes) / double(parse.heapBytes));
    return 0;
}
