/*
 * Lets the user set the picture cache's size in megabytes and the preview quality, and moves both
 * between the widgets and ETConfigMemory. The slider's signal keeps the label beside it current.
 * applySettings() also passes the new size to the running image cache, so it does not wait for a
 * restart.
 */
#include "ui/etpreferencesmemory.h"

#include "core/etconfigmemory.h"
#include "items/etimagecache.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>

ETPreferencesMemory::ETPreferencesMemory(QWidget *parent)
    : ETPreferencesTab(parent)
    , m_cacheSize(new QSlider(Qt::Horizontal, this))
    , m_cacheLabel(new QLabel(this))
    , m_highResolution(new QCheckBox(tr("hohe Auflösung in der Buchvorschau benutzen"), this))
{
    auto *grid = new QGridLayout(this);
    grid->setColumnStretch(0, 1);
    // Rows 2 and 5 divide the spare height one to two; row 5 is empty and keeps the rows above it
    // together.
    grid->setRowStretch(2, 100);
    grid->setRowStretch(5, 200);

    auto *heading = new QLabel(tr("Größe des Caches für Bilder:"), this);
    heading->setWordWrap(true);
    grid->addWidget(heading, 0, 0, 1, 2);

    // The range lifts the slider from 0 to 128 and clamps stored sizes: 2048 is shown, and later
    // saved, as 1024.
    m_cacheSize->setRange(128, 1024);
    m_cacheSize->setTickPosition(QSlider::TicksBelow);
    m_cacheSize->setTickInterval(128);
    grid->addWidget(m_cacheSize, 1, 0);
    m_cacheLabel->setMinimumWidth(80);
    grid->addWidget(m_cacheLabel, 1, 1);

    auto *note = new QLabel(tr("Je größer der Cache, um so schneller können Sie im Fotobuch zwischen verschiedenen "
                               "Seiten blättern. Allerdings steht der Speicher anderen Anwendungen nicht zur "
                               "Verfügung."),
                            this);
    note->setWordWrap(true);
    grid->addWidget(note, 2, 0, 1, 2, Qt::AlignTop);
    grid->addWidget(m_highResolution, 3, 0, 1, 2);
    grid->addWidget(new QLabel(tr("(langsamer aber schöner, insbesondere beim Einband)"), this), 4, 0, 1, 2);

    connect(m_cacheSize, &QSlider::valueChanged, this, &ETPreferencesMemory::updateShowMemoryLabel);
    // The range was set before the connection existed, so the first text, "128 MB", has to be
    // written by hand.
    updateShowMemoryLabel();
}

void ETPreferencesMemory::updateShowMemoryLabel()
{
    m_cacheLabel->setText(tr("%1 MB").arg(m_cacheSize->value()));
}

void ETPreferencesMemory::readSettings()
{
    const ETConfigMemory *config = ETConfigMemory::instance();
    m_cacheSize->setValue(config->imageCacheSize);
    m_highResolution->setChecked(config->useHighResolution);
}

void ETPreferencesMemory::applySettings(bool)
{
    ETConfigMemory *config = ETConfigMemory::instance();
    config->imageCacheSize = m_cacheSize->value();
    config->useHighResolution = m_highResolution->isChecked();
    // The factor turns megabytes into kilobytes: 512 becomes 524288, and the slider's maximum
    // gives 1048576, well within an int.
    ETImageCache::instance()->setBudget(config->imageCacheSize * 1024);
    config->save();
}
