/*
 * Writes a list of files as the streams of a compound container built by libgsf's MSOLE writer,
 * placed from an offset inside a Qt device. A small GObject subclass of GsfOutput,
 * KvqDeviceOutput, connects libgsf to QIODevice. It maps every write to origin plus the output's
 * cur_offset, so the container's seeks back to its header land at the right device position.
 * writeCompoundStorage builds the container over that output and copies each file into a child
 * stream in fixed pieces. It then closes, in order, each child, the container, and finally the
 * sink.
 */
#include "StorageWriter.h"

#include "core/platform/Error.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>
#include <memory>

namespace kvq::builder {

namespace {

// libgsf objects are GObjects; release them whatever way a scope is left.
struct Unref {
    // With GsfPtr, every libgsf object is unreferenced on scope exit, including when an Error is
    // thrown partway through.
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GsfPtr = std::unique_ptr<T, Unref>;

// 1 MiB, the size of the single buffer reused for every file.
constexpr qint64 ReadPiece = qint64(1) << 20;

} // namespace

// A libgsf output over a device, from a place in it on. The container seeks back to write its header
// and tables; the output keeps its place itself (cur_offset), so a write goes where it stands.
extern "C" {
struct KvqDeviceOutput {
    // base must stay the first member, so that a GsfOutput* can be reinterpreted as
    // KvqDeviceOutput*.
    GsfOutput base;
    QIODevice* device;
    // The device position of the container's byte 0.
    qint64 origin;
};
struct KvqDeviceOutputClass {
    GsfOutputClass base;
};
}

namespace {

gboolean deviceOutputWrite(GsfOutput* output, size_t size, const guint8* data)
{
    auto* self = reinterpret_cast<KvqDeviceOutput*>(output);
    // With origin 5000 and cur_offset 512, the write goes to device position 5512. The seek is
    // skipped when the device already stands there, as in sequential writing.
    const qint64 at = self->origin + qint64(output->cur_offset);
    return (self->device->pos() == at || self->device->seek(at)) &&
           self->device->write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

gboolean deviceOutputSeek(GsfOutput*, gsf_off_t, GSeekType)
{
    return TRUE; // the place is the output's own cur_offset, taken at the next write
}

gboolean deviceOutputClose(GsfOutput*)
{
    // Nothing to release here: the device is the caller's.
    return TRUE;
}

void deviceOutputClassInit(gpointer klass, gpointer)
{
    auto* output = static_cast<GsfOutputClass*>(klass);
    output->Write = deviceOutputWrite;
    output->Seek = deviceOutputSeek;
    output->Close = deviceOutputClose;
}

GType deviceOutputType()
{
    // The function-local static registers the GType once, on first use.
    static const GType type =
        g_type_register_static_simple(GSF_OUTPUT_TYPE, "KvqDeviceOutput", sizeof(KvqDeviceOutputClass),
                                      deviceOutputClassInit, sizeof(KvqDeviceOutput), nullptr, GTypeFlags(0));
    return type;
}

GsfOutput* newDeviceOutput(QIODevice& device, qint64 origin)
{
    // Only a pointer to the device is kept, so the device must outlive the output.
    auto* self = static_cast<KvqDeviceOutput*>(g_object_new(deviceOutputType(), nullptr));
    self->device = &device;
    self->origin = origin;
    return &self->base;
}

} // namespace

void writeCompoundStorage(const QList<QPair<QString, QString>>& files, QIODevice& device, qint64 origin,
                          const std::function<void(qint64)>& progress)
{
    // libgsf has to be initialised before any of its objects are created.
    gsf_init();
    GsfPtr<GsfOutput> sink(newDeviceOutput(device, origin));
    GsfPtr<GsfOutfile> storage(gsf_outfile_msole_new(sink.get()));
    if (!storage)
        throw Error(QStringLiteral("cannot create the compound storage"));

    // Left uninitialised because each read overwrites the bytes it returns, and only those n bytes
    // are written.
    QByteArray piece(ReadPiece, Qt::Uninitialized);
    for (const auto& [name, path] : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        // Stream names go to libgsf as UTF-8. FALSE asks for a plain stream rather than a nested
        // storage.
        GsfPtr<GsfOutput> child(gsf_outfile_new_child(storage.get(), name.toUtf8().constData(), FALSE));
        if (!child)
            throw Error(QStringLiteral("cannot write stream %1 into the compound storage").arg(name));
        for (;;) {
            const qint64 n = file.read(piece.data(), piece.size());
            if (n < 0)
                throw Error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
            if (n == 0)
                break;
            if (!gsf_output_write(child.get(), gsize(n), reinterpret_cast<const guint8*>(piece.constData())))
                throw Error(QStringLiteral("cannot write stream %1 into the compound storage").arg(name));
            // Called once per piece with that piece's byte count, so a caller sums the calls to
            // get bytes done.
            if (progress)
                progress(n);
        }
        if (!gsf_output_close(child.get()))
            throw Error(QStringLiteral("cannot write stream %1 into the compound storage").arg(name));
    }
    // Closing the storage closes its sink too.
    if (!gsf_output_close(GSF_OUTPUT(storage.get())) ||
        (!gsf_output_is_closed(sink.get()) && !gsf_output_close(sink.get())))
        throw Error(QStringLiteral("cannot finish the compound storage"));
}

} // namespace kvq::builder
