#include "platform/imaging/etpngreader.h"

#include "core/etlogging.h"
#include "platform/imaging/etpicturebands.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QDebug>

#include <cstring>
#include <memory>

#include <png.h>

namespace {

// Everything the decode changes lives here, outside the frame that libpng's errors jump
// back into.
struct PngReadState
{
    FILE *file = nullptr;
    QString path;
    QSize fitInto;
    PictureFileAlpha alpha = PictureFileAlpha::Kept;
    QSize size;
    QByteArray error;
    std::unique_ptr<ETPictureBands> bands;
    QList<QPair<QString, QString>> texts;
};

[[noreturn]] void pngReaderError(png_structp png, png_const_charp message)
{
    static_cast<PngReadState *>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

// The file's oddities (a text chunk past the bound, a bad CRC in an ancillary chunk) cost
// it nothing.
void pngReaderWarning(png_structp, png_const_charp) {}

// Plain text comes as an unknown chunk: libpng then drops one past the bound before it
// takes memory for it, as it does not for its own text chunks.
void pngReaderKeepTexts(png_structp png, png_infop info, PngReadState &state)
{
    png_unknown_chunkp chunks = nullptr;
    const int count = png_get_unknown_chunks(png, info, &chunks);
    for (int i = 0; i < count; ++i) {
        const png_unknown_chunk &chunk = chunks[i];
        if (std::memcmp(chunk.name, "tEXt", 4) != 0)
            continue;
        const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char *>(chunk.data),
                                                        qsizetype(chunk.size));
        const qsizetype end = data.indexOf('\0');
        if (end <= 0)
            continue;
        state.texts.append({QString::fromLatin1(data.left(end)), QString::fromLatin1(data.mid(end + 1))});
    }
}

bool pngReaderDecode(png_structp png, png_infop info, PngReadState &state)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, state.file);
    png_set_benign_errors(png, 1);
    png_set_chunk_malloc_max(png, png_alloc_size_t(ETPngReader::kMaxChunkBytes));
    png_set_chunk_cache_max(png, ETPngReader::kMaxChunks);
    // Compressed chunks may inflate a thousandfold; the program uses none of them.
    static const png_byte skipped[] = "iCCP\0iTXt\0zTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped, 3);
    static const png_byte text[] = "tEXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, text, 1);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    state.size = QSize(int(width), int(height));
    if (!pictureFileWithinBound(state.path, state.size, state.file))
        return false;
    pngReaderKeepTexts(png, info, state);

    const bool keepAlpha = state.alpha == PictureFileAlpha::Kept;
    bool alpha = keepAlpha && (colour & PNG_COLOR_MASK_ALPHA) != 0;
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (keepAlpha && png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        alpha = true;
    }
    // The colours as stored, also where the file makes them transparent, as the whole
    // picture shows them without its alpha.
    if (!keepAlpha)
        png_set_strip_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    if (!(colour & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    // Blue, green, red, alpha in memory: a QRgb on this little-endian machine.
    png_set_bgr(png);
    if (!alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Interlaced files are not put together by libpng, which would need the whole picture:
    // each pass's rows come as they are stored, every so many pixels of every so many rows.
    const bool interlaced = interlace != PNG_INTERLACE_NONE;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(width) * 4) {
        state.error = "unexpected row layout";
        return false;
    }
    state.bands = std::make_unique<ETPictureBands>(state.size, alpha, state.fitInto,
                                                   interlaced ? ETPictureBands::InPasses : ETPictureBands::RowByRow);
    if (!state.bands->isValid()) {
        state.error = "no memory for the picture";
        return false;
    }
    if (!interlaced) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(state.bands->nextRow()), nullptr);
            state.bands->rowDone();
        }
        return true;
    }
    for (int pass = 0; pass < 7; ++pass) {
        const png_uint_32 rows = PNG_PASS_ROWS(height, pass);
        const png_uint_32 columns = PNG_PASS_COLS(width, pass);
        // libpng skips the passes that hold no pixel of a small picture.
        if (rows == 0 || columns == 0)
            continue;
        for (png_uint_32 row = 0; row < rows; ++row) {
            png_read_row(png, reinterpret_cast<png_bytep>(state.bands->nextRow()), nullptr);
            state.bands->passRowDone(int(PNG_ROW_FROM_PASS_ROW(row, pass)), int(PNG_PASS_START_COL(pass)),
                                     int(PNG_PASS_COL_OFFSET(pass)), int(columns));
        }
    }
    // What follows the pixels holds nothing the program reads.
    return true;
}

} // namespace

QImage ETPngReader::read(FILE *file, const QString &path, const QSize &fitInto, QSize *fullSize, PictureFileAlpha alpha)
{
    PngReadState state;
    state.file = file;
    state.path = path;
    state.fitInto = fitInto;
    state.alpha = alpha;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, pngReaderError, pngReaderWarning);
    if (!png)
        return QImage();
    png_infop info = png_create_info_struct(png);
    const bool decoded = info && pngReaderDecode(png, info, state);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (fullSize && state.size.isValid())
        *fullSize = state.size;
    if (!decoded) {
        if (!state.error.isEmpty())
            qCDebug(lumoPlatform).noquote() << QStringLiteral("%1: not read as PNG: %2")
                                                   .arg(path, QString::fromLatin1(state.error));
        return QImage();
    }
    QImage picture = state.bands->take();
    for (const auto &[key, value] : std::as_const(state.texts))
        picture.setText(key, value);
    return picture;
}

QString ETPngReader::libraryVersion()
{
    return QString::fromLatin1(png_get_libpng_ver(nullptr));
}
