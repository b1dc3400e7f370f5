#pragma once

#include <QString>

namespace kvq::platform {

// An advisory lock on a file, held for the lifetime of the object. Two locks on the same
// file conflict whoever holds them: another process, or this one through another FileLock (each lock
// has its own open file description). The descriptor is not inherited by programs this process
// starts, so a restarted shell does not keep the file locked.
class FileLock {
public:
    enum class Kind {
        Exclusive, // no other lock of either kind
        Shared     // other shared locks, but no exclusive one
    };
    enum class Open {
        ExistingOnly,   // a missing file is not locked
        CreateIfMissing // the file is created empty when missing (never truncated here)
    };

    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    ~FileLock();

    // Never waits: when someone else holds the file, the result is not locked.
    static FileLock tryLock(const QString& path, Kind kind = Kind::Exclusive, Open open = Open::ExistingOnly);
    // Waits while someone else holds the file; not locked only when the file cannot be opened.
    static FileLock waitFor(const QString& path, Kind kind = Kind::Exclusive, Open open = Open::ExistingOnly);

    bool isLocked() const { return m_fd >= 0; }
    void unlock();

private:
    explicit FileLock(int fd) : m_fd(fd) {}
    static FileLock take(const QString& path, Kind kind, Open open, bool wait);

    int m_fd = -1;
};

} // namespace kvq::platform
