/*
 * Generates two package files as XML text and stores them in the per-user "categories" folder,
 * where a later registry load picks them up. The layouts are assembled from small helpers, while
 * the backgrounds, calendar and gift templates are fixed text. write() leaves the loading to its
 * caller, so it has to run before the registry reads its packages.
 */
#include "templatetabpackages.h"

#include "photofunfixture.h"

namespace {
// Lays the areas out in rows of ten, 180 wide and high, starting every 200. Area 23 falls in
// column 3, row 2: left 610, top 410, right 790, bottom 590. A hundred of them end at 1990 both
// ways, which still fits the 2970 x 2100 page of layout().
QByteArray imageAreas(int count)
{
    QByteArray areas;
    for (int i = 0; i < count; ++i)
        areas += "<imagearea left=\"" + QByteArray::number(10 + (i % 10) * 200) + "\" top=\""
            + QByteArray::number(10 + (i / 10) * 200) + "\" right=\"" + QByteArray::number(190 + (i % 10) * 200)
            + "\" bottom=\"" + QByteArray::number(190 + (i / 10) * 200) + "\"/>";
    return areas;
}

// extra lands inside the start tag, so it has to be attribute text and not child elements.
QByteArray layout(const QByteArray &name, const QByteArray &pageType, int pictures, const QByteArray &extra = {})
{
    return "<template name=\"" + name + "\" category=\"Layouts\" type=\"fotobook\" pagetype=\"" + pageType
        + "\" orientation=\"landscape\" autoThumb=\"layout\" " + extra + "><total width=\"2970\" height=\"2100\"/>"
        + imageAreas(pictures) + "</template>";
}
} // namespace

QByteArray TemplateTabPackages::layoutsAndBackgrounds()
{
    QByteArray elements;
    // The picture counts come unsorted (1, 3, 2, 3, 100) and two layouts share the count three, so
    // file order and order by count can be told apart.
    elements += layout("Eins", "normalpage", 1);
    elements += layout("Drei A", "normalpage", 3);
    elements += layout("Zwei", "normalpage", 2);
    elements += layout("Drei B", "normalpage", 3);
    elements += layout("Hundert", "normalpage", 100);
    elements += layout("Einband", "clampcoverfront", 1);
    elements += layout("Umschlag", "fullcover", 2);
    elements += layout("Leinen", "cromolinen", 1);
    // Among the backgrounds, "Rot" and "Punkte" name a picture file; write() creates both under
    // "thumbnails".
    elements += "<template name=\"Rot\" category=\"Hintergrund\" subcategory=\"Farben,Rot\" type=\"fotobook\""
                " pagetype=\"normalpage\" filename=\"rot.png\" autoThumb=\"background\"/>"
                "<template name=\"Blau\" category=\"Hintergrund\" subcategory=\"Farben\" type=\"fotobook\""
                " pagetype=\"normalpage\"/>"
                "<template name=\"Punkte\" category=\"Hintergrund\" subcategory=\"Multicolor\" type=\"fotobook\""
                " pagetype=\"normalpage\" multicolor=\"yes\" filename=\"punkte.png\" autoThumb=\"background\"/>"
                "<template name=\"Leinencover\" category=\"Hintergrund\" subcategory=\"Stoff\" type=\"fotobook\""
                " pagetype=\"clampcoverfront\"/>"
                "<template name=\"Deckel\" category=\"Hintergrund\" subcategory=\"Farben\" type=\"fotobook\""
                " pagetype=\"fullcover\"/>"
                "<template name=\"Deckel Stein\" category=\"Hintergrund\" subcategory=\"Stein\" type=\"fotobook\""
                " pagetype=\"fullcover\"/>"
                "<template name=\"Maske\" category=\"Hintergrund\" type=\"fotobook\" pagetype=\"normalpage\""
                " orientation=\"landscape\" backgroundType=\"foreground-mask\"/>"
                "<template name=\"Monat\" category=\"Calendarium\" type=\"calendar\" pagetype=\"normalpage\" autoThumb=\"layout\">"
                "<total width=\"2100\" height=\"2970\"/><calendararea left=\"100\" top=\"1500\" right=\"2000\""
                " bottom=\"2800\"/></template>"
                "<template name=\"Tasse\" category=\"Tassen\" type=\"gift\" orientation=\"quadratic\"/>"
                "<template name=\"Kissen\" category=\"Kissen\" type=\"gift\" orientation=\"quadratic\"/>";
    return PhotoFunFixture::templates(elements);
}

QByteArray TemplateTabPackages::themeContents()
{
    // The text starts right behind the bracket because an XML declaration has to be the first
    // thing in a file.
    return R"(<?xml version="1.0"?><contents>
        <content><category>Reise</category>
         <bookversion orientation="landscape"><booktypes><booktype>ALB6</booktype></booktypes>
          <description>Reise A4</description>
          <templates><template/><template/></templates></bookversion>
        </content></contents>)";
}

void TemplateTabPackages::write(const PhotoFunFixture &fixture)
{
    // The pictures go to the shipped folder although the packages go to the per-user one.
    PhotoFunFixture::writePicture(fixture.shippedPath(QStringLiteral("thumbnails/rot.png")), QSize(300, 200), Qt::red);
    PhotoFunFixture::writePicture(fixture.shippedPath(QStringLiteral("thumbnails/punkte.png")), QSize(300, 200),
                                  QColor(200, 60, 60));
    PhotoFunFixture::writeUser(QStringLiteral("categories/tabs.xml"), layoutsAndBackgrounds());
    PhotoFunFixture::writeUser(QStringLiteral("categories/inhalte.xml"), themeContents());
}
