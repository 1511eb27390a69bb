/*
 * Builds the editor options in the constructor and moves their values between the widgets and
 * ETConfigEditor. readSettings() fills the widgets, edits stay in them, and applySettings() copies
 * them back and saves. Two fields depend on others: the grid spacing is enabled by the help-line
 * box, and the border colour by a width above zero. Signals keep these in step while the user
 * edits, and readSettings() sets both states itself.
 */
#include "ui/etpreferenceseditor.h"

#include "core/etconfigeditor.h"
#include "ui/etcoloredit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The order of the entries carries the meaning: index 0 keeps the frame and crops the picture,
// index 1 adapts the frame. readSettings() turns true into 1 and applySettings() turns 1 into
// true, so swapping the entries would invert the stored settings.
QComboBox *frameBehaviourBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    // The long entries must not widen the dialog; the open list shows them whole.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this size policy the width follows 20 characters plus the icon instead of the longest
    // entry.
    box->setMinimumContentsLength(20);
    box->addItem(ETPreferencesEditor::tr("Rahmengröße beibehalten und die Mitte des Bildes ausschneiden"));
    box->addItem(ETPreferencesEditor::tr("Layoutrahmen verändern, so dass das Bild den Rahmen optimal füllt"));
    return box;
}

} // namespace

ETPreferencesEditor::ETPreferencesEditor(QWidget *parent)
    : ETPreferencesTab(parent)
{
    // The tab holds one group box; a layout keeps it whole whatever the font size.
    auto *tabLayout = new QVBoxLayout(this);
    tabLayout->setContentsMargins(4, 4, 4, 4);
    auto *always = new QGroupBox(tr("Immer"), this);
    tabLayout->addWidget(always);
    tabLayout->addStretch();
    auto *column = new QVBoxLayout(always);
    // The dialog has a fixed size; tight spacing keeps every option of this tab in view.
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(3);

    m_helpLines = new QCheckBox(tr("Hilfsraster im Fotobuch-Editor anzeigen"), always);
    column->addWidget(m_helpLines);
    // Created without a parent; addLayout() below hands it to the column, which then owns it.
    auto *gridRow = new QHBoxLayout;
    gridRow->addWidget(new QLabel(tr("Abstand der Hilfslinien:"), always));
    m_gridSpacing = new QSpinBox(always);
    // The spin box clamps what it is given: a stored spacing of 0 is shown as 1, and the next
    // applySettings() stores 1.
    m_gridSpacing->setRange(1, 50);
    m_gridSpacing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    gridRow->addWidget(m_gridSpacing);
    gridRow->addWidget(new QLabel(tr("mm"), always));
    gridRow->addStretch();
    column->addLayout(gridRow);
    connect(m_helpLines, &QCheckBox::toggled, m_gridSpacing, &QWidget::setEnabled);

    m_optimization = new QCheckBox(tr("Automatische Bildkorrektur des Labors benutzen."), always);
    column->addWidget(m_optimization);
    auto *optimizationNote = new QLabel(tr("Diese Option ist sinnvoll, wenn Sie Bilder von Digitalkameras benutzen. "
                                           "Bei eingescannten Bildern wird sie besser ausgeschaltet"),
                                        always);
    optimizationNote->setWordWrap(true);
    column->addWidget(optimizationNote);

    auto *frames = new QGroupBox(tr("Verhalten, wenn Bilder in Rahmen eingefügt werden"), always);
    column->addWidget(frames);
    auto *grid = new QGridLayout(frames);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(3);
    // The column of the combo boxes takes the spare width, and the captions keep their own.
    grid->setColumnStretch(1, 1);
    grid->addWidget(new QLabel(tr("Fotobücher") + QStringLiteral(" :"), frames), 0, 0);
    m_fotoBookFrames = frameBehaviourBox(frames);
    grid->addWidget(m_fotoBookFrames, 0, 1);
    grid->addWidget(new QLabel(tr("Kalender") + QStringLiteral(" :"), frames), 1, 0);
    m_calendarFrames = frameBehaviourBox(frames);
    grid->addWidget(m_calendarFrames, 1, 1);

    auto *borderRow = new QHBoxLayout;
    borderRow->addWidget(new QLabel(tr("Rahmen um Bilder. Breite:"), frames));
    m_borderWidth = new QSpinBox(frames);
    // The unit is a tenth of a millimetre: 15 means 1.5 mm, and the upper limit of 1000 is 100 mm.
    m_borderWidth->setRange(0, 1000);
    borderRow->addWidget(m_borderWidth);
    auto *colorLabel = new QLabel(tr(" 1/10tel mm. Farbe:"), frames);
    borderRow->addWidget(colorLabel);
    m_borderColor = new ETColorEdit(frames);
    colorLabel->setBuddy(m_borderColor);
    borderRow->addWidget(m_borderColor);
    borderRow->addStretch();
    grid->addLayout(borderRow, 2, 0, 1, 2);
    connect(m_borderWidth, &QSpinBox::valueChanged, this, &ETPreferencesEditor::enableBorderColor);

    m_borderWarning =
        new QCheckBox(tr("Warnung, falls Bilder zu dicht am Seitenrand platziert wurden, unterdrücken."), frames);
    grid->addWidget(m_borderWarning, 3, 0, 1, 2);

    auto *books = new QGroupBox(tr("Nur Fotobücher"), frames);
    auto *booksLayout = new QVBoxLayout(books);
    booksLayout->setContentsMargins(5, 2, 5, 2);
    m_assistant = new QCheckBox(tr("Assistent beim Betreten des Editors automatisch starten"), books);
    booksLayout->addWidget(m_assistant);
    grid->addWidget(books, 4, 0, 1, 2);
}

// Width 0 means no border, so its colour cannot be edited; from 1 upward it can.
void ETPreferencesEditor::enableBorderColor(int width)
{
    m_borderColor->setEnabled(width > 0);
}

void ETPreferencesEditor::readSettings()
{
    ETConfigEditor *config = ETConfigEditor::instance();
    m_helpLines->setChecked(config->helpLines);
    m_gridSpacing->setValue(config->gridSpacing);
    // toggled is emitted just on a change. A new check box is off and the new spin box enabled, so
    // reading a stored "off" sends no signal and would leave the spacing editable without this
    // line.
    m_gridSpacing->setEnabled(config->helpLines);
    m_optimization->setChecked(config->defaultOptimization);
    m_fotoBookFrames->setCurrentIndex(config->adjustBoxesToFotos ? 1 : 0);
    m_calendarFrames->setCurrentIndex(config->adjustBoxesToCalendar ? 1 : 0);
    m_borderWidth->setValue(config->defaultBorderWidth);
    // Needed for the same reason: the spin box starts at 0, so reading a width of 0 emits no
    // valueChanged and the colour field would stay enabled.
    enableBorderColor(config->defaultBorderWidth);
    m_borderColor->setColor(config->defaultBorderColor);
    m_borderWarning->setChecked(config->dontShowAreaTooCloseToBorderWarning());
    m_assistant->setChecked(config->enableAssistant);
}

// The flag is not used here: a call takes over the widgets' values and saves them in either case.
void ETPreferencesEditor::applySettings(bool)
{
    ETConfigEditor *config = ETConfigEditor::instance();
    config->setHelpLines(m_helpLines->isChecked());
    config->gridSpacing = m_gridSpacing->value();
    config->adjustBoxesToFotos = m_fotoBookFrames->currentIndex() == 1;
    config->adjustBoxesToCalendar = m_calendarFrames->currentIndex() == 1;
    config->enableAssistant = m_assistant->isChecked();
    config->setDontShowAreaTooCloseToBorderWarning(m_borderWarning->isChecked());
    config->setDefaultOptimization(m_optimization->isChecked());
    // The colour is taken over even at width 0, when its field is disabled, so it is there again
    // once a border is switched on.
    config->defaultBorderColor = m_borderColor->color();
    config->defaultBorderWidth = m_borderWidth->value();
    // Must stay last: a value assigned after it would be changed in memory but not be part of this
    // save.
    config->save();
}
