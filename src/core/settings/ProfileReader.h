#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <map>
#include <optional>

namespace kvq {

// Reads the book's settings file and advert block: ini texts in Windows-1251.
//
// The format, as the book files have always been written:
// - Lines end with CR LF, LF or CR. Blanks (spaces and tabs) at both ends of a line are ignored,
//   and so are empty lines and comment lines, whose first character is ";".
// - A line that begins with "[" opens a section; its name runs to the first "]" (or to the end of
//   the line), blanks around it removed. Anything after the "]" is ignored.
// - Any other line in a section is a key: its name is the text before the first "=" and its value
//   the text after it, each with blanks at both ends removed. A line without "=" is a key whose
//   value is empty. A ";" inside a value is part of the value.
// - Lines before the first section belong to no section and are never found.
// - Section and key names match without regard to letter case. When a section name comes twice,
//   the first section is the one read and the later ones are ignored; within a section the first
//   line of a key wins.
// - When the whole value is enclosed in a matching pair of double or single quotes, the pair is
//   removed. At most 2047 characters of a value are taken.
class ProfileReader {
public:
    static constexpr qsizetype MaxValueLength = 2047;

    ProfileReader() = default;

    // A missing or unreadable file reads as an empty one.
    static ProfileReader fromFile(const QString& path);
    static ProfileReader fromBytes(QByteArrayView bytes);

    // The key's value, or `defaultValue` when the section or the key is missing.
    QString readString(QStringView section, QStringView key, const QString& defaultValue) const;

    // The key's value converted to a 32-bit signed integer (see toInteger); a missing key gives
    // `defaultValue`. A value that is not an integer raises kvq::Error
    // "'<value>' is not a valid integer value".
    int readInteger(QStringView section, QStringView key, int defaultValue) const;

    // On when the key's value is an integer other than 0; a missing key or a value that is not an
    // integer is off.
    bool readFlag(QStringView section, QStringView key) const;

    // The integer syntax of the settings files: a text longer than two characters that begins with
    // "0x" or "0X", or a text that begins with "$", is hexadecimal (up to 8 digits' worth, taken as
    // the 32 bits of a signed number); any other text is decimal with an optional sign and must fit
    // in 32 bits. No blanks are allowed.
    static std::optional<qint32> toInteger(QStringView text);

    // The number (from 1) of the line the key's value is taken from, or 0 when the key is missing:
    // what the edition builder points an author to.
    int keyLine(QStringView section, QStringView key) const;

private:
    struct Entry {
        QString value; // as it stands in the line, quotes kept
        int line = 0;
    };
    const Entry* find(QStringView section, QStringView key) const;

    // Keyed by the case-folded names.
    std::map<QString, std::map<QString, Entry>> m_sections;
};

} // namespace kvq
