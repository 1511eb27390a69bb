/*
 * Reads order text line by line into one flat map of full keys. read() streams a file and parse()
 * splits bytes already in memory; both strip the line ends and hand the lines, in file order, to
 * one OrderTextParser. The parser carries the current prefix and character set from line to line,
 * so lines cannot be skipped or reordered. As soon as addLine() returns false, the caller drops
 * the keys gathered so far and returns an empty map, so a caller gets no partial result.
 */
#include "document/etordertextkeymap.h"

#include "core/etlegacytextcodec.h"

#include <QDebug>
#include <QFile>

namespace {

// Only ASCII letters change case; umlauts in keys stay as they are.
QString orderTextUpperAscii(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper;
}

class OrderTextParser
{
public:
    explicit OrderTextParser(QString source)
        : m_source(std::move(source))
    {
    }

    // False when a bound is passed.
    bool addLine(const QByteArray &raw)
    {
        // Measured in raw bytes before decoding, so the bound does not depend on the character
        // set.
        if (raw.size() > ETOrderTextKeyMap::MaxLineBytes) {
            qWarning().noquote() << QStringLiteral("%1 refused: a line longer than %2 bytes")
                                        .arg(m_source, QString::number(ETOrderTextKeyMap::MaxLineBytes));
            return false;
        }
        const QString line = ETLegacyTextCodec::decode(raw, m_charset).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            return true;
        // A bracketed line is tested first, so "[A=B]" is a section, not a key.
        const bool bracketed = line.startsWith(QLatin1Char('[')) || line.startsWith(QLatin1Char('('));
        if (!bracketed && line.contains(QLatin1Char('='))) {
            // The first equals sign splits, so "a = b=c" gives the key "A" with the value "b=c".
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            const QString key = orderTextUpperAscii(line.left(equals).trimmed());
            const QString value = line.mid(equals + 1).trimmed();
            // A repeated full key replaces the earlier value and does not add to the count. The
            // key and section are in upper case; a subsection in the prefix keeps the case it was
            // written in.
            m_keys.insert(m_prefix + key, value);
            if (m_keys.size() > ETOrderTextKeyMap::MaxKeys) {
                qWarning().noquote() << QStringLiteral("%1 refused: more than %2 keys")
                                            .arg(m_source, QString::number(ETOrderTextKeyMap::MaxKeys));
                return false;
            }
            // This line is already decoded, so a switch applies from the next line on; other
            // values leave the character set as it was.
            if (key.contains(QLatin1String("CHARACTERSET"))) {
                if (value == QLatin1String("1"))
                    m_charset = ETLegacyTextCodec::Latin1;
                else if (value == QLatin1String("2"))
                    m_charset = ETLegacyTextCodec::Utf8;
                else if (value == QLatin1String("3"))
                    m_charset = ETLegacyTextCodec::Latin2;
            }
            return true;
        }
        if (line.startsWith(QLatin1Char('(')) && line.endsWith(QLatin1Char(')'))) {
            // A new subsection replaces the previous one instead of nesting: at "(B)", the prefix
            // "[MAIN].(A)." is first cut to "[MAIN]." and then becomes "[MAIN].(B).".
            if (m_prefix.endsWith(QLatin1String(")."))) {
                const QString without = m_prefix.left(m_prefix.size() - 1);
                m_prefix = without.left(without.lastIndexOf(QLatin1Char('.')) + 1);
            }
            m_prefix += line + QLatin1Char('.');
            return true;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString section = orderTextUpperAscii(line);
            // The five listed sections start a new prefix. Others hang below the first part of the
            // current one: after "[MAIN].[X].(A).", the line "[Y]" gives "[MAIN].[Y].". With an
            // empty prefix the section itself becomes the first part.
            if (QStringLiteral("[MAIN][CUSTOMER][PAYMENT][PRODUCT][USERTEXT]").contains(section))
                m_prefix = section + QLatin1Char('.');
            else
                m_prefix = m_prefix.left(m_prefix.indexOf(QLatin1Char('.')) + 1) + section + QLatin1Char('.');
        }
        return true;
    }

    QMap<QString, QString> keys() const { return m_keys; }

private:
    QString m_source;
    // Either empty or ending in a dot, so a key can be appended directly.
    QString m_prefix;
    QMap<QString, QString> m_keys;
    ETLegacyTextCodec::Charset m_charset = ETLegacyTextCodec::Utf8;
};

}

QMap<QString, QString> ETOrderTextKeyMap::read(const QFileInfo &file)
{
    // A new QFileInfo asks the file system itself; the one passed in may hold cached values.
    const QString path = file.absoluteFilePath();
    const QFileInfo current(path);
    if (!current.isFile())
        return {};
    if (current.size() > MaxBytes) {
        qWarning().noquote() << QStringLiteral("%1 refused: larger than %2 bytes").arg(path, QString::number(MaxBytes));
        return {};
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    OrderTextParser parser(path);
    qint64 total = 0;
    // One byte more than a line may have tells a long line from a full one; the buffer is
    // taken once, not for every line.
    QByteArray buffer(MaxLineBytes + 3, Qt::Uninitialized);
    while (!in.atEnd()) {
        // readLine() stores at most one byte less than the buffer size, here 65538: a full line of
        // 65536 bytes plus CR LF. A longer line comes back as a piece that addLine() refuses.
        const qint64 read = in.readLine(buffer.data(), buffer.size());
        if (read < 0)
            return {};
        QByteArray line(buffer.constData(), read);
        total += line.size();
        // Counted again while reading, because the file may grow after the size check.
        if (total > MaxBytes) {
            qWarning().noquote()
                << QStringLiteral("%1 refused: larger than %2 bytes").arg(path, QString::number(MaxBytes));
            return {};
        }
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (!parser.addLine(line))
            return {};
    }
    return parser.keys();
}

QMap<QString, QString> ETOrderTextKeyMap::parse(const QByteArray &bytes, const QString &source)
{
    if (bytes.size() > MaxBytes)
        return {};
    OrderTextParser parser(source);
    // A final LF yields one empty last piece, which addLine() skips as blank.
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!parser.addLine(line))
            return {};
    }
    return parser.keys();
}
