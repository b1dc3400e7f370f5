#include "core/package/PlayerFiles.h"

#include "core/package/EditionFiles.h"
#include "core/package/Package.h"
#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"

#include <QtEndian>

namespace kvq {

namespace {

const ResourceType& playerType()
{
    static const ResourceType type = ResourceType::named(edition::PlayerType);
    return type;
}

[[noreturn]] void unusable(const QString& name, const QString& detail)
{
    qCWarning(logging::package).noquote() << "player file" << name << "unusable:" << detail;
    throw Error(QStringLiteral("Видеопроигрыватель в книге повреждён или отсутствует."));
}

} // namespace

bool PlayerFiles::present() const
{
    return m_package && m_package->find(playerType(), edition::PlayerEntryPoint);
}

QByteArray PlayerFiles::file(const QString& name) const
{
    if (std::optional<QByteArray> bytes = inflated(name))
        return *bytes;
    QByteArray bytes = inflate(name, stored(name));
    keep(name, bytes);
    return bytes;
}

std::optional<QByteArray> PlayerFiles::inflated(const QString& name) const
{
    if (const auto it = m_inflated.constFind(name.toLower()); it != m_inflated.cend())
        return *it;
    return std::nullopt;
}

QByteArray PlayerFiles::stored(const QString& name) const
{
    const PackageEntry* entry = m_package ? m_package->find(playerType(), name) : nullptr;
    if (!entry)
        unusable(name, QStringLiteral("the book has no such entry"));
    QByteArrayView bytes;
    try {
        bytes = m_package->data(*entry);
    } catch (const Error& e) {
        unusable(name, e.text());
    }
    // The stored size comes first; the largest player file is some tens of megabytes, and a book
    // that claims more than this is damaged, not a reason to ask for gigabytes.
    constexpr quint32 MaxFileBytes = 256u << 20;
    if (bytes.size() < 4 || qFromBigEndian<quint32>(bytes.data()) > MaxFileBytes)
        unusable(name, QStringLiteral("%1 stored bytes hold no file of a sensible size").arg(bytes.size()));
    return bytes.toByteArray();
}

QByteArray PlayerFiles::inflate(const QString& name, const QByteArray& stored)
{
    // qUncompress checks the size it was told against what it inflates, and gives nothing on a
    // stream that does not inflate.
    QByteArray bytes = qUncompress(stored);
    if (bytes.isEmpty())
        unusable(name, QStringLiteral("%1 stored bytes do not inflate").arg(stored.size()));
    return bytes;
}

void PlayerFiles::keep(const QString& name, const QByteArray& bytes) const
{
    m_inflated.insert(name.toLower(), bytes);
}

QByteArray PlayerFiles::packed(const QByteArray& bytes)
{
    return qCompress(bytes, 9);
}

} // namespace kvq
