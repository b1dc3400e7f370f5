/*
 * Maps the shell's attribute bits onto POSIX write permissions, acting only on the read-only bit.
 */
#include "core/platform/FileAttributes.h"

#include <QFile>

namespace kvq::platform {

void setFileAttributes(const QString& path, quint32 attributes)
{
    QFile file(path);
    if (!file.exists())
        return;
    QFileDevice::Permissions permissions = file.permissions();
    constexpr QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Clearing read-only adds owner write only, so group and other write permissions stay as they
    // were.
    if (attributes & FileAttribute::ReadOnly)
        permissions &= ~anyWrite;
    else
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    file.setPermissions(permissions);
}

} // namespace kvq::platform
