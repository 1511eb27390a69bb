// The cart summaries and the order confirmation of a mixed basket (prints in two formats,
// the image DVD, a photo book, a gift, a coupon) from the shipped lists, shown in two text
// browsers and saved as one picture:
//
//   cmake --build build --target basketsheet && xvfb-run build/tools/basketsheet basket.png

#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "catalog/etstore.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunmodel.h"
#include "items/etitemfotobook.h"
#include "items/etitemgift.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderrichtextbuilder.h"
#include "order/etordersummarybuilder.h"

#include <QApplication>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QTextBrowser>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A picture that takes any print product.
class SheetPhoto : public ETOrderableItem
{
public:
    // The methods below are the least an orderable item has to answer. No picture file stands
    // behind it: images are null, and copying or writing the order does nothing.
    SheetPhoto()
        : ETOrderableItem(QStringLiteral("Bild"))
    {
    }
    bool containsId(int id) const override { return id == this->id(); }
    bool copyToPool(bool) override { return true; }
    QImage fullImage() override { return QImage(); }
    QImage scaledImage(const QSize &) override { return QImage(); }
    // Null is refused first, which keeps the second test from reading it. After that the lowest
    // bit of the account type decides.
    bool acceptsProduct(ETProductAbstract *product) override { return product && (product->keyAccountType() & 1); }
    bool isValid() override { return true; }
    bool supportsKeyAccount(int) override { return true; }
    void writeOrderXml(QDomDocument &, QDomNode, int, ETProductAbstract *, int) override {}
    double resolutionRatio(ETProductAbstract *) override { return 1.0; }
    bool isImage() const override { return true; }

protected:
    void createIcon() override {}
};

// A gift document of a given catalogue product.
class SheetGiftModel : public ETPhotoFunModelGift
{
public:
    // The product is only referred to and isn't deleted here; it comes from the registry and has
    // to outlive the model.
    explicit SheetGiftModel(ETProductAbstract *product)
        : m_product(product)
    {
    }
    ETProductAbstract *product() const override { return m_product; }

private:
    ETProductAbstract *m_product;
};

} // namespace

// The order of the steps matters: resources first, then the basket with its items and coupon, then
// the store, then the order numbers, and the confirmation last, since it is built from all of
// these.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: basketsheet <picture.png>\n");
        return 2;
    }
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETPlatformIndependent::setResourceDirectoryCopy(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));

    ETProductRegistry *registry = ETProductRegistry::instance();
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setDeliveryType(0);
    // Owns the photos for the whole run. The basket gets bare pointers, and these stay valid while
    // the vector grows because just the unique_ptrs move. The photos are freed when main() ends,
    // after the basket has been emptied.
    std::vector<std::unique_ptr<SheetPhoto>> photos;
    const auto addPrints = [&](const QString &name, int count, unsigned quantity) {
        for (int i = 0; i < count; ++i) {
            photos.push_back(std::make_unique<SheetPhoto>());
            basket->addItem(photos.back().get(), registry->productWithName(name, 1), quantity, -1);
        }
    };
    addPrints(QStringLiteral("10x15 cm"), 12, 2);
    addPrints(QStringLiteral("13x18 cm"), 3, 1);
    basket->setImageDVD(true);

    const QList<ETProductFotoBook *> books = registry->fotoBookProducts();
    // If the shipped lists hold no photo book, the sheet is made without one; the gift below is
    // treated alike.
    if (!books.isEmpty()) {
        auto *model = new ETPhotoFunModelFotoBook;
        model->setProductType(books.first()->productType());
        auto *book = new ETItemFotoBook(model);
        // When the basket refuses the item, it still belongs to this function and has to be
        // deleted here.
        if (!basket->addItem(book, book->product(), 2, -1))
            delete book;
    }
    const QList<ETProductAbstract *> funProducts = registry->productsOfType(2, 7);
    if (!funProducts.isEmpty()) {
        auto *gift = new ETItemGift(new SheetGiftModel(funProducts.first()));
        if (!basket->addItem(gift, gift->product(), 1, -1))
            delete gift;
    }

    QDomDocument answer;
    // The coupon takes the same way as one from an XML answer: it is parsed from text and read by
    // readXml() from the element named in the call.
    answer.setContent(QStringLiteral("<content><coupons><coupon type=\"value\" price=\"-500\" campaign_no=\"K1\"/>"
                                     "</coupons></content>"));
    ETCoupon coupon;
    coupon.readXml(answer.documentElement(), QStringLiteral("coupons"));
    basket->applyCoupon(coupon);

    ETStore::appendStore(new ETStore(7, QStringLiteral("Foto Eck"), QStringLiteral("Hauptstraße 1"),
                                     QStringLiteral("12345"), QStringLiteral("Musterstadt")));
    // Takes whichever store is first in the list. Having just appended one makes sure that the
    // list isn't empty.
    ETStore::setSelectedStoreName(ETStore::stores().first()->oneLineText());

    QString cart = QStringLiteral("<table width=\"100%\" cellspacing=\"0\">");
    int orderNumber = 4711;
    // Each summary is added between the opening and closing table tags. The same pass selects the
    // order and gives it a number, counting up from 4711, so both are in place when the
    // confirmation is built further down.
    for (ETOrder *order : basket->nonEmptyOrders()) {
        std::unique_ptr<ETOrderSummaryBuilder> builder(ETOrderSummaryBuilder::create(order, true));
        cart += builder->build();
        basket->setOrderSelected(order->keyAccountId(), true);
        ETKeyAccountManager::instance()->setOrderId(order->keyAccountId(), orderNumber++);
    }
    cart += QStringLiteral("</table>");

    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *cartView = new QTextBrowser;
    cartView->setHtml(cart);
    auto *confirmationView = new QTextBrowser;
    confirmationView->setHtml(ETOrderRichTextBuilder().build());
    // The stretch factors give the cart three fifths of the width and the confirmation two.
    layout->addWidget(cartView, 3);
    layout->addWidget(confirmationView, 2);
    window.resize(1400, 900);
    window.show();
    // The main event loop is never started, so the pending show and layout events are handled
    // here, before the window is grabbed.
    QApplication::processEvents();
    // The picture format follows from the suffix of the given file name.
    const bool saved = window.grab().save(QString::fromLocal8Bit(argv[1]));
    basket->removeAll();
    // Objects released with deleteLater() normally wait for the event loop. As none runs, their
    // deletion is carried out by hand, while the application and the photos still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
