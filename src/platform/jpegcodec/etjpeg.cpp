#include "platform/jpegcodec/etjpeg.h"

#include "platform/jpegcodec/etjpegscanfilter.h"

#include "core/etlogging.h"
#include "core/etunusablefilelog.h"
#include "platform/picturebasics/etcmyk.h"
#include "platform/picturebasics/etlargeimage.h"
#include "platform/picturebasics/etpicturefile.h"
#include "platform/picturebasics/etpicturerefusals.h"

#include <QDebug>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>
// jpeglib.h needs FILE and size_t declared first; jerror.h after it lists the messages of the
// library's configuration (the arithmetic decoder's among them).
#include <jpeglib.h>
#include <jerror.h>

namespace {

struct ETJpegErrorManager
{
    jpeg_error_mgr manager; // first: the library hands back a pointer to it
    std::jmp_buf jump;
    // The first warning that says the picture's data is corrupt or was needed beyond the
    // file's end; 0 for none.
    int damageCode = 0;
    char damageText[JMSG_LENGTH_MAX] = {};
    // The file ended without its closing marker; harmless when no data was missing.
    bool endedEarly = false;
    char endText[JMSG_LENGTH_MAX] = {};
};

void etJpegErrorExit(j_common_ptr info)
{
    // An unsupported marker is passed over: when this returns, the library goes on with the
    // next marker.
    if (info->err->msg_code == JERR_UNKNOWN_MARKER) {
        info->err->msg_code = 0;
        return;
    }
    std::longjmp(reinterpret_cast<ETJpegErrorManager *>(info->err)->jump, 1);
}

void etJpegSilentOutput(j_common_ptr) {}

// libjpeg goes on after these warnings and fills what it could not decode with grey; the
// picture it delivers is not the customer's photo.
bool etJpegIsDamage(int code)
{
    switch (code) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
#if JPEG_LIB_VERSION >= 70 || defined(D_ARITH_CODING_SUPPORTED)
    case JWRN_ARITH_BAD_CODE:
#endif
        return true;
    default:
        return false;
    }
}

void etJpegEmitMessage(j_common_ptr info, int level)
{
    // Levels 0 and above are trace messages.
    if (level >= 0)
        return;
    auto *error = reinterpret_cast<ETJpegErrorManager *>(info->err);
    ++error->manager.num_warnings;
    const int code = error->manager.msg_code;
    if (code == JWRN_JPEG_EOF && !error->endedEarly) {
        error->endedEarly = true;
        error->manager.format_message(info, error->endText);
    } else if (error->damageCode == 0 && etJpegIsDamage(code)) {
        error->damageCode = code;
        error->manager.format_message(info, error->damageText);
    }
}

// Named once per file, however often it is read.
void etJpegLogDamage(const QString &fileName, const QString &reason)
{
    ETUnusableFileLog::report(
        fileName, QStringLiteral("%1: damaged JPEG data (%2), the picture is not used").arg(fileName, reason), lumoPlatform);
}

// The ink amounts the library decodes a CMYK picture to, as the colours they print.
QImage etJpegColoursOfCmyk(QImage samples)
{
    for (int y = 0; y < samples.height(); ++y) {
        uchar *p = samples.scanLine(y);
        auto *out = reinterpret_cast<QRgb *>(p);
        for (int x = 0; x < samples.width(); ++x, p += 4)
            out[x] = etRgbFromCmyk(p[0], p[1], p[2], p[3]);
    }
    samples.reinterpretAsFormat(QImage::Format_RGB32);
    return samples;
}

// Only advice: where huge pages are off the memory gets ordinary ones.
void etJpegAdviseHugePages(void *start, size_t length)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(start) + length) & ~(page - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}

// The byte order of QImage::Format_RGB32 in memory; the library sets the unused byte to 0xFF,
// as the format wants it. Without an alpha channel the picture needs no conversion later.
constexpr J_COLOR_SPACE kETJpegRgb32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

} // namespace

// The library reports fatal errors by a long jump back into the function that called it;
// each step that calls the library is therefore a function of its own that holds no object
// with a destructor.
struct ETJpeg::Private
{
    QString fileName;
    jpeg_decompress_struct info{};
    ETJpegErrorManager error{};
    jpeg_progress_mgr progress{};
    bool created = false;
    FILE *file = nullptr;
    bool ownsFile = true;
    int scaleDenominator = 1;
    bool cmykSamples = false;
    bool accurate = false;
    bool damaged = false;
    // What the reader itself found wrong with the data, in its own words; empty for the
    // library's.
    QString refusal;
    // The source's own way of filling its buffer, and the bytes it has brought in all told.
    boolean (*fillFromFile)(j_decompress_ptr) = nullptr;
    qint64 bytesLoaded = 0;
    // Where the data of the first scan starts, and the scans seen with the blocks they visit.
    qint64 dataStart = 0;
    int scansSeen = 0;
    qint64 blocksVisited = 0;
    // The library's own ways to ask for and place its arrays of coefficient blocks, and the
    // arrays asked for: a picture of several scans keeps all its coefficients in them.
    jvirt_barray_ptr (*requestBlocks)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION) = nullptr;
    void (*realizeArrays)(j_common_ptr) = nullptr;
    struct BlockArray
    {
        jvirt_barray_ptr array;
        bool preZero;
        JDIMENSION blocksPerRow;
        JDIMENSION rows;
    };
    std::vector<BlockArray> blockArrays;
    // A decode at 1/8 of a progressive picture: the data without its AC scans, taken over
    // from the file's source, and the coefficient arrays that keep each block's DC alone.
    bool everyScan = false;
    std::unique_ptr<ETJpegScanFilter> dcScans;
    jpeg_source_mgr dcSource{};
    jpeg_source_mgr *fileSource = nullptr;
    QByteArray dcPiece;
    JBLOCKARRAY (*accessBlocks)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean) = nullptr;
    struct DcArray
    {
        JDIMENSION blocksPerRow = 0;
        JDIMENSION rows = 0;
        JDIMENSION maxAccess = 0;
        std::vector<JCOEF> dc;
        // The rows the library works on, whole blocks whose AC coefficients stay 0.
        std::vector<JCOEF> strip;
        std::vector<JBLOCKROW> rowPointers;
        JDIMENSION first = 0;
        JDIMENSION count = 0;
        bool dirty = false;

        JCOEF &stripDc(JDIMENSION row, JDIMENSION block)
        {
            return strip[(size_t(row) * blocksPerRow + block) * DCTSIZE2];
        }
        void moveStrip(JDIMENSION start)
        {
            for (JDIMENSION row = 0; dirty && row < count; ++row) {
                for (JDIMENSION block = 0; block < blocksPerRow; ++block)
                    dc[size_t(first + row) * blocksPerRow + block] = stripDc(row, block);
            }
            dirty = false;
            first = start;
            count = std::min(maxAccess, rows - start);
            for (JDIMENSION row = 0; row < count; ++row) {
                for (JDIMENSION block = 0; block < blocksPerRow; ++block)
                    stripDc(row, block) = dc[size_t(first + row) * blocksPerRow + block];
            }
        }
    };
    std::vector<std::unique_ptr<DcArray>> dcArrays;

    bool storedCmyk() const { return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK; }
    bool decodesCmyk() const { return cmykSamples && storedCmyk(); }

    bool create()
    {
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = etJpegErrorExit;
        error.manager.output_message = etJpegSilentOutput;
        error.manager.emit_message = etJpegEmitMessage;
        if (setjmp(error.jump))
            return false;
        jpeg_create_decompress(&info);
        info.mem->max_memory_to_use = kMaxLibraryMemory;
        info.client_data = this;
        requestBlocks = info.mem->request_virt_barray;
        info.mem->request_virt_barray = &Private::requestBlockArray;
        realizeArrays = info.mem->realize_virt_arrays;
        info.mem->realize_virt_arrays = &Private::realizeBlockArrays;
        return true;
    }

    static jvirt_barray_ptr requestBlockArray(j_common_ptr common, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                              JDIMENSION rows, JDIMENSION maxAccess)
    {
        auto *self = static_cast<Private *>(common->client_data);
        const jvirt_barray_ptr array = self->requestBlocks(common, pool, preZero, blocksPerRow, rows, maxAccess);
        self->blockArrays.push_back({array, preZero != FALSE, blocksPerRow, rows});
        return array;
    }

    // The coefficients of a picture of several scans fill hundreds of megabytes of fresh
    // memory while the scans are read: in huge pages, as ETLargeImage places its pictures,
    // filling them costs one page fault in 512.
    static void realizeBlockArrays(j_common_ptr common)
    {
        auto *self = static_cast<Private *>(common->client_data);
        self->realizeArrays(common);
        for (const BlockArray &blocks : std::exchange(self->blockArrays, {})) {
            // Rows of an array that is not zeroed first cannot be looked at before they are
            // written.
            if (blocks.rows == 0 || !blocks.preZero)
                continue;
            JBLOCKROW first = common->mem->access_virt_barray(common, blocks.array, 0, 1, FALSE)[0];
            JBLOCKROW last = common->mem->access_virt_barray(common, blocks.array, blocks.rows - 1, 1, FALSE)[0];
            // One block of memory, as the library allocates any array below a gigabyte.
            if (last != first + size_t(blocks.rows - 1) * blocks.blocksPerRow)
                continue;
            etJpegAdviseHugePages(first, size_t(blocks.rows) * blocks.blocksPerRow * sizeof(JBLOCK));
        }
    }

    // At 1/8 each block gives one pixel, from its DC coefficient alone. The library scales
    // the colours of a subsampled picture up in its reduced transform, from their lowest AC
    // coefficients too: such a picture keeps those unless they would take more than
    // kMaxEighthCoefficientBytes, and its colours then come flat in each block.
    bool readsDcAlone() const
    {
        if (everyScan || scaleDenominator < 8 || !info.progressive_mode || info.Ss != 0)
            return false;
        bool subsampled = false;
        for (int i = 0; i < info.num_components; ++i) {
            const jpeg_component_info &component = info.comp_info[i];
            subsampled = subsampled || component.h_samp_factor != info.max_h_samp_factor
                         || component.v_samp_factor != info.max_v_samp_factor;
        }
        return !subsampled || pictureBlocks() * qint64(sizeof(JBLOCK)) > kMaxEighthCoefficientBytes;
    }

    // The library reads the rest of the data through the scan filter, and keeps the
    // coefficients in the arrays below; the first scan's header is read already.
    void startDcScans()
    {
        QList<ETJpegScanFilter::Component> components;
        for (int i = 0; i < info.num_components; ++i) {
            const jpeg_component_info &component = info.comp_info[i];
            components.append(
                {component.component_id, qint64(component.width_in_blocks) * component.height_in_blocks});
        }
        const QByteArray buffered(reinterpret_cast<const char *>(info.src->next_input_byte),
                                  qsizetype(info.src->bytes_in_buffer));
        // Handed to the library once more, through the filter.
        bytesLoaded -= buffered.size();
        dcScans = std::make_unique<ETJpegScanFilter>(file, buffered, components);
        QList<int> ids;
        for (int i = 0; i < info.comps_in_scan; ++i)
            ids.append(info.cur_comp_info[i]->component_id);
        dcScans->recordScan(ids, info.Ss, info.Se, info.Ah, info.Al);
        fileSource = info.src;
        dcSource = jpeg_source_mgr{};
        dcSource.init_source = &Private::noSourceStep;
        dcSource.fill_input_buffer = &Private::fillDcScans;
        dcSource.skip_input_data = &Private::skipDcScans;
        dcSource.resync_to_restart = jpeg_resync_to_restart;
        dcSource.term_source = &Private::noSourceStep;
        info.src = &dcSource;
        info.mem->request_virt_barray = &Private::requestDcArray;
        info.mem->realize_virt_arrays = &Private::realizeDcArrays;
        accessBlocks = info.mem->access_virt_barray;
        info.mem->access_virt_barray = &Private::accessDcArray;
    }

    void endDcScans()
    {
        if (!dcScans)
            return;
        info.src = fileSource;
        info.mem->request_virt_barray = &Private::requestBlockArray;
        info.mem->realize_virt_arrays = &Private::realizeBlockArrays;
        info.mem->access_virt_barray = accessBlocks;
        dcArrays.clear();
        dcScans.reset();
        dcPiece.clear();
    }

    static void noSourceStep(j_decompress_ptr) {}

    static boolean fillDcScans(j_decompress_ptr decompress)
    {
        auto *self = static_cast<Private *>(decompress->client_data);
        self->dcPiece = self->dcScans->next();
        if (!self->dcScans->wrong().isEmpty()) {
            self->refuse(self->dcScans->wrong());
            std::longjmp(self->error.jump, 1);
        }
        self->bytesLoaded += self->dcPiece.size();
        if (self->dcPiece.isEmpty()) {
            // As the library's own source does at the end of a file.
            if (!self->dcScans->sawEnd())
                WARNMS(decompress, JWRN_JPEG_EOF);
            self->dcPiece = QByteArray("\xFF\xD9", 2);
        }
        decompress->src->next_input_byte = reinterpret_cast<const JOCTET *>(self->dcPiece.constData());
        decompress->src->bytes_in_buffer = size_t(self->dcPiece.size());
        return TRUE;
    }

    static void skipDcScans(j_decompress_ptr decompress, long count)
    {
        jpeg_source_mgr *source = decompress->src;
        while (count > long(source->bytes_in_buffer)) {
            count -= long(source->bytes_in_buffer);
            fillDcScans(decompress);
        }
        if (count > 0) {
            source->next_input_byte += count;
            source->bytes_in_buffer -= size_t(count);
        }
    }

    static jvirt_barray_ptr requestDcArray(j_common_ptr common, int, boolean, JDIMENSION blocksPerRow,
                                           JDIMENSION rows, JDIMENSION maxAccess)
    {
        auto *self = static_cast<Private *>(common->client_data);
        auto array = std::make_unique<DcArray>();
        array->blocksPerRow = blocksPerRow;
        array->rows = rows;
        array->maxAccess = std::min(maxAccess, rows);
        self->dcArrays.push_back(std::move(array));
        return reinterpret_cast<jvirt_barray_ptr>(self->dcArrays.back().get());
    }

    static void realizeDcArrays(j_common_ptr common)
    {
        auto *self = static_cast<Private *>(common->client_data);
        bool placed = true;
        try {
            for (const std::unique_ptr<DcArray> &array : self->dcArrays) {
                array->dc.assign(size_t(array->rows) * array->blocksPerRow, 0);
                array->strip.assign(size_t(array->maxAccess) * array->blocksPerRow * DCTSIZE2, 0);
                array->rowPointers.resize(array->maxAccess);
                for (JDIMENSION row = 0; row < array->maxAccess; ++row)
                    array->rowPointers[row] = reinterpret_cast<JBLOCKROW>(&array->stripDc(row, 0));
            }
        } catch (const std::bad_alloc &) {
            placed = false;
        }
        if (!placed)
            ERREXIT(common, JERR_OUT_OF_MEMORY);
    }

    static JBLOCKARRAY accessDcArray(j_common_ptr common, jvirt_barray_ptr pointer, JDIMENSION start,
                                     JDIMENSION count, boolean writable)
    {
        auto *array = reinterpret_cast<DcArray *>(pointer);
        if (count > array->maxAccess || start + count > array->rows || array->rowPointers.empty()) {
            ERREXIT(common, JERR_BAD_VIRTUAL_ACCESS);
            return nullptr;
        }
        if (start < array->first || start + count > array->first + array->count)
            array->moveStrip(start);
        array->dirty = array->dirty || writable != FALSE;
        return array->rowPointers.data() + (start - array->first);
    }

    bool readHeader()
    {
        error.damageCode = 0;
        error.endedEarly = false;
        damaged = false;
        refusal.clear();
        bytesLoaded = 0;
        scansSeen = 0;
        blocksVisited = 0;
        if (setjmp(error.jump))
            return false;
        blockArrays.clear();
        jpeg_stdio_src(&info, file);
        fillFromFile = info.src->fill_input_buffer;
        info.src->fill_input_buffer = &Private::fill;
        jpeg_read_header(&info, TRUE);
        // The header ends with the first scan's header: what follows is picture data.
        dataStart = position();
        return true;
    }

    static boolean fill(j_decompress_ptr decompress)
    {
        auto *self = static_cast<Private *>(decompress->client_data);
        const boolean filled = self->fillFromFile(decompress);
        self->bytesLoaded += qint64(decompress->src->bytes_in_buffer);
        return filled;
    }

    qint64 position() const { return bytesLoaded - qint64(info.src->bytes_in_buffer); }

    // Called by the library before each row of blocks it reads, also while it reads the
    // scans of a progressive picture before the first row comes out.
    static void monitor(j_common_ptr common)
    {
        auto *self = static_cast<Private *>(common->client_data);
        if (!self->dataHoldsUp())
            std::longjmp(self->error.jump, 1);
    }

    // False, with the picture marked damaged, when the data read so far is damaged or cannot
    // hold what has been decoded of it, or the scans pass their bounds.
    bool dataHoldsUp()
    {
        if (error.damageCode != 0) {
            damaged = true;
            return false;
        }
        if (info.input_scan_number != scansSeen) {
            scansSeen = info.input_scan_number;
            if (scansSeen > kMaxScans)
                return refuse(QStringLiteral("more than %1 scans").arg(kMaxScans));
            for (int i = 0; i < info.comps_in_scan; ++i) {
                const jpeg_component_info *component = info.cur_comp_info[i];
                blocksVisited += qint64(component->width_in_blocks) * component->height_in_blocks;
            }
            if (blocksVisited > kMaxPasses * pictureBlocks())
                return refuse(QStringLiteral("its scans visit the picture more than %1 times").arg(kMaxPasses));
        }
        // Each scan describes the whole picture again.
        const qint64 rowsDone = qint64(info.input_iMCU_row) * info.max_v_samp_factor * DCTSIZE;
        const qint64 pixelsDone = qint64(std::max(0, scansSeen - 1)) * info.image_width * info.image_height
                                  + std::min<qint64>(rowsDone, info.image_height) * info.image_width;
        const qint64 dataBytes = std::max<qint64>(0, position() - dataStart);
        if (pixelsDone > kPictureFileFreePixels + kPictureFilePixelsPerByte * dataBytes)
            return refuse(QStringLiteral("%1 bytes of data cannot hold %2 decoded pixels")
                              .arg(QString::number(dataBytes), QString::number(pixelsDone)));
        return true;
    }

    bool refuse(const QString &reason)
    {
        refusal = reason;
        damaged = true;
        return false;
    }

    qint64 pictureBlocks() const
    {
        qint64 blocks = 0;
        for (int i = 0; i < info.num_components; ++i)
            blocks += qint64(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
        return blocks;
    }

    bool prepare()
    {
        if (setjmp(error.jump))
            return false;
        info.out_color_space = decodesCmyk() ? JCS_CMYK : kETJpegRgb32;
        info.scale_num = 1;
        info.scale_denom = unsigned(scaleDenominator);
        info.dct_method = accurate ? JDCT_ISLOW : JDCT_IFAST;
        info.do_fancy_upsampling = accurate ? TRUE : FALSE;
        info.do_block_smoothing = FALSE;
        info.quantize_colors = FALSE;
        progress.progress_monitor = &Private::monitor;
        info.progress = &progress;
        jpeg_calc_output_dimensions(&info);
        return true;
    }

    bool start()
    {
        if (setjmp(error.jump))
            return false;
        if (!jpeg_start_decompress(&info) || info.output_components != 4)
            return false;
        // A file of several scans has read them all by now: one that ended before its last
        // scan is damaged before a row is decoded.
        if (jpeg_has_multiple_scans(&info) && error.endedEarly && scansMissing()) {
            damaged = true;
            return false;
        }
        return true;
    }

    bool readRows(uchar *bits, qsizetype bytesPerLine)
    {
        if (setjmp(error.jump))
            return false;
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = bits + qsizetype(info.output_scanline) * bytesPerLine;
            if (jpeg_read_scanlines(&info, &row, 1) != 1)
                return false;
            // The rest of a damaged picture is grey: no use decoding it, however large the
            // frame header says the picture is.
            if (error.damageCode != 0) {
                damaged = true;
                return false;
            }
            // Adobe's writers store CMYK inverted and say so by their marker.
            if (decodesCmyk() && info.saw_Adobe_marker) {
                for (JDIMENSION i = 0; i < info.output_width * 4; ++i)
                    row[i] = JSAMPLE(255 - row[i]);
            }
        }
        // Every row is decoded now; a file that lacks only its closing marker is whole.
        damaged = error.damageCode != 0 || (error.endedEarly && scansMissing());
        if (damaged)
            return false;
        jpeg_finish_decompress(&info);
        return true;
    }

    // A progressive file brings each coefficient in scans of falling precision; one that
    // ended before the last of them is a blurred or grey picture. The library notes the
    // precision reached per coefficient, -1 for none.
    bool scansMissing() const
    {
        if (dcScans)
            return dcScans->coefficientsMissing();
        if (!info.progressive_mode || !info.coef_bits)
            return false;
        for (int component = 0; component < info.num_components; ++component) {
            for (int coefficient = 0; coefficient < DCTSIZE2; ++coefficient) {
                if (info.coef_bits[component][coefficient] != 0)
                    return true;
            }
        }
        return false;
    }

    void abort()
    {
        if (created)
            jpeg_abort_decompress(&info);
        endDcScans();
    }

    // The picture at the set scale, or null.
    QImage decode();
};

ETJpeg::ETJpeg(const QString &fileName) : d(std::make_unique<Private>())
{
    d->fileName = fileName;
    d->created = d->create();
}

ETJpeg::~ETJpeg()
{
    close();
    if (d->created)
        jpeg_destroy_decompress(&d->info);
}

int ETJpeg::width() const
{
    return int(d->info.image_width);
}

int ETJpeg::height() const
{
    return int(d->info.image_height);
}

bool ETJpeg::isCmyk() const
{
    return d->storedCmyk();
}

void ETJpeg::setScaleDenominator(int denominator)
{
    d->scaleDenominator = std::max(1, denominator);
}

void ETJpeg::setCmykSamples(bool samples)
{
    d->cmykSamples = samples;
}

void ETJpeg::setAccurate(bool accurate)
{
    d->accurate = accurate;
}

void ETJpeg::setEveryScan(bool every)
{
    d->everyScan = every;
}

bool ETJpeg::readHeader()
{
    close();
    if (!d->created)
        return false;
    d->file = openPictureFileForReading(d->fileName);
    if (!d->file)
        return false;
    d->ownsFile = true;
    if (!d->readHeader()) {
        close();
        return false;
    }
    return true;
}

bool ETJpeg::readHeader(FILE *file)
{
    close();
    if (!d->created || !file)
        return false;
    std::rewind(file);
    d->file = file;
    d->ownsFile = false;
    if (!d->readHeader()) {
        close();
        return false;
    }
    return true;
}

QImage ETJpeg::decode()
{
    if (!d->file)
        return QImage();
    // Every loader of a chain reads a JPEG through this reader: what it refused once it
    // refuses at once until the file changes.
    const QByteArray key = ETPictureRefusals::keyOf(d->file);
    if (const QString known = ETPictureRefusals::known(key); !known.isEmpty()) {
        d->refuse(known);
        d->abort();
        return QImage();
    }
    QImage image = d->decode();
    if (image.isNull() && isDamaged()) {
        etJpegLogDamage(d->fileName, damage());
        ETPictureRefusals::remember(key, damage());
    }
    return image;
}

QImage ETJpeg::Private::decode()
{
    if (!prepare()) {
        abort();
        return QImage();
    }
    // Refused before the library allocates anything for the picture.
    const QSize full(int(info.image_width), int(info.image_height));
    if (!pictureFileWithinBound(fileName, full, file)) {
        refuse(QStringLiteral("%1 x %2 pixels in a file of %3 bytes")
                   .arg(QString::number(full.width()), QString::number(full.height()),
                        QString::number(pictureFileBytes(file))));
        abort();
        return QImage();
    }
    if (readsDcAlone())
        startDcScans();
    if (!start()) {
        abort();
        return QImage();
    }
    // CMYK samples are four bytes a pixel too; the caller turns them into colours.
    QImage image = ETLargeImage::create(QSize(int(info.output_width), int(info.output_height)),
                                        decodesCmyk() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull() || !readRows(image.bits(), image.bytesPerLine())) {
        abort();
        return QImage();
    }
    return image;
}

bool ETJpeg::isDamaged() const
{
    return d->damaged;
}

QString ETJpeg::damage() const
{
    if (!d->damaged)
        return QString();
    if (!d->refusal.isEmpty())
        return d->refusal;
    // A file cut short says so first; the corrupt data it then meets is its consequence.
    return QString::fromLatin1(d->error.endedEarly ? d->error.endText : d->error.damageText);
}

bool ETJpeg::isIntact(const QString &fileName, QString *damage)
{
    ETJpeg jpeg(fileName);
    if (!jpeg.readHeader())
        return false;
    // The smallest scale still reads every coefficient of the file, when every scan is read.
    jpeg.setScaleDenominator(8);
    jpeg.setEveryScan(true);
    jpeg.setCmykSamples(true);
    const bool decoded = !jpeg.decode().isNull();
    if (damage)
        *damage = jpeg.damage();
    jpeg.close();
    return decoded;
}

QImage ETJpeg::readColours(const QString &fileName, int denominator)
{
    ETJpeg jpeg(fileName);
    if (!jpeg.readHeader())
        return QImage();
    return jpeg.decodeColours(denominator);
}

QImage ETJpeg::readColours(const QByteArray &jpeg, const QString &name, int denominator)
{
    FILE *memory = jpeg.isEmpty() ? nullptr : ::fmemopen(const_cast<char *>(jpeg.constData()), size_t(jpeg.size()), "rb");
    if (!memory)
        return QImage();
    ETJpeg reader(name);
    const QImage picture = reader.readHeader(memory) ? reader.decodeColours(denominator) : QImage();
    std::fclose(memory);
    return picture;
}

QImage ETJpeg::readCovering(const QString &fileName, const QSize &fitInto, QSize *fullSize)
{
    ETJpeg jpeg(fileName);
    if (!jpeg.readHeader())
        return QImage();
    const QSize full(jpeg.width(), jpeg.height());
    if (fullSize)
        *fullSize = full;
    // The library scales by 1/2, 1/4 and 1/8 at the most.
    return jpeg.decodeColours(1 << pictureFileCoveringHalvings(full, fitInto, 3));
}

QImage ETJpeg::decodeColours(int denominator)
{
    setScaleDenominator(denominator);
    setCmykSamples(true);
    setAccurate(true);
    QImage image = decode();
    const bool cmyk = isCmyk();
    close();
    return cmyk && !image.isNull() ? etJpegColoursOfCmyk(std::move(image)) : image;
}

void ETJpeg::close()
{
    d->abort();
    if (d->file) {
        if (d->ownsFile)
            closePictureFile(d->file);
        d->file = nullptr;
    }
}
