/*
 * Couples a set of calendar parameters with a renderer chosen by their layout type. The renderer
 * is tied to that type, so whoever changes the type has to call createRenderer() afterwards; the
 * constructors, setParameters() and applyMemento() keep to this. The dates are not stored here but
 * read from the parent page at each call. Editing goes through one hook shared by all grids, which
 * lets the dialog live outside this class.
 */
#include "document/etphotofuncalendarium.h"

#include "calendar/etcalendariumrenderermonthonly.h"
#include "calendar/etcalendariumrendereronecolumnperweek.h"
#include "calendar/etcalendariumrendereronedayperrow.h"
#include "calendar/etcalendariumrendereronerow.h"
#include "calendar/etcalendariumrendereroneweekperrow.h"
#include "calendar/etcalendariumrenderertwoweeksperrow.h"
#include "calendar/etcalendariumrendereryear.h"
#include "calendar/etcalendariumrendereryearonly.h"
#include "core/etplatformindependent.h"
#include "core/etsafefile.h"
#include "core/etuserquestions.h"
#include "core/etxmlhelpers.h"
#include "document/etmementoarea.h"
#include "document/etphotofunpage.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>

namespace {

ETPhotoFunCalendarium::SchemaDialogHook &calendariumSchemaDialogHook()
{
    // A local static is built on first use, so the hook can be installed during the start of the
    // program whatever the order of initialisation.
    static ETPhotoFunCalendarium::SchemaDialogHook hook;
    return hook;
}

ETCalendariumRenderer *calendariumRendererFor(int layoutType, ETPhotoFunCalendarium *area)
{
    switch (layoutType) {
    case 1:
        return new ETCalendariumRendererOneWeekPerRow(area);
    case 2:
        return new ETCalendariumRendererTwoWeeksPerRow(area);
    case 4:
        return new ETCalendariumRendererOneDayPerRow(area);
    case 5:
        return new ETCalendariumRendererOneColumnPerWeek(area);
    case 6:
        return new ETCalendariumRendererYear(area);
    case 7:
        return new ETCalendariumRendererYearOnly(area);
    case 8:
        return new ETCalendariumRendererOneRow(area);
    // Layout type 3 and unknown values also end here, so the result is never null.
    default:
        return new ETCalendariumRendererMonthOnly(area);
    }
}

} // namespace

ETPhotoFunCalendarium::ETPhotoFunCalendarium(ETPhotoFunPage *page, const QRect &rect, int rotation,
                                             const ETCalendariumParameters &parameters)
    : ETPhotoFunAbstractTextArea(page, rect, rotation, true)
    , m_font(QStringLiteral("Arial"), 12)
    , m_parameters(parameters)
{
    // Runs in the body because the choice of renderer reads m_parameters, which has to be set
    // first.
    createRenderer();
}

ETPhotoFunCalendarium::ETPhotoFunCalendarium(const ETPhotoFunAreaGeometry &geometry,
                                             const ETCalendariumParameters &parameters)
    : ETPhotoFunAbstractTextArea(geometry, true)
    , m_font(QStringLiteral("Arial"), 12)
    , m_parameters(parameters)
{
    createRenderer();
}

// Defined here because the header only declares ETCalendariumRenderer, and the unique_ptr needs
// the complete type to delete it.
ETPhotoFunCalendarium::~ETPhotoFunCalendarium() = default;

bool ETPhotoFunCalendarium::startEditing()
{
    // The answer stays true even if no dialog is installed and editContent() merely logs that.
    editContent();
    return true;
}

void ETPhotoFunCalendarium::editContent()
{
    const SchemaDialogHook &dialog = calendariumSchemaDialogHook();
    if (!dialog) {
        qWarning() << "ETPhotoFunCalendarium::editContent: no calendar settings dialog here";
        return;
    }
    dialog(this);
}

bool ETPhotoFunCalendarium::isQualityOk() const
{
    const QSize wanted = defaultSize();
    const QSize size = positionRect().size();
    // Both directions have to suffice: with 400 x 400 wanted, 400 x 400 passes and 500 x 399 does
    // not.
    return size.width() >= wanted.width() && size.height() >= wanted.height();
}

bool ETPhotoFunCalendarium::isEmpty() const
{
    return false;
}

bool ETPhotoFunCalendarium::isCalendarium() const
{
    return true;
}

ETMementoPtr ETPhotoFunCalendarium::createMemento()
{
    // Without a page the date is null, and year and month are recorded as 0.
    const QDate month = date();
    auto memento = std::make_shared<ETMementoCalendarium>(this, position(), parentPage(), isResizable(), month.year(),
                                                          month.month(), m_parameters);
    memento->setBorder(borderWidth(), borderColor());
    return memento;
}

void ETPhotoFunCalendarium::applyMemento(const ETMemento *memento)
{
    const auto *calendarium = dynamic_cast<const ETMementoCalendarium *>(memento);
    if (!calendarium)
        return;
    ETPhotoFunAbstractTextArea::applyMemento(memento);
    // The base lowers z by 0.1 for the renumbering to place the area; grids are never
    // renumbered, so they take the recorded z back, or every undo would sink them further.
    setZPosition(calendarium->position().zPosition(), false);
    // The parameters come before createRenderer(), which takes the layout type from them.
    m_parameters = calendarium->parameters();
    createRenderer();
    notifyChange();
}

int ETPhotoFunCalendarium::areaType() const
{
    return CalendariumType;
}

bool ETPhotoFunCalendarium::isDeletable() const
{
    return false;
}

QSize ETPhotoFunCalendarium::defaultSize() const
{
    // The fallback matters until the constructor has stored the first renderer.
    return m_renderer ? m_renderer->size() : QSize(400, 400);
}

QString ETPhotoFunCalendarium::text() const
{
    return QString();
}

void ETPhotoFunCalendarium::setParameters(const ETCalendariumParameters &parameters, bool recreateRenderer)
{
    // Remembered because the assignment below overwrites it. A grid of type 4 given parameters of
    // type 6 without a new renderer takes all the other values but goes back to 4, matching the
    // renderer it still has.
    const int layoutType = m_parameters.layoutType();
    m_parameters = parameters;
    if (recreateRenderer)
        createRenderer();
    else
        m_parameters.setLayoutType(layoutType);
    notifyChange();
}

void ETPhotoFunCalendarium::createRenderer()
{
    // The new renderer is built before the old one is deleted. Pointers obtained earlier from
    // renderer() are invalid afterwards.
    m_renderer.reset(calendariumRendererFor(m_parameters.layoutType(), this));
}

void ETPhotoFunCalendarium::setFont(const QFont &font)
{
    m_font = font;
    contentChanged();
}

// This and the three methods below return a null date when the area has no page, so callers should
// check isValid().
QDate ETPhotoFunCalendarium::date() const
{
    const ETPhotoFunPage *page = parentPage();
    return page ? page->calendarDate() : QDate();
}

QDate ETPhotoFunCalendarium::endDate() const
{
    const ETPhotoFunPage *page = parentPage();
    return page ? page->secondCalendarDate() : QDate();
}

QDate ETPhotoFunCalendarium::calendarStartDate() const
{
    const ETPhotoFunPage *page = parentPage();
    return page ? page->startDate() : QDate();
}

QDate ETPhotoFunCalendarium::calendarEndDate() const
{
    const ETPhotoFunPage *page = parentPage();
    return page ? page->secondDate() : QDate();
}

void ETPhotoFunCalendarium::setSchemaDialogHook(SchemaDialogHook hook)
{
    // Replaces the hook for every grid in the program; an empty function turns editing off again.
    calendariumSchemaDialogHook() = std::move(hook);
}

QString ETPhotoFunCalendarium::layoutTemplateFile()
{
    const QString folder = ETPlatformIndependent::userDataDirectory();
    // Without this check an empty folder would give a bare file name, relative to the current
    // directory.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("CalenderTemplate.xml"));
}

void ETPhotoFunCalendarium::SaveCalendariumParametersToFile()
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("calendararea"));
    document.appendChild(root);
    const QRect rect = positionRect();
    root.setAttribute(QStringLiteral("width"), rect.width());
    root.setAttribute(QStringLiteral("height"), rect.height());
    m_parameters.writeLayout(root);

    const QString file = layoutTemplateFile();
    ETWriteFailure failure;
    // An empty path skips the writing altogether. Failures are logged, and the user is warned as
    // well when the writer has filled in the failure.
    if (file.isEmpty() || !saveXmlDocument(document, QFileInfo(file), &failure)) {
        qWarning() << "ETPhotoFunCalendarium: could not write the layout template" << file;
        if (failure.failed())
            ETUserQuestions::instance()->warnWriteFailed(failure);
    }
}

void ETPhotoFunCalendarium::EditCalendarium()
{
    editContent();
}
