#pragma once

#include "calendar/etcalendariumparameters.h"
#include "document/etphotofunabstracttextarea.h"

#include <QDate>
#include <QFont>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class ETCalendariumRenderer;

// The calendar grid of a page: its parameters and the renderer of their layout, which
// draws the month of the page. The user may edit its settings but never delete it, and it
// is never empty. Its print quality is good while it is at least as large as its renderer
// wants.
class ETPhotoFunCalendarium : public ETPhotoFunAbstractTextArea
{
    Q_OBJECT

public:
    // Both editable, font "Arial" 12, the renderer of the parameters' layout.
    ETPhotoFunCalendarium(ETPhotoFunPage *page, const QRect &rect, int rotation,
                          const ETCalendariumParameters &parameters);
    ETPhotoFunCalendarium(const ETPhotoFunAreaGeometry &geometry, const ETCalendariumParameters &parameters);
    ~ETPhotoFunCalendarium() override;

    // Both open the settings dialog; startEditing answers true.
    bool startEditing() override;
    void editContent() override;
    // The rectangle is at least as wide and as high as the default size.
    bool isQualityOk() const override;
    bool isEmpty() const override;
    bool isCalendarium() const override;
    ETMementoPtr createMemento() override;
    // The base's restore, then the memento's parameters with a renderer for their layout.
    // The recorded month is not applied: the page's month follows from the document. The
    // recorded z is restored exactly, since grids are never renumbered.
    void applyMemento(const ETMemento *memento) override;
    int areaType() const override;
    bool isDeletable() const override;
    // The renderer's preferred size.
    QSize defaultSize() const override;
    // A grid has no text.
    QString text() const override;

    ETCalendariumParameters parameters() const { return m_parameters; }
    // Takes the parameters and notifies. Without recreating the renderer the grid keeps its
    // present layout type, so that its renderer stays the right one.
    void setParameters(const ETCalendariumParameters &parameters, bool recreateRenderer);
    ETCalendariumRenderer *renderer() const { return m_renderer.get(); }
    // A new renderer for the present layout type replaces the old one.
    void createRenderer();
    QFont font() const { return m_font; }
    void setFont(const QFont &font);

    // The months from the page and its document; null dates without them.
    QDate date() const;
    QDate endDate() const;
    QDate calendarStartDate() const;
    QDate calendarEndDate() const;

    // The settings dialog belongs to the calendar grid's dialogs, which install themselves
    // here; without one, editing opens nothing. Tests put a recorder in.
    using SchemaDialogHook = std::function<void(ETPhotoFunCalendarium *)>;
    static void setSchemaDialogHook(SchemaDialogHook hook);
    // "CalenderTemplate.xml" in the per-user data directory; empty without one.
    static QString layoutTemplateFile();

public slots:
    // Writes the grid's size and parameters as a layout template "calendararea" to
    // layoutTemplateFile(); a file that cannot be written is only logged.
    void SaveCalendariumParametersToFile();
    void EditCalendarium();

private:
    QFont m_font;
    ETCalendariumParameters m_parameters;
    std::unique_ptr<ETCalendariumRenderer> m_renderer;
};
