/*
 * Shows two directories and the update switch, and moves them between the widgets and
 * ETConfigGeneral. readSettings() fills the fields, the two browse slots change one field each
 * through askDirectory(), and applySettings() stores what the fields hold. A directory picked in
 * the dialog thus has no effect on the configuration until the settings are applied.
 */
#include "ui/etpreferencesgeneral.h"

#include "core/etconfiggeneral.h"
#include "ui/etfactorybuttonsabstract.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etrequestercontroller.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The text is set as rich text, so a "<" or "&" in a translation is read as markup.
QLabel *explanation(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    return label;
}

} // namespace

ETPreferencesGeneral::ETPreferencesGeneral(QWidget *parent)
    : ETPreferencesTab(parent)
    , m_dataDirectory(new QLineEdit(this))
    , m_picturesDirectory(new QLineEdit(this))
    , m_updateSearch(new QCheckBox(tr("Automatische Suche nach Updates"), this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);
    grid->setColumnStretch(1, 6);
    // Rows 2 and 4 share the spare height. What stands in them is aligned to the bottom, so the
    // second explanation stays directly above its field while the gap opens over it.
    grid->setRowStretch(2, 1);
    grid->setRowStretch(4, 1);

    grid->addWidget(explanation(tr("Wählen Sie das Verzeichnis, in dem dieses Programm seine temporären Daten, "
                                   "Fotobücher etc. speichern soll:"),
                                this),
                    0, 1, 1, 2, Qt::AlignBottom);
    grid->addWidget(m_dataDirectory, 1, 1);
    QPushButton *browseData = ETModeSwitchboard::instance()->buttonsFactory()->createPushButton(tr("Durchsuchen"), this, 1);
    connect(browseData, &QPushButton::clicked, this, &ETPreferencesGeneral::browse);
    grid->addWidget(browseData, 1, 2);

    grid->addWidget(explanation(tr("Wählen Sie ein Verzeichnis, in dem der Dateibrowser (links) starten soll:"), this),
                    2, 1, 1, 2, Qt::AlignBottom);
    grid->addWidget(m_picturesDirectory, 3, 1);
    QPushButton *browsePictures = ETModeSwitchboard::instance()->buttonsFactory()->createPushButton(tr("Durchsuchen"), this, 1);
    connect(browsePictures, &QPushButton::clicked, this, &ETPreferencesGeneral::browsePicturesHome);
    grid->addWidget(browsePictures, 3, 2);

    grid->addWidget(m_updateSearch, 4, 1, 1, 2, Qt::AlignBottom);
}

void ETPreferencesGeneral::readSettings()
{
    const ETConfigGeneral *config = ETConfigGeneral::instance();
    // Relative paths are shown in full: "daten" with the working directory /opt/app appears as
    // /opt/app/daten. Applying the settings then stores that absolute form.
    m_dataDirectory->setText(QDir(config->directorySave).absolutePath());
    m_picturesDirectory->setText(QDir(config->picturesHome()).absolutePath());
    m_updateSearch->setChecked(config->showWarningLastUpdate);
}

void ETPreferencesGeneral::applySettings(bool)
{
    ETConfigGeneral *config = ETConfigGeneral::instance();
    config->setDirectorySave(m_dataDirectory->text());
    config->picturesHomeDirectory = m_picturesDirectory->text();
    config->showWarningLastUpdate = m_updateSearch->isChecked();
    config->save();
}

void ETPreferencesGeneral::browse()
{
    askDirectory(m_dataDirectory, tr("Verzeichnis für die Daten der Applikation"));
}

void ETPreferencesGeneral::browsePicturesHome()
{
    askDirectory(m_picturesDirectory, tr("Verzeichnis, in dem Sie ihre Bilder speichern"));
}

void ETPreferencesGeneral::askDirectory(QLineEdit *edit, const QString &caption)
{
    // The dialog gets the field's current text as its directory, including an edit that is not
    // applied yet.
    const QString answer = ETRequesterController::getExistingDirectory(edit->text(), true, caption, this);
    // A null answer means that no directory was chosen, so the field keeps its text.
    if (!answer.isNull())
        edit->setText(answer);
}
