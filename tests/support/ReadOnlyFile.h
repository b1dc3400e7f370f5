#pragma once

#include <QFile>
#include <QString>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvq::test {

// While it lives, the file cannot be written from the calling thread, as for a reader who may only
// read it: its write permissions are taken away, and a test run as root gives up, on this thread
// only, its power to write past permissions (the other threads of the process keep theirs).
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(QString path) : m_path(std::move(path)), m_permissions(QFile::permissions(m_path))
    {
        m_active = QFile::setPermissions(m_path, m_permissions & ~WriteBits) && setOverride(false);
    }
    ~ReadOnlyFile()
    {
        setOverride(true);
        QFile::setPermissions(m_path, m_permissions);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool active() const { return m_active; }

private:
    static constexpr QFile::Permissions WriteBits =
        QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;

    // Switches the thread's CAP_DAC_OVERRIDE in its effective set; it stays in the permitted set, so
    // it can be switched on again. Without the capability there is nothing to switch: true.
    static bool setOverride(bool on)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
        if (syscall(SYS_capget, &header, data) != 0)
            return false;
        auto& word = data[CAP_TO_INDEX(CAP_DAC_OVERRIDE)];
        if (!(word.permitted & CAP_TO_MASK(CAP_DAC_OVERRIDE)))
            return true;
        if (on)
            word.effective |= CAP_TO_MASK(CAP_DAC_OVERRIDE);
        else
            word.effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
        return syscall(SYS_capset, &header, data) == 0;
    }

    QString m_path;
    QFile::Permissions m_permissions;
    bool m_active = false;
};

} // namespace kvq::test
