/*
 * Carries the audio module's image in the program's read-only data and turns it into a loaded
 * library on demand. load() runs loadFromImage once: it copies the image into an anonymous memory
 * file, opens that file with the dynamic loader through its /proc path, and looks up the player's
 * maker. The result is kept for the rest of the process, nullptr included.
 */
#include "shell/platform/AudioModule.h"

#include "core/platform/LogCategories.h"

#include <QByteArray>
#include <QString>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

// The module's image, placed here by the assembler from the file the build made.
asm(".section .rodata.kvq_audio_module,\"a\",@progbits\n"
    ".balign 64\n"
    ".global kvq_audio_module_start\n"
    ".hidden kvq_audio_module_start\n"
    "kvq_audio_module_start:\n"
    ".incbin \"" KVQ_AUDIO_MODULE "\"\n"
    ".global kvq_audio_module_end\n"
    ".hidden kvq_audio_module_end\n"
    "kvq_audio_module_end:\n"
    ".previous\n");
// The two labels bracket the image, so their difference is its size in bytes.
extern "C" const char kvq_audio_module_start[];
extern "C" const char kvq_audio_module_end[];

namespace kvq::platform {

namespace {

// Writes every byte, looping over partial writes: 100 bytes written as 60 and then 40 take two
// rounds. A write interrupted by a signal is retried. Any other failure, or a write of nothing,
// gives false.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

AudioModule::CreatePlayer loadFromImage()
{
    // An anonymous file in memory: nothing is written to the reader's disk, and nothing of it stays.
    const int fd = memfd_create("kavquill-audio", MFD_CLOEXEC);
    if (fd < 0) {
        qCWarning(logging::greeting).noquote() << "no memory file for the audio module:" << strerror(errno);
        return nullptr;
    }
    const size_t size = size_t(kvq_audio_module_end - kvq_audio_module_start);
    void* handle = nullptr;
    // The loader takes the memory file by its path under /proc. RTLD_NOW resolves every symbol at
    // once, so a missing dependency fails here rather than at a first call.
    if (writeAll(fd, kvq_audio_module_start, size))
        handle =
            dlopen(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), RTLD_NOW | RTLD_LOCAL);
    else
        qCWarning(logging::greeting).noquote() << "the audio module could not be written:" << strerror(errno);
    ::close(fd);
    if (!handle) {
        qCWarning(logging::greeting).noquote() << "the audio module did not load:" << dlerror();
        return nullptr;
    }
    // The handle is never closed, so the module and the maker taken from it stay valid for the
    // process.
    auto create = reinterpret_cast<AudioModule::CreatePlayer>(dlsym(handle, "kvqCreateAudioPlayer"));
    if (!create)
        qCWarning(logging::greeting).noquote() << "the audio module has no player";
    return create;
}

} // namespace

AudioModule::CreatePlayer AudioModule::load()
{
    // Initialised on the first call only. A failed load keeps nullptr, so later calls neither
    // retry nor log again.
    static const CreatePlayer create = loadFromImage();
    return create;
}

} // namespace kvq::platform
