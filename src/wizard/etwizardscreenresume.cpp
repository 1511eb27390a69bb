#include "wizard/etwizardscreenresume.h"

#include "order/etorderrichtextbuilder.h"
#include "transfer/etuploadresume.h"

#include <QGridLayout>
#include <QLabel>

ETWizardScreenResume::ETWizardScreenResume(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenNetOrderBranch(name, wizard)
{
    auto *page = new QWidget;
    // The wizard is as wide as its widest page; the send screen alone makes it narrow.
    page->setMinimumWidth(640);
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setContentsMargins(10, 10, 10, 10);
    m_label = new QLabel(page);
    m_label->setObjectName(QStringLiteral("resumeText"));
    m_label->setWordWrap(true);
    grid->addWidget(m_label, 0, 0);
}

bool ETWizardScreenResume::atShow()
{
    // What the interrupted orders hold, so that the customer knows what he finishes or gives up.
    QString rows;
    for (int keyAccount : ETUploadResume::keyAccounts()) {
        if (const std::optional<ETUploadResume::Record> kept = ETUploadResume::record(keyAccount))
            rows += kept->confirmation + QStringLiteral("<tr><td colspan=\"2\"><hr></td></tr>");
    }
    QString text = tr("<qt>Ihre letzte Session wurde unterbrochen. Wenn Sie die Übertragung fortsetzen wollen, "
                      "benutzen Sie bitte den WEITER-Knopf. Ansonsten brechen Sie die Aktion mit ABBRECHEN ab.</qt>");
    const QString end = QStringLiteral("</qt>");
    if (!rows.isEmpty() && text.endsWith(end))
        text.insert(text.size() - end.size(), ETOrderRichTextBuilder::table(rows));
    m_label->setText(text);
    return true;
}
