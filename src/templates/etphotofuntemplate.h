#pragma once

#include "templates/etphotofuntemplateareadefinition.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

// A page layout: a background, a set of slots, or both, in tenths of a millimetre.
// Templates are never parented; they live as long as the program.
class ETPhotoFunTemplate : public QObject
{
    Q_OBJECT
public:
    ETPhotoFunTemplate();
    ~ETPhotoFunTemplate() override;

    // Slots in document order.
    const QList<ETPhotoFunTemplateAreaDefinition> &areaDefinitions() const { return m_areaDefinitions; }
    void addAreaDefinition(const ETPhotoFunTemplateAreaDefinition &area);
    void clearAreas();
    int areaCount(int type) const;
    // Slots of type 2 (image).
    int imageAreaCount() const { return areaCount(2); }

    // "name" and "product" (the order-text TYPE of the product the template belongs to).
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString productTypeName() const { return m_productTypeName; }
    void setProductTypeName(const QString &name) { m_productTypeName = name; }

    // Slot coordinates of the template file are multiplied by it; the total size is not.
    int zoomFactor() const { return m_zoomFactor; }
    void setZoomFactor(int factor) { m_zoomFactor = factor; }

    // Invalid until the template file gives a "total" size.
    QSize totalSize() const { return m_totalSize; }
    void setTotalSize(const QSize &size) { m_totalSize = size; }

    // Template kind bits ("type"): 1 card or frame, 4 photo book, 8 gift, 256 calendar, ...
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }

private:
    QList<ETPhotoFunTemplateAreaDefinition> m_areaDefinitions;
    int m_zoomFactor = 1;
    QSize m_totalSize;
    int m_type = 1;
    QString m_name;
    QString m_productTypeName;
};
