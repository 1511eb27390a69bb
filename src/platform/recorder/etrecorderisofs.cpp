// The only file that includes libisofs. The library's own copy of libburn's data source
// interface is used, so libburn's header stays out of here.
#define LIBISOFS_WITHOUT_LIBBURN 1
#include <cstdint>
#include <sys/types.h>

#include <libisofs/libisofs.h>

#include "platform/recorder/etrecorderlibraries.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

bool etIsofsStarted()
{
    static const bool started = [] {
        if (iso_init() < 0)
            return false;
        // File names on Linux are UTF-8 whatever the locale says; Joliet names are made from them.
        char charset[] = "UTF-8";
        iso_set_local_charset(charset, 0);
        char never[] = "NEVER";
        char print[] = "SORRY";
        char prefix[] = "libisofs: ";
        iso_set_msgs_severities(never, print, prefix);
        return true;
    }();
    return started;
}

QString etIsofsErrorText(int code)
{
    return QString::fromUtf8(iso_error_to_msg(code));
}

class ETRecorderIsofsImage : public ETRecorderImage
{
public:
    ETRecorderIsofsImage()
    {
        if (!etIsofsStarted()) {
            m_error = QStringLiteral("libisofs could not be initialised");
            return;
        }
        const int result = iso_image_new("ORDERCD", &m_image);
        if (result < 0) {
            m_image = nullptr;
            m_error = etIsofsErrorText(result);
            return;
        }
        iso_tree_set_follow_symlinks(m_image, 0);
        iso_tree_set_ignore_hidden(m_image, 1);
        iso_tree_set_ignore_special(m_image, 1);
    }

    ~ETRecorderIsofsImage() override
    {
        if (m_source) {
            // Stops libisofs' writer thread when the image was not read to its end.
            if (m_read < m_size && m_source->version > 0 && m_source->cancel)
                m_source->cancel(m_source);
            m_source->free_data(m_source);
            std::free(m_source);
        }
        if (m_options)
            iso_write_opts_free(m_options);
        if (m_image)
            iso_image_unref(m_image);
    }

    bool addEntry(const QString &absolutePath) override
    {
        if (!m_image || m_source)
            return fail(QStringLiteral("no image to add to"));
        const QFileInfo entry(absolutePath);
        if (entry.fileName().startsWith(QLatin1Char('.')))
            return true;
        if (!entry.isSymLink() && !entry.isFile() && !entry.isDir()) {
            if (!entry.exists())
                return fail(QStringLiteral("%1 does not exist").arg(absolutePath));
            return true; // a device, pipe or socket
        }
        const QByteArray path = QFile::encodeName(absolutePath);
        IsoNode *node = nullptr;
        int result = iso_tree_add_node(m_image, iso_image_get_root(m_image), path.constData(), &node);
        if (result < 0)
            return fail(QStringLiteral("%1: %2").arg(absolutePath, etIsofsErrorText(result)));
        if (iso_node_get_type(node) == LIBISO_DIR) {
            result = iso_tree_add_dir_rec(m_image, reinterpret_cast<IsoDir *>(node), path.constData());
            if (result < 0)
                return fail(QStringLiteral("%1: %2").arg(absolutePath, etIsofsErrorText(result)));
        }
        return true;
    }

    bool finish(const QString &volumeId, const QString &publisher, const QString &application) override
    {
        if (!m_image || m_source)
            return fail(QStringLiteral("no image to finish"));
        iso_image_set_volume_id(m_image, volumeId.toUtf8().constData());
        iso_image_set_publisher_id(m_image, publisher.toUtf8().constData());
        iso_image_set_application_id(m_image, application.toUtf8().constData());

        int result = iso_write_opts_new(&m_options, 0);
        if (result < 0) {
            m_options = nullptr;
            return fail(etIsofsErrorText(result));
        }
        iso_write_opts_set_iso_level(m_options, 3);
        iso_write_opts_set_rockridge(m_options, 1);
        iso_write_opts_set_joliet(m_options, 1);
        iso_write_opts_set_joliet_long_names(m_options, 1);
        iso_write_opts_set_joliet_longer_paths(m_options, 1);
        // The configured names are written as they are, not reduced to upper-case d-characters.
        iso_write_opts_set_relaxed_vol_atts(m_options, 1);
        // 32 MB of 2 KiB blocks, more than the image is written out in at a time: while a
        // stretch of it goes to the disk, libisofs' writer thread goes on reading the files.
        iso_write_opts_set_fifo_size(m_options, 16384);

        result = iso_image_create_burn_source(m_image, m_options, &m_source);
        if (result < 0) {
            m_source = nullptr;
            return fail(etIsofsErrorText(result));
        }
        m_size = m_source->get_size(m_source);
        return true;
    }

    qint64 size() const override { return m_size; }

    bool read(char *buffer, qint64 count) override
    {
        if (!m_source)
            return fail(QStringLiteral("the image is not finished"));
        if (count < 0 || count > m_size - m_read)
            return fail(QStringLiteral("read beyond the image"));
        awaitImageData(count);
        qint64 done = 0;
        while (done < count) {
            const int chunk = int(qMin<qint64>(count - done, 1 << 20));
            const int got = m_source->read_xt(m_source, reinterpret_cast<unsigned char *>(buffer + done), chunk);
            if (got <= 0)
                return fail(QStringLiteral("libisofs delivered no more image data"));
            done += got;
        }
        m_read += done;
        return true;
    }

    QString errorText() const override { return m_error; }

private:
    // libisofs' writer thread hands the image over block by block of 2 KiB, and wakes a
    // reader that waits in the library for every block. When the bytes asked for are not
    // there yet, the reader lets half the library's buffer fill first and then takes it in
    // bulk: half the processor time for the image.
    void awaitImageData(qint64 count) const
    {
        size_t capacity = 0;
        size_t free = 0;
        // Any other state than "active": what the buffer holds is all there is, or an error.
        if (iso_ring_buffer_get_status(m_source, &capacity, &free) != 1 || qint64(capacity - free) >= count)
            return;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (iso_ring_buffer_get_status(m_source, &capacity, &free) == 1 && capacity - free < capacity / 2);
    }

    bool fail(const QString &text)
    {
        m_error = text;
        return false;
    }

    IsoImage *m_image = nullptr;
    IsoWriteOpts *m_options = nullptr;
    burn_source *m_source = nullptr;
    qint64 m_size = 0;
    qint64 m_read = 0;
    QString m_error;
};

} // namespace

std::unique_ptr<ETRecorderImage> etRecorderCreateIsofsImage()
{
    return std::make_unique<ETRecorderIsofsImage>();
}

QString etRecorderIsofsVersion()
{
    int major = 0;
    int minor = 0;
    int micro = 0;
    iso_lib_version(&major, &minor, &micro);
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(micro);
}
