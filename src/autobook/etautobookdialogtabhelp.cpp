/*
 * Explains the way to a finished book as a column of numbered steps and lets the customer skip the
 * explanation in future. The constructor asks the controller whether the theme is the normal one,
 * and that single answer picks both the heading and the list of addStep calls. Each addStep
 * appends a framed row to the tab's layout and counts it for stepCount. The check box at the
 * bottom shows the stored setting inverted, and setStartOnSelection writes it back.
 */
#include "autobook/etautobookdialogtabhelp.h"

#include "core/etconfigeditor.h"
#include "core/etkeyaccounttexts.h"
#include "core/etplatformindependent.h"
#include "editor/etphotofuncontrollerfotobook.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// A picture that cannot be loaded comes back as a null pixmap, not as an error; addStep has to
// allow for that before scaling.
QPixmap autoBookHelpPicture(const QString &name)
{
    return QPixmap(ETPlatformIndependent::instance()->resolvePath(name));
}

} // namespace

ETAutoBookDialogTabHelp::ETAutoBookDialogTabHelp(QWidget *parent)
    : QWidget(parent)
{
    // The layout must be installed before the first addStep, which reaches it through layout().
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    // The number of steps named in the heading is fixed text, so it has to agree with the addStep
    // calls in the matching branch below: three for the normal theme, four otherwise.
    const bool normal = ETPhotoFunControllerFotoBook::instance()->isNormalTheme();
    const QString program = ETKeyAccountTexts::instance()->text(4);
    const QString headingText = normal
        ? tr("%1 bietet blitzschnelle Hilfe beim Auswählen, Sortieren und Gestalten.<br>Ihr ganz persönliches "
             "Fotobuch - fertig in mit nur 3 Schritten!")
        : tr("%1 bietet blitzschnelle Hilfe beim Auswählen, Sortieren und Gestalten.<br>Ihr ganz persönliches "
             "Fotobuch - fertig in mit nur 4 Schritten!");
    // The heading contains line break markup and is shown as rich text, so the program name is
    // escaped; an ampersand or angle bracket in it would otherwise be read as markup.
    auto *heading = new QLabel(headingText.arg(program.toHtmlEscaped()), this);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    const QString pictures = tr("Ziehen Sie Ihre Bilderordner oder einzelne Bilder in das große Browser-Feld rechts.");
    const QString binding = tr("Wählen Sie Ihren Einband, die Gesamtseitenzahl und bestimmen Sie, wie viele Bilder "
                               "Sie durchschnittlich auf einer Seite platzieren möchten.");
    const QString click = tr("Klicken Sie auf den Button \"Fotobuch erstellen\".<br><br>Der Fotobuch-Assistent macht "
                             "Ihnen blitzschnell einen kreativen Vorschlag. Sie können daran jederzeit Änderungen "
                             "vornehmen.");
    if (normal) {
        addStep(QStringLiteral("wizard/1.png"), pictures, QStringLiteral("wizard/step_1_grafik.png"), false);
        addStep(QStringLiteral("wizard/2.png"), binding, QStringLiteral("wizard/step_2_grafik.png"), false);
        addStep(QStringLiteral("wizard/3.png"), click, QString(), false);
    } else {
        // Theme content comes first here, so the shared steps move down by one number but keep
        // their illustrations. The first two illustrations are shrunk.
        addStep(QStringLiteral("wizard/1.png"),
                tr("Ziehen Sie die redaktionellen Inhalte in das große Browser-Feld rechts."),
                QStringLiteral("wizard/step_content.png"), true);
        addStep(QStringLiteral("wizard/2.png"), pictures, QStringLiteral("wizard/step_1_grafik.png"), true);
        addStep(QStringLiteral("wizard/3.png"), binding, QStringLiteral("wizard/step_2_grafik.png"), false);
        addStep(QStringLiteral("wizard/4.png"), click, QString(), false);
    }
    layout->addStretch();

    m_dontShowAgain = new QCheckBox(tr("In Zukunft diese Information nicht mehr anzeigen."), this);
    // Set before the connect below, so that showing the stored value does not trigger a save.
    m_dontShowAgain->setChecked(!ETConfigEditor::instance()->autoBookWizardStartOnHelp);
    connect(m_dontShowAgain, &QCheckBox::toggled, this, &ETAutoBookDialogTabHelp::setStartOnSelection);
    layout->addWidget(m_dontShowAgain);
}

void ETAutoBookDialogTabHelp::addStep(const QString &numberPicture, const QString &text, const QString &illustration,
                                      bool shrink)
{
    auto *step = new QFrame(this);
    step->setFrameShape(QFrame::Box);
    step->setObjectName(QStringLiteral("autoBookStep"));
    // The object name limits the background to the step's frame. QLabel derives from QFrame, so a
    // plain QFrame rule would also style the labels inside.
    step->setStyleSheet(QStringLiteral("QFrame#autoBookStep { background: #f7e7c1; }"));
    auto *row = new QHBoxLayout(step);
    row->setContentsMargins(15, 15, 15, 15);
    row->setSpacing(15);
    auto *number = new QLabel(step);
    number->setPixmap(autoBookHelpPicture(numberPicture));
    row->addWidget(number, 0, Qt::AlignTop);
    auto *label = new QLabel(text, step);
    label->setWordWrap(true);
    row->addWidget(label, 1, Qt::AlignTop);
    if (!illustration.isEmpty()) {
        QPixmap picture = autoBookHelpPicture(illustration);
        // Both sides shrink by the same factor, for example 200 x 100 becomes 140 x 70. A null
        // pixmap has nothing to scale and is passed on as it is, which leaves an empty label.
        if (shrink && !picture.isNull())
            picture = picture.scaled(picture.size() * 0.7, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        auto *graphic = new QLabel(step);
        graphic->setPixmap(picture);
        row->addWidget(graphic, 0, Qt::AlignTop);
    }
    layout()->addWidget(step);
    ++m_steps;
}

void ETAutoBookDialogTabHelp::setStartOnSelection(bool checked)
{
    ETConfigEditor *config = ETConfigEditor::instance();
    // The box asks not to show the help while the setting says to start on it, hence the negation
    // here and in the constructor.
    config->autoBookWizardStartOnHelp = !checked;
    config->save();
}
