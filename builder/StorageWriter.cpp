#include "StorageWriter.h"

#include "core/platform/Error.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

namespace kvq::builder {

namespace {

// libgsf objects are GObjects; release them whatever way a scope is left.
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GsfPtr = std::unique_ptr<T, Unref>;

} // namespace

QByteArray writeCompoundStorage(const QList<QPair<QString, QByteArray>>& streams)
{
    gsf_init();
    GsfPtr<GsfOutput> sink(gsf_output_memory_new());
    GsfPtr<GsfOutfile> storage(gsf_outfile_msole_new(sink.get()));
    if (!storage)
        throw Error(QStringLiteral("cannot create the compound storage"));

    for (const auto& [name, bytes] : streams) {
        GsfPtr<GsfOutput> child(gsf_outfile_new_child(storage.get(), name.toUtf8().constData(), FALSE));
        if (!child ||
            !gsf_output_write(child.get(), gsize(bytes.size()),
                              reinterpret_cast<const guint8*>(bytes.constData())) ||
            !gsf_output_close(child.get())) {
            throw Error(QStringLiteral("cannot write stream %1 into the compound storage").arg(name));
        }
    }
    if (!gsf_output_close(GSF_OUTPUT(storage.get())))
        throw Error(QStringLiteral("cannot finish the compound storage"));

    const auto* memory = GSF_OUTPUT_MEMORY(sink.get());
    const guint8* bytes = gsf_output_memory_get_bytes(const_cast<GsfOutputMemory*>(memory));
    const gsf_off_t size = gsf_output_size(sink.get());
    QByteArray result(reinterpret_cast<const char*>(bytes), qsizetype(size));
    return result;
}

} // namespace kvq::builder
