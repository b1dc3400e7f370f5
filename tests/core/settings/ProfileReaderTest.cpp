/*
 * Pins down ProfileReader, which parses settings bytes in Windows-1251 into sections and keys.
 * Most tests are tables run through parameterized gtest suites, each row named by its label
 * through PrintTo. readString fixes the text rules: case, blanks, quotes, comments, repeats, line
 * ends and length. keyLine numbers the line a value is taken from. fromFile must treat a missing
 * file, a folder or a FIFO as empty. toInteger fixes the number syntax, which readInteger
 * (throwing and logging) and readFlag (never throwing) build on.
 */
#include "core/settings/ProfileReader.h"

#include "core/package/Cp1251.h"
#include "core/platform/Error.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

using kvq::ProfileReader;
using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------------------------
// Text values

struct ReadCase {
    const char* label;
    QByteArray file; // the bytes as they stand in the file (Windows-1251)
    QString section;
    QString key;
    QString expected; // "<default>" when the default must come back
};

// Without this, gtest would print each row as raw bytes; the label names the failing case instead.
void PrintTo(const ReadCase& row, std::ostream* os)
{
    *os << row.label;
}

class ReadStringTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadStringTest, FollowsTheSettingsFileRules)
{
    const ReadCase& c = GetParam();
    const ProfileReader reader = ProfileReader::fromBytes(c.file);
    // The sentinel default tells a missing key apart from a key whose value is empty.
    const QString got = reader.readString(c.section, c.key, u"<default>"_s);
    EXPECT_EQ(got, c.expected) << "got \"" << got.toStdString() << '"';
}

// Lets the Cyrillic rows hold the single-byte text a real file would hold.
QByteArray cp1251(const QString& text)
{
    return kvq::cp1251::encode(text);
}

// 3000 characters is far past the 2047 at which a value is cut, so the cut shows.
const QByteArray LongValue = "K=" + QByteArray(3000, 'v') + "\r\n";

// Section and key names match without regard to case, Cyrillic included. Spaces and tabs are
// trimmed around keys and values, but the no-break space 0xA0 is not. After trimming, one matching
// pair of outer quotes is removed. The value is everything after the first '='. A line starting
// with ';' (after blanks) is a comment. The first key wins, and so does the first section of a
// name: a later repeat of that section is skipped whole. CR, LF and CRLF all end a line.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadStringTest,
    testing::Values(
        ReadCase{"plain", "[Info]\r\nName=Author\r\n", u"Info"_s, u"Name"_s, u"Author"_s},
        ReadCase{"section_and_key_in_other_case", "[INFO]\r\nname=Author\r\n", u"info"_s, u"NAME"_s,
                 u"Author"_s},
        ReadCase{"cyrillic_names_in_other_case", cp1251(u"[Раздел]\r\nКлюч=Значение\r\n"_s), u"рАЗДЕЛ"_s,
                 u"КЛЮЧ"_s, u"Значение"_s},
        ReadCase{"windows_1251_value", cp1251(u"[Info]\r\nName=Ёжик в тумане — «да»\r\n"_s), u"Info"_s,
                 u"Name"_s, u"Ёжик в тумане — «да»"_s},
        ReadCase{"blanks_around_value_and_key", "[Info]\r\n \t Name \t=  Author of it \t\r\n", u"Info"_s,
                 u"Name"_s, u"Author of it"_s},
        ReadCase{"blanks_inside_brackets", "[  Info\t]\r\nName=A\r\n", u"Info"_s, u"Name"_s, u"A"_s},
        ReadCase{"text_after_bracket_ignored", "[Info] trailing\r\nName=A\r\n", u"Info"_s, u"Name"_s, u"A"_s},
        ReadCase{"bracket_never_closed", "[Info\r\nName=A\r\n", u"Info"_s, u"Name"_s, u"A"_s},
        ReadCase{"double_quotes_removed", "[I]\r\nK=\"quoted value\"\r\n", u"I"_s, u"K"_s, u"quoted value"_s},
        ReadCase{"single_quotes_removed", "[I]\r\nK='quoted'\r\n", u"I"_s, u"K"_s, u"quoted"_s},
        ReadCase{"blanks_inside_quotes_kept", "[I]\r\nK=\"  a  \"\r\n", u"I"_s, u"K"_s, u"  a  "_s},
        ReadCase{"quotes_after_trimming", "[I]\r\nK=  \"a\"  \r\n", u"I"_s, u"K"_s, u"a"_s},
        ReadCase{"mismatched_quotes_kept", "[I]\r\nK=\"a'\r\n", u"I"_s, u"K"_s, u"\"a'"_s},
        ReadCase{"inner_quotes_kept", "[I]\r\nK=a \"b\" c\r\n", u"I"_s, u"K"_s, u"a \"b\" c"_s},
        ReadCase{"only_one_pair_removed", "[I]\r\nK=\"\"a\"\"\r\n", u"I"_s, u"K"_s, u"\"a\""_s},
        ReadCase{"lone_quote_kept", "[I]\r\nK=\"\r\n", u"I"_s, u"K"_s, u"\""_s},
        ReadCase{"empty_quotes", "[I]\r\nK=''\r\n", u"I"_s, u"K"_s, QString()},
        ReadCase{"text_after_the_first_equals", "[I]\r\nK=a=b=c\r\n", u"I"_s, u"K"_s, u"a=b=c"_s},
        ReadCase{"empty_value", "[I]\r\nK=\r\n", u"I"_s, u"K"_s, QString()},
        ReadCase{"line_without_equals_is_empty", "[I]\r\nK\r\n", u"I"_s, u"K"_s, QString()},
        ReadCase{"semicolon_inside_value_kept", "[I]\r\nK=a ; b\r\n", u"I"_s, u"K"_s, u"a ; b"_s},
        ReadCase{"comment_line_is_no_key", "[I]\r\n;K=commented\r\n", u"I"_s, u";K"_s, u"<default>"_s},
        ReadCase{"indented_comment_line", "[I]\r\n  ; K=commented\r\nK=real\r\n", u"I"_s, u"K"_s, u"real"_s},
        ReadCase{"key_before_any_section", "K=orphan\r\n[I]\r\n", u"I"_s, u"K"_s, u"<default>"_s},
        ReadCase{"first_key_wins", "[I]\r\nK=first\r\nk=second\r\n", u"I"_s, u"K"_s, u"first"_s},
        ReadCase{"first_section_wins", "[I]\r\nA=1st\r\n[i]\r\nA=2nd\r\nB=only in 2nd\r\n", u"I"_s, u"A"_s,
                 u"1st"_s},
        ReadCase{"repeated_section_is_ignored", "[I]\r\nA=1st\r\n[i]\r\nB=only in 2nd\r\n", u"I"_s, u"B"_s,
                 u"<default>"_s},
        ReadCase{"sections_after_a_repeat_still_read", "[I]\r\n[I]\r\n[J]\r\nK=j\r\n", u"J"_s, u"K"_s,
                 u"j"_s},
        ReadCase{"missing_section", "[I]\r\nK=v\r\n", u"Ebook"_s, u"K"_s, u"<default>"_s},
        ReadCase{"missing_key", "[I]\r\nK=v\r\n", u"I"_s, u"Other"_s, u"<default>"_s},
        ReadCase{"key_of_another_section", "[I]\r\nK=v\r\n[J]\r\n", u"J"_s, u"K"_s, u"<default>"_s},
        ReadCase{"empty_file", "", u"I"_s, u"K"_s, u"<default>"_s},
        ReadCase{"value_cut_at_2047", "[I]\r\n" + LongValue, u"I"_s, u"K"_s, QString(2047, u'v')},
        ReadCase{"cr_only_line_ends", "[A]\rK=a\r[B]\rK=b\r", u"B"_s, u"K"_s, u"b"_s},
        ReadCase{"lf_only_line_ends", "[A]\nK=a\n[B]\nK=b", u"B"_s, u"K"_s, u"b"_s},
        ReadCase{"mixed_line_ends", "[A]\r\nX=1\n\r[B]\rK=b\r\n", u"B"_s, u"K"_s, u"b"_s},
        ReadCase{"no_break_space_is_not_a_blank", "[I]\r\nK=\xA0v\xA0\r\n", u"I"_s, u"K"_s,
                 u"\u00A0v\u00A0"_s}),
    [](const testing::TestParamInfo<ReadCase>& row) { return std::string(row.param.label); });

// ---------------------------------------------------------------------------------------------
// Where a key stands: the line its value is taken from, as the edition builder reports it

struct KeyLineCase {
    const char* label;
    QByteArray file;
    QString section;
    QString key;
    int line; // 0: no value is read for the key
};

void PrintTo(const KeyLineCase& row, std::ostream* os)
{
    *os << row.label;
}

// keyLine counts lines from 1 and returns 0 when no value would be read for the key.
class KeyLineTest : public testing::TestWithParam<KeyLineCase> {};

TEST_P(KeyLineTest, NamesTheLineTheValueComesFrom)
{
    const KeyLineCase& c = GetParam();
    EXPECT_EQ(ProfileReader::fromBytes(c.file).keyLine(c.section, c.key), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, KeyLineTest,
    testing::Values(KeyLineCase{"crlf", "; comment\r\n\r\n[I]\r\nA=1\r\nK=v\r\n", u"I"_s, u"K"_s, 5},
                    KeyLineCase{"lf", "[I]\nA=1\nK=v", u"I"_s, u"k"_s, 3},
                    KeyLineCase{"cr", "[I]\rA=1\rK=v\r", u"i"_s, u"K"_s, 3},
                    KeyLineCase{"lf_cr_is_two_breaks", "[I]\n\rK=v", u"I"_s, u"K"_s, 3},
                    KeyLineCase{"first_line_of_a_key", "[I]\r\nK=first\r\nK=second\r\n", u"I"_s, u"K"_s, 2},
                    KeyLineCase{"first_section_of_a_name", "[I]\r\n[J]\r\n[i]\r\nK=v\r\n", u"I"_s, u"K"_s, 0},
                    KeyLineCase{"key_without_equals", "[I]\r\n\r\n  K  \r\n", u"I"_s, u"K"_s, 3},
                    KeyLineCase{"missing_key", "[I]\r\nK=v\r\n", u"I"_s, u"Other"_s, 0},
                    KeyLineCase{"missing_section", "K=v\r\n", u"I"_s, u"K"_s, 0}),
    [](const testing::TestParamInfo<KeyLineCase>& row) { return std::string(row.param.label); });

// A missing file, a folder and a FIFO with no writer all read as empty, so the default "1" comes
// back. A real file is read and matched without regard to case.
TEST(ProfileReaderFileTest, MissingFileReadsAsEmptyAndRealFileIsRead)
{
    QTemporaryDir dir;
    EXPECT_EQ(ProfileReader::fromFile(dir.filePath(u"missing.ini"_s)).readString(u"I", u"K", u"1"_s), u"1"_s);
    EXPECT_EQ(ProfileReader::fromFile(dir.path()).readString(u"I", u"K", u"1"_s), u"1"_s);
    const QString pipe = dir.filePath(u"pipe.ini"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0); // reading it must not block
    EXPECT_EQ(ProfileReader::fromFile(pipe).readString(u"I", u"K", u"1"_s), u"1"_s);
    QFile file(dir.filePath(u"settings.ini"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cp1251(u"[Info]\r\nProektName=Книга\r\n"_s));
    file.close();
    EXPECT_EQ(ProfileReader::fromFile(file.fileName()).readString(u"info", u"proektname", u"1"_s),
              u"Книга"_s);
}

// ---------------------------------------------------------------------------------------------
// Numbers

struct IntegerCase {
    const char* label;
    QString text;
    // nullopt means the text is not a valid integer.
    std::optional<qint32> value;
};

void PrintTo(const IntegerCase& row, std::ostream* os)
{
    *os << row.label;
}

class ToIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(ToIntegerTest, ParsesTheSettingsIntegerSyntax)
{
    EXPECT_EQ(ProfileReader::toInteger(GetParam().text), GetParam().value);
}

// Decimals may carry a sign and must fit qint32. Hex is written 0x, 0X or $, holds up to 32 bits
// and is taken as a bit pattern, so $FFFFFFFF gives -1. Extra leading zeros are allowed, but a
// sign before $, blanks, fractions and non-Latin digits are not.
INSTANTIATE_TEST_SUITE_P(
    Syntax, ToIntegerTest,
    testing::Values(
        IntegerCase{"zero", u"0"_s, 0}, IntegerCase{"decimal", u"42"_s, 42},
        IntegerCase{"leading_zeros", u"007"_s, 7}, IntegerCase{"plus", u"+5"_s, 5},
        IntegerCase{"minus", u"-5"_s, -5}, IntegerCase{"largest", u"2147483647"_s, 2147483647},
        IntegerCase{"smallest", u"-2147483648"_s, qint32(-2147483647 - 1)},
        IntegerCase{"too_large", u"2147483648"_s, std::nullopt},
        IntegerCase{"too_small", u"-2147483649"_s, std::nullopt}, IntegerCase{"hex_0x", u"0x10"_s, 16},
        IntegerCase{"hex_0X_mixed_case", u"0XaB"_s, 0xAB}, IntegerCase{"hex_dollar", u"$ff"_s, 255},
        IntegerCase{"hex_all_bits", u"$FFFFFFFF"_s, -1},
        IntegerCase{"hex_too_wide", u"0x100000000"_s, std::nullopt},
        IntegerCase{"hex_leading_zeros", u"0x0000000000001"_s, 1},
        IntegerCase{"0x_alone", u"0x"_s, std::nullopt}, IntegerCase{"dollar_alone", u"$"_s, std::nullopt},
        IntegerCase{"bad_hex_digit", u"0x1G"_s, std::nullopt},
        IntegerCase{"sign_before_dollar", u"-$10"_s, std::nullopt},
        IntegerCase{"sign_alone", u"-"_s, std::nullopt}, IntegerCase{"empty", QString(), std::nullopt},
        IntegerCase{"word", u"yes"_s, std::nullopt}, IntegerCase{"blank_inside", u" 5"_s, std::nullopt},
        IntegerCase{"fraction", u"1.0"_s, std::nullopt},
        IntegerCase{"non_latin_digits", u"\u0661\u0662"_s, std::nullopt}),
    [](const testing::TestParamInfo<IntegerCase>& row) { return std::string(row.param.label); });

// Quotes are removed before conversion. A missing key or section gives the default. Text that
// cannot be converted throws an Error that quotes only the value, and logs a warning under
// kvq.settings naming the key and its section.
TEST(ReadIntegerTest, ConvertsOrRaisesTheConversionError)
{
    const ProfileReader reader = ProfileReader::fromBytes(
        "[Ebook]\r\nStyle=3\r\nImages=\"12\"\r\nPages=abc\r\nEmpty=\r\nHex=$10\r\nSpaced=' 5'\r\n");
    EXPECT_EQ(reader.readInteger(u"Ebook", u"Style", 1), 3);
    EXPECT_EQ(reader.readInteger(u"Ebook", u"Images", 1), 12) << "quotes go before the conversion";
    EXPECT_EQ(reader.readInteger(u"Ebook", u"Hex", 1), 16);
    EXPECT_EQ(reader.readInteger(u"Ebook", u"Missing", 1), 1);
    EXPECT_EQ(reader.readInteger(u"Other", u"Style", 9), 9);
    const std::pair<const char16_t*, QString> failures[] = {
        {u"Pages", u"'abc' is not a valid integer value"_s},
        {u"Empty", u"'' is not a valid integer value"_s},
        {u"Spaced", u"' 5' is not a valid integer value"_s},
    };
    for (const auto& [key, message] : failures) {
        // A fresh capture for each key ties every warning to the read that logged it.
        kvq::test::LogCapture log;
        try {
            reader.readInteger(u"Ebook", key, 1);
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining keys.
            ADD_FAILURE() << "no error for " << QString::fromUtf16(key).toStdString();
        } catch (const kvq::Error& error) {
            EXPECT_EQ(error.text(), message);
            // The message has the value only; the log says which key of which section held it.
            EXPECT_TRUE(log.has(QtWarningMsg, u"kvq.settings"_s,
                                {u"key "_s + QString::fromUtf16(key) + u" of section Ebook"_s}))
                << log.dump();
        }
    }
}

struct FlagCase {
    const char* label;
    QByteArray line; // empty: the key is missing
    bool on;
};

void PrintTo(const FlagCase& row, std::ostream* os)
{
    *os << row.label;
}

class ReadFlagTest : public testing::TestWithParam<FlagCase> {};

// This test has no try block, so readFlag must not throw: bad text, overflow or a missing key
// simply gives false.
TEST_P(ReadFlagTest, OnForEveryIntegerButZero)
{
    // With an empty line, the section holds only a blank line, which is the "missing" case.
    const ProfileReader reader = ProfileReader::fromBytes("[Ebook]\r\n" + GetParam().line + "\r\n");
    // The lower-case names also show that flags match without regard to case.
    EXPECT_EQ(reader.readFlag(u"ebook", u"media"), GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ReadFlagTest,
    testing::Values(FlagCase{"one", "Media=1", true}, FlagCase{"two", "Media=2", true},
                    FlagCase{"hex_0x10", "Media=0x10", true}, FlagCase{"dollar", "Media=$1", true},
                    FlagCase{"negative", "Media=-1", true}, FlagCase{"quoted", "Media='1'", true},
                    FlagCase{"zero", "Media=0", false}, FlagCase{"hex_zero", "Media=0x0", false},
                    FlagCase{"yes", "Media=yes", false}, FlagCase{"true", "Media=true", false},
                    FlagCase{"empty", "Media=", false}, FlagCase{"0x_alone", "Media=0x", false},
                    FlagCase{"overflow", "Media=99999999999", false}, FlagCase{"missing", "", false}),
    [](const testing::TestParamInfo<FlagCase>& row) { return std::string(row.param.label); });

} // namespace
