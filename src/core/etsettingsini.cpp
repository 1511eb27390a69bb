#include "core/etsettingsini.h"

#include <QByteArrayView>
#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <QStringView>

namespace {

constexpr char kSettingsIniHexDigits[] = "0123456789ABCDEF";

bool settingsIniBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int settingsIniHexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool settingsIniOctal(char c)
{
    return c >= '0' && c <= '7';
}

// One line of the text from `pos` on, without the blank and comment lines before it. Inside
// quotes and after a backslash a line end does not end the line; a ";" outside quotes does.
// `equals` is the place of the first "=" outside quotes within the line, -1 when there is none.
bool settingsIniNextLine(QByteArrayView text, qsizetype &pos, QByteArrayView &line, qsizetype &equals)
{
    const qsizetype size = text.size();
    qsizetype start = pos;
    while (start < size && settingsIniBlank(text[start]))
        ++start;
    equals = -1;
    bool quoted = false;
    qsizetype i = start;
    for (; i < size; ++i) {
        const char c = text[i];
        if (c == '=') {
            if (!quoted && equals < 0)
                equals = i - start;
        } else if (c == '\n' || c == '\r') {
            if (!quoted)
                break;
        } else if (c == '\\') {
            // The escaped character stays in the line, an escaped line end (\r\n, \n\r too) as well.
            if (i + 1 < size) {
                ++i;
                const bool pair = i + 1 < size && text[i + 1] != text[i] && (text[i + 1] == '\n' || text[i + 1] == '\r');
                if (pair && (text[i] == '\n' || text[i] == '\r'))
                    ++i;
            }
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';') {
            if (i != start) {
                if (!quoted)
                    break;
                continue;
            }
            // A comment line goes with the blanks after it.
            while (i < size && text[i] != '\n' && text[i] != '\r')
                ++i;
            while (i < size && settingsIniBlank(text[i]))
                ++i;
            start = i;
            --i;
        }
    }
    pos = i;
    line = text.sliced(start, i - start);
    return !line.isEmpty();
}

// A key or section name: "\" stands for "/", "%XX" and "%UXXXX" for the character of that code.
QString settingsIniKey(QByteArrayView bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QString key;
    key.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            key += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == text.size() - 1) {
            key += c;
            ++i;
            continue;
        }
        const bool wide = text.at(i + 1) == u'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        const ushort code =
            first + digits <= text.size() ? QStringView(text).sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            key += u'%';
            ++i;
            continue;
        }
        key += QChar(code);
        i = first + digits;
    }
    return key;
}

// The numbers of "@Size(640 480)" from the "(" at `open` on, split at each blank.
QStringList settingsIniArguments(const QString &text, qsizetype open)
{
    QStringList arguments;
    QString argument;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u')') {
            arguments.append(argument);
        } else if (c == u' ') {
            arguments.append(argument);
            argument.clear();
        } else {
            argument += c;
        }
    }
    return arguments;
}

// One value of a line after its escapes are undone: the "@…(…)" forms give their own types; a
// text that starts with "@@" stands for one that starts with "@".
QVariant settingsIniDecoded(const QString &text)
{
    if (!text.startsWith(u'@'))
        return text;
    if (text.endsWith(u')')) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return text.sliced(8).chopped(1);
        if (text.startsWith(QLatin1String("@Variant(")) || text.startsWith(QLatin1String("@DateTime(")))
            return QVariant::fromValue(ETSettingsStreamedValue{text});
        if (text.startsWith(QLatin1String("@Rect("))) {
            const QStringList n = settingsIniArguments(text, 5);
            if (n.size() == 4)
                return QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
        } else if (text.startsWith(QLatin1String("@Size("))) {
            const QStringList n = settingsIniArguments(text, 5);
            if (n.size() == 2)
                return QSize(n[0].toInt(), n[1].toInt());
        } else if (text.startsWith(QLatin1String("@Point("))) {
            const QStringList n = settingsIniArguments(text, 6);
            if (n.size() == 2)
                return QPoint(n[0].toInt(), n[1].toInt());
        } else if (text == QLatin1String("@Invalid()")) {
            return QVariant();
        }
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.sliced(1);
    return text;
}

// A list is a list of strings unless one of its items has an "@…" form of its own.
QVariant settingsIniDecodedList(const QStringList &items)
{
    QStringList strings = items;
    for (QString &item : strings) {
        if (!item.startsWith(u'@'))
            continue;
        if (item.size() < 2 || item.at(1) != u'@') {
            QVariantList values;
            values.reserve(items.size());
            for (const QString &each : items)
                values.append(settingsIniDecoded(each));
            return values;
        }
        item.remove(0, 1);
    }
    return strings;
}

// The value after the "=": escapes undone, quotes taken away, blanks around unquoted text
// dropped; an unquoted "," makes it a list.
QVariant settingsIniValue(QByteArrayView text)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const qsizetype size = text.size();
    QString current;
    QStringList items;
    bool list = false;
    bool inQuotes = false;
    bool quotedItem = false;
    // An item ends without its trailing blanks, except those an escape or quote wrote.
    qsizetype keep = 0;
    // A text that ends within an escape keeps its trailing blanks, as QSettings keeps them.
    bool cutShort = false;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < size && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        keep = current.size();
    };
    const auto chopBlanks = [&] {
        while (current.size() > keep && (current.back() == u' ' || current.back() == u'\t'))
            current.chop(1);
    };
    const auto numberEscape = [&](char16_t value, int base) {
        while (i < size) {
            const int digit = base == 16 ? settingsIniHexValue(char16_t(uchar(text[i])))
                                         : (settingsIniOctal(text[i]) ? text[i] - '0' : -1);
            if (digit < 0)
                break;
            value = char16_t(value * base + digit);
            ++i;
        }
        current += QChar(value);
        cutShort = i >= size;
    };

    skipBlanks();
    while (i < size && !cutShort) {
        const char c = text[i];
        if (c == '\\') {
            ++i;
            if (i >= size) {
                cutShort = true;
                break;
            }
            const char escaped = text[i++];
            switch (escaped) {
            case 'a': current += u'\a'; break;
            case 'b': current += u'\b'; break;
            case 'f': current += u'\f'; break;
            case 'n': current += u'\n'; break;
            case 'r': current += u'\r'; break;
            case 't': current += u'\t'; break;
            case 'v': current += u'\v'; break;
            case '"':
            case '?':
            case '\'':
            case '\\': current += QLatin1Char(escaped); break;
            case 'x':
                if (i >= size)
                    cutShort = true;
                else if (settingsIniHexValue(char16_t(uchar(text[i]))) >= 0)
                    numberEscape(0, 16);
                break;
            case '\n':
            case '\r':
                // A line continued on the next.
                if (i < size && (text[i] == '\n' || text[i] == '\r') && text[i] != escaped)
                    ++i;
                break;
            default:
                if (settingsIniOctal(escaped))
                    numberEscape(char16_t(escaped - '0'), 8);
                // Any other escaped character is dropped.
                break;
            }
            keep = current.size();
            continue;
        }
        if (c == '"') {
            ++i;
            quotedItem = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
            continue;
        }
        if (c == ',' && !inQuotes) {
            if (!quotedItem)
                chopBlanks();
            list = true;
            items.append(current);
            current.clear();
            quotedItem = false;
            ++i;
            skipBlanks();
            continue;
        }
        qsizetype end = i + 1;
        while (end < size && text[end] != '\\' && text[end] != '"' && text[end] != ',')
            ++end;
        current += utf8(text.sliced(i, end - i));
        i = end;
    }
    if (!cutShort && !quotedItem)
        chopBlanks();
    if (!list)
        return settingsIniDecoded(current);
    items.append(current);
    return settingsIniDecodedList(items);
}

void settingsIniAppendKey(const QString &key, QByteArray &out)
{
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t c = key.at(i).unicode();
        // A "\" at the end would escape the "=" after it: the last "/" takes the other form.
        if (c == u'/' && i < key.size() - 1) {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
                   || c == '.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += kSettingsIniHexDigits[c >> 4];
            out += kSettingsIniHexDigits[c & 15];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kSettingsIniHexDigits[(c >> shift) & 15];
        }
    }
}

// A value as text: strings, numbers and booleans as they read, byte arrays, sizes, points and
// rectangles in their "@…(…)" forms, anything else as a data stream.
QString settingsIniText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QLatin1String("@ByteArray(") + QLatin1String(value.toByteArray()) + u')';
    case QMetaType::QKeySequence:
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        if (text.contains(QChar::Null))
            return QLatin1String("@String(") + text + u')';
        if (text.startsWith(u'@'))
            text.prepend(u'@');
        return text;
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QString::asprintf("@Size(%d %d)", s.width(), s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<ETSettingsStreamedValue>())
        return value.value<ETSettingsStreamedValue>().text;
    const bool dateTime = value.metaType().id() == QMetaType::QDateTime;
    QByteArray blob;
    {
        QDataStream stream(&blob, QIODevice::WriteOnly);
        stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        stream << value;
    }
    return QLatin1String(dateTime ? "@DateTime(" : "@Variant(") + QLatin1String(blob) + u')';
}

// The text escaped for the file: control characters and quotes escaped, quoted when it holds
// ";", "," or "=" or starts or ends with a blank. The "@…(…)" forms of binary data keep to
// ASCII with "\x" escapes; every other text is UTF-8.
void settingsIniAppendEscaped(const QString &text, QByteArray &out)
{
    const qsizetype start = out.size();
    const bool binary = text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant("))
                        || text.startsWith(QLatin1String("@DateTime("));
    QStringEncoder utf8(QStringEncoder::Utf8);
    bool quote = false;
    // After a "\x" escape a hex digit would read as part of it: it is escaped as well.
    bool escapeHexDigit = false;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u';' || c == u',' || c == u'=')
            quote = true;
        if (escapeHexDigit && settingsIniHexValue(c) >= 0) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHexDigit = false;
        switch (c) {
        case u'\0': out += "\\0"; escapeHexDigit = true; break;
        case u'\a': out += "\\a"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        case u'\v': out += "\\v"; break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(c);
            break;
        default:
            // A byte order mark at the start of a text would be skipped when read: it is escaped.
            if (c <= 0x1F || (c >= 0x7F && binary) || c == 0xFEFF) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeHexDigit = true;
            } else if (binary) {
                out += char(c);
            } else {
                out += utf8(QStringView(&qc, 1));
            }
        }
    }
    if (quote || (out.size() > start && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void settingsIniAppendValue(const QVariant &value, QByteArray &out)
{
    const int type = value.metaType().id();
    if (type != QMetaType::QStringList && (type != QMetaType::QVariantList || value.toList().size() == 1)) {
        settingsIniAppendEscaped(settingsIniText(value), out);
        return;
    }
    const QVariantList items = value.toList();
    // An empty list reads back as no value, whose list is empty too.
    if (items.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        settingsIniAppendEscaped(settingsIniText(items.at(i)), out);
    }
}

} // namespace

bool ETSettingsIni::read(const QByteArray &bytes, Values *values)
{
    values->clear();
    QByteArrayView text(bytes);
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);
    bool whole = true;
    QString section;
    qsizetype pos = 0;
    QByteArrayView line;
    qsizetype equals = -1;
    while (settingsIniNextLine(text, pos, line, equals)) {
        if (line.startsWith('[')) {
            qsizetype close = line.indexOf(']');
            if (close < 0) {
                whole = false;
                close = line.size();
            }
            const QByteArrayView name = line.sliced(1, close - 1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                section.clear();
                continue;
            }
            // "[%General]" is the section named General, not the keys without a section.
            section = name.compare("%general", Qt::CaseInsensitive) == 0 ? QString::fromLatin1(name.sliced(1))
                                                                         : settingsIniKey(name);
            section += u'/';
            continue;
        }
        if (equals < 0) {
            whole = false;
            continue;
        }
        values->insert(section + settingsIniKey(line.first(equals).trimmed()),
                       settingsIniValue(line.sliced(equals + 1)));
    }
    return whole;
}

QByteArray ETSettingsIni::write(const Values &values)
{
    QMap<QString, Values> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // A key read from a section without a name ("[]") starts with "/": it stays with the keys
        // without a section, its "/" escaped.
        const qsizetype slash = it.key().indexOf(u'/');
        if (slash <= 0)
            sections[QString()].insert(it.key(), it.value());
        else
            sections[it.key().left(slash)].insert(it.key().sliced(slash + 1), it.value());
    }
    QByteArray out;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (!out.isEmpty())
            out += '\n';
        QByteArray name;
        settingsIniAppendKey(section.key(), name);
        if (name.isEmpty())
            out += "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            out += "[%" + name + ']';
        else
            out += '[' + name + ']';
        out += '\n';
        for (auto it = section->cbegin(); it != section->cend(); ++it) {
            settingsIniAppendKey(it.key(), out);
            out += '=';
            settingsIniAppendValue(it.value(), out);
            out += '\n';
        }
    }
    return out;
}
