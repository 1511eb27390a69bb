/*
 * Shows the closing text after a CD burn or an image file and selects the orders that went onto
 * the CD. atShow() does both through the virtual finalText() and selectSentOrders(), so a subclass
 * changes the wording or the selection without touching the page. The text waits for the showing
 * because the wizard's image path decides between its two versions.
 */
#include "wizard/etwizardscreencdfinal.h"

#include "core/etkeyaccounttexts.h"
#include "items/etimageloader.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "wizard/etorderwizard.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>

ETWizardScreenCDFinal::ETWizardScreenCDFinal(const QString &name, ETOrderWizard *wizard, bool final)
    : ETWizardScreenCDBranch(name, wizard)
{
    setFinal(final);
    auto *page = new QWidget;
    // The wrapped text above the pictures does not widen the wizard by itself: without room
    // of its own its last paragraph would be cut off.
    page->setMinimumSize(760, 560);
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setSpacing(5);
    grid->setContentsMargins(5, 5, 5, 5);
    m_text = new QLabel(page);
    m_text->setObjectName(QStringLiteral("finalText"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    auto *bag = new QLabel(page);
    bag->setObjectName(QStringLiteral("cdBag"));
    bag->setPixmap(ETImageLoader::pixmap(QStringLiteral("wizard/cd_in_tasche.png")));
    auto *headline = new QLabel(page);
    headline->setObjectName(QStringLiteral("headline"));
    headline->setPixmap(ETImageLoader::pixmap(QStringLiteral("wizard/headline")));
    grid->addWidget(m_text, 0, 0, Qt::AlignBottom);
    grid->addWidget(bag, 2, 0, Qt::AlignCenter);
    grid->addWidget(headline, 3, 0, Qt::AlignCenter);
    grid->setColumnStretch(0, 1);
    // Rows 0 and 2 share the spare height equally; the text sits at the bottom of its row, close
    // to the picture.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
}

bool ETWizardScreenCDFinal::isComplete()
{
    // A page built as final never counts as complete; any other is complete at once, since there
    // is nothing to fill in.
    return !isFinal();
}

bool ETWizardScreenCDFinal::atShow()
{
    m_text->setText(finalText(QDir::toNativeSeparators(wizard()->imagePath())));
    selectSentOrders();
    return true;
}

QString ETWizardScreenCDFinal::finalText(const QString &imagePath) const
{
    const QString where = ETKeyAccountTexts::instance()->text(1);
    QString text = QStringLiteral("<qt>");
    if (imagePath.isEmpty()) {
        text += tr("Vielen Dank für das Brennen der CD.<p>Bitte stecken Sie Ihre gebrannte CD %1 in eine "
                   "Fotoauftragstasche und geben Sie diese dort ab.")
                    .arg(where);
    } else {
        // The path is escaped because the label shows rich text. Both values go in with a single
        // arg() call, which replaces them in one pass: with chained calls a path that itself
        // contains %2 would catch the second value.
        text += tr("Ein ISO-Image wurde unter %1 erzeugt.<p><b>Bitte brennen Sie das Image folgendermaßen auf eine CD:</b>"
                   " Brennen Sie diese Datei mit einem Brennprogramm als Image (nicht als Datei) auf eine "
                   "CD.<br>Bitte stecken Sie Ihre gebrannte CD %2 in eine Fotoauftragstasche und geben Sie diese "
                   "dort ab.")
                    .arg(imagePath.toHtmlEscaped(), where);
    }
    text += tr("<br><br><b>Hinweis:</b> Bedingt durch den Produktionsablauf wird Ihre selbstgebrannte CD unmittelbar "
               "nach dem Einlesen Ihrer Bestellung wieder zurückgesendet. Ihre Bestellung, die je nach Art und Umfang "
               "aus einer oder mehreren Lieferung(en) bestehen kann, liegt mit einer geringen zeitlichen Verzögerung "
               "%1 zur Abholung bereit.")
                .arg(where);
    text += tr("<br><br><b>Wichtig:</b> Diese CD ist nur einmalig für eine Bestellung zu verwenden. Sollten Sie zu "
               "einem späteren Zeitpunkt einzelne Teile oder die gesamte Bestellung noch einmal wünschen, fertigen Sie "
               "bitte mit Hilfe dieser Software erneut eine CD mit der Bestellung an.");
    return text + QStringLiteral("</qt>");
}

// Nothing is deselected first, so orders already selected stay so. A subclass whose CD carries
// only some of the orders must override this, or the others would count as sent too.
void ETWizardScreenCDFinal::selectSentOrders()
{
    for (ETOrder *order : ETOrderGroup::instance()->ordersForProductTypes(255))
        order->setSelected(true);
}
