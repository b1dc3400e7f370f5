#pragma once

#include "core/package/ResourceType.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace kvq {

// A package made whole in memory, ready to be appended to a copy of the shell's executable, for
// books small enough to hold (the tests' and the fuzzers' books); PackageStream lays it out, and says
// what it refuses.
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
