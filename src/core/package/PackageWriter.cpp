/*
 * Keeps each entry in memory until build, which streams them in the order they were added into one
 * byte array through PackageStream.
 */
#include "core/package/PackageWriter.h"

#include "core/package/PackageStream.h"

#include <QBuffer>

namespace kvq {

void PackageWriter::add(const ResourceType& type, const QString& name, std::uint16_t language,
                        QByteArray bytes)
{
    m_items.push_back({type, name, language, std::move(bytes)});
}

QByteArray PackageWriter::build() const
{
    QByteArray package;
    QBuffer buffer(&package);
    buffer.open(QIODevice::WriteOnly);
    PackageStream stream(buffer);
    for (const Item& item : m_items)
        stream.add(item.type, item.name, item.language, item.bytes);
    // This must follow every add, because it writes the directory and the trailer that close the
    // package.
    stream.finish(m_editionId);
    return package;
}

} // namespace kvq
