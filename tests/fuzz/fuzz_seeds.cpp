// Writes the seed corpora of the fuzz targets into <folder>/xml, zip, project, ordertext, pbf
// and settings: the hostile documents and archives of the readers' tests, and a few honest ones.

#include "hostilexml.h"
#include "zipwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Puts one seed on disk, replacing an older one of the same name, so a longer earlier seed leaves
// no tail. A short write counts as failure just as a refused open does. QFile creates no folders,
// so main has to make them before the first call.
bool writeSeed(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Gives the archive as bytes, because main also cuts and patches copies of it in memory.
// ZipWriter::write takes a path, so the archive makes a detour through a temporary file. Failure
// to write or reopen it yields an empty array, which main's loop over the archives turns into exit
// code 1.
QByteArray zipSeed(const QList<ZipWriter::Entry> &entries)
{
    // Removes the folder and the archive in it when the function returns. The QFile below is
    // declared later and so destroyed earlier, which closes the archive before its folder is
    // deleted.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.zip"));
    if (!ZipWriter::write(path, entries))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds an entry whose header fields are set by hand instead of following from its data. Callers
// pass -1 for a number that is not the point of their seed: "bz.txt" sets only the method, "s.txt"
// and "l.txt" only the declared size, "e.txt" only the encrypted flag.
ZipWriter::Entry patched(const QByteArray &name, int method, qint64 declaredSize, bool encrypted)
{
    // The text is 17 bytes long, which is what makes a declared size of 3 too short and one of
    // 5000 too long.
    ZipWriter::Entry entry{name, "data of the entry"};
    entry.method = method;
    entry.declaredSize = declaredSize;
    entry.encrypted = encrypted;
    return entry;
}

} // namespace

// Returns 2 for a wrong call, 1 at the first folder or seed that can't be written, and 0
// otherwise. Seeds are written group by group, so after a failure the earlier groups are already
// on disk.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The program's own name counts too, so 2 means exactly one argument.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    // The argument arrives in the encoding of the locale, so a folder name outside ASCII has to be
    // decoded with it.
    const QString base = QString::fromLocal8Bit(argv[1]);
    // These paths end in a slash so that a bare seed name can be appended. The project, ordertext
    // and pbf paths serve only to create their folders: seeds for those carry the folder in their
    // name and are joined to base instead.
    const QString xml = base + QStringLiteral("/xml/");
    const QString zip = base + QStringLiteral("/zip/");
    const QString project = base + QStringLiteral("/project/");
    const QString orderText = base + QStringLiteral("/ordertext/");
    const QString pbf = base + QStringLiteral("/pbf/");
    const QString settings = base + QStringLiteral("/settings/");
    // mkpath also creates missing parents, base among them, and succeeds for a folder that exists,
    // so the program can run again over an earlier corpus.
    for (const QString &folder : {xml, zip, project, orderText, pbf, settings}) {
        if (!QDir().mkpath(folder))
            return 1;
    }

    // The photo-book readers' fixtures: a saved page of every area kind, and the older formats.
    const QList<std::pair<const char *, QByteArray>> books = {
        {"project/every-area",
         "<fotobook version=\"1.0\" theme=\"normal\" productname=\"ALB15\" producttype=\"15\" totalpages=\"2\" "
         "normalpages=\"24\" imagedir=\"Reise_qpb-Dateien\" programversion=\"0\">"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" "
         "height=\"2970\" width=\"2100\" pagenr=\"0\" type=\"4\"><clipPath id=\"id1\"><rect x=\"0\" y=\"0\" "
         "height=\"2970\" width=\"2100\"/></clipPath><g clip-path=\"url(#id1)\">"
         "<g transform=\"scale(1,1)\" background=\"1\" templatename=\"blau,2100,2970\"><g transform=\"translate(0,0)\">"
         "<image xlink:href=\"blau.jpg\" width=\"0\" height=\"0\" useABK=\"0\"/></g></g>"
         "<g transform=\"translate(100,200)\" areatype=\"2\" zposition=\"1\" isresizable=\"1\" sizeborder=\"8\" "
         "colorborder=\"#123456\"><g transform=\"rotate(12,450,300)\"><clipPath id=\"id2\"><rect x=\"0\" y=\"0\" "
         "height=\"600\" width=\"900\"/></clipPath><g clip-path=\"url(#id2)\"><g transform=\"scale(1.25,1.25)\">"
         "<g transform=\"translate(-24,-16)\"><image xlink:href=\"Reise_qpb-Dateien/strand.jpg\" "
         "xlink:href-master=\"/tmp/strand.jpg\" width=\"600\" height=\"400\" useABK=\"1\"/></g></g></g></g></g>"
         "<g transform=\"translate(100,2000)\" areatype=\"4\" zposition=\"1000\" isresizable=\"1\" sizeborder=\"0\">"
         "<g transform=\"rotate(5,750,150)\"><clipPath id=\"id3\"><rect x=\"0\" y=\"0\" height=\"300\" "
         "width=\"1500\"/></clipPath><g clip-path=\"url(#id3)\"><text isSpineText=\"0\">&lt;p&gt;Preis &amp;lt; 5"
         "&lt;/p&gt;</text></g></g></g>"
         "<g transform=\"translate(100,1500)\" areatype=\"8\" zposition=\"2\"><g transform=\"rotate(0,900,500)\">"
         "<clipPath id=\"id4\"><rect width=\"1800\" height=\"1000\"/></clipPath><g clip-path=\"url(#id4)\">"
         "<calendararea width=\"1800\" height=\"1000\" font=\"Arial\" fontsize=\"2\"/></g></g></g>"
         "<g transform=\"translate(0,0)\" areatype=\"32\" zposition=\"0.5\"><g transform=\"rotate(0,0,0)\">"
         "<clipPath id=\"id5\"><rect width=\"2100\" height=\"2970\"/></clipPath><g clip-path=\"url(#id5)\">"
         "<g transform=\"scale(0,0)\"><g transform=\"translate(0,0)\"><image xlink:href=\"strand.jpg\" "
         "useOnCompleteBundle=\"1\"/></g></g></g></g></g>"
         "<g transform=\"translate(300,300)\" areatype=\"16\"><g transform=\"rotate(45,400,400)\"><clipPath id=\"id6\">"
         "<rect width=\"800\" height=\"800\"/></clipPath><g clip-path=\"url(#id6)\"><rect style=\"fill:white\"/>"
         "</g></g></g></g></svg></fotobook>"},
        {"project/defaults", "<fotobook/>"},
        {"ordertext/album",
         "; order text\r\n[MAIN]\r\nCHARACTERSET=1\r\n[PRODUCT]\n[PHOTOPRODUCT]\n(ALBUM)\nTYPE=ALB15_24\nALMAXPAGE=24\n"
         "ALPAGENUMBER=1\nALCOLOR=2\nALREARID2=x205\nALREARHUE2=30\nFILE=quer.jpg\nALPAGE1=2\nALWIDTH1=100\n"
         "ALPOS_X1=60\nALPOS_Y1=80\nALROT1=15\nFILE2=..\\geheim.jpg\nALPAGE2=0\nALWIDTH2=50\n"
         "ALTEXTPAGE1=2\nALFREETEXT1=<b>Gr\xfc\xdf</b> & Meer\\nZeile\nALTEXTWIDTH1=80\nALTEXTHEIGHT1=20\n"
         "ALTEXTPOS_X1=50\nALTEXTPOS_Y1=30\nALFREETEXTFONT1=2\nALFONTSIZE1=18\nALTEXTALIGN1=C\n"
         "ALFONTCOLOR1=255,128,0\n(OTHER)\nTYPE=X\n"},
        {"pbf/book",
         "<photobook_def product_id=\"Photobooks.A4\" min_page_count=\"24\"><document_elements/>"
         "<page_def client_h_size=\"594\" client_v_size=\"210\" tag=\"7\"><photo_def><file filename=\"White_03.jpg\"/>"
         "</photo_def><print_def client_h_center=\"148.5\" client_v_center=\"105\" client_h_size=\"297\" "
         "client_v_size=\"210\" tag=\"1\"><photo_def><file filename=\"C:\\bg\\205.jpg\"/></photo_def>"
         "<picture_def client_h_center=\"100\" client_v_center=\"100\" client_h_size=\"50\" client_v_size=\"40\" "
         "angle=\"10\"><photo_def client_h_center=\"100\" client_v_center=\"100\" client_h_size=\"60\" "
         "client_v_size=\"40\"><file filename=\"..\\bild.jpg\" original_filename=\"/tmp/bild.jpg\"/></photo_def>"
         "</picture_def><label_def client_h_center=\"50\" client_v_center=\"50\" client_h_size=\"40\" "
         "client_v_size=\"20\" angle=\"0\"><text value=\"a\\nb {lPageNo}\"><paragraph value=\"&lt;i&gt;\"/></text>"
         "<font alignment=\"3\" name=\"Arial\" size=\"12\" color=\"#0000FF\"/></label_def></print_def>"
         "<print_def tag=\"0\" client_h_center=\"100\" client_v_size=\"210\"><label_def><text value=\"Titel\"/>"
         "</label_def></print_def></page_def></photobook_def>"},
    };
    // Pages crowded past the bound of areas a page takes.
    QByteArray crowdedText = "[PRODUCT]\n[PHOTOPRODUCT]\n(ALBUM)\nTYPE=ALB15_24\nALMAXPAGE=24\n";
    // Leaves three elements open, photobook_def, page_def and print_def, so that the labels added
    // in the loop all become children of one print_def.
    QByteArray crowdedBook = "<photobook_def product_id=\"Photobooks.A4\"><page_def tag=\"7\"><print_def tag=\"1\">";
    // Both texts grow in the same loop and so hold 1050 areas each. For i = 1 the order text gains
    // "ALPAGE1=2" and "ALWIDTH1=10": the number keeps the keys distinct, while the value 2 puts
    // each area on the same page.
    for (int i = 1; i <= 1050; ++i) {
        const QByteArray n = QByteArray::number(i);
        crowdedText += "ALPAGE" + n + "=2\nALWIDTH" + n + "=10\n";
        crowdedBook += "<label_def client_h_size=\"40\" client_v_size=\"20\"><text value=\"" + n + "\"/></label_def>";
    }
    // Closes the three elements in reverse order. Without this the book would be malformed XML and
    // would test a broken end, not a crowded page.
    crowdedBook += "</print_def></page_def></photobook_def>";
    const QList<std::pair<const char *, QByteArray>> crowded = {{"ordertext/crowded-page", crowdedText},
                                                                {"pbf/crowded-page", crowdedBook}};
    // The joined list is a temporary that the range-for keeps alive until the loop ends, so the
    // references to name and bytes stay valid.
    for (const auto &[name, bytes] : books + crowded) {
        // The name brings its folder along: "pbf/book" becomes <base>/pbf/book.seed.
        if (!writeSeed(base + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".seed"), bytes))
            return 1;
    }
    // The books behind declarations that name the encoding the rest is written in, and one
    // that names another encoding first.
    const auto book = [&books](const char *name) {
        // Compares the characters with qstrcmp, since == on two const char pointers would compare
        // addresses.
        for (const auto &[bookName, bytes] : books) {
            if (qstrcmp(bookName, name) == 0)
                return bytes;
        }
        // An unknown name gives an empty array and no error, so the names asked for below must be
        // spelled exactly as in books.
        return QByteArray();
    };
    const QByteArray everyArea = book("project/every-area");
    const QByteArray pbfBook = book("pbf/book");
    // The names are QString here because the loop below composes some at run time. In the Latin-1
    // book, "Titel" gives way to bytes above 0x7F, so that reading it correctly depends on the
    // declared encoding. The replacement works on a copy, as replace changes the array in place,
    // and its literal is split before the "e", which would otherwise be read as part of the hex
    // escape.
    QList<std::pair<QString, QByteArray>> declaredBooks = {
        {QStringLiteral("project/every-area-utf8-then-utf16le"), HostileXml::declaredIn("UTF-16LE", everyArea, "UTF-8")},
        {QStringLiteral("pbf/book-utf7"), HostileXml::inUtf7(pbfBook)},
        {QStringLiteral("pbf/book-latin1"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                                + QByteArray(pbfBook).replace("Titel", "Gr\xfc\xdf" "e")},
    };
    for (const char *encoding : {"UTF-16LE", "UTF-16BE", "UTF-32"}) {
        // "UTF-16LE" becomes "-utf-16le", giving names such as project/every-area-utf-16le.seed.
        const QString suffix = QLatin1Char('-') + QString::fromLatin1(encoding).toLower();
        declaredBooks.append({QStringLiteral("project/every-area") + suffix, HostileXml::declaredIn(encoding, everyArea)});
        declaredBooks.append({QStringLiteral("pbf/book") + suffix, HostileXml::declaredIn(encoding, pbfBook)});
    }
    for (const auto &[name, bytes] : declaredBooks) {
        if (!writeSeed(base + QLatin1Char('/') + name + QStringLiteral(".seed"), bytes))
            return 1;
    }

    // These names carry no folder, as the loop below puts them into xml. The "project" document is
    // well-formed but hides markup where it isn't any: a tag in a comment, a quote and a ">"
    // inside an attribute value, and "<b c=d>" in a CDATA section. In "malformed", </settings>
    // arrives while <name> is still open.
    const QList<std::pair<const char *, QByteArray>> documents = {
        {"entity-amplification", HostileXml::entityAmplification(400, 1000)},
        {"billion-laughs", HostileXml::billionLaughs()},
        {"external-entity", HostileXml::externalEntity("file:///etc/passwd")},
        {"parameter-entity", HostileXml::parameterEntity("file:///etc/passwd")},
        {"attribute-default-amplification", HostileXml::attributeDefaultAmplification(100, 200)},
        {"many-attribute-defaults", HostileXml::manyAttributeDefaults(2000)},
        {"deep", HostileXml::nested(300)},
        {"wide", HostileXml::attributes(1100)},
        {"elements", HostileXml::elements(2000)},
        {"project", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE project>\n<project version=\"2\">\n"
                    " <page nr=\"1\"><!-- <a b=c> --><area k='v=1 \"x\" > y'><text><![CDATA[<b c=d>]]> &amp; "
                    "&#228;</text></area></page>\n<?pi x?></project>\n"},
        {"external-dtd", "<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r>kept</r>"},
        {"xinclude", "<r xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"/etc/passwd\"/></r>"},
        {"malformed", "<settings>\n<name>broken\n<switches upper=\"YES\"/>\n</settings>"},
    };
    for (const auto &[name, bytes] : documents) {
        if (!writeSeed(xml + QLatin1String(name) + QStringLiteral(".xml"), bytes))
            return 1;
    }
    // The hostile documents behind a declaration in ASCII that names the encoding they are
    // written in, and documents whose declaration rightly chooses their encoding.
    QList<std::pair<QString, QByteArray>> encoded = {
        {QStringLiteral("utf8-then-utf16le-many-attribute-defaults"),
         HostileXml::declaredIn("UTF-16LE", HostileXml::manyAttributeDefaults(2000), "UTF-8")},
        {QStringLiteral("utf7-many-attribute-defaults"), HostileXml::inUtf7(HostileXml::manyAttributeDefaults(2000))},
        {QStringLiteral("latin1-declared"), "<?xml version='1.0' encoding='ISO-8859-1'?><r n=\"Gr\xfc\xdf" "e\"/>"},
        {QStringLiteral("utf8-mark-latin1-declared"),
         "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><r n=\"Gr\xc3\xbc\xc3\x9f" "e\"/>"},
        {QStringLiteral("unknown-encoding"), "<?xml version=\"1.0\" encoding=\"x-unknown\"?><r/>"},
    };
    for (const char *encoding : {"UTF-16LE", "UTF-16BE", "UTF-32"}) {
        // Here the encoding leads the name, as in utf-16le-declared.xml, so the seeds of one
        // encoding sort together.
        const QString prefix = QString::fromLatin1(encoding).toLower() + QLatin1Char('-');
        encoded.append({prefix + QStringLiteral("many-attribute-defaults"),
                        HostileXml::declaredIn(encoding, HostileXml::manyAttributeDefaults(2000))});
        encoded.append({prefix + QStringLiteral("attribute-default-amplification"),
                        HostileXml::declaredIn(encoding, HostileXml::attributeDefaultAmplification(100, 200))});
        encoded.append({prefix + QStringLiteral("entity-amplification"),
                        HostileXml::declaredIn(encoding, HostileXml::entityAmplification(400, 1000))});
        // Written in that encoding from its first byte, declaration and all.
        QStringEncoder encode(encoding);
        // Unlike the three seeds above, the declaration itself is in the wide encoding, so a
        // reader must recognise the encoding before it can read its name. The encoder is made
        // without the WriteBom flag and puts no byte order mark in front.
        encoded.append({prefix + QStringLiteral("declared"),
                        encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><r n=\"Grüße\"/>")
                                   .arg(QLatin1String(encoding)))});
    }
    // Among these, utf8-mark-latin1-declared contradicts itself: its byte order mark and its text
    // are UTF-8 while its declaration says ISO-8859-1.
    for (const auto &[name, bytes] : encoded) {
        if (!writeSeed(xml + name + QStringLiteral(".xml"), bytes))
            return 1;
    }

    using Entry = ZipWriter::Entry;
    // The folder a/ has an entry but a/b/ has none, so a reader has to derive it from the path of
    // c.txt. The bytes 0x81 and 0xE1 are "ü" and "ß" in code page 437, and are not valid UTF-8
    // there. The two damaged archives below start from these bytes.
    const QByteArray honest = zipSeed({{"a/", {}, Entry::Folder},
                                       {"a/b/c.txt", "deep"},
                                       {"gr\x81\xE1" "e.txt", "cp437"},
                                       {QStringLiteral("Bücher/€uro.txt").toUtf8(), "utf8", Entry::File, true}});
    QByteArray truncated = honest;
    // The end record of a zip without a comment takes 22 bytes, so cutting 30 removes it whole,
    // together with the last 8 bytes of the directory before it.
    truncated.chop(30);
    QByteArray brokenDirectory = honest;
    // "PK\x01\x02" opens each header of the central directory. Searching from the back hits the
    // last one, and overwriting its third byte spoils that signature while the headers before it
    // stay intact.
    brokenDirectory[brokenDirectory.lastIndexOf(QByteArray("PK\x01\x02", 4)) + 2] = 'X';
    // In "parent" a harmless entry precedes the one that climbs out, so a reader has already met
    // good data when it reaches the bad name. The bomb holds 32 << 20, or 33554432, zero bytes.
    const QList<std::pair<const char *, QByteArray>> archives = {
        {"honest", honest},
        {"truncated", truncated},
        {"broken-directory", brokenDirectory},
        {"zip64-claims", ZipWriter::emptyArchiveClaiming(300000)},
        {"parent", zipSeed({{"ok.txt", "ok"}, {"../evil.txt", "evil"}})},
        {"absolute", zipSeed({{"/tmp/evil.txt", "evil"}})},
        {"symlink", zipSeed({{"link", "/etc/passwd", Entry::Symlink}})},
        {"bad-crc", zipSeed({{"evil.txt", "evil", Entry::BadCrc}})},
        {"bzip2", zipSeed({patched("bz.txt", 12, -1, false)})},
        {"encrypted", zipSeed({patched("e.txt", -1, -1, true)})},
        {"declared-short", zipSeed({patched("s.txt", -1, 3, false)})},
        {"declared-long", zipSeed({patched("l.txt", -1, 5000, false)})},
        {"folder-with-data", zipSeed({{"data-folder", "data", Entry::FolderWithData}})},
        {"staging-name", zipSeed({{".lumo-unzip-Ab12Cd/x.txt", "x"}})},
        {"bomb", zipSeed({{"bomb.bin", QByteArray(32 << 20, '\0')}})},
        {"duplicates", zipSeed({{"a.txt", "1"}, {"a.txt", "2"}, {"a/", {}, Entry::Folder}})},
    };
    for (const auto &[name, bytes] : archives) {
        // The check for emptiness comes first because zipSeed reports failure only by an empty
        // array. Without it an empty .zip would be written and the run would still count as a
        // success.
        if (bytes.isEmpty() || !writeSeed(zip + QLatin1String(name) + QStringLiteral(".zip"), bytes))
            return 1;
    }

    // Settings files as the program writes them and as people edit them by hand.
    const QList<std::pair<const char *, QByteArray>> settingsTexts = {
        {"written", "[General]\nlastIsoDirectory=/data/iso\nlanguage=de\n\n[customer]\nname=M\\xfcller\n"
                    "street=\"Hauptstra\\xdfe 1; Hinterhaus\"\nphones=0711, 0172\n"},
        {"hand-edited", "; comment\r\n[%General]\r\na = 1\r\nb=\"open quote\r\n[gr%C3%BCn]\r\nkey/with/slash=x"},
        {"streamed", "[General]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\nwhen=@Variant(\\0\\0\\0\\x10)\n"},
        {"escapes", "[a]\nx=\\n\\t\\x\\u00\\\"\\\\\nlist=1, \"2, 3\", \nempty=\n=nokey\n[]\n[unclosed\n"},
    };
    // The backslashes are doubled in the literals, so the seeds contain escapes such as \xfc and
    // \0 spelled out as text, for the settings reader to decode. A real zero byte would also end
    // the array early, as it is built from a C string. "hand-edited" mixes CRLF line ends with an
    // unclosed quote and ends without a line break.
    for (const auto &[name, bytes] : settingsTexts) {
        if (!writeSeed(settings + QLatin1String(name) + QStringLiteral(".conf"), bytes))
            return 1;
    }
    return 0;
}
