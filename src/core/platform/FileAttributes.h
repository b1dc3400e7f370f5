#pragma once

#include <QString>
#include <QtGlobal>

namespace kvq::platform {

// The attribute bits the shell hands over, with the values the book format has always used.
namespace FileAttribute {
inline constexpr quint32 ReadOnly = 0x01;
inline constexpr quint32 Hidden = 0x02;
inline constexpr quint32 System = 0x04;
inline constexpr quint32 VolumeLabel = 0x08;
inline constexpr quint32 Directory = 0x10;
inline constexpr quint32 Archive = 0x20;
// What the close phase hands over for the working folder: every bit above at once.
inline constexpr quint32 WorkspaceOnClose = 0x3F;
} // namespace FileAttribute

// Replaces the attributes of a file or folder. Only the read-only bit means anything here: set, it
// takes away every write permission; clear, it gives the owner write permission back. Hidden,
// system and the other bits have no counterpart on this platform and are ignored. Like every caller
// of it, the function does not report whether the change took.
void setFileAttributes(const QString& path, quint32 attributes);

} // namespace kvq::platform
