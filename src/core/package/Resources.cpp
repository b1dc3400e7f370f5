/*
 * Reads entries of the book's package for the shell. It finds an entry by type and name, then
 * either copies its bytes into a file or turns a page into text that is cut at its first NUL, with
 * every line ended by CR LF. A missing entry is logged with the book's path and the entry's type,
 * and raised as kvq::Error.
 */
#include "core/package/Resources.h"

#include "core/package/Package.h"
#include "core/package/StoredText.h"
#include "core/platform/Error.h"
#include "core/platform/FileErrorReason.h"
#include "core/platform/LogCategories.h"

#include <QFile>
#include <QFileDevice>
#include <cerrno>

namespace kvq {

namespace {

QByteArrayView resourceBytes(const Package& package, const ResourceType& type, const QString& name)
{
    const PackageEntry* entry = package.find(type, name);
    if (!entry) {
        qCWarning(logging::package).noquote()
            << "book" << package.bookPath() << "has no entry" << name << "of type" << type.toText();
        throw Error(QStringLiteral("Resource %1 not found").arg(name));
    }
    return package.data(*entry);
}

// Each line ended by CR LF, and a last line without an end gets one.
QByteArray withCrLfLineEnds(QByteArrayView text)
{
    QByteArray result;
    // Room for the text plus one byte per 32 and a final CR LF; for example, 320 bytes reserve
    // 332. A page of many short lines grows past this, and append handles that.
    result.reserve(text.size() + text.size() / 32 + 2);
    storedtext::forEachLine(text, [&](qsizetype begin, qsizetype end) {
        // Every line gets CR LF whatever ended it, so "a\rb" and "a\nb" both become "a\r\nb\r\n".
        result.append(text.sliced(begin, end - begin)).append("\r\n");
    });
    return result;
}

} // namespace

bool Resources::saveResourceToFile(const QString& type, const QString& name, const QString& fileName) const
{
    // The resource is looked up before the file is opened, so a missing resource leaves any
    // existing file untouched.
    const QByteArrayView bytes = resourceBytes(m_package, ResourceType::fromText(type), name);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(logging::package).noquote()
            << "entry" << name << "not saved: cannot create" << fileName << "-" << file.errorString();
        throw Error(QStringLiteral("Cannot create file %1").arg(fileName));
    }
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush()) {
        // errno is taken at once, before logging, closing and removing can overwrite it.
        const int error = errno;
        qCWarning(logging::package).noquote()
            << "entry" << name << "not saved: cannot write" << fileName << "-" << file.errorString();
        // No half-written copy stays behind to be taken for the real thing.
        file.close();
        file.remove();
        throw Error(QStringLiteral("Не удалось записать файл %1: %2")
                        .arg(fileName, platform::writeErrorReason(error)));
    }
    return true;
}

QByteArray Resources::loadPageText(const QString& name) const
{
    return loadedText(pageBytes(name));
}

QByteArrayView Resources::pageBytes(const QString& name) const
{
    return resourceBytes(m_package, ResourceType::number(RT_HTML), name);
}

QByteArray Resources::loadedText(QByteArrayView stored)
{
    return withCrLfLineEnds(storedtext::beforeFirstNul(stored));
}

} // namespace kvq
