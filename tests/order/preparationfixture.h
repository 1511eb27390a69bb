#pragma once

#include "orderfixture.h"

#include <QDir>
#include <QDomElement>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

class ETImage;
class ETPhotoFunModelCalendar;
class ETPhotoFunModelCard;
class ETPhotoFunModelFotoBook;
class ETPhotoFunModelGift;

// A basket for the preparation tests: the order fixture's key accounts with print products
// of known print sizes ("10x15" 1200 x 1800, "20x30" 2000 x 3000) and the image DVD, a
// customer, a pool work folder of the test's own and photos written as JPEG files.
class PreparationFixture
{
public:
    PreparationFixture();
    ~PreparationFixture();

    bool isValid() const { return m_valid; }
    ETProductAbstract *product(const QString &name) const { return m_order->product(name); }
    // The key accounts and their lists, for tests that change a list.
    OrderFixture &orders() { return *m_order; }
    QDir pool() const { return QDir(m_pool.path()); }
    // A JPEG of the picture in the photo folder, as a photo of the item registry.
    ETImage *photo(const QString &name, const QImage &picture);
    // A file that is no picture.
    ETImage *brokenPhoto(const QString &name);
    QString photoFolder() const { return m_photos.path(); }

    // A picture with four coloured corner marks: red top left, green top right, blue
    // bottom left, yellow bottom right, on grey.
    static QImage cornerPicture(const QSize &size);
    // The colour name of the corner mark nearest to each corner of the picture, in the
    // order top left, top right, bottom left, bottom right.
    static QStringList cornerColours(const QImage &picture);

    // Page geometry of designed products: "ALB15" books (2100 x 2970 pages, bleed 30, covers
    // and spine), "ALB6" clamp books (2970 x 2100, two cover rows) and "CAL7" calendars
    // (2100 x 1000 pages), the normal theme, and the book and calendar products of key
    // account 2. Call once per test before making documents.
    bool prepareDocuments();
    // A new ALB15 book: back cover, spine, front cover and the normal pages. The caller
    // (or the item it gives it to) owns it.
    static ETPhotoFunModelFotoBook *newBook(int normalPages);
    // A new ALB6 clamp book: back cover, front cover and the normal pages.
    static ETPhotoFunModelFotoBook *newClampBook(int normalPages);
    // A new CAL7 calendar (duplex production numbering): front page and month pages, which
    // are normal pages as the calendar's page structure makes them, and the calendar's back
    // when asked.
    static ETPhotoFunModelCalendar *newCalendar(int monthPages, bool withBack = false);

    // The element tree with attributes sorted, one element a line: for comparing XML.
    static QString canonicalXml(const QDomElement &element);

    // While it lives, runs are the window's, as in the wizard, instead of batch runs: their
    // boxes would show, so one that shows is answered and recorded instead of waiting.
    class WithWindow
    {
    public:
        WithWindow();
        ~WithWindow();
        WithWindow(const WithWindow &) = delete;
        WithWindow &operator=(const WithWindow &) = delete;
    };

private:
    std::unique_ptr<OrderFixture> m_order;
    QTemporaryDir m_pool;
    QTemporaryDir m_photos;
    bool m_valid = false;
};
