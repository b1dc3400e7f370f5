#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kvq {

class Package;

// The two readers of package resources that the rest of the shell calls.
class Resources {
public:
    explicit Resources(const Package& package) : m_package(package) {}

    // Copies the resource into the file, replacing a file of that name. Raises kvq::Error
    // "Resource %s not found" (no file is touched) or "Cannot create file %s". Never returns false.
    bool saveResourceToFile(const QString& type, const QString& name, const QString& fileName) const;

    // The page's text, 8-bit as stored: cut at its first NUL, every line ended by CR LF.
    // Raises kvq::Error "Resource %s not found".
    QByteArray loadPageText(const QString& name) const;

    // The page exactly as stored, for a reader that cuts it at its first NUL and ends its lines
    // itself on the way. Raises as loadPageText does.
    QByteArrayView pageBytes(const QString& name) const;

    // What loadPageText gives for a page stored as these bytes: everything before the first NUL,
    // each line ended by CR LF (a CR, an LF or a CR LF ends a line; a last line without an end
    // gets one).
    static QByteArray loadedText(QByteArrayView stored);

    const Package& package() const { return m_package; }

private:
    const Package& m_package;
};

} // namespace kvq
