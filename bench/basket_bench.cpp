// A basket of 2000 print lines in three orders (prints, posters, budget prints): the time of
// setAmountForAll over the basket, of a product change of every line one by one (per line),
// and of the bulk product change of each order.
//
//   cmake --build build --target basket_bench && build/bench/basket_bench [lines]

#include "benchorderableitem.h"
#include "benchsetup.h"

#include "catalog/etproductabstract.h"
#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Odd on purpose of the arithmetic in main: the per-line rounds select formats 11, 10, 11, 10, 11,
// so the bulk rounds, which start at 10, begin with a real change. With an even count the first
// bulk round would select the product each line already has.
constexpr int Rounds = 5;
// The ids match the keyaccount elements of default.xml below, and the i % 3 in main relies on
// there being three of them.
const int KeyAccounts[] = {1, 2, 3};

// Two products per key account with four discount levels; fees by order value.
bool writeResources(const QString &dir)
{
    bool ok = benchWriteFile(dir + QStringLiteral("/default.xml"),
                             "<config><currency>EUR</currency><keyaccount type=\"foto\">1</keyaccount>"
                             "<keyaccount type=\"poster\">2</keyaccount><keyaccount type=\"budgetfoto\">3</keyaccount></config>");
    for (int id : KeyAccounts) {
        QByteArray products = "<productlist>";
        for (int format = 10; format < 12; ++format) {
            products += "<product format_id=\"" + QByteArray::number(format) + "\" visible_name=\"P" + QByteArray::number(id)
                + "-" + QByteArray::number(format) + "\"><prices>";
            for (int level = 0; level < 4; ++level) {
                // The price falls by 5 per level and rises by 1 per format: format 10 gives 50,
                // 45, 40, 35 and format 11 gives 51, 46, 41, 36.
                products += "<price discount_level=\"" + QByteArray::number(level) + "\" price=\""
                    + QByteArray::number(40 - level * 5 + format) + "\" art_id=\"" + QByteArray::number(1000 + format)
                    + "\"/>";
            }
            products += "</prices></product>";
        }
        products += "</productlist>";
        // Once a write has failed, ok short-circuits the remaining ones and the function returns
        // false.
        ok = ok && benchWriteFile(dir + QStringLiteral("/productlist.%1.xml").arg(id), products);
        ok = ok
            && benchWriteFile(dir + QStringLiteral("/transferlist.%1.xml").arg(id),
                              "<transferlist><threshold level=\"1\">5000</threshold><homog_min level=\"1\">100</homog_min>"
                              "<homog_min level=\"2\">500</homog_min><transfers><t discount_level=\"0\" price=\"495\" "
                              "art_id=\"9000\"/><t discount_level=\"1\" price=\"0\" art_id=\"9000\"/></transfers></transferlist>");
    }
    return ok;
}

// Runs the work Rounds times and keeps the shortest time. The work receives the round number so
// that it can switch values between rounds instead of setting the same one again.
template <typename Work>
double bestMs(Work work)
{
    // Larger than any real time, so the first round replaces it.
    double best = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work(round);
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // At least 3 lines, so each key account gets one; text that is not a number gives 0 from atoi
    // and ends up as 3 too.
    const int lines = argc > 1 ? std::max(3, atoi(argv[1])) : 2000;
    QTemporaryDir dir;
    if (!dir.isValid() || !writeResources(dir.path())) {
        std::fprintf(stderr, "cannot write the resource directory\n");
        return 1;
    }
    ETPlatformIndependent::setResourceDirectory(dir.path());
    ETPlatformIndependent::setResourceDirectoryCopy(dir.path());

    ETProductRegistry *registry = ETProductRegistry::instance();
    ETOrderGroup *basket = ETOrderGroup::instance();
    // Owns the pictures, as addItem is handed a raw pointer; they live until main returns, after
    // removeAll.
    std::vector<std::unique_ptr<BenchOrderableItem>> photos;
    photos.reserve(size_t(lines));
    for (int i = 0; i < lines; ++i) {
        const int keyAccount = KeyAccounts[i % 3];
        photos.push_back(std::make_unique<BenchOrderableItem>());
        // The name has to equal a visible_name from writeResources, such as P1-10 for the first
        // line.
        ETProductAbstract *product = registry->productWithName(QStringLiteral("P%1-10").arg(keyAccount), 255);
        if (!product || !basket->addItem(photos.back().get(), product, 1, -1)) {
            std::fprintf(stderr, "line %d not added\n", i);
            return 1;
        }
    }

    // Rounds 0 to 4 set 2, 3, 2, 3, 2, so consecutive rounds differ.
    const double amountMs = bestMs([basket](int round) { basket->setAmountForAll(unsigned(2 + round % 2)); });

    // Gathered once outside the timing; the loop below walks this list while setProduct runs.
    QList<ETOrderItem *> all;
    for (const ETOrder *order : basket->orders())
        all.append(order->orderItems());
    const double perLineMs = bestMs([&all, registry](int round) {
                                 for (ETOrderItem *line : std::as_const(all)) {
                                     // Keeps the line within its key account: P2-10 becomes P2-11,
                                     // never a product of another account.
                                     const int keyAccount = line->product()->keyAccountId();
                                     line->setProduct(registry->productWithName(
                                         QStringLiteral("P%1-%2").arg(keyAccount).arg(10 + (round + 1) % 2), 255));
                                 }
                             })
        / lines;

    const double bulkMs = bestMs([basket, registry](int round) {
        for (ETOrder *order : basket->orders()) {
            // One registry lookup per order, where the loop above makes one per line and counts it
            // in its time.
            order->setProductForAll(
                registry->productWithName(QStringLiteral("P%1-%2").arg(order->keyAccountId()).arg(10 + round % 2), 255));
        }
    });

    // The last rounds set amount 2 and format 10, so the total is taken after the same final calls
    // whatever the line count.
    std::printf("basket of %d print lines in %lld orders, total %lld cents\n", lines,
                static_cast<long long>(basket->orders().size()), static_cast<long long>(basket->totalPrice()));
    std::printf("setAmountForAll:                 %9.3f ms\n", amountMs);
    std::printf("product change, line by line:    %9.4f ms per line\n", perLineMs);
    std::printf("product change, bulk per order:  %9.3f ms for all lines\n", bulkMs);
    basket->removeAll();
    return 0;
}
