#pragma once

#include "items/etorderableitem.h"

#include <QFileInfo>

#include <memory>

class ETImageData;

// One picture file as the program sees it: an orderable item with its file facts. For now
// its pixels are read straight from the current file; the photo-print products it can be
// ordered with come with the product kinds, so until then it accepts no product.
class ETImage : public ETOrderableItem
{
    Q_OBJECT

public:
    // id -1 takes the next id of the temporary pool.
    explicit ETImage(const QFileInfo &file, int id = -1);
    ~ETImage() override;

    ETImageData *imageData() const { return m_data.get(); }
    // The current file: the original, or the pool copy after a copy.
    QFileInfo fileInfo() const;
    QString suffix() const;

    bool containsId(int id) const override;
    // Puts the file into the pool once; true while the copy stands (or is under way).
    bool copyToPool(bool inBackground) override;
    QImage fullImage() override;
    QImage scaledImage(const QSize &size) override;
    QString pictureFile() const override;
    bool isImage() const override;

    bool acceptsProduct(ETProductAbstract *product) override;
    bool isValid() override;
    bool supportsKeyAccount(int keyAccountId) override;
    void writeOrderXml(QDomDocument &document, QDomNode parent, int quantity, ETProductAbstract *product,
                       int position) override;
    double resolutionRatio(ETProductAbstract *product) override;

    // The attributes of the photo's "part" element of an order position.
    virtual void writeOrderPart(QDomDocument &document, QDomElement part, int partId);

    // The picture in the file fitted into the size with the aspect ratio kept (an invalid
    // size reads it whole); a null image when it cannot be read. Safe on any thread.
    static QImage readFitted(const QString &file, const QSize &size);

protected:
    void createIcon() override;

private:
    std::unique_ptr<ETImageData> m_data;
};
