/*
 * Shows the terms in a read-only view with an accept box that alone decides whether Next is
 * allowed. The text is loaded once in the constructor, and printing and saving both work from the
 * document in the view, not from the file. A click on the box makes the wizard check its state
 * again.
 */
#include "wizard/etwizardscreenagb.h"

#include "core/etplatformindependent.h"
#include "core/etsafefile.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderwizard.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextEdit>
#include <QVBoxLayout>

ETWizardScreenAGB::ETWizardScreenAGB(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenOrder(name, wizard)
{
    auto *page = new QWidget;
    setPage(page);
    auto *layout = new QVBoxLayout(page);

    m_terms = new QTextEdit(page);
    m_terms->setObjectName(QStringLiteral("terms"));
    m_terms->setReadOnly(true);
    QFile file(ETPlatformIndependent::instance()->resolvePath(QStringLiteral("keyaccount/agb.txt")));
    if (file.open(QIODevice::ReadOnly)) {
        // The bytes are decoded as UTF-8 whatever the system locale is, so the resource file must
        // be kept in that encoding.
        QStringDecoder utf8(QStringDecoder::Utf8);
        m_terms->setHtml(utf8(file.readAll()));
    } else {
        m_terms->setPlainText(tr("Keine Allgemeinen Geschäftsbedingungen gefunden."));
    }
    layout->addWidget(m_terms);

    m_accept = new QCheckBox(tr("Ich habe die AGBs zur Kenntnis genommen und akzeptiere sie."), page);
    m_accept->setObjectName(QStringLiteral("acceptTerms"));
    // clicked() comes from the user's click and not from setChecked(), so clearing the box in
    // atShow() does not trigger this check.
    connect(m_accept, &QCheckBox::clicked, wizard, qOverload<>(&ETOrderWizard::checkIntegrity));
    layout->addWidget(m_accept);

    auto *buttons = new QHBoxLayout;
    auto *print = new QPushButton(tr("Drucken"), page);
    print->setObjectName(QStringLiteral("printTerms"));
    auto *save = new QPushButton(tr("Speichern"), page);
    save->setObjectName(QStringLiteral("saveTerms"));
    buttons->addWidget(print);
    buttons->addWidget(save);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(print, &QPushButton::clicked, this, &ETWizardScreenAGB::printAGB);
    connect(save, &QPushButton::clicked, this, &ETWizardScreenAGB::saveAGB);
}

bool ETWizardScreenAGB::isComplete()
{
    return m_accept->isChecked();
}

bool ETWizardScreenAGB::atShow()
{
    m_accept->setChecked(false);
    return true;
}

bool ETWizardScreenAGB::appropriate()
{
    return isNetworkAndOrderBranch();
}

void ETWizardScreenAGB::printAGB()
{
    QPrinter printer(QPrinter::ScreenResolution);
    if (requester()->execPrintDialog(&printer))
        m_terms->document()->print(&printer);
}

void ETWizardScreenAGB::saveAGB()
{
    const QString fileName = requester()->getSaveFileName(tr("HTML-Dateien (*.htm *.html);;Alle Dateien (*)"),
                                                           tr("Speichern unter"), QStringLiteral("AGB.html"), false);
    // An empty name means that no file was chosen, so the method ends without a message.
    if (fileName.isEmpty())
        return;
    ETWriteFailure failure;
    // toHtml() generates the markup anew from the document, so the saved file need not match the
    // resource byte for byte. Only a failed write is reported.
    if (!ETSafeFile::writeFile(fileName, m_terms->toHtml().toUtf8(), &failure))
        requester()->warnWriteFailed(failure);
}
