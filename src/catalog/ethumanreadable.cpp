/*
 * Turns numeric codes into display texts through five maps that the constructor fills once with
 * tr(). The name lookups pass the code to Table::text(), which falls back to the table's default
 * text, while bindingFromName() searches the binding table the other way round. Building the
 * product-group table asks the key-account manager for an account, so the first instance() call
 * also loads the account list if that has not happened yet. That list should be settled before the
 * call.
 */
#include "catalog/ethumanreadable.h"

#include "catalog/etkeyaccountmanager.h"

namespace {

ETHumanReadable *humanReadableInstance = nullptr;

} // namespace

ETHumanReadable *ETHumanReadable::instance()
{
    if (!humanReadableInstance)
        humanReadableInstance = new ETHumanReadable;
    return humanReadableInstance;
}

void ETHumanReadable::resetForTests()
{
    // Pointers handed out by instance() dangle after this. Deleting null does nothing, so a reset
    // before first use works too.
    delete humanReadableInstance;
    humanReadableInstance = nullptr;
}

ETHumanReadable::ETHumanReadable()
{
    const QString unknownBinding = tr("unbekannter Bindungstyp");

    m_bindings.defaultText = unknownBinding;
    // The codes are powers of two, but a lookup compares the whole number: 3, which is 1 plus 2,
    // finds no entry and yields the default text, as does 128.
    m_bindings.names = {
        {1, tr("Leinencover")},
        {2, tr("Hardcover")},
        {4, tr("Softcover")},
        {8, tr("Klarsichtfolie")},
        {16, tr("Kalender einseitig")},
        {32, tr("Kalender doppelseitig")},
        {64, tr("1-Seiten-Kalender")},
        {256, tr("Heft")},
        {512, tr("Premiumleinen")},
        {1024, tr("Kunstleder")},
    };

    m_bindingDescriptions.defaultText = unknownBinding;
    // Holds the same codes as the names above; a binding added there needs an entry here too, or
    // its description reads as the unknown type.
    m_bindingDescriptions.names = {
        {1, tr("Hochwertiger Leineneinband mit Klemmbindung – Das Cover trägt ein Foto und einen Titel Ihrer Wahl.")},
        {2, tr("Stabiler und individuell gestaltbarer Festeinband mit Klebebindung.\nDas Cover ist vollständig gestaltbar.")},
        {4, tr("Individuell gestaltbarer elastischer Einband mit Klebebindung.\nDas Cover ist vollständig gestaltbar.")},
        {8, tr("Die Ringbindung wird durch eine Klarsichtfolie abgeschlossen,\ndurch die man auf die erste Seite des "
               "Booklets sehen kann.")},
        {16, tr("Einseitig bedruckte Kalender eignen sich besonders zum Aufhängen,\nda die leere Seite zur Wand zeigt, "
                "und daher nicht gesehen werden kann.")},
        {32, tr("Doppelseitig bedruckte Kalender eignen sich besonders zum auf-den-Tisch-Legen.")},
        {64, tr("Ein großformatiger Einseitig bedruckter Jahreskalender gibt Übersicht über das gesamte "
                "Kalenderjahr.\nAlles auf einen Blick.")},
        {256, tr("Individuell gestaltbarer flexibler Einband mit Rückstichbindung.")},
        {512, tr("Der hochwertige Premiumleinen-Einband ist in fünf verschiedenen Farben erhältlich: Schwarz, Rot, "
                 "Blau, Silber und Crème.\nDas Cover kann nicht gestaltet werden.")},
        {1024, tr("Der hochwertige Kunstleder-Einband ist in drei verschiedenen Farben erhältlich: Schwarz, Braun und "
                  "Crème.\nDas Cover kann nicht gestaltet werden.")},
    };

    m_cellTypes.defaultText = tr("unbekannter Zellentyp");
    // These codes are plain numbers from 1 to 16, so 0 gives the default text.
    m_cellTypes.names = {
        {1, tr("Titel")},
        {2, tr("Datum Mo-Fr")},
        {3, tr("Datum Sa")},
        {4, tr("Datum So")},
        {5, tr("Feiertage")},
        {6, tr("Kommentare")},
        {7, tr("Leere Zellen")},
        {8, tr("Weitere Informationen")},
        {9, tr("Wochentag Mo-Fr")},
        {10, tr("Wochentag Sa")},
        {11, tr("Wochentag So")},
        {12, tr("Leere Kopfzeile")},
        {13, tr("Wochentagsanzeige")},
        {14, tr("Kalenderwoche")},
        {15, tr("Monatsname")},
        {16, tr("Jahrname")},
    };

    // An unknown layout reads the same as layout 0; the text alone cannot tell them apart.
    m_calendarLayouts.defaultText = tr("Kalendarium");
    m_calendarLayouts.names = {
        {0, tr("Kalendarium")},
        {1, tr("Tagesanzeige")},
        {2, tr("Zwei Wochen")},
        {3, tr("Nur Monatsangabe")},
        {4, tr("Ein-Tag-pro-Zeile Monat")},
        {5, tr("Eine-Woche-pro-Zeile Monat")},
        {6, tr("Jahres Kalendarium")},
        {7, tr("Deckblatt des Kalendarium")},
        {8, tr("Eine Zeile pro Monat")},
    };

    // With standard-quality prints on offer the ordinary prints are the premium ones.
    const bool standardPhotosOffered = ETKeyAccountManager::instance()->keyAccountForType(128) != 0;
    // No default text is set here, so an unknown code such as 0 or 3 gives an empty string. With
    // only photo-print accounts, as setCommandLineKeyAccounts() makes them, type 128 is not found
    // and code 1 reads "Fotos".
    m_productGroups.names = {
        {1, standardPhotosOffered ? tr("Premium-Fotos") : tr("Fotos")},
        {2, tr("Geschenke")},
        {4, tr("Kalender")},
        {8, tr("Fotobücher")},
        {16, tr("Gutscheine")},
        {32, tr("Poster")},
        {64, tr("Grußkarten")},
        {128, tr("Standard-Fotos")},
    };
}

QString ETHumanReadable::bindingName(int code) const
{
    return m_bindings.text(code);
}

QString ETHumanReadable::bindingDescription(int code) const
{
    return m_bindingDescriptions.text(code);
}

QString ETHumanReadable::addName(int code) const
{
    return m_cellTypes.text(code);
}

QString ETHumanReadable::calendarLayoutName(int code) const
{
    return m_calendarLayouts.text(code);
}

QString ETHumanReadable::productGroupName(int code) const
{
    return m_productGroups.text(code);
}

int ETHumanReadable::bindingFromName(const QString &name) const
{
    // QMap iterates in ascending key order, which makes the first match the lowest code. The name
    // must be in the language the tables were built in: untranslated, "Heft" gives 256 after seven
    // smaller keys failed to match.
    for (auto it = m_bindings.names.cbegin(); it != m_bindings.names.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return m_bindings.defaultCode;
}
