/*
 * Gives calendar tests a paint target that keeps the text and lines sent to it, so drawing can be
 * checked without comparing pixels. A QPainter opened on the device asks it for its engine, and
 * the engine appends what it receives to two lists that the test reads through engine(). Nothing
 * here clears the lists, so painting again on the same device adds to the earlier records.
 */
#pragma once

#include "applicationlocale.h"
#include "core/etapplicationconfig.h"
#include "core/etplatformindependent.h"

#include <QFont>
#include <QLineF>
#include <QList>
#include <QLocale>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <QTextItem>

namespace CalendarTest {

// The shipped schemas and names serve every calendar test; set before any calendar list is
// first read.
inline void useShippedResources()
{
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
}

using LumoTest::ApplicationLocale;

struct DrawnText {
    QPointF position;
    QString text;
    QFont font;
};

// A paint engine that draws nothing and remembers every text and line given to it.
class RecordingEngine : public QPaintEngine
{
public:
    // AllFeatures tells QPainter that the engine copes with everything itself, so the painter does
    // not emulate features and break calls up into other primitives.
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // Painter state is dropped, the transform included, so positions are recorded just as they
    // reach the engine.
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawLines(const QLineF *lines, int count) override
    {
        // The parameter hides the member of the same name, hence this->.
        for (int i = 0; i < count; ++i)
            this->lines.append(lines[i]);
    }
    void drawTextItem(const QPointF &position, const QTextItem &item) override
    {
        // A QTextItem is valid just for the duration of the call, so its text and font are copied
        // out.
        texts.append({position, item.text(), item.font()});
    }
    Type type() const override { return QPaintEngine::User; }

    QList<DrawnText> texts;
    QList<QLineF> lines;
};

// A page of 200 dots per inch that records what is painted on it.
class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(int width = 4000, int height = 4000)
        : m_width(width)
        , m_height(height)
    {
    }
    // QPaintDevice declares this const but wants a non-const engine, which is why m_engine is
    // mutable.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    RecordingEngine &engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_width;
        case PdmHeight:
            return m_height;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // Font sizes in points follow from this: 36 points become 36 * 200 / 72 = 100 pixels.
            return 200;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The scaled query expects the ratio multiplied by this factor, so the bare factor
            // means a ratio of 1.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    int m_width;
    int m_height;
    mutable RecordingEngine m_engine;
};

} // namespace CalendarTest
