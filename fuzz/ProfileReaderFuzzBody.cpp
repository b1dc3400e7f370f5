/*
 * Reads the input as a profile and cross-checks its readers. Every string read must stay within
 * MaxValueLength, and each integer and flag read must agree with the string read under the same
 * section and key. The names tried come from the CP1251 text, plus one fixed section and one fixed
 * key. Reading edition settings may throw kvq::Error, and the advert heading must also stay within
 * the limit.
 */
#include "ProfileReaderFuzzBody.h"

#include "core/package/Cp1251.h"
#include "core/platform/Error.h"
#include "core/settings/EditionSettings.h"
#include "core/settings/ProfileReader.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace kvq::fuzz {
namespace {

// Caps each name list, so at most 25 by 25 section and key pairs are tried for one input, counting
// the fixed name added to each list.
constexpr qsizetype MaxNames = 24;

// Section and key names as the text spells them, a little rough: enough to hit what is there.
void collectNames(const QString& text, QStringList& sections, QStringList& keys)
{
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            if (sections.size() < MaxNames)
                sections << line.mid(1).section(u']', 0, 0).trimmed();
        } else if (keys.size() < MaxNames) {
            keys << line.section(u'=', 0, 0).trimmed();
        }
    }
    sections << QStringLiteral("Ebook");
    keys << QStringLiteral("Media");
}

bool integerAgrees(const ProfileReader& reader, const QString& section, const QString& key)
{
    const QString text = reader.readString(section, key, QStringLiteral("<missing>"));
    // The sentinel default tells a missing key from any stored value. A missing key must give back
    // the integer default -12345, and a present key must give whatever toInteger makes of its
    // text.
    const std::optional<qint32> expected =
        text == QStringLiteral("<missing>") ? std::optional<qint32>(-12345) : ProfileReader::toInteger(text);
    try {
        const int value = reader.readInteger(section, key, -12345);
        if (!expected || *expected != value)
            return false;
    } catch (const Error& error) {
        // A throw is right only when toInteger also refuses the text, and the message must end
        // with the fixed phrase.
        if (expected || !error.text().endsWith(QStringLiteral(" is not a valid integer value")))
            return false;
    }
    return reader.readFlag(section, key) ==
           (text != QStringLiteral("<missing>") && expected.value_or(0) != 0);
}

} // namespace

bool profileReaderOneInput(QByteArrayView data)
{
    const ProfileReader reader = ProfileReader::fromBytes(data);
    QStringList sections;
    QStringList keys;
    collectNames(cp1251::decode(data), sections, keys);
    for (const QString& section : sections) {
        for (const QString& key : keys) {
            if (reader.readString(section, key, QString()).size() > ProfileReader::MaxValueLength)
                return false;
            if (!integerAgrees(reader, section, key))
                return false;
        }
    }
    EditionSettings settings;
    try {
        readEditionSettings(reader, settings);
    } catch (const Error&) {
        // a conversion error is a proper outcome for a damaged file
    }
    const AdvertBlock advert = readAdvertBlock(reader);
    return advert.heading.size() <= ProfileReader::MaxValueLength;
}

} // namespace kvq::fuzz
