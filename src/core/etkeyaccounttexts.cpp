/*
 * Fills a table of numbered texts once, through tr(), and answers look-ups from it. The first call
 * of instance() fixes the wording: a translator installed later changes nothing. For texts 1 and
 * 7, a result equal to the source text counts as untranslated and is replaced by a second text,
 * itself translatable.
 */
#include "core/etkeyaccounttexts.h"

ETKeyAccountTexts::ETKeyAccountTexts()
{
    initTexts();
}

ETKeyAccountTexts *ETKeyAccountTexts::instance()
{
    static ETKeyAccountTexts *s_instance = new ETKeyAccountTexts;
    return s_instance;
}

void ETKeyAccountTexts::initTexts()
{
    m_texts.insert(0, tr("Lumo Color", "specifies the name in the keyaccount in various places in the program"));

    const char *const depositSource = "bei Ihrem Fotofachhändler";
    // tr() returns the source when no translation matches, which the comparison below relies on.
    // It reads the source as UTF-8, hence fromUtf8 there, so that the umlaut compares equal.
    const QString deposit = tr(depositSource,
                               "specifies the location where the user must deposit his CD. Please make sure that "
                               "this matches in the cart screen gramatically!");
    // An edition without its own wording names no particular kind of shop.
    m_texts.insert(1, deposit == QString::fromUtf8(depositSource) ? tr("bei Ihrem Händler") : deposit);

    // Same source as text 3 but another disambiguation, so a translation can set the two apart.
    m_texts.insert(2, tr("Meine Lumo Meravel", "the Name of the program as shown in the Headline"));
    m_texts.insert(3, tr("Meine Lumo Meravel", "The default name for saved files"));
    m_texts.insert(4, tr("Der LUMO FOTOBUCH Assistent",
                         "the name of the fotobook wizard as shown in the Wizard intro screen"));
    m_texts.insert(5, tr("Mein Lumo Fotobuch", "what is printed on the foto bag as product name for the fotobook"));
    m_texts.insert(6, tr("lumo",
                         "The default filename of the iso-file (appendix .iso will be appended automatically!)"));
    const char *const addressSource = "Anschrift:<br>CompanyName<br>Street<br>City";
    const QString address = tr(addressSource, "Insert the adress to be shown when CD2Mailorder=CM is enabled");
    // An edition without its own address sends the CDs to the service's own laboratory.
    m_texts.insert(7, address == QString::fromUtf8(addressSource)
                          ? tr("Anschrift:<br>Lumo Color Fotolabor<br>CD-Bestellungen<br>Postfach 10 06 42<br>50446 Köln")
                          : address);
}

QString ETKeyAccountTexts::text(int id) const
{
    // QMap::value returns an empty string for an unknown id and inserts nothing.
    return m_texts.value(id);
}

QString ETKeyAccountTexts::projectFileFilter() const
{
    return text(3) + QStringLiteral(" (*.qpb)");
}

QString ETKeyAccountTexts::isoFileName() const
{
    // Untranslated, this gives "lumo.iso".
    return text(6) + QStringLiteral(".iso");
}
