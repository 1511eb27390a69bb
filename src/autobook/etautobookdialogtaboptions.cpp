/*
 * Turns three groups of check boxes into bit masks and back. Within a group, the position of a box
 * in its list is its bit number, so the order of the texts in the constructor defines what a
 * stored mask means. Loading and resetting both go through setFilters, which spreads the masks
 * over the boxes, while saveFilters collects them again and hands them to the configuration. Which
 * background boxes can be clicked is a separate matter, decided by the automatic background box
 * together with the theme.
 */
#include "autobook/etautobookdialogtaboptions.h"

#include "core/etconfigeditor.h"
#include "editor/etphotofuncontrollerfotobook.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ETAutoBookDialogTabOptions::ETAutoBookDialogTabOptions(QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);

    auto *selection = new QGroupBox(tr("Automatische Bildauswahl:"), this);
    auto *selectionGrid = new QGridLayout(selection);
    selectionGrid->setContentsMargins(10, 10, 10, 10);
    selectionGrid->setSpacing(10);
    auto *selectionText = new QLabel(
        tr("<qt><b>Falls sich in der Liste der Bilder mehr Bilder befinden als in das Fotobuch passen </b> (zu "
           "erkennen an einem roten Balken bei der Anzeige 'Füllgrad des Fotobuchs', auf der Karteikarte 'Bilder' "
           "rechts unten), dann findet folgende automatische Auswahl von Bildern statt:</qt>"),
        selection);
    selectionText->setWordWrap(true);
    selectionGrid->addWidget(selectionText, 0, 0);
    // The order fixes the bits: the first text is bit 0, the last bit 3. Moving a text would
    // change the meaning of masks already saved; a new one belongs at the end.
    const QStringList evaluatorTexts{tr("bevorzugt ähnliche Bilder entfernen"),
                                     tr("bevorzugt verwackelte/unscharfe Bilder entfernen"),
                                     tr("bevorzugt schlecht belichtete Bilder entfernen"),
                                     tr("Bilder mit leuchtenden Farben bevorzugen")};
    // One grid row for each text above, so both lists must grow together. Row 4 stays empty, which
    // puts the box of bit 3 in row 5.
    const int evaluatorRows[] = {1, 2, 3, 5};
    for (int bit = 0; bit < int(evaluatorTexts.size()); ++bit) {
        auto *box = new QCheckBox(evaluatorTexts.at(bit), selection);
        m_evaluatorBoxes.append(box);
        selectionGrid->addWidget(box, evaluatorRows[bit], 0);
    }
    grid->addWidget(selection, 0, 0);

    auto *heading = new QLabel(
        tr("<h2>Auf dieser Seite können Sie die Anordnung und Sortierung Ihrer Bilder, sowie die Hintergrundauswahl "
           "festlegen.</h2>Probieren Sie einfach ein paar Variationen aus, generieren Sie ein Buch, und vergleichen "
           "Sie die Ergebnisse und wählen Sie dann das schönste aus."),
        this);
    heading->setWordWrap(true);
    heading->setIndent(10);
    grid->addWidget(heading, 0, 1, Qt::AlignTop);

    auto *backgrounds = new QGroupBox(tr("Hintergrund der Seiten:"), this);
    auto *backgroundGrid = new QGridLayout(backgrounds);
    backgroundGrid->setContentsMargins(10, 10, 10, 10);
    backgroundGrid->setSpacing(10);
    // Kept out of m_backgroundBoxes on purpose of the numbering: it has no bit in the background
    // mask, and the box for white stays bit 0.
    m_automaticBackground = new QCheckBox(tr("Automatische Auswahl von Hintergründen:"), backgrounds);
    backgroundGrid->addWidget(m_automaticBackground, 0, 0);
    const QStringList backgroundTexts{tr("weiß benutzen"),
                                      tr("schwarz benutzen"),
                                      tr("dezente Hintergründe benutzen"),
                                      tr("mittelhelle Hintergründe benutzen"),
                                      tr("poppige Hintergründe benutzen"),
                                      tr("Eigene Bilder als Hintergrund benutzen")};
    for (int bit = 0; bit < int(backgroundTexts.size()); ++bit) {
        auto *box = new QCheckBox(backgroundTexts.at(bit), backgrounds);
        m_backgroundBoxes.append(box);
        // Row 0 already holds the automatic background box, so the box of bit 0 goes to row 1 and
        // that of bit 5 to row 6.
        backgroundGrid->addWidget(box, bit + 1, 0);
    }
    grid->addWidget(backgrounds, 1, 0);

    auto *layouts = new QGroupBox(tr("Anordnung der Bilder:"), this);
    auto *layoutGrid = new QGridLayout(layouts);
    layoutGrid->setContentsMargins(10, 10, 10, 10);
    layoutGrid->setSpacing(20);
    layoutGrid->addWidget(new QLabel(tr("Folgende Layouts werden verwendet:"), layouts), 0, 0);
    const QStringList layoutTexts{tr("platzsparend, möglichst große Bilder"), tr("lockere Verteilung"),
                                  tr("angekippt, überlappend"), tr("Panorama-Bilder")};
    // Matched to the layout texts by index, so both lists need the same length and order.
    const QStringList layoutTips{
        tr("Mindestens 80% der Fläche sind mit Bildern belegt"), tr("Maximal 80% der Fläche sind mit Bildern belegt"),
        tr("Layouts mit gedrehten oder überlappenden Bildern zulassen"),
        tr("Layouts mit Flächen zulassen, die ein Seitenverhältnis extremer als 16:9 aufweisen")};
    for (int bit = 0; bit < int(layoutTexts.size()); ++bit) {
        auto *box = new QCheckBox(layoutTexts.at(bit), layouts);
        box->setToolTip(layoutTips.at(bit));
        m_layoutBoxes.append(box);
        layoutGrid->addWidget(box, bit + 1, 0);
    }
    grid->addWidget(layouts, 1, 1);

    auto *buttons = new QHBoxLayout;
    auto *factory = new QPushButton(tr("Voreinstellungen wiederherstellen"), this);
    auto *load = new QPushButton(tr("Gespeicherte Einstellungen laden"), this);
    auto *save = new QPushButton(tr("Diese Einstellungen speichern"), this);
    for (QPushButton *button : {factory, load, save})
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttons->addWidget(factory);
    buttons->addStretch();
    buttons->addWidget(load);
    buttons->addWidget(save);
    grid->addLayout(buttons, 5, 0, 1, 2);
    // The button row takes the spare height, so the groups above are not pulled apart when the tab
    // grows.
    grid->setRowStretch(5, 1);
    connect(factory, &QPushButton::clicked, this, &ETAutoBookDialogTabOptions::setFiltersToFactoryDefault);
    connect(load, &QPushButton::clicked, this, &ETAutoBookDialogTabOptions::setFiltersToDefault);
    connect(save, &QPushButton::clicked, this, &ETAutoBookDialogTabOptions::saveFilters);

    const bool normalBackgrounds = themeAllowsNormalBackgrounds();
    for (int bit = 1; bit < int(m_backgroundBoxes.size()); ++bit)
        m_backgroundBoxes.at(bit)->setEnabled(normalBackgrounds);
    connect(m_automaticBackground, &QCheckBox::toggled, this, &ETAutoBookDialogTabOptions::enableBackgroundChoice);
    // Has to follow the connect above: the automatic background box starts cleared, setFilters
    // ticks it, and the resulting toggled signal runs enableBackgroundChoice, which settles which
    // background boxes are enabled.
    setFiltersToDefault();
}

// Asks the controller at each call and keeps nothing, so a later toggle goes by the theme in force
// at that time.
bool ETAutoBookDialogTabOptions::themeAllowsNormalBackgrounds()
{
    return ETPhotoFunControllerFotoBook::instance()->theme().normalBackgrounds();
}

// Box number n contributes 1 shifted left by n: with the first and third ticked the result is 1 +
// 4 = 5. No ticks, or an empty list, give 0.
int ETAutoBookDialogTabOptions::maskOf(const QList<QCheckBox *> &boxes)
{
    int mask = 0;
    for (qsizetype bit = 0; bit < boxes.size(); ++bit) {
        if (boxes.at(bit)->isChecked())
            mask |= 1 << bit;
    }
    return mask;
}

// The reverse of maskOf. Each box is set either way, so earlier ticks do not survive: mask 5 on
// four boxes ticks the first and third and clears the others. Bits beyond the last box are ignored
// and are therefore missing from the next maskOf.
void ETAutoBookDialogTabOptions::setMask(const QList<QCheckBox *> &boxes, int mask)
{
    for (qsizetype bit = 0; bit < boxes.size(); ++bit)
        boxes.at(bit)->setChecked(mask & (1 << bit));
}

int ETAutoBookDialogTabOptions::evaluatorMask() const
{
    return maskOf(m_evaluatorBoxes);
}

int ETAutoBookDialogTabOptions::backgroundMask() const
{
    return maskOf(m_backgroundBoxes);
}

int ETAutoBookDialogTabOptions::layoutMask() const
{
    return maskOf(m_layoutBoxes);
}

void ETAutoBookDialogTabOptions::setFilters(int evaluatorMask, int backgroundMask, int layoutMask)
{
    // The pointer is null until the constructor has created the box; before that there is nothing
    // to fill.
    if (!m_automaticBackground)
        return;
    setMask(m_evaluatorBoxes, evaluatorMask);
    // Ticked whatever the masks say. If it was cleared, toggled fires and the background boxes
    // become usable again as far as the theme permits. Its state is not among the values
    // saveFilters stores.
    m_automaticBackground->setChecked(true);
    setMask(m_backgroundBoxes, backgroundMask);
    setMask(m_layoutBoxes, layoutMask);
}

void ETAutoBookDialogTabOptions::setFiltersToDefault()
{
    const ETConfigEditor *config = ETConfigEditor::instance();
    setFilters(config->autoFilterFlags, config->autoBackgroundFlags, config->autoLayoutFlags);
}

// The evaluator mask 7 = 1 + 2 + 4 ticks the three removal rules and leaves out the preference for
// bright colours, which is 8. Background mask 1 ticks white alone, and layout mask 7 ticks all but
// panorama. Only the boxes change; the stored defaults stay until saveFilters runs.
void ETAutoBookDialogTabOptions::setFiltersToFactoryDefault()
{
    setFilters(FactoryEvaluatorMask, FactoryBackgroundMask, FactoryLayoutMask);
}

void ETAutoBookDialogTabOptions::saveFilters()
{
    // The order here is background, layout, evaluator, unlike setFilters, which takes the
    // evaluator mask first. All three are plain ints, so the compiler would not notice a swap.
    ETConfigEditor::instance()->setAutoFlags(backgroundMask(), layoutMask(), evaluatorMask(), QString());
}

void ETAutoBookDialogTabOptions::enableBackgroundChoice(bool on)
{
    const bool normalBackgrounds = themeAllowsNormalBackgrounds();
    // White and black (bits 0 and 1) follow the switch alone; bits 2 to 5 also need a theme that
    // allows normal backgrounds. Ticks are left as they are, so backgroundMask does not change.
    for (qsizetype bit = 0; bit < m_backgroundBoxes.size(); ++bit)
        m_backgroundBoxes.at(bit)->setEnabled(bit < 2 ? on : on && normalBackgrounds);
}
