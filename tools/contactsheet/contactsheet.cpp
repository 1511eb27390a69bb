// Writes a contact sheet of a folder's pictures as the program's picture lists get them:
// the folder is read as a drop of it would be, and every thumbnail comes from the image
// cache, decoded by its loader thread. Unreadable pictures show the broken-picture icon.
//   contactsheet <folder> <sheet.png>
#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etimagelist.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QSet>
#include <QTimer>

#include <cstdio>

namespace {

// Six columns of 150 and two margins of 12 make a sheet 924 pixels wide. A cell's 158 pixels of
// height hold the 120-pixel box and the label under it.
constexpr int kSheetColumns = 6;
constexpr int kSheetCellWidth = 150;
constexpr int kSheetCellHeight = 158;
constexpr int kSheetThumbnailSide = 120;
constexpr int kSheetMargin = 12;
// Two minutes for all the photos together, not for each.
constexpr int kSheetWaitMs = 120000;

// Waits until every photo's thumbnail has arrived or the photo turned out unreadable.
bool waitForThumbnails(const ETImageList &photos)
{
    // Declared before the loop and so destroyed after it: the connections below end with the loop,
    // while the set they refer to still exists.
    QSet<ETImage *> waiting(photos.cbegin(), photos.cend());
    QEventLoop loop;
    for (ETImage *photo : photos) {
        // Connecting comes before the request, or a quick arrival could be missed. With the loop
        // as context the handler runs in the loop's thread, even if the signal comes from another
        // one, so the set is changed by one thread only.
        QObject::connect(photo, &ETImage::imageDataChanged, &loop,
                         [&waiting, &loop](ETImage *arrived, ETImageCacheSizeDescription sizeClass) {
                             // remove() answers false for a photo that is already gone, so a
                             // repeated signal does not quit again. Other size classes are
                             // ignored.
                             if (sizeClass == ETImageCacheThumbnail && waiting.remove(arrived) && waiting.isEmpty())
                                 loop.quit();
                         });
        // The returned picture is dropped; the call is made for the loading it asks for.
        photo->thumbnail(2);
    }
    // Requests answered from the cache at once arrive before the loop runs.
    for (ETImage *photo : photos) {
        // This pass takes out photos already known to be broken as well. Once the loop runs, only
        // a thumbnail signal takes a photo out of the set.
        if (photo->isBroken() || ETImageCache::instance()->contains(photo, ETImageCacheThumbnail))
            waiting.remove(photo);
    }
    // With nothing left to wait for, no signal would end the loop and it would run until the
    // timer.
    if (waiting.isEmpty())
        return true;
    QTimer::singleShot(kSheetWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    // After a timeout the set still holds the photos that did not arrive, which gives false.
    return waiting.isEmpty();
}

QImage drawSheet(const ETImageList &photos, const QString &title)
{
    // Rounds up: 12 photos give 17 / 6 = 2 rows, 13 give 18 / 6 = 3.
    const int rows = int((photos.size() + kSheetColumns - 1) / kSheetColumns);
    const int headline = 34;
    QImage sheet(kSheetMargin * 2 + kSheetColumns * kSheetCellWidth,
                 kSheetMargin * 2 + headline + qMax(1, rows) * kSheetCellHeight, QImage::Format_RGB32);
    sheet.fill(QColor(0xf4, 0xf6, 0xf8));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x1f, 0x29, 0x33));
    painter.drawText(QRect(kSheetMargin, kSheetMargin, sheet.width() - 2 * kSheetMargin, headline),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
    font.setPixelSize(11);
    font.setBold(false);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (qsizetype i = 0; i < photos.size(); ++i) {
        ETImage *photo = photos.at(i);
        // The photo at index 7 lands in column 1 of row 1, at x 12 + 150 = 162 and y 12 + 34 + 158
        // = 204.
        const QPoint cell(kSheetMargin + int(i % kSheetColumns) * kSheetCellWidth,
                          kSheetMargin + headline + int(i / kSheetColumns) * kSheetCellHeight);
        const QRect box(cell.x() + (kSheetCellWidth - kSheetThumbnailSide) / 2, cell.y() + 4, kSheetThumbnailSide,
                        kSheetThumbnailSide);
        painter.fillRect(box, Qt::white);
        // The cache's thumbnail as it is; a broken photo's icon instead.
        const QImage picture = photo->isBroken() ? photo->icon() : photo->thumbnail(2);
        // Larger pictures are shrunk to fit, smaller ones keep their size: enlarging would hide
        // how small a thumbnail really is.
        const QImage fitted = picture.width() > box.width() || picture.height() > box.height()
                                  ? picture.scaled(box.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                  : picture;
        // Centres the picture: one of 120 by 80 gets 20 white pixels above and below.
        painter.drawImage(box.x() + (box.width() - fitted.width()) / 2, box.y() + (box.height() - fitted.height()) / 2,
                          fitted);
        painter.setPen(QColor(0xd5, 0xdb, 0xe1));
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1
        // to stay on the box. The painter has no brush, so the picture remains visible.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(photo->isBroken() ? QColor(0xc8, 0x32, 0x2d) : QColor(0x3e, 0x4c, 0x59));
        // The size given is that of the picture before it was shrunk to the box.
        const QString label = QStringLiteral("%1  %2x%3")
                                  .arg(photo->visibleDescription())
                                  .arg(picture.width())
                                  .arg(picture.height());
        painter.drawText(QRect(cell.x() + 2, box.bottom() + 6, kSheetCellWidth - 4, 16), Qt::AlignHCenter,
                         metrics.elidedText(label, Qt::ElideMiddle, kSheetCellWidth - 4));
    }
    return sheet;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before the application object exists, since that picks the platform plugin. A
    // value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: contactsheet <folder> <sheet.png>\n");
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);
    const QString target = QFile::decodeName(argv[2]);
    // The shipped resources of the source tree, for the broken-picture icon.
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));

    QElapsedTimer timer;
    timer.start();
    const ETImageList photos = ETImageList::loadableFiles({folder}).sorted(false);
    if (photos.isEmpty()) {
        std::fprintf(stderr, "no pictures in %s\n", qPrintable(folder));
        return 1;
    }
    const bool complete = waitForThumbnails(photos);
    // Taken before the sheet is drawn: the time covers listing, sorting and loading, not the
    // drawing.
    const qint64 elapsed = timer.elapsed();
    int broken = 0;
    for (ETImage *photo : photos)
        broken += photo->isBroken() ? 1 : 0;
    const QString title = QStringLiteral("%1: %2 pictures, %3 unreadable, thumbnails in %4 ms")
                              .arg(QDir(folder).dirName())
                              .arg(photos.size())
                              .arg(broken)
                              .arg(elapsed);
    if (!drawSheet(photos, title).save(target)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
        return 1;
    }
    std::printf("%s%s\n", qPrintable(title), complete ? "" : " (some thumbnails did not arrive)");
    // An incomplete sheet is written all the same; the remark and the exit status tell of it.
    return complete ? 0 : 1;
}
