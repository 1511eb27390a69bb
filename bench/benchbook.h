#pragma once

// The photo book and pictures the document benchmarks work on.

#include "document/etphotofunmodel.h"
#include "document/etphotofunpageproperties.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <memory>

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
