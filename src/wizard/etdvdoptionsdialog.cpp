/*
 * Builds a two-tab dialog and copies values between its widgets and the ETDVDOptions object passed
 * in. The constructor creates both pages before it calls initWidgets(), which reaches into the
 * widgets made there. From then on edits stay in the widgets until applyButtonPressed runs save().
 * The options are held by a bare pointer and must therefore outlive the dialog.
 */
#include "wizard/etdvdoptionsdialog.h"

#include "core/etappearancefactory.h"
#include "core/etapplicationconfig.h"
#include "core/etplatformindependent.h"
#include "order/etdvdoptions.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

ETDVDOptionsDialog::ETDVDOptionsDialog(ETDVDOptions *options)
    : ETTabDialog(nullptr, QString(), tr("OK"), ETTabDialog::HelpButton)
    , m_options(options)
    , m_sortButtons(new QButtonGroup(this))
{
    setWindowTitle(tr("Vistrel DVD Einstellungen"));
    addTab(createDvdPage(), tr("DVD"));
    addTab(createSortPage(), tr("Sortierung"));
    applyDialogColors(this);
    initWidgets();
    connect(this, &ETTabDialog::applyButtonPressed, this, &ETDVDOptionsDialog::save);
}

QWidget *ETDVDOptionsDialog::createDvdPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(tr("Titel der DVD:"), page), 0, 0);
    m_title = new QLineEdit(page);
    m_title->setObjectName(QStringLiteral("dvdTitle"));
    m_title->setMaxLength(32);
    grid->addWidget(m_title, 0, 1, 1, 3);

    grid->addWidget(new QLabel(tr("Anzeigedauer der einzelnen Bilder:"), page), 2, 0, 1, 2);
    m_seconds = new QSpinBox(page);
    m_seconds->setObjectName(QStringLiteral("dvdSeconds"));
    m_seconds->setRange(1, 60);
    // The size hint depends on the widest text of the range, so the range has to be set first.
    m_seconds->setFixedSize(m_seconds->sizeHint());
    grid->addWidget(m_seconds, 2, 2);
    grid->addWidget(new QLabel(tr("Sekunden."), page), 2, 3, Qt::AlignLeft);

    grid->addWidget(new QLabel(tr("Musik/Effekte:"), page), 3, 0);
    m_style = new QComboBox(page);
    m_style->setObjectName(QStringLiteral("dvdStyle"));
    m_style->addItems(ETDVDOptions::styleNames());
    grid->addWidget(m_style, 3, 1, 1, 3);

    grid->addWidget(new QLabel(tr("<qt><i>Weitere Informationen und Demos finden Sie </i></qt>"), page), 5, 0, 1, 3,
                    Qt::AlignRight);
    auto *info = new QPushButton(tr("Im Internet"), page);
    info->setObjectName(QStringLiteral("dvdInfo"));
    connect(info, &QPushButton::clicked, this, &ETDVDOptionsDialog::showInfo);
    grid->addWidget(info, 5, 3);

    // Row 1 holds no widget and takes the spare height: the title stays at the top and the other
    // rows move to the bottom. Column 3 takes the spare width, which widens the title and style
    // fields spanning it.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return page;
}

QWidget *ETDVDOptionsDialog::createSortPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    auto *question = new QLabel(tr("Wie sollen die Bilder auf der DVD sortiert werden?"), page);
    question->setWordWrap(true);
    layout->addWidget(question);
    layout->addStretch(1);
    const struct {
        int id;
        QString text;
    } orders[] = {
        {ETDVDOptions::ByCaptureDate, tr("Nach Datum der Aufnahme (chronologisch).")},
        {ETDVDOptions::ByFileName, tr("Nach Dateiname (alphabetisch).")},
        {ETDVDOptions::BasketOrder, tr("In der Reihenfolge, in der die Motive in der Bestellung liegen. (manuell).")},
    };
    for (const auto &order : orders) {
        auto *button = new QRadioButton(order.text, page);
        // The sort order itself serves as the button's id. That lets initWidgets() find the button
        // with button() and save() store checkedId() without a table between them.
        m_sortButtons->addButton(button, order.id);
        layout->addWidget(button);
    }
    // Together with the stretch of 1 above the buttons this splits spare height one to three: of
    // 40 spare pixels, 10 go above and 30 below.
    layout->addStretch(3);
    return page;
}

void ETDVDOptionsDialog::initWidgets()
{
    m_title->setText(m_options->title());
    m_seconds->setValue(m_options->secondsPerImage());
    // An empty style leaves the box on the item it already shows. A style that is not in the list
    // gives index -1, so the box shows nothing and save() would store an empty style.
    const QString style = m_options->style();
    if (!style.isEmpty())
        m_style->setCurrentIndex(m_style->findText(style, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // button() returns null for an order that has no radio button, and the selection then stays as
    // it is.
    if (QAbstractButton *button = m_sortButtons->button(m_options->sortOrder()))
        button->setChecked(true);
}

void ETDVDOptionsDialog::save()
{
    m_options->setTitle(m_title->text());
    m_options->setSecondsPerImage(m_seconds->value());
    m_options->setSortOrder(m_sortButtons->checkedId());
    m_options->setStyle(m_style->currentText());
}

void ETDVDOptionsDialog::showInfo()
{
    ETPlatformIndependent::instance()->openBrowser(ETApplicationConfig::instance()->imageDvdUrl());
}
