#pragma once

// The application, catalogue, photo book and pictures the document benchmarks work on.

#include "benchsetup.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "core/etuserreport.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpageproperties.h"

#include <QApplication>
#include <QDomDocument>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class ETImage;

// The widget application of a document benchmark: per-user data, settings and cache in a
// folder of its own, offscreen unless a platform is chosen, messages logged instead of
// asked, the shipped resources.
class BenchWidgetApplication
{
public:
    BenchWidgetApplication(int &argc, char **argv)
        : m_homeSet(setHome(m_home))
        , m_application(argc, argv)
    {
        ETUserReport::setBatchMode(true);
        ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    }

private:
    static bool setHome(const QTemporaryDir &home)
    {
        setBenchHome(home.path(), home.path(), home.path());
        setBenchOffscreenUnlessSet();
        return home.isValid();
    }

    QTemporaryDir m_home;
    bool m_homeSet;
    QApplication m_application;
};

// A photo book offer "ALB15_<pages>" of that many pages in the product registry.
inline void addBenchFotoBookOffer(int pages)
{
    QDomDocument document;
    document.setContent(QStringLiteral("<product visible_name=\"Buch %1\"><order_txt_lines><l>TYPE=ALB15_%1</l>"
                                       "</order_txt_lines><size pages=\"%1\"/><printfun_info type=\"ALB15_%1\"/>"
                                       "</product>")
                            .arg(pages));
    ETProductRegistry::instance()->addProduct(new ETProductFotoBook(1, document.documentElement()));
}

// A picture with a diagonal gradient of the number's colours and a black mark, as a camera
// would give.
inline QImage benchGradientPicture(int number, const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromHsv((number * 45) % 360, 160, 230));
    gradient.setColorAt(1, QColor::fromHsv((number * 45 + 120) % 360, 200, 120));
    painter.fillRect(picture.rect(), gradient);
    painter.fillRect(QRect(size.width() / 15, size.height() / 10, size.width() / 5, size.height() / 5), Qt::black);
    return picture;
}

// An "ALB15" photo book: back cover, spine, front cover and the inner pages.
inline std::unique_ptr<ETPhotoFunModelFotoBook> benchFotoBook(int innerPages)
{
    auto book = std::make_unique<ETPhotoFunModelFotoBook>();
    book->setProductType(ETProductType(QStringLiteral("ALB15")));
    book->insertPage(-1, ETPhotoFunPageProperties::BackCover, book->theme());
    book->insertPage(0, ETPhotoFunPageProperties::Spine, book->theme());
    book->insertPage(1, ETPhotoFunPageProperties::FrontCover, book->theme());
    for (int i = 0; i < innerPages; ++i)
        book->insertPage(book->numberOfPages() - 1, ETPhotoFunPageProperties::NormalPage, book->theme());
    return book;
}

// Two filled picture frames on every page but the spine, the upper one larger, taking the
// photos in turn.
inline void addBenchPictureFrames(ETPhotoFunModel *book, const std::vector<ETImage *> &photos)
{
    size_t next = 0;
    for (ETPhotoFunPage *page : book->pages()) {
        if (page->isSpine())
            continue;
        const QSize inner = page->size();
        for (const QRect &rect : {QRect(inner.width() / 10, inner.height() / 10, inner.width() * 8 / 10,
                                        inner.height() * 4 / 10),
                                  QRect(inner.width() / 10, inner.height() * 55 / 100, inner.width() * 8 / 10,
                                        inner.height() * 35 / 100)}) {
            auto *frame = new ETPhotoFunImage(page, rect, 0, true);
            page->addArea(frame, true);
            frame->setETImage(photos.at(next++ % photos.size()), false, false);
        }
    }
}
