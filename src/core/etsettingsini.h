#pragma once

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

// The text of a settings file, in the INI form QSettings reads and writes on Linux: a file
// written here reads back in QSettings as the values it was given, and a file QSettings wrote
// (or a person edited) reads here as QSettings reads it. The settings store makes its text
// here and writes it itself, so that no toolkit commit ever replaces the file.
//
// Keys are full paths ("customer_data/name"): the part before the first "/" is the section.
// Strings are UTF-8; sizes, points, rectangles and byte arrays take QSettings' "@Size(…)"
// forms, string lists its comma-separated form.
class ETSettingsIni
{
public:
    using Values = QMap<QString, QVariant>;

    // Reads the values of the text into `values` (cleared first). False when part of it could
    // not be read (a line without "=", a section without "]"): what could be read is kept, as
    // QSettings keeps it.
    static bool read(const QByteArray &text, Values *values);
    // The text of the values: "[General]" for the keys without a section first, then the
    // sections in the order of their names, the keys of each in the order of their names.
    static QByteArray write(const Values &values);
};

// A data-stream value ("@Variant(…)", "@DateTime(…)") as the file holds it. The program never
// stores one, and decoding it could take memory without bound (a list that claims a billion
// entries), so it is kept undecoded and written back unchanged.
struct ETSettingsStreamedValue
{
    QString text;

    friend bool operator==(const ETSettingsStreamedValue &a, const ETSettingsStreamedValue &b)
    {
        return a.text == b.text;
    }
};

Q_DECLARE_METATYPE(ETSettingsStreamedValue)
