#pragma once

#include "order/etoptimizejob.h"

#include <optional>

class ETOptimizeJobImageArea;
class ETOptimizeJobImageBackgroundArea;
class ETPhotoFunModel;

// The order copy of a product's project ("data.qpb" in the pool): every picture reference
// points at the file its area job prepared, and no local path is written.
class ETOptimizeJobQpbFile : public ETOptimizeJob
{
    Q_OBJECT

public:
    ETOptimizeJobQpbFile(ETPhotoFunModel *model, const QList<ETOptimizeJobImageArea *> &imageAreaJobs,
                         const QList<ETOptimizeJobImageBackgroundArea *> &backgroundJobs);

    // Writes the copy; a copy that cannot be written fails the job.
    bool prepareHeavyStuff(bool useOriginalFiles) override;
    QList<QFileInfo> files() const override { return {}; }
    QString toOrderTxt(int *fileCounter, int *textCounter, int *pdfCounter) override;
    void buildZARO(QDomDocument &document, QDomElement parent, int *partCounter) override;

    // "data.qpb" in the pool folder, made unique on first call.
    QFileInfo copyFileInfo();

private:
    ETPhotoFunModel *m_model;
    QList<ETOptimizeJobImageArea *> m_imageAreaJobs;
    QList<ETOptimizeJobImageBackgroundArea *> m_backgroundJobs;
    std::optional<QFileInfo> m_copyFile;
};
