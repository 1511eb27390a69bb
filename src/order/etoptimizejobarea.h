#pragma once

#include "order/etoptimizejob.h"

#include <QRect>

#include <functional>
#include <optional>

class ETImage;
class ETImageMetaData;
class ETOrderableItem;
class ETPhotoFunArea;
class ETPhotoFunImage;
class ETPhotoFunImageBackground;
class ETPhotoFunPage;

// Base of the jobs that prepare one area of a designed product's page. It keeps the product
// type's production page numbering (5 for gift areas), by which page numbers are written.
class ETOptimizeJobArea : public ETOptimizeJob
{
    Q_OBJECT

public:
    explicit ETOptimizeJobArea(int mode) : m_mode(mode) {}

    int mode() const { return m_mode; }
    int orderPageNumber(const ETPhotoFunPage *page) const { return ETOptimizeJob::orderPageNumber(page, m_mode); }

    // 1 the cover parts (spine, front, back, foil, full cover), 2 pages not printed this way
    // (empty, barcode, calendar back, cromolinen, leather), 0 the others: normal pages,
    // calendar fronts and month pages.
    static int spreadKind(const ETPhotoFunPage *page);
    // Whether a page of that spread kind counts for an area: a cover part only as the left
    // page, never the pages of kind 2.
    static bool spreadKindCounts(int kind, const ETPhotoFunPage *page);
    // The rectangle, given on the area's page, on another page of its bundle; shifted by the
    // clamp on a right-hand page when asked.
    static QRect rectOnPage(const QRect &rect, const ETPhotoFunPage *areaPage, const ETPhotoFunPage *page,
                            bool clampShift);
    // Page types whose areas are placed by position lines.
    static bool placesByPosition(const ETPhotoFunPage *page);

    // The visible part of the picture of an image frame or background, as in the print:
    // clipped to the area, scaled down to what the zoom needs but never below 1000 pixels
    // on the shorter side. The print rectangle (page units) is set; a gift area yields the
    // whole frame on white. Null when the picture cannot be read at any reduction up to 16.
    // The picture is cut where it is made, away from the window's thread while the window
    // waits (awayFromTheWindow); `finish` is run there on it, for what takes long to make of it,
    // and holds nothing of the caller's but what it shares with him.
    static QImage renderArea(ETImage *picture, const QRect &areaRect, const QPoint &offset, double zoom,
                             bool gift, bool alwaysScaled, QRect *printRect, ETImageMetaData *metadata,
                             const std::function<void(const QImage &)> &finish = {});
    // One reduction of renderArea.
    static QImage renderAreaAt(ETImage *picture, const QRect &areaRect, const QPoint &offset, double zoom,
                               int reduction, bool gift, bool alwaysScaled, QRect *printRect,
                               const std::function<void(const QImage &)> &finish = {});
    // What an area of that size shows of a decode of its picture at D page units a pixel (the
    // whole frame on white for a gift): from values alone, on any thread.
    static QImage cutArea(QImage loaded, const QSize &areaSize, const QPoint &offset, double d, bool gift);
    // The downscale factor for a clipped picture of that size at D page units per pixel.
    static double downscaleFactor(const QSize &size, double d);

private:
    int m_mode;
};

// The print JPEG of one picture frame (or of a gift's frame), and its order records on
// every page it appears on.
class ETOptimizeJobImageArea : public ETOptimizeJobArea
{
    Q_OBJECT

public:
    ETOptimizeJobImageArea(ETOrderableItem *item, ETPhotoFunImage *area, int spreadKind, int mode);
    // The gift form: numbering 5, spread kind 3.
    ETOptimizeJobImageArea(ETOrderableItem *item, ETPhotoFunImage *area);

    bool prepareHeavyStuff(bool useOriginalFiles) override;
    QString toOrderTxt(int *fileCounter, int *textCounter, int *pdfCounter) override;
    void buildZARO(QDomDocument &document, QDomElement parent, int *partCounter) override;
    virtual void addPagePart(QDomDocument &document, QDomElement parent, int *partCounter, ETPhotoFunPage *page);
    virtual bool isGiftArea() const { return m_gift; }

    QFileInfo poolFileInfo(bool useOriginalFiles);
    QString sourceFileName() const;
    QRect rectOnPage(const ETPhotoFunPage *page) const;
    QRect printRect() const { return m_printRect; }
    bool isBroken() const { return m_broken; }
    ETPhotoFunImage *area() const { return m_area; }
    // The pages the area is described on.
    QList<ETPhotoFunPage *> countedPages() const;
    // Whether the declaration names the file on some page, so that it travels with the order.
    bool isDescribed() const { return m_gift || !countedPages().isEmpty(); }

private:
    ETOrderableItem *m_item;
    ETPhotoFunImage *m_area;
    QRect m_printRect;
    std::optional<QFileInfo> m_poolFile;
    int m_spreadKind;
    bool m_broken = true;
    bool m_gift;
};

// The print JPEG of a picture used as page or double-page background; on a cover in the
// "cover_is_1" numbering also a faded copy.
class ETOptimizeJobImageBackgroundArea : public ETOptimizeJobArea
{
    Q_OBJECT

public:
    ETOptimizeJobImageBackgroundArea(ETOrderableItem *item, ETPhotoFunImageBackground *area, int spreadKind,
                                     int mode);

    bool prepareHeavyStuff(bool useOriginalFiles) override;
    QString toOrderTxt(int *fileCounter, int *textCounter, int *pdfCounter) override;
    void buildZARO(QDomDocument &document, QDomElement parent, int *partCounter) override;
    virtual void addPagePart(QDomDocument &document, QDomElement parent, int *partCounter, ETPhotoFunPage *page);
    virtual bool isGiftArea() const { return false; }

    QFileInfo poolFileInfo();
    QFileInfo fadedFileInfo();
    QString sourceFileName() const;
    QRect rectOnPage(const ETPhotoFunPage *page) const;
    QRect printRect() const { return m_printRect; }
    bool isBroken() const { return m_broken; }
    ETPhotoFunImageBackground *area() const { return m_area; }
    // The page of the background's geometry.
    ETPhotoFunPage *areaPage() const;
    // Whether a faded cover copy belongs to the background.
    bool hasFadedCopy() const;
    // Whether the declaration names the file on some page, so that it travels with the order.
    bool isDescribed() const { return !countedPages(false).isEmpty(); }

private:
    QList<ETPhotoFunPage *> countedPages(bool orderText) const;

    ETOrderableItem *m_item;
    ETPhotoFunImageBackground *m_area;
    QRect m_printRect;
    std::optional<QFileInfo> m_poolFile;
    std::optional<QFileInfo> m_fadedFile;
    int m_spreadKind;
    bool m_broken = true;
};
