#include "core/package/PackageWriter.h"

#include "core/package/PackageFormat.h"
#include "core/platform/Error.h"

#include <QSet>

namespace kvq {

namespace fmt = package_format;

namespace {

void putU16(QByteArray& out, std::uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}
void putU32(QByteArray& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
void putU64(QByteArray& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace

void PackageWriter::add(const ResourceType& type, const QString& name, std::uint16_t language,
                        QByteArray bytes)
{
    m_items.push_back({type, name.toUpper(), language, std::move(bytes)});
}

QByteArray PackageWriter::build() const
{
    const QByteArray id = m_editionId.toLatin1();
    if (id.size() > qsizetype(fmt::maxEditionIdBytes) || QString::fromLatin1(id) != m_editionId)
        throw Error(QStringLiteral("edition id \"%1\" is not plain ASCII of at most %2 characters")
                        .arg(m_editionId)
                        .arg(fmt::maxEditionIdBytes));

    QByteArray package;
    QByteArray directory;
    putU16(directory, std::uint16_t(id.size()));
    directory.append(id);

    QSet<QString> seen;
    for (const Item& item : m_items) {
        const QByteArray typeName = item.type.isNumber() ? QByteArray() : item.type.name().toUtf8();
        const QByteArray name = item.name.toUtf8();
        if (name.isEmpty() || name.size() > qsizetype(fmt::maxNameBytes) ||
            typeName.size() > qsizetype(fmt::maxNameBytes))
            throw Error(QStringLiteral("resource name \"%1\" is empty or too long").arg(item.name));
        const QString key = item.type.toText() + u'/' + item.name + u'/' + QString::number(item.language);
        if (seen.contains(key))
            throw Error(QStringLiteral("resource %1 is added twice").arg(key));
        seen.insert(key);

        const std::uint64_t offset = std::uint64_t(package.size());
        package.append(item.bytes);
        directory.append(char(item.type.isNumber() ? fmt::TypeKind::Number : fmt::TypeKind::Name));
        directory.append('\0');
        putU16(directory, item.language);
        putU32(directory, item.type.isNumber() ? item.type.id() : 0);
        putU16(directory, std::uint16_t(typeName.size()));
        putU16(directory, std::uint16_t(name.size()));
        putU64(directory, offset);
        putU64(directory, std::uint64_t(item.bytes.size()));
        putU32(directory, fmt::checksum(item.bytes.constData(), std::size_t(item.bytes.size())));
        directory.append(typeName);
        directory.append(name);
    }

    const std::uint64_t dirOffset = std::uint64_t(package.size());
    package.append(directory);

    QByteArray trailer;
    trailer.append(fmt::magic, sizeof fmt::magic);
    putU32(trailer, fmt::version);
    putU32(trailer, std::uint32_t(m_items.size()));
    putU64(trailer, std::uint64_t(package.size()));
    putU64(trailer, dirOffset);
    putU64(trailer, std::uint64_t(directory.size()));
    putU32(trailer, fmt::checksum(directory.constData(), std::size_t(directory.size())));
    putU32(trailer, fmt::checksum(trailer.constData(), std::size_t(trailer.size())));
    package.append(trailer);
    return package;
}

} // namespace kvq
