#include "core/package/Resources.h"

#include "core/package/Package.h"
#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"

#include <QFile>
#include <QFileDevice>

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

// A CR, an LF or a CR LF ends a line; each becomes CR LF, and a last line without an end gets one.
QByteArray withCrLfLineEnds(QByteArrayView text)
{
    QByteArray result;
    result.reserve(text.size() + text.size() / 32 + 2);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        result.append(text.sliced(lineStart, i - lineStart)).append("\r\n");
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lineStart = i + 1;
    }
    if (lineStart < text.size())
        result.append(text.sliced(lineStart)).append("\r\n");
    return result;
}

} // namespace

bool Resources::saveResourceToFile(const QString& type, const QString& name, const QString& fileName) const
{
    const QByteArrayView bytes = resourceBytes(m_package, ResourceType::fromText(type), name);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(logging::package).noquote()
            << "entry" << name << "not saved: cannot create" << fileName << "-" << file.errorString();
        throw Error(QStringLiteral("Cannot create file %1").arg(fileName));
    }
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush()) {
        qCWarning(logging::package).noquote()
            << "entry" << name << "not saved: cannot write" << fileName << "-" << file.errorString();
        // No half-written copy stays behind to be taken for the real thing.
        file.close();
        file.remove();
        throw Error(QStringLiteral("Cannot write file %1").arg(fileName));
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
    const qsizetype nul = stored.indexOf('\0');
    return withCrLfLineEnds(nul >= 0 ? stored.first(nul) : stored);
}

} // namespace kvq
