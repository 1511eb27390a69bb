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

    // The background picture ("filename"); empty for a template without one.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }
    // The page types the template is made for ("pagetype"), a mask.
    int pageType() const { return m_pageType; }
    void setPageType(int mask) { m_pageType = mask; }
    // Its spine, cover, foil, calendar-cover, cromolinen or leather page types.
    bool isCoverTemplate() const { return (m_pageType & 0xf4f) != 0; }
    // The content type it contributes to a page ("backgroundType").
    int backgroundType() const { return m_backgroundType; }
    void setBackgroundType(int contentType) { m_backgroundType = contentType; }
    // "islocked": the areas of a page carrying it cannot be changed.
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    bool doNotCenter() const { return m_doNotCenter; }
    void setDoNotCenter(bool doNotCenter) { m_doNotCenter = doNotCenter; }
    // The print-quality rating's reference and step factors; 0 when unset.
    double initialQualityFactor() const { return m_initialQualityFactor; }
    void setInitialQualityFactor(double factor) { m_initialQualityFactor = factor; }
    double qualityDegression() const { return m_qualityDegression; }
    void setQualityDegression(double factor) { m_qualityDegression = factor; }

    // Multi-page contents: the chain of templates laid on consecutive pages, or on the same
    // page ("stayonpage").
    ETPhotoFunTemplate *previousTemplate() const { return m_previousTemplate; }
    ETPhotoFunTemplate *nextTemplate() const { return m_nextTemplate; }
    // Makes the template the next of this one and this one its previous.
    void setNextTemplate(ETPhotoFunTemplate *next);
    bool stayOnPage() const { return m_stayOnPage; }
    void setStayOnPage(bool stay) { m_stayOnPage = stay; }

private:
    QList<ETPhotoFunTemplateAreaDefinition> m_areaDefinitions;
    int m_zoomFactor = 1;
    QSize m_totalSize;
    int m_type = 1;
    QString m_name;
    QString m_productTypeName;
    QString m_fileName;
    int m_pageType = 0;
    int m_backgroundType = 1;
    bool m_locked = false;
    bool m_doNotCenter = false;
    double m_initialQualityFactor = 0;
    double m_qualityDegression = 0;
    ETPhotoFunTemplate *m_previousTemplate = nullptr;
    ETPhotoFunTemplate *m_nextTemplate = nullptr;
    bool m_stayOnPage = false;
};
