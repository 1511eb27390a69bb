/*
 * Builds the mouse pointers for area handles from a table of entries that the constructor fills.
 * An entry is either a plain Qt shape or a pair of bitmap and mask, and shapeOnly decides which
 * path cursor() takes. resizeCursor() maps a handle number to a kind and passes it to cursor(),
 * which draws the turned pictures afresh on each call. The table belongs to the single registry
 * that instance() creates on first use.
 */
#include "ui/etcursorregistry.h"

#include "core/etmath.h"
#include "core/etplatformindependent.h"

#include <QPainter>
#include <QTransform>

namespace {

ETCursorRegistry *s_cursorRegistry = nullptr;

constexpr int CursorSize = 32;

} // namespace

ETCursorRegistry::ETCursorRegistry()
{
    m_entries.insert(Arrow, Entry{QPoint(), QBitmap(), QBitmap(), Qt::ArrowCursor, true});
    addBitmapEntry(SizeVer, "sizeVer", Qt::SizeVerCursor);
    addBitmapEntry(SizeHor, "sizeHor", Qt::SizeHorCursor);
    addBitmapEntry(SizeBDiag, "sizeBDiag", Qt::SizeBDiagCursor);
    addBitmapEntry(SizeFDiag, "sizeFDiag", Qt::SizeFDiagCursor);
    m_entries.insert(SizeAll, Entry{QPoint(), QBitmap(), QBitmap(), Qt::SizeAllCursor, true});
    m_entries.insert(PointingHand, Entry{QPoint(), QBitmap(), QBitmap(), Qt::PointingHandCursor, true});
    // Qt has no rotate shape; the cross marks the handle when the bitmap is missing.
    addBitmapEntry(Rotate, "rotate", Qt::CrossCursor);
}

ETCursorRegistry *ETCursorRegistry::instance()
{
    if (!s_cursorRegistry)
        s_cursorRegistry = new ETCursorRegistry;
    return s_cursorRegistry;
}

void ETCursorRegistry::resetForTests()
{
    // Pointers obtained from instance() earlier dangle after this and must be fetched again.
    delete s_cursorRegistry;
    s_cursorRegistry = nullptr;
}

void ETCursorRegistry::addBitmapEntry(int kind, const char *name, Qt::CursorShape fallback)
{
    const ETPlatformIndependent *platform = ETPlatformIndependent::instance();
    const QString base = QStringLiteral("cursor/cursor_%1_").arg(QLatin1String(name));
    Entry entry;
    entry.shape = fallback;
    entry.bitmap = QBitmap(platform->resolvePath(base + QStringLiteral("bitmap.bmp")));
    entry.mask = QBitmap(platform->resolvePath(base + QStringLiteral("mask.bmp")));
    // A cursor made of empty pictures is invisible: without both files the Qt shape stands in.
    entry.shapeOnly = entry.bitmap.isNull() || entry.mask.isNull();
    // One file is of no use without the other, so both pictures are dropped and the entry keeps to
    // its shape.
    if (entry.shapeOnly) {
        entry.bitmap = QBitmap();
        entry.mask = QBitmap();
    } else {
        entry.hotSpot = QRect(QPoint(0, 0), entry.bitmap.size()).center();
    }
    m_entries.insert(kind, entry);
}

QCursor ETCursorRegistry::cursor(int kind, double angle)
{
    if (!m_entries.contains(kind))
        m_entries.insert(kind, Entry{});
    const Entry &entry = m_entries[kind];
    // The standard Qt shapes are not turned, so the angle has no effect on this path.
    if (entry.shapeOnly)
        return QCursor(entry.shape);

    const int w = entry.bitmap.width();
    const int h = entry.bitmap.height();
    QTransform transform;
    // Calls on a QTransform apply to points in reverse order: the centre moves to the origin, the
    // picture turns, then it moves back. With 32 by 32 pixels and 90 degrees, the point (16, 0)
    // goes to (0, -16), then (16, 0) and finally (32, 16).
    transform.translate(w / 2, h / 2);
    transform.rotate(angle);
    transform.translate(-(w / 2), -(h / 2));

    const auto turned = [&transform](const QBitmap &source) {
        QBitmap target(CursorSize, CursorSize);
        // A new QBitmap has undefined pixels. Corners that the turned picture does not cover must
        // be 0 in both bitmap and mask, which QCursor shows as transparent.
        target.clear();
        QPainter painter(&target);
        painter.setTransform(transform);
        painter.drawPixmap(0, 0, source);
        return target;
    };
    const QPoint hotSpot = ETMath::rotatePoint(entry.hotSpot, angle, QRect(0, 0, w, h).center());
    return QCursor(turned(entry.bitmap), turned(entry.mask), hotSpot.x(), hotSpot.y());
}

int ETCursorRegistry::kindForHandle(int handle)
{
    // The two handles of a sizing pair add up to 9, such as 1 and 8, and share one pointer.
    switch (handle) {
    case 1:
    case 8:
        return SizeFDiag;
    case 2:
    case 7:
        return SizeVer;
    case 3:
    case 6:
        return SizeBDiag;
    case 4:
    case 5:
        return SizeHor;
    case 9:
        return SizeAll;
    case 10:
        return Rotate;
    default:
        return Arrow;
    }
}

QCursor ETCursorRegistry::resizeCursor(int handle, double angle)
{
    return cursor(kindForHandle(handle), angle);
}
