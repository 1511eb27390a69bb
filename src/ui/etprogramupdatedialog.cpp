/*
 * Asks whether to search for a program update and turns the answer into the dialog's result. Both
 * buttons run through rememberCheckUnlessAutomatic() before they close the dialog, so the date of
 * the last check is stored, if it is stored at all, before the caller gets its answer. The tick
 * box decides about that storing; the dialog's result tells the caller just yes or no. The grid
 * builder is static because the dialog that describes a found update uses it too.
 */
#include "ui/etprogramupdatedialog.h"

#include "core/etappearanceconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etappearancefactory.h"
#include "core/etconfiggeneral.h"
#include "core/etkeyaccounttexts.h"
#include "core/etversionconfig.h"
#include "ui/etdialogheader.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace {

// Branding text 2: the program's name as the customer knows it.
constexpr int programNameText = 2;

} // namespace

QGridLayout *ETProgramUpdateDialog::createFramedGrid(QDialog *dialog)
{
    ETAppearanceConfig::instance()->setBackgroundColor(dialog, ETAppearanceConfig::MainBackgroundColor);
    dialog->setMinimumSize(500, 300);

    // The dialog owns the grid through the parent argument; the caller receives it to fill the
    // rows from 1 on.
    auto *grid = new QGridLayout(dialog);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    // Of ten stretch parts the outer columns get one each and the middle ones four each, so
    // contents belong in columns 1 and 2.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 4);
    grid->setColumnStretch(2, 4);
    grid->setColumnStretch(3, 1);
    grid->addWidget(new ETDialogHeader(dialog, QString(), false), 0, 0, 1, 4);
    return grid;
}

ETProgramUpdateDialog::ETProgramUpdateDialog(QWidget *parent)
    : QDialog(parent, dialogWindowFlags())
{
    setModal(true);
    const QString program = ETKeyAccountTexts::instance()->text(programNameText);
    // The title is plain text and takes the name as it is; the label below is rich text and needs
    // it escaped.
    setWindowTitle(tr("Wollen Sie %1 aktualisieren?").arg(program));
    QGridLayout *grid = ETProgramUpdateDialog::createFramedGrid(this);

    const ETVersionConfig *version = ETVersionConfig::instance();
    const QString recommendation =
        tr("Damit Sie auch in Zukunft von unseren neuesten Entwicklungen und Produkten und Fehlerbehebungen "
           "profitieren, empfehlen wir, %1 regelmäßig zu aktualisieren.")
            .arg(program.toHtmlEscaped());
    const QString current = tr("Sie benutzen aktuell die Version %1 vom %2.")
                                .arg(version->version().toHtmlEscaped(),
                                     ETApplicationConfig::instance()->locale().toString(version->buildDate().date(),
                                                                                        QLocale::ShortFormat));
    const QString question = tr("Wollen Sie jetzt prüfen, ob eine aktuellere Version existiert?");
    auto *text = new QLabel(QStringLiteral("<qt>%1<p>%2<p><b>%3</b></qt>").arg(recommendation, current, question), this);
    text->setWordWrap(true);
    grid->addWidget(text, 1, 1, 1, 2);

    m_searchNow = new QPushButton(tr("Jetzt Update suchen"), this);
    m_searchNow->setDefault(true);
    m_searchNow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_searchNow, &QPushButton::clicked, this, &ETProgramUpdateDialog::searchNowClicked);
    grid->addWidget(m_searchNow, 2, 1, Qt::AlignCenter);
    m_searchLater = new QPushButton(tr("Später suchen"), this);
    m_searchLater->setDefault(false);
    m_searchLater->setAutoDefault(false);
    m_searchLater->setFocusPolicy(Qt::NoFocus);
    m_searchLater->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_searchLater, &QPushButton::clicked, this, &ETProgramUpdateDialog::searchLaterClicked);
    grid->addWidget(m_searchLater, 2, 2, Qt::AlignCenter);

    m_automatic = new QCheckBox(tr("Automatisch bei jedem Programmstart nach Updates suchen (empfohlen)."), this);
    // Starts ticked whatever was chosen last time, so unless the user clears the box no date is
    // stored.
    m_automatic->setChecked(true);
    grid->addWidget(m_automatic, 3, 1, 1, 2);
    // The empty row 4 takes the spare height and keeps the rows above it together.
    grid->setRowStretch(4, 1);
    m_searchNow->setFocus();
}

void ETProgramUpdateDialog::rememberCheckUnlessAutomatic()
{
    // With the box ticked a check that was due stays due at the next start.
    if (m_automatic->isChecked())
        return;
    ETConfigGeneral *general = ETConfigGeneral::instance();
    general->dateOfLastUpdate = QDate::currentDate();
    general->save();
}

void ETProgramUpdateDialog::searchNowClicked()
{
    rememberCheckUnlessAutomatic();
    accept();
}

void ETProgramUpdateDialog::searchLaterClicked()
{
    rememberCheckUnlessAutomatic();
    reject();
}
