#pragma once

#include <QBitmap>
#include <QCursor>
#include <QMap>
#include <QPoint>

// The mouse pointers of the editors' area handles, optionally turned with the area.
// Kinds: 0 arrow, 1 vertical, 2 horizontal, 3 back-diagonal and 4 forward-diagonal sizing,
// 5 size all, 6 pointing hand, 7 rotate. The sizing and rotate pointers are bitmaps of the
// resource directory ("cursor/…_bitmap.bmp" with "…_mask.bmp"); where a bitmap is missing
// the nearest Qt shape stands in.
class ETCursorRegistry
{
public:
    enum Kind { Arrow = 0, SizeVer = 1, SizeHor = 2, SizeBDiag = 3, SizeFDiag = 4, SizeAll = 5, PointingHand = 6,
                Rotate = 7 };

    struct Entry {
        QPoint hotSpot;
        QBitmap bitmap;
        QBitmap mask;
        Qt::CursorShape shape = Qt::ArrowCursor;
        // The standard Qt cursor of `shape`; the bitmaps are empty.
        bool shapeOnly = true;
    };

    static ETCursorRegistry *instance();
    // Test-only: the next instance() reads the bitmaps again.
    static void resetForTests();

    // The pointer of the kind turned by the angle (degrees, clockwise); a kind without
    // entry gets the arrow, and an entry for it is kept from then on.
    QCursor cursor(int kind, double angle);
    // The pointer for an area handle: 1/8 forward diagonal, 2/7 vertical, 3/6 back
    // diagonal, 4/5 horizontal, 9 size all, 10 rotate, any other the arrow.
    QCursor resizeCursor(int handle, double angle);
    static int kindForHandle(int handle);

    bool hasEntry(int kind) const { return m_entries.contains(kind); }
    Entry entry(int kind) const { return m_entries.value(kind); }

private:
    ETCursorRegistry();
    void addBitmapEntry(int kind, const char *name, Qt::CursorShape fallback);

    QMap<int, Entry> m_entries;
};
