#pragma once

#include "order/etoptimizejob.h"

#include <QDateTime>

#include <memory>
#include <optional>

class ETImage;
class ETImageMetaData;
class ETOrder;
class ETProductAbstract;

// The print of one photo in one crop type for every basket line of an order that orders
// it so: one production JPEG (turned upright, cut to the crop type's ratio, scaled to the
// tallest print size ordered) and one order position per line.
class ETOptimizeJobImages : public ETOptimizeJob
{
    Q_OBJECT

public:
    struct Detail
    {
        int quantity = 0;
        ETProductAbstract *product = nullptr;
        bool optimise = true;
        int cropType = 1;
        int quarterTurns = 0;
    };

    ETOptimizeJobImages(ETOrder *order, ETImage *image);
    ~ETOptimizeJobImages() override;

    void addEntry(int quantity, ETProductAbstract *product, bool optimise, int cropType, int quarterTurns);
    const QList<Detail> &details() const { return m_details; }
    ETOrder *order() const { return m_order; }
    ETImage *image() const { return m_image; }
    bool hasImage(const ETImage *image) const { return m_image == image; }
    // The crop type of the first line; 1 without lines.
    int cropType() const;
    // The line product whose print size is tallest (the first of equal heights).
    ETProductAbstract *smallestProduct() const;

    // The production file, chosen on first call: the photo's own file with
    // useOriginalFiles, else a new pool file "I.jpg" made unique.
    QFileInfo poolFileInfo(bool useOriginalFiles);
    QString poolFileName();
    QString poolFilePath();
    qint64 poolFileSize();
    QString imageFileName() const;
    QDateTime imageDateTime() const;

    bool prepareHeavyStuff(bool useOriginalFiles) override;
    QList<QFileInfo> files() const override { return {}; }
    QString toOrderTxt(int *fileCounter, int *textCounter, int *pdfCounter) override;
    void buildZARO(QDomDocument &document, QDomElement parent, int *partCounter) override;

    // The print of the picture: upright, cut to the crop type (one-pixel frame dropped),
    // scaled to the target height when taller (last column dropped), turned back by the
    // quarter turns. The metadata gets the size and orientation 5.
    static QImage renderPrint(const QImage &picture, int cropType, int targetHeight, int quarterTurns,
                              ETImageMetaData *metadata);
    // The picture cut to width / height = ratio inside a one-pixel frame; unchanged when it has
    // that ratio exactly.
    static QImage cropToRatio(const QImage &picture, double ratio);

private:
    ETOrder *m_order;
    ETImage *m_image;
    QList<Detail> m_details;
    std::optional<QFileInfo> m_poolFile;
};
