/*
 * Gives the closing page for a CD that goes by mail: it reuses the layout and flow of the store
 * page and swaps only the text, the condition for taking part and the selection of orders.
 */
#include "wizard/etwizardscreencdmailorderburn.h"

#include "core/etkeyaccounttexts.h"

ETWizardScreenCDMailOrderBurn::ETWizardScreenCDMailOrderBurn(const QString &name, ETOrderWizard *wizard, bool final)
    : ETWizardScreenCDFinal(name, wizard, final)
{
}

// Without this the inherited check would drop the page whenever isCDForStore() is false.
bool ETWizardScreenCDMailOrderBurn::appropriate()
{
    return true;
}

// Builds the whole text anew instead of extending the inherited one, which tells the customer to
// hand in the CD in an order bag.
QString ETWizardScreenCDMailOrderBurn::finalText(const QString &imagePath) const
{
    QString text = QStringLiteral("<html>");
    if (imagePath.isEmpty()) {
        text += tr("Vielen Dank für das Brennen der CD.<p>");
    } else {
        text += tr("Ein ISO-Image wurde unter %1 erzeugt.<p><b>Bitte brennen Sie das Image folgendermaßen auf eine CD:</b>"
                   " Brennen Sie diese Datei mit einem Brennprogramm als Image (nicht als Datei) auf eine "
                   "CD.<br>")
                    .arg(imagePath.toHtmlEscaped());
    }
    text += QStringLiteral("<br>") + ETKeyAccountTexts::instance()->text(7) + QStringLiteral("<br>");
    text += tr("<br><b>Wichtig:</b> Diese CD ist nur einmalig für eine Bestellung zu verwenden. Sollten Sie zu einem "
               "späteren Zeitpunkt einzelne Teile oder die gesamte Bestellung noch einmal wünschen, fertigen Sie bitte "
               "mit Hilfe dieser Software erneut eine CD mit der Bestellung an.");
    return text + QStringLiteral("</html>");
}

void ETWizardScreenCDMailOrderBurn::selectSentOrders()
{
    // The selection of the key-account page stands: the CD carries exactly those orders.
}
