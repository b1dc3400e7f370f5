#pragma once

#include "core/package/ResourceType.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace kvq {

// Lays out a package: entry bytes, the directory and the trailer, ready to be appended to a copy of
// the shell's executable. Names and type names are stored in capitals.
class PackageWriter {
public:
    void setEditionId(const QString& id) { m_editionId = id; }
    void add(const ResourceType& type, const QString& name, std::uint16_t language, QByteArray bytes);

    // Raises kvq::Error for an entry that cannot be stored (an empty or over-long name, a second
    // entry of the same type, name and language, an edition id that is not plain ASCII).
    QByteArray build() const;

private:
    struct Item {
        ResourceType type;
        QString name;
        std::uint16_t language;
        QByteArray bytes;
    };
    QString m_editionId;
    std::vector<Item> m_items;
};

} // namespace kvq
