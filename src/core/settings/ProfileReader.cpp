/*
 * Parses a Windows-1251 ini text once into a map from case-folded section names to maps from
 * case-folded key names to entries, each keeping its raw value and line number. The read methods
 * look entries up through find and only then strip quotes, cap the length and, for integers, parse
 * the value. Duplicate sections and keys are settled at parse time by try_emplace, which keeps the
 * first.
 */
#include "core/settings/ProfileReader.h"

#include "core/package/Cp1251.h"
#include "core/package/StoredText.h"
#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"

#include <QFile>
#include <QFileInfo>

namespace kvq {
namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString fold(QStringView name)
{
    return name.toString().toCaseFolded();
}

QString valueOf(const QString& stored)
{
    QStringView value(stored);
    // Quotes go only when there are at least two characters and both ends hold the same quote
    // character: a value written "abc" with its quotes gives abc, while a lone quote character
    // stays as it is.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value.left(ProfileReader::MaxValueLength).toString();
}

std::optional<qint32> parseHex(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        const int digit = c >= u'0' && c <= u'9'   ? c.unicode() - u'0'
                          : c >= u'a' && c <= u'f' ? c.unicode() - u'a' + 10
                          : c >= u'A' && c <= u'F' ? c.unicode() - u'A' + 10
                                                   : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + quint64(digit);
        // Checked after every digit, so the value cannot overflow; leading zeros pass, so
        // 000000001 is accepted, and FFFFFFFF becomes -1 through the 32-bit cast.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return qint32(quint32(value));
}

std::optional<qint32> parseDecimal(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // The negative side allows one more: -2147483648 accumulates 2147483648, within the limit, and
    // negating it still fits; 2147483648 without a sign fails.
    const qint64 limit = negative ? qint64(1) << 31 : (qint64(1) << 31) - 1;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return qint32(negative ? -value : value);
}

} // namespace

ProfileReader ProfileReader::fromFile(const QString& path)
{
    QFile file(path);
    // A directory or a missing path is read as an empty profile instead of failing at the open.
    if (!QFileInfo(path).isFile()) {
        qCDebug(logging::settings).noquote() << "no file" << path << "- read as an empty one";
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(logging::settings).noquote()
            << "file" << path << "not read:" << file.errorString() << "- read as an empty one";
        return {};
    }
    ProfileReader reader = fromBytes(file.readAll());
    qCDebug(logging::settings).noquote() << "read" << path << "-" << reader.m_sections.size() << "sections";
    return reader;
}

ProfileReader ProfileReader::fromBytes(QByteArrayView bytes)
{
    ProfileReader reader;
    const QString text = cp1251::decode(bytes);
    std::map<QString, Entry>* section = nullptr; // null: outside any section, or in a repeated one
    int number = 0;
    storedtext::forEachLine(QStringView(text), [&](qsizetype begin, qsizetype end) {
        // Counted before the blank and comment checks, so the number matches the line in the file,
        // as keyLine reports it.
        ++number;
        const QStringView line = trimBlanks(QStringView(text).sliced(begin, end - begin));
        if (line.isEmpty() || line.front() == u';')
            return;
        if (line.front() == u'[') {
            const qsizetype close = line.indexOf(u']');
            // The leading [ is never the ], so close is either -1 or at least 1: [Ebook] gives
            // close 6 and the name Ebook, while [] gives an empty name.
            const QStringView name = trimBlanks(close < 0 ? line.sliced(1) : line.sliced(1, close - 1));
            const auto [it, inserted] = reader.m_sections.try_emplace(fold(name));
            // A repeated section name finds the first map already present, and its keys are then
            // dropped by pointing at nothing.
            section = inserted ? &it->second : nullptr;
            return;
        }
        if (!section)
            return;
        const qsizetype equals = line.indexOf(u'=');
        const QStringView key = trimBlanks(equals < 0 ? line : line.first(equals));
        const QStringView value = equals < 0 ? QStringView() : trimBlanks(line.sliced(equals + 1));
        // try_emplace keeps the first line of a key and ignores any later ones.
        section->try_emplace(fold(key), Entry{value.toString(), number});
    });
    return reader;
}

const ProfileReader::Entry* ProfileReader::find(QStringView section, QStringView key) const
{
    const auto s = m_sections.find(fold(section));
    if (s == m_sections.end())
        return nullptr;
    const auto k = s->second.find(fold(key));
    return k == s->second.end() ? nullptr : &k->second;
}

QString ProfileReader::readString(QStringView section, QStringView key, const QString& defaultValue) const
{
    const Entry* entry = find(section, key);
    return entry ? valueOf(entry->value) : defaultValue;
}

int ProfileReader::keyLine(QStringView section, QStringView key) const
{
    const Entry* entry = find(section, key);
    return entry ? entry->line : 0;
}

int ProfileReader::readInteger(QStringView section, QStringView key, int defaultValue) const
{
    const Entry* entry = find(section, key);
    if (!entry)
        return defaultValue;
    const QString text = valueOf(entry->value);
    const std::optional<qint32> value = toInteger(text);
    if (!value) {
        qCWarning(logging::settings).noquote()
            << "key" << key << "of section" << section << "is not an integer:" << text;
        // The reading stops here; readFlag calls toInteger directly, so it never reaches this
        // throw.
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return *value;
}

bool ProfileReader::readFlag(QStringView section, QStringView key) const
{
    const Entry* entry = find(section, key);
    return entry && toInteger(valueOf(entry->value)).value_or(0) != 0;
}

std::optional<qint32> ProfileReader::toInteger(QStringView text)
{
    // Exactly "0x" has only two characters, so it falls to the decimal parser and fails; a lone $
    // gives no hex digits and fails as well.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        return parseHex(text.sliced(2));
    if (!text.isEmpty() && text.front() == u'$')
        return parseHex(text.sliced(1));
    return parseDecimal(text);
}

} // namespace kvq
