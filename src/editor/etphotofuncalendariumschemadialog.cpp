/*
 * Edits the look and start of calendar grids on a working copy and writes it back when OK is
 * pressed. Opened for one grid, the dialog has a preview that holds the copy: each control's slot
 * fetches the parameters from it, changes one value and hands them back through
 * setWorkingParameters, which repaints. Opened for a document there is no preview, so the slots
 * return early and the start dates alone can change. okPressed then takes the old state, writes
 * grids and dates, takes the new state and records both as one undo step.
 */
#include "editor/etphotofuncalendariumschemadialog.h"

#include "calendar/etcalendariumcolorschemalistmodel.h"
#include "calendar/etcalendariumrenderer.h"
#include "calendar/etcommandcalendarstart.h"
#include "core/etapplicationconfig.h"
#include "document/etcommandmodel.h"
#include "document/etphotofunareageometry.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncalendariumdialog.h"
#include "ui/etstringlistmodel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStringListModel>

namespace {

// Number of entries before "0" in the font size list, so list index = step + 7: step 0 is index 7,
// step -7 is index 0 ("-70%"). It must change together with the list in createSchemaTab.
constexpr int kSchemaDialogSizeSteps = 7;

// Climbs from the area to its page, the page list and the document; a null at any stage, the area
// included, gives null.
ETPhotoFunModel *schemaDialogDocumentOf(const ETPhotoFunCalendarium *area)
{
    const ETPhotoFunPage *page = area ? area->parentPage() : nullptr;
    const ETPhotoFunPageListModel *pages = page ? page->model() : nullptr;
    return pages ? pages->document() : nullptr;
}

} // namespace

QDateEditYearDate::QDateEditYearDate(QWidget *parent)
    : QDateEdit(parent)
{
    // Set on the inner line edit, not on the date edit: a read-only QDateEdit would also refuse
    // its arrows and keys.
    lineEdit()->setReadOnly(true);
}

// The area must not be null, as its parameters are copied here. It is not owned and has to outlive
// the widget, because each paint reads its page and rectangle again.
ETPaintCalendariumArea::ETPaintCalendariumArea(ETPhotoFunCalendarium *area, QWidget *parent)
    : QWidget(parent)
    , m_area(area)
    , m_parameters(area->parameters())
{
}

void ETPaintCalendariumArea::setParameters(const ETCalendariumParameters &parameters)
{
    m_parameters = parameters;
    update();
}

void ETPaintCalendariumArea::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // A stand-in of the grid on the same page draws the working parameters, so the grid
    // itself and its page stay untouched until OK.
    ETPhotoFunCalendarium standIn(ETPhotoFunAreaGeometry(m_area->parentPage(), m_area->positionRect(), 0), m_parameters);
    QPainter painter(this);
    standIn.renderer()->paint(&painter, rect(), 1, 0, QDate());
}

// For one grid. m_document stays null here, and okPressed finds the document through the preview's
// area instead.
ETPhotoFunCalendariumSchemaDialog::ETPhotoFunCalendariumSchemaDialog(ETPhotoFunCalendarium *area)
    : ETTabDialog(nullptr, QString(), tr("OK"), ETTabDialog::SameTypeCheckBox)
    , m_noFont(tr(" - - - - - - - - - - "))
{
    setWindowTitle(tr("Kalender Einstellungen"));
    // Must exist before the tabs: createSchemaTab reads its parameters and createGeneralTab checks
    // it to decide on the columns field.
    m_preview = new ETPaintCalendariumArea(area, this);
    const ETPhotoFunModel *document = schemaDialogDocumentOf(area);
    addTab(createSchemaTab(), tr("Schema"));
    addTab(createGeneralTab(document ? document->startDate() : QDate::currentDate()), tr("Allgemein"));
    const ETPhotoFunPage *page = area->parentPage();
    // A grid on the front cover cannot pass its settings on to others; a grid without a page
    // leaves the box enabled.
    setSameTypeCheckBoxEnabled(!(page && page->isFrontCover()));
    resize(600, 540);
}

// For a whole document, which must not be null. The preview and the schema tab's controls stay
// null, so code shared by both modes has to test m_preview first.
ETPhotoFunCalendariumSchemaDialog::ETPhotoFunCalendariumSchemaDialog(ETPhotoFunModel *document)
    : ETTabDialog(nullptr, QString(), tr("OK"), ETTabDialog::SameTypeCheckBox)
    , m_document(document)
    , m_noFont(tr(" - - - - - - - - - - "))
{
    setWindowTitle(tr("Kalender Einstellungen"));
    addTab(createGeneralTab(document->startDate()), tr("Allgemein"));
    setSameTypeCheckBoxEnabled(false);
    resize(600, 540);
}

QWidget *ETPhotoFunCalendariumSchemaDialog::createSchemaTab()
{
    const ETCalendariumParameters parameters = m_preview->parameters();
    auto *tab = new QWidget(this);
    auto *grid = new QGridLayout(tab);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(10);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(2, 1);
    // The layout moves the preview from the dialog into this tab, across all four columns; row 0
    // has the stretch, so it takes the spare height.
    grid->addWidget(m_preview, 0, 0, 1, 4);

    m_schema = new QComboBox(tab);
    m_schema->setModel(ETCalendariumColorSchemaListModel::instance());
    m_schema->setCurrentIndex(ETCalendariumColorSchemaListModel::instance()->indexOfSchema(parameters.colorSchemaName()));
    grid->addWidget(new QLabel(tr("Schema"), tab), 1, 0);
    grid->addWidget(m_schema, 1, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Wählen Sie das passende Schema aus"), tab), 1, 3);

    m_font = new QComboBox(tab);
    auto *fonts = new ETStringListModel(m_font);
    fonts->setFontFamilies();
    fonts->addEntry(true, m_noFont);
    m_font->setModel(fonts);
    const QModelIndex font = fonts->indexOf(parameters.fontName());
    // Row 0 stands for "no common font" and is also shown when the stored font is not in the list.
    // That name stays in the working parameters until the user picks another entry.
    m_font->setCurrentIndex(parameters.fontName().isEmpty() || !font.isValid() ? 0 : font.row());
    grid->addWidget(new QLabel(tr("Schriftart"), tab), 2, 0);
    grid->addWidget(m_font, 2, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Schriftart für alle Zellen übernehmen"), tab), 2, 3);

    m_fontSize = new QComboBox(tab);
    m_fontSize->setModel(new QStringListModel(
        QStringLiteral("-70%,-60%,-50%,-40%,-30%,-20%,-10%,0,+10%,+20%,+30%,+40%,+50%,+60%,+70%,+80%,+100%,+120%,"
                       "+160%,+200%")
            .split(QLatin1Char(',')),
        m_fontSize));
    // A step of -8, below the list, shows as -10 %.
    const int step = parameters.fontSize() == -8 ? -1 : parameters.fontSize();
    // Steps are list positions, not tenths of a percent value: step 3 gives index 10 ("+30%"), but
    // step 9 gives index 16 ("+100%") and step 12 the last one, 19 ("+200%"). A step outside -7 to
    // 12 leaves the box without a selection.
    m_fontSize->setCurrentIndex(step >= -kSchemaDialogSizeSteps && step <= 12 ? step + kSchemaDialogSizeSteps : -1);
    grid->addWidget(new QLabel(tr("Schriftgröße"), tab), 3, 0);
    grid->addWidget(m_fontSize, 3, 1);
    grid->addWidget(new QLabel(tr("Schriftgröße für alle Zellen übernehmen"), tab), 3, 3);
    // The spelling, grid and colours of every calendar grid of the document.
    auto *details = new QPushButton(tr("Weitere Einstellungen ..."), tab);
    connect(details, &QPushButton::clicked, this, &ETPhotoFunCalendariumSchemaDialog::showDetailDialog);
    grid->addWidget(details, 4, 1);

    // Connected only now: choosing the initial entries changes nothing.
    connect(m_schema, &QComboBox::currentTextChanged, this,
            &ETPhotoFunCalendariumSchemaDialog::currentIndexChangedSchemaComboBox);
    connect(m_font, &QComboBox::currentTextChanged, this,
            &ETPhotoFunCalendariumSchemaDialog::currentIndexChangedFontComboBox);
    // Listens to the index, not the text, because the step is worked out from the position.
    connect(m_fontSize, &QComboBox::currentIndexChanged, this,
            &ETPhotoFunCalendariumSchemaDialog::currentIndexChangedFontSizeComboBox);
    return tab;
}

// Builds the start fields and, for one kind of grid, the columns field. Both date edits hold a
// complete date of which they show one part; okPressed takes the month from one and the year from
// the other.
QWidget *ETPhotoFunCalendariumSchemaDialog::createGeneralTab(const QDate &start)
{
    auto *tab = new QWidget(this);
    auto *grid = new QGridLayout(tab);
    grid->setContentsMargins(40, 40, 40, 40);
    grid->setSpacing(10);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);

    const auto dateEdit = [tab, &start](const QString &format) {
        auto *edit = new QDateEditYearDate(tab);
        // Month names in the program's language, whatever the system's locale.
        edit->setLocale(ETApplicationConfig::instance()->locale());
        edit->setDisplayFormat(format);
        edit->setDateRange(QDate(1900, 1, 1), QDate(2200, 1, 1));
        // A document without a valid start date begins with today's.
        edit->setDate(start.isValid() ? start : QDate::currentDate());
        return edit;
    };
    m_startMonth = dateEdit(QStringLiteral("MMMM"));
    m_startYear = dateEdit(QStringLiteral("yyyy"));
    grid->addWidget(new QLabel(tr("Startmonat:"), tab), 0, 0);
    grid->addWidget(m_startMonth, 0, 1);
    grid->addWidget(new QLabel(tr("Startjahr:"), tab), 1, 0);
    grid->addWidget(m_startYear, 1, 1);
    auto *explanation = new QLabel(tr("Bitte wählen Sie einen Monat aus, ab dem der Kalender gültig ist. Das Jahr umfasst "
                                      "dann den festgelegten Monat und die folgenden 11 Monate."),
                                   tab);
    explanation->setWordWrap(true);
    grid->addWidget(explanation, 0, 2, 3, 1, Qt::AlignTop | Qt::AlignHCenter);

    // Other layout types, and the dialog for a whole document, leave m_columns null.
    if (m_preview && m_preview->area()->parameters().layoutType() == 4) {
        grid->addWidget(new QLabel(tr("Anzahl Spalten:"), tab), 3, 0);
        m_columns = new QLineEdit(m_preview->parameters().extraInformation(), tab);
        // The mask allows one digit but does not demand it, so the field may be emptied and
        // textChangedRows has to accept an empty text.
        m_columns->setInputMask(QStringLiteral("9"));
        grid->addWidget(m_columns, 3, 1);
        // Connected after text and mask are set, so filling the field does not touch the working
        // parameters.
        connect(m_columns, &QLineEdit::textChanged, this, &ETPhotoFunCalendariumSchemaDialog::textChangedRows);
    }
    return tab;
}

// Common end of the change slots. The area is not written here, which is what lets Cancel drop the
// changes.
void ETPhotoFunCalendariumSchemaDialog::setWorkingParameters(const ETCalendariumParameters &parameters)
{
    if (m_preview)
        m_preview->setParameters(parameters);
    update();
}

// Replaces the colours and keeps the font, size and columns chosen so far. A name the list does
// not know changes nothing.
void ETPhotoFunCalendariumSchemaDialog::currentIndexChangedSchemaComboBox(const QString &name)
{
    const ETCalendariumColorSchema *schema = ETCalendariumColorSchemaListModel::instance()->findSchema(name);
    if (!schema || !m_preview)
        return;
    ETCalendariumParameters parameters = m_preview->parameters();
    parameters.colors() = *schema;
    setWorkingParameters(parameters);
}

void ETPhotoFunCalendariumSchemaDialog::currentIndexChangedFontComboBox(const QString &text)
{
    if (!m_preview)
        return;
    ETCalendariumParameters parameters = m_preview->parameters();
    // The placeholder entry is stored as an empty name, matching how createSchemaTab selects row 0
    // for an empty one.
    parameters.setFontName(text == m_noFont ? QString() : text);
    setWorkingParameters(parameters);
}

// Reverses the mapping of createSchemaTab: "+30%" at index 10 becomes step 3. A negative index
// means no selection and is ignored.
void ETPhotoFunCalendariumSchemaDialog::currentIndexChangedFontSizeComboBox(int index)
{
    if (!m_preview || index < 0)
        return;
    ETCalendariumParameters parameters = m_preview->parameters();
    parameters.setFontSize(index - kSchemaDialogSizeSteps);
    setWorkingParameters(parameters);
}

void ETPhotoFunCalendariumSchemaDialog::textChangedRows(const QString &text)
{
    if (!m_preview)
        return;
    ETCalendariumParameters parameters = m_preview->parameters();
    parameters.setExtraInformation(text);
    setWorkingParameters(parameters);
}

// The detail dialog is given the area itself, not the working parameters. After its OK the preview
// therefore takes over the area's parameters, replacing choices made here.
void ETPhotoFunCalendariumSchemaDialog::showDetailDialog()
{
    if (!m_preview)
        return;
    close();
    ETPhotoFunCalendariumDialog detail(m_preview->area());
    if (detail.exec() == QDialog::Accepted)
        m_preview->setParameters(m_preview->area()->parameters());
}

void ETPhotoFunCalendariumSchemaDialog::okPressed()
{
    // One of the two is set by either constructor: m_document, or else the preview with its area.
    ETPhotoFunModel *document = m_document ? m_document : schemaDialogDocumentOf(m_preview->area());
    // Always the first of the month: March in one edit and 2025 in the other give 1 March 2025,
    // whatever day the edits hold.
    const QDate start(m_startYear->date().year(), m_startMonth->date().month(), 1);
    // The memento and both dates must be taken before the first change below, or undo would return
    // to the new state.
    ETMementoPtr before = document ? document->createMemento() : nullptr;
    const QDate startBefore = document ? document->startDate() : QDate();
    const QDate secondBefore = document ? document->secondDate() : QDate();

    if (m_preview) {
        ETPhotoFunCalendarium *area = m_preview->area();
        const ETCalendariumParameters working = m_preview->parameters();
        area->setParameters(working, true);
        QList<ETPhotoFunCalendarium *> candidates = ETPhotoFunCalendariumDialog::documentCalendarAreas(area);
        for (ETPhotoFunCalendarium *candidate : std::as_const(candidates)) {
            // Without the same-type box, only grids on the edited grid's page go on to the layout
            // check.
            if (!applyToSameType() && candidate->parentPage() != area->parentPage())
                continue;
            if (candidate->parameters().layoutType() != area->parameters().layoutType())
                continue;
            ETCalendariumParameters copy = working;
            // Each grid keeps its own month offset: one with offset 5 still has 5 after taking
            // over the rest from a grid with offset 0. Without this line all of them would end up
            // on the same month.
            copy.setMonthOffset(candidate->parameters().monthOffset());
            candidate->setParameters(copy, false);
        }
    }
    if (document) {
        document->setStartDate(start);
        // Last day of the twelve months: a start of 1 March 2025 gives 28 February 2026.
        document->setSecondDate(start.addYears(1).addDays(-1));
    }

    if (document) {
        const QString text = tr("Calendarium ändern");
        ETUndoManager *undo = ETUndoManager::instance();
        undo->beginMacro(text);
        // The second memento is taken here, after grids and dates have been written, so it holds
        // the finished state.
        undo->push(new ETCommandModifyModel(text, before, document->createMemento(), false));
        // Gets the dates from before; the new ones are already in the document. The macro joins
        // both commands, so one undo reverts grids and start together.
        undo->push(new ETCommandCalendarStart(text, document, startBefore, secondBefore));
        undo->endMacro(text);
    }
    ETTabDialog::okPressed();
}
