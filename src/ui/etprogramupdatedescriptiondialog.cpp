/*
 * Builds the question whether to install a found update: the constructor lays the rich-text
 * description and two buttons into the grid shared with the search dialog, and the buttons end the
 * dialog as accepted or rejected.
 */
#include "ui/etprogramupdatedescriptiondialog.h"

#include "core/etappearanceconfig.h"
#include "core/etappearancefactory.h"
#include "ui/etdialogheader.h"
#include "ui/etprogramupdatedialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

ETProgramUpdateDescriptionDialog::ETProgramUpdateDescriptionDialog(QWidget *parent, const QString &description)
    : QDialog(parent, dialogWindowFlags())
{
    setModal(true);
    setWindowTitle(tr("Aktualisierung gefunden"));
    QGridLayout *grid = ETProgramUpdateDialog::createFramedGrid(this);

    auto *text = new QLabel(tr("<qt>Es liegt eine Programm Aktualisierung auf dem Download Server vor. Möchten Sie "
                               "jetzt die Software aktualisieren?<p>Details des Updates:</qt>"),
                            this);
    text->setWordWrap(true);
    grid->addWidget(text, 1, 1, 1, 2);

    m_browser = new QTextBrowser(this);
    // A clicked link neither replaces the description nor opens elsewhere.
    m_browser->setOpenLinks(false);
    m_browser->setHtml(QStringLiteral("<qt>%1</qt>").arg(description));
    grid->addWidget(m_browser, 2, 1, 1, 2);
    // Row 2 takes the spare height, so a long description gains from a larger window.
    grid->setRowStretch(2, 1);

    m_install = new QPushButton(tr("Ja, jetzt installieren"), this);
    m_install->setDefault(true);
    connect(m_install, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(m_install, 3, 1);
    m_later = new QPushButton(tr("Nein, später"), this);
    m_later->setDefault(false);
    // Without auto-default and focus this button cannot take Return away from the install button.
    m_later->setAutoDefault(false);
    m_later->setFocusPolicy(Qt::NoFocus);
    connect(m_later, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(m_later, 3, 2);
    grid->setRowMinimumHeight(4, 5);
    m_install->setFocus();
}
