#include "items/etexifreader.h"

#include "core/etconfiggeneral.h"
#include "core/etlogging.h"
#include "platform/jpegcodec/etexifparser.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QDebug>

#include <array>

namespace {

// The six numbers of "(\d+):(\d+):(\d+) (\d+):(\d+):(\d+)" when the text is exactly that.
bool exifReaderSplitDateTime(const QByteArray &text, std::array<int, 6> &numbers)
{
    static constexpr char separators[] = {':', ':', ' ', ':', ':', '\0'};
    qsizetype at = 0;
    for (int i = 0; i < 6; ++i) {
        const qsizetype start = at;
        while (at < text.size() && text.at(at) >= '0' && text.at(at) <= '9')
            ++at;
        if (at == start)
            return false;
        numbers[size_t(i)] = text.mid(start, at - start).toInt();
        if (i == 5)
            return at == text.size();
        if (at >= text.size() || text.at(at) != separators[i])
            return false;
        ++at;
    }
    return false;
}

// Camera raw files are built like TIFF files too, but their first directory may describe a
// small preview; only a TIFF picture is read as one.
bool exifReaderIsTiffName(const QFileInfo &file)
{
    const QString suffix = file.suffix().toLower();
    return suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
}

} // namespace

ETExifReader::ETExifReader(const QFileInfo &file)
{
    const QString path = file.absoluteFilePath();
    FILE *handle = openPictureFileForReading(path);
    if (!handle) {
        // The loaders tell about a file that cannot be read.
        qCDebug(lumoItems).noquote() << QStringLiteral("Konnte Datei nicht öffnen: ") + path;
        return;
    }
    readFrom(handle, file, nullptr);
    closePictureFile(handle);
}

ETExifReader::ETExifReader(FILE *handle, const QFileInfo &file, QList<ETExifItem> *items)
{
    std::rewind(handle);
    readFrom(handle, file, items);
    std::rewind(handle);
}

void ETExifReader::readFrom(FILE *handle, const QFileInfo &file, QList<ETExifItem> *items)
{
    const QString path = file.absoluteFilePath();
    ETExifParser parser(&m_info);
    parser.setItemSink(items);
    const ETExifParser::Container container = ETExifParser::containerOf(handle);
    m_jpeg = container == ETExifParser::Container::Jpeg;
    bool read = false;
    if (container == ETExifParser::Container::Png) {
        read = parser.readPng(handle);
    } else if (container == ETExifParser::Container::Tiff && exifReaderIsTiffName(file)) {
        read = parser.readTiff(handle);
    } else {
        read = parser.readJpeg(handle);
    }
    // The program turns JPEG pictures only; other pictures are shown as they are stored.
    if (container != ETExifParser::Container::Jpeg)
        m_info.orientation = 0;
    if (!read) {
        // A picture without readable EXIF data is shown as it is stored; a damaged one is
        // told by the loaders.
        qCDebug(lumoItems).noquote() << QStringLiteral("Konnt kein Exif aus der Datei lesen: ") + path;
        qCDebug(lumoItems).noquote() << QString::fromLatin1(parser.errorText());
    }
    if (!parser.refusal().isEmpty())
        qWarning().noquote() << QStringLiteral("%1: EXIF read stopped at a bound: %2")
                                    .arg(path, QString::fromLatin1(parser.refusal()));
    if (!ETConfigGeneral::instance()->useExifOrientation)
        m_info.orientation = 0;
}

bool ETExifReader::isValid() const
{
    return dateTime().isValid() && width() > 0 && height() > 0;
}

QString ETExifReader::make() const
{
    return QString::fromLatin1(m_info.make);
}

QString ETExifReader::model() const
{
    return QString::fromLatin1(m_info.model);
}

QDateTime ETExifReader::dateTime() const
{
    std::array<int, 6> n{};
    if (!exifReaderSplitDateTime(m_info.dateTime, n))
        return QDateTime();
    const QDate date(n[0], n[1], n[2]);
    const QTime time(n[3], n[4], n[5]);
    // Qt would take an invalid time as midnight; a broken time text is no capture time.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}
