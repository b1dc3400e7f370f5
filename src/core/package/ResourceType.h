#pragma once

#include <QString>
#include <cstdint>

namespace kvq {

// A resource type is either a number (23 for pages and pictures) or a name ("DATA").
class ResourceType {
public:
    static ResourceType number(std::uint16_t id) { return ResourceType(id, {}); }
    static ResourceType named(const QString& name) { return ResourceType(0, name.toUpper()); }
    // "#23" names the number 23, anything else is a type name, as resource calls take them.
    static ResourceType fromText(const QString& text);

    bool isNumber() const { return m_name.isEmpty(); }
    std::uint16_t id() const { return m_id; }
    const QString& name() const { return m_name; }
    QString toText() const { return isNumber() ? QStringLiteral("#%1").arg(m_id) : m_name; }

    friend bool operator==(const ResourceType&, const ResourceType&) = default;

private:
    ResourceType(std::uint16_t id, QString name) : m_id(id), m_name(std::move(name)) {}
    std::uint16_t m_id = 0;
    QString m_name;
};

inline constexpr std::uint16_t RT_HTML = 23;
inline constexpr std::uint16_t LANG_NEUTRAL = 0;

} // namespace kvq
