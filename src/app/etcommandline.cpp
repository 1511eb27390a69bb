/*
 * Turns the program's arguments into settings and a result that tells the caller whether to go on,
 * with which exit code and from which argument. requestsBatchRun() only looks ahead and changes no
 * setting; parseCommandLine() walks the same options from left to right and writes most of them
 * straight into the configuration singletons. Both share readOptionValue(), which moves the
 * caller's index, so the two walks agree on what is an option and what is a value. File and folder
 * values go through their raw bytes and ETNameAlias. The JPEG test and the checksum check run
 * inside the parsing and end it.
 */
#include "app/etcommandline.h"

#include "app/etroot.h"
#include "autobook/etautobookbuildersimple.h"
#include "calendar/etgeneratecalendarienaspdf.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etdirectorychecksum.h"
#include "core/etfailureline.h"
#include "core/etfilehandler.h"
#include "core/etlogging.h"
#include "core/etnamealias.h"
#include "core/etplatformindependent.h"
#include "core/etsafefile.h"
#include "core/etversionconfig.h"
#include "platform/jpegcodec/etpegasus.h"
#include "ui/etproductupdatewizard.h"

#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Letters that take a value; every other letter stands alone.
bool takesValue(QChar letter)
{
    // Case matters: C and c are two different options. A letter missing here and in isKnownFlag()
    // is refused as unknown before the switches in parseCommandLine() see it, so a new option
    // needs an entry in one of the two and a case.
    return QStringLiteral("CIKLNPQRSTVc").contains(letter);
}

bool isKnownFlag(QChar letter)
{
    // Flags cannot be bundled: only the character after the dash is looked at, so "-AB" counts as
    // -A alone.
    return QStringLiteral("ABGMYZ").contains(letter);
}

// A lone "-" has no letter and gives the null QChar, which parseCommandLine() answers with the
// usage text.
QChar optionLetter(const QString &argument)
{
    return argument.size() > 1 ? argument.at(1) : QChar();
}

void warnLine(const QString &line)
{
    // Without noquote() a QString is printed in quotes and with its tabs escaped, which would
    // spoil the usage lines.
    qWarning().noquote() << line;
}

// `length` characters of the -T pattern from `from` as a number; missing or no number is 0.
int patternNumber(const QString &pattern, int from, int length)
{
    // mid() past the end gives an empty string and toInt() then gives 0, so a pattern that is too
    // short needs no length check.
    return pattern.mid(from, length).toInt();
}

// Writes the text twice, black and then white 20 pixels lower, so that one of them stands out on
// light and on dark pictures. It paints into the caller's image, which must have a format QPainter
// can draw on.
void drawTestLabel(QImage &image, const QString &text)
{
    QPainter painter(&image);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(100);
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("black")));
    painter.drawText(30, 30, text);
    painter.setPen(QColor(QStringLiteral("white")));
    painter.drawText(30, 50, text);
}

// The bytes of the value readOptionValue() took for the option at `option`, now at `index`:
// as the system gave them, so that a name in other bytes is not lost to its decoding.
QByteArray optionValueBytes(const QStringList &arguments, const QList<QByteArray> &bytes, int option, int index)
{
    // The raw list is used only when it runs parallel to the decoded one; otherwise the decoded
    // argument is encoded again. For "-T/tmp/a.jpg" index equals option and the first two bytes
    // are cut off; for "-T" "/tmp/a.jpg" index is one further and the whole argument is the value.
    const QByteArray argument = bytes.size() == arguments.size() ? bytes.at(index) : QFile::encodeName(arguments.at(index));
    // The option's letter is one of the known ones, so "-X" is two bytes.
    return index == option ? argument.mid(2) : argument;
}

// A -T result whose name the program cannot spell (the input's name is in other bytes): the
// picture is written into a folder of its own beside it and then takes the name's bytes.
bool saveCompressionTestOutput(ETPegasus &writer, const QByteArray &output, int luminance, int chrominance,
                               int subsampling, ETWriteFailure *failure)
{
    if (ETNameAlias::opens(output))
        return writer.save(QFile::decodeName(output), ETPegasus::CodecJpeg, 75, nullptr, luminance, chrominance,
                           subsampling, failure);
    // The slash stays on the folder, so "/a.jpg" gives "/" and not an empty name. A name without a
    // slash lies in the current folder.
    const qsizetype slash = output.lastIndexOf('/');
    const QByteArray folderBytes = slash < 0 ? QByteArray(".") : output.left(slash + 1);
    const QString folder = ETNameAlias::pathOf(folderBytes);
    // Set before the early returns below, so that their failures name the wanted output and not
    // the staging folder.
    failure->path = QFile::decodeName(output);
    if (folder.isEmpty()) {
        failure->reason = QStringLiteral("no alias can be made for its folder");
        return false;
    }
    // The staging folder lies in the target folder because rename() cannot move a file to another
    // file system. QTemporaryDir removes it on every return from here on, with a picture that was
    // not moved.
    const QTemporaryDir staging(folder + QStringLiteral("/.lumo-XXXXXX"));
    if (!staging.isValid()) {
        failure->reason = staging.errorString();
        return false;
    }
    const QString staged = staging.filePath(QStringLiteral("picture.jpg"));
    if (!writer.save(staged, ETPegasus::CodecJpeg, 75, nullptr, luminance, chrominance, subsampling, failure))
        return false;
    // The target is passed as raw bytes, the one place where the unspellable name is needed. An
    // existing file of that name is replaced in one step, so no half-written picture ever stands
    // under it.
    if (::rename(QFile::encodeName(staged).constData(), output.constData()) != 0) {
        failure->reason = qt_error_string(errno);
        return false;
    }
    // The name survives a power loss as the picture does.
    const int handle = ::open(folderBytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the picture already has its name, so a folder that cannot be opened or synced
    // does not turn the result into a failure.
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
    *failure = ETWriteFailure();
    return true;
}

// -T: the file, the optional pattern argument after it, then the test. Always ends the start.
ETCommandLineResult jpegCompressionTestOption(const QStringList &arguments, const QList<QByteArray> &bytes,
                                              int &index)
{
    ETCommandLineResult result;
    result.exitNow = true;
    const int option = index;
    // This may move index to the next argument; option keeps the place of the -T itself, which
    // optionValueBytes() needs to tell the two spellings apart.
    if (ETCommandLine::readOptionValue(arguments, index).isNull()) {
        warnLine(QStringLiteral("no source file specified"));
        return result;
    }
    const QByteArray file = optionValueBytes(arguments, bytes, option, index);
    int luminanceMin = 8, luminanceMax = 20;
    int chrominanceMin = 8, chrominanceMax = 20;
    int subsamplingMin = 2, subsamplingMax = 20;
    // A pattern replaces all six bounds, also those it leaves out. "00801000800912" gives
    // luminance 8 to 10, chrominance 8 to 9 and subsampling 1 to 2; "010012" gives luminance 10 to
    // 12 and 0 to 0 for the other two.
    if (index + 1 < arguments.size()) {
        const QString pattern = arguments.at(index + 1);
        luminanceMin = qBound(0, patternNumber(pattern, 0, 3), 255);
        luminanceMax = qBound(0, patternNumber(pattern, 3, 3), 255);
        chrominanceMin = qBound(0, patternNumber(pattern, 6, 3), 255);
        chrominanceMax = qBound(0, patternNumber(pattern, 9, 3), 255);
        // One digit each, limited to 3: a 7 becomes 3.
        subsamplingMin = qBound(0, patternNumber(pattern, 12, 1), 3);
        subsamplingMax = qBound(0, patternNumber(pattern, 13, 1), 3);
    }
    if (!ETCommandLine::runJpegCompressionTest(luminanceMin, file, luminanceMax, chrominanceMin, chrominanceMax,
                                               subsamplingMin, subsamplingMax))
        result.exitCode = -1;
    return result;
}

} // namespace

// Accepts "-Lde" as well as "-L" "de". A null string means that the option was the last argument
// and had no value; callers test isNull() and not isEmpty() for that.
QString ETCommandLine::readOptionValue(const QStringList &arguments, int &index)
{
    const QString rest = arguments.at(index).mid(2);
    if (!rest.isEmpty())
        return rest;
    if (index + 1 >= arguments.size())
        return QString();
    // The caller's index now stands on the value, so that its loop's own increment goes on behind
    // it. In the joined spelling the index stays on the option.
    ++index;
    return arguments.at(index);
}

// Tells in advance whether the options ask for a run without the usual start. The first deciding
// letter settles it, and the first argument without a dash ends the search, as in
// parseCommandLine().
bool ETCommandLine::requestsBatchRun(const QStringList &arguments)
{
    for (int index = 1; index < arguments.size() && arguments.at(index).startsWith(QLatin1Char('-')); ++index) {
        const QChar letter = optionLetter(arguments.at(index));
        // A -c without a folder checks nothing; the program then starts as usual.
        if (letter == QLatin1Char('c'))
            return !readOptionValue(arguments, index).isNull();
        if (QStringLiteral("AGQT").contains(letter))
            return true;
        // The value must be skipped, or it could pass for an option: in "-L -A" the "-A" is the
        // language and requests nothing.
        if (takesValue(letter))
            readOptionValue(arguments, index);
    }
    return false;
}

// Settings take effect as they are read, so those before a failing option stay set. When an option
// comes twice, the later value is passed on last. Only a walk that reaches the end loads the
// translations; each early return leaves that out.
ETCommandLineResult ETCommandLine::parseCommandLine(const QStringList &arguments, const QList<QByteArray> &bytes)
{
    ETCommandLineResult result;
    int index = 1;
    for (; index < arguments.size() && arguments.at(index).startsWith(QLatin1Char('-')); ++index) {
        const QChar letter = optionLetter(arguments.at(index));
        // Handled ahead of the switches because the test takes up to two arguments and always ends
        // the parsing.
        if (letter == QLatin1Char('T')) {
            ETCommandLineResult test = jpegCompressionTestOption(arguments, bytes, index);
            test.firstArgument = index;
            return test;
        }
        // Covers a lone "-" and also "--help", whose letter is the second dash. The exit code
        // stays 0, unlike that of a failed -Q.
        if (letter.isNull() || (!takesValue(letter) && !isKnownFlag(letter))) {
            warnLine(QStringLiteral("unknown option: ") + arguments.at(index));
            for (const QString &line : usageText(arguments.value(0)))
                warnLine(line);
            result.exitNow = true;
            result.exitCode = 0;
            return result;
        }

        if (isKnownFlag(letter)) {
            switch (letter.toLatin1()) {
            case 'A':
                result.productUpdateRequested = true;
                ETProductUpdateWizard::instance()->setBatchMode(true);
                break;
            case 'B': ETConfigGeneral::instance()->startDirectoryMode = true; break;
            case 'G':
                result.calendarPdfRequested = true;
                ETGenerateCalendarienAsPDF::instance()->enabled = true;
                break;
            case 'M': ETConfigGeneral::instance()->layoutMode = true; break;
            case 'Y':
                ETApplicationConfig::instance()->validateServerCertificate = false;
                qWarning("-Y: server certificates are NOT validated in this run; use it only with a test server");
                break;
            default: break; // -Z has no effect
            }
            continue;
        }

        // Remembered before readOptionValue() can move index; optionValueBytes() compares the two.
        const int option = index;
        const QString value = readOptionValue(arguments, index);
        // Only an option at the very end can lack its value. It is then ignored, a -c too, in line
        // with requestsBatchRun(); -Q alone ends the start with -1.
        if (value.isNull()) {
            if (letter == QLatin1Char('Q')) {
                warnLine(QStringLiteral("no source specified"));
                result.exitNow = true;
                result.exitCode = -1;
                return result;
            }
            continue;
        }
        switch (letter.toLatin1()) {
        case 'C': ETApplicationConfig::instance()->setKeyAccountName(value); break;
        case 'I': ETApplicationConfig::instance()->setClientId(value); break;
        case 'K': applyKeyAccountOption(value); break;
        // Only noted here and loaded after the loop, so "-L DE" ends up as "de" wherever it stands
        // among the options.
        case 'L': result.language = value.toLower(); break;
        case 'N': ETApplicationConfig::instance()->setProgramName(value); break;
        case 'P': ETApplicationConfig::instance()->setProtocol(value); break;
        case 'Q': {
            // The folder is read through the aliases of names in other bytes; its messages
            // name it as it was given.
            const QString source = ETNameAlias::pathOf(optionValueBytes(arguments, bytes, option, index));
            ETAutoBookBuilderSimple *builder = ETAutoBookBuilderSimple::instance();
            if (source.isEmpty() || !builder->readOrderDescription(source)) {
                // The builder knows the folder by its alias path, so that path is swapped for the
                // value as typed. An empty source has no builder message and is skipped: replacing
                // an empty string would put the value between all characters.
                if (!source.isEmpty())
                    warnLine(builder->errorText().replace(source, value));
                result.exitNow = true;
                result.exitCode = -1;
                return result;
            }
            result.autoBookRequested = true;
            result.autoBookSource = source;
            break;
        }
        case 'R': {
            const QString directory = ETNameAlias::pathOf(optionValueBytes(arguments, bytes, option, index));
            // A folder without a path leaves the resource directory as it was, and the parsing
            // goes on.
            if (directory.isEmpty())
                break;
            ETPlatformIndependent::setResourceDirectory(directory);
            ETPlatformIndependent::setResourceDirectoryCopy(directory);
            break;
        }
        case 'S': ETApplicationConfig::instance()->setServer(value); break;
        case 'V': ETVersionConfig::instance()->setVersionOverride(value); break;
        case 'c':
            // Ends the parsing at once: options after the folder are not read, and firstArgument
            // points behind it.
            result.exitNow = true;
            result.exitCode = checkDirectoryChecksumOption(ETNameAlias::pathOf(optionValueBytes(arguments, bytes, option, index)));
            result.firstArgument = index + 1;
            return result;
        default: break;
        }
    }
    // Comes after the loop because -L may be the last option.
    ETRoot::loadTranslations(result.language);
    // The first argument without a dash, or the size of the list if there is none. For "prog -L DE
    // -B /pics 123" this is 4, the place of "/pics". That folder is no option value, so options
    // behind it are not read and -B has to follow the others.
    result.firstArgument = index;
    return result;
}

// "12,34" gives the ids 12 and 34. A part that is no number is not dropped but becomes 0, so
// "12,,x" gives 12, 0, 0.
void ETCommandLine::applyKeyAccountOption(const QString &value)
{
    QList<int> ids;
    for (const QString &part : value.split(QLatin1Char(',')))
        ids.append(part.toInt());
    ETKeyAccountManager::instance()->setCommandLineKeyAccounts(ids);
}

QByteArray ETCommandLine::compressionTestOutputName(const QByteArray &file, int luminance, int chrominance,
                                                     int subsampling)
{
    // For 8, 9 and 1 the tag is "_8_9_1.jpg": "b.jpg" becomes "b_8_9_1.jpg" and "b.png" becomes
    // "b.png_8_9_1.jpg". The three numbers keep the outputs of one run apart.
    const QByteArray tag = QStringLiteral("_%1_%2_%3.jpg").arg(luminance).arg(chrominance).arg(subsampling).toLatin1();
    // Only the file name changes: a ".jpg" in a folder name must not move the output elsewhere,
    // and a name without ".jpg" must not come out as the input's own name.
    const qsizetype slash = file.lastIndexOf('/');
    // Without a slash lastIndexOf() gives -1, so the folder is empty and the name is the whole
    // input.
    const QByteArray folder = file.left(slash + 1);
    QByteArray name = file.mid(slash + 1);
    // The comparison is case-sensitive, so "b.JPG" gets the tag appended. Where ".jpg" occurs more
    // than once, each one is replaced.
    if (name.contains(".jpg"))
        name.replace(".jpg", tag);
    else
        name += tag;
    return folder + name;
}

// Writes one labelled picture for each combination of the three ranges, beside the input. True
// means that no write failed, which also holds when a minimum above its maximum leaves nothing to
// write.
bool ETCommandLine::runJpegCompressionTest(int luminanceMin, const QByteArray &file, int luminanceMax,
                                           int chrominanceMin, int chrominanceMax, int subsamplingMin,
                                           int subsamplingMax)
{
    // A name in other bytes is read through its alias and named as the program shows it.
    const QString shown = QFile::decodeName(file);
    const QString path = ETNameAlias::pathOf(file);
    if (path.isEmpty())
        return false;
    // Decoded once: every combination starts from the same pixels. A file that cannot be used
    // is told in one line, in the reader's words when it gave some.
    bool written = true;
    std::unique_ptr<QImage> source;
    QString told;
    {
        // firstLine() has to be read while quiet exists. The block ends before the warning below
        // is given, and the pixels and the text outlive it.
        const ETFailureLine::Scope quiet;
        ETPegasus reader(path);
        source = reader.loadImage(QSize());
        told = quiet.firstLine().replace(path, shown);
    }
    // The reader's own line goes first; the fallback text only tells a missing file from one that
    // is there but holds no usable picture.
    if (!source) {
        if (told.isEmpty())
            told = QStringLiteral("cannot read %1: %2")
                       .arg(shown, QFileInfo(path).isFile() ? QStringLiteral("no JPEG or JPEG 2000 picture")
                                                            : QStringLiteral("no such file"));
        qWarning().noquote() << told;
        return false;
    }
    // Both ends of each range are included: luminance 8 to 10, chrominance 8 to 9 and subsampling
    // 1 to 2 give 3 * 2 * 2 = 12 files.
    for (int luminance = luminanceMin; luminance <= luminanceMax; ++luminance) {
        for (int chrominance = chrominanceMin; chrominance <= chrominanceMax; ++chrominance) {
            for (int subsampling = subsamplingMin; subsampling <= subsamplingMax; ++subsampling) {
                const QByteArray output = compressionTestOutputName(file, luminance, chrominance, subsampling);
                const QString outputShown = QFile::decodeName(output);
                // A new image for each round: painting detaches it from the source, so labels do
                // not pile up. RGB32 is a format QPainter can draw on, whatever the source has.
                QImage image = source->convertToFormat(QImage::Format_RGB32);
                drawTestLabel(image, QStringLiteral("%1 Lum=%2, Chrom=%3, Sub=%4")
                                         .arg(outputShown, QString::number(luminance), QString::number(chrominance),
                                              QString::number(subsampling)));
                // Takes the chrominance first, the reverse of save(). Both are ints, so the
                // compiler would not notice a swap.
                setPegasusJpegFactors(chrominance, luminance);
                ETPegasus writer(image);
                ETWriteFailure failure;
                if (!saveCompressionTestOutput(writer, output, luminance, chrominance, subsampling, &failure)) {
                    qWarning().noquote() << QStringLiteral("cannot write %1: %2").arg(outputShown, failure.describe());
                    // The next file would only fill what little room is left.
                    if (failure.diskFull)
                        return false;
                    // One failed file does not stop the others, but it makes the whole run return
                    // false.
                    written = false;
                }
            }
        }
    }
    return written;
}

// Turns the check into an exit code: 0 when the checksum holds, -1 otherwise.
int ETCommandLine::checkDirectoryChecksumOption(const QString &directory)
{
    return verifyDirectoryChecksum(directory) ? 0 : -1;
}

// Reads the folder and then the product from the plain arguments at index. Both are optional, but
// the product can only follow a folder; when neither is given, both warnings appear and the fields
// keep their defaults.
ETCommandLine::StartDirectory ETCommandLine::enterStartDirectoryMode(const QStringList &arguments, int index)
{
    StartDirectory start;
    if (index < arguments.size()) {
        // Moves on only when a folder was there, so the product is looked for right behind it.
        start.directory = arguments.at(index++);
        qCDebug(lumoApp).noquote() << QStringLiteral("*Orba mode*: using start-directory ") + start.directory;
    } else {
        qWarning("*Orba mode*: requested, but no directory specified. Assuming root directory.");
    }
    if (index < arguments.size()) {
        start.productId = arguments.at(index);
        qCDebug(lumoApp).noquote() << QStringLiteral("*Orba mode*: using start-product ") + start.productId;
    } else {
        qWarning("*Orba mode*: No product to start with was specified. Assuming standard foto 11x15.");
    }
    return start;
}

QStringList ETCommandLine::collectStartFiles(const QStringList &arguments, int index)
{
    QStringList files;
    // A negative index starts at 0 and one past the end gives an empty list.
    for (int i = qMax(index, 0); i < arguments.size(); ++i) {
        // This one switch is dropped in any case, "/T6N2" too; everything else is kept in its
        // order, with no check that the file exists.
        if (arguments.at(i).toLower() != QLatin1String("/t6n2"))
            files.append(arguments.at(i));
    }
    return files;
}

QStringList ETCommandLine::usageText(const QString &program)
{
    // One entry for each output line, since parseCommandLine() logs them one by one. Only the
    // first has a placeholder, for the program name. The texts are not tied to takesValue() and
    // isKnownFlag(), so a changed option has to be changed here by hand.
    return {
        QStringLiteral(": %1 [-L lang] [-R resdir] [-S server] [-P proto] [-K keyacc] [-N name] [-Q source] "
                       "[-T file lllLLLcccCCCsS]")
            .arg(program),
        QStringLiteral("\t-L   language: DE, NL, FR,... (language file must exist)"),
        QStringLiteral("\t-R   use this directory instead of \"Resources\""),
        QStringLiteral("\t-B dir [productid] start automatically in directory [dir] with edit mode for [productid]."),
        QStringLiteral("\t-S   select server, FQDN or hostname (\"orders\"), do not send zaro2-request"),
        QStringLiteral("\t-P   ZARO protocol version: 1.4.3, 1.4.4, 1.5, 1.6, 1.7, 1.8 (ignore tag in default.xml)"),
        QStringLiteral("\t-K   keyaccount number (ignore tag in default.xml)"),
        QStringLiteral("\t-C   company/keyaccount name (ignore tag in default.xml)"),
        QStringLiteral("\t-I   client ID"),
        QStringLiteral("\t-V   client version"),
        QStringLiteral("\t-N   program name for ZARO and registry access (ignore tag in default.xml)"),
        QStringLiteral("\t-Y   do not validate SSL server certificate"),
        QStringLiteral("\t-Z   clear registry entries"),
        QStringLiteral("\t-Q   source directory for Automatik Fotobook"),
        QStringLiteral("\t-T   jpeg compression test (-T file lllLLLcccCCCsS) lll= LumFactor min, LLL= LumFactor max, "
                       "ccc= chromFactor min, CCC= chromFactor max, s= subsamping min, s= subsamping max (default = "
                       "00800800800822)"),
    };
}
