/*
 * Checks how readEditionSettings fills an EditionSettings from settings text, and how
 * readAdvertBlock reads the advert texts. Every case builds its text in Unicode, encodes it to
 * Windows-1251 and reads it through ProfileReader, so the bytes match a file on disk. The tests
 * cover a full file, an empty one, how the Media flag governs the greeting keys, and a conversion
 * error part way through. Together they pin down the defaults: "1" for missing text, 1 for missing
 * numbers, false for missing flags. Placeholders such as <KvqUser> must come back exactly as
 * written.
 */
#include "core/settings/EditionSettings.h"

#include "core/package/Cp1251.h"
#include "core/platform/Error.h"
#include "core/settings/ProfileReader.h"

#include <gtest/gtest.h>

namespace {

using namespace kvq;
using namespace Qt::StringLiterals;

// Encoding first lets Cyrillic values reach the reader as the single-byte text a real settings
// file holds.
ProfileReader profile(const QString& text)
{
    return ProfileReader::fromBytes(cp1251::encode(text));
}

// Every field gets a value that differs from its default. Pages is given in hex, so 0x20 must come
// back as 32. The placeholder is spelled in three different cases, to show that none of them is
// touched.
const QString FullSettings = u"[Type]\r\n"
                             "ProektType=Ebook\r\n"
                             "[Ebook]\r\n"
                             "Style=2\r\n"
                             "Images=14\r\n"
                             "Pages=0x20\r\n"
                             "Media=1\r\n"
                             "KindMedia=Video\r\n"
                             "MultText=Здравствуйте, <KvqUser>!\r\n"
                             "[Info]\r\n"
                             "ProektName=Книга <kvquser>\r\n"
                             "Name=Иван Петров\r\n"
                             "Sait=http://example.ru\r\n"
                             "Email=ivan@example.ru\r\n"
                             "Tel=+7 495 000-00-00\r\n"
                             "Photo=1\r\n"
                             "[Addons]\r\n"
                             "WordFile=1\r\n"
                             "ExcelFile=0\r\n"
                             "[AdvertLinks]\r\n"
                             "PartnerLink=http://partner.ru\r\n"
                             "[Browser]\r\n"
                             "Link=http://book.ru\r\n"
                             "Text=Сайт книги для <KVQUSER>\r\n"_s;

TEST(EditionSettingsTest, ReadsEveryFieldAsWritten)
{
    EditionSettings s;
    readEditionSettings(profile(FullSettings), s);
    EXPECT_EQ(s.editionType, u"Ebook"_s);
    EXPECT_EQ(s.style, 2);
    EXPECT_EQ(s.imageCount, 14);
    EXPECT_EQ(s.pageCount, 32);
    EXPECT_TRUE(s.hasGreeting);
    EXPECT_EQ(s.greetingKind, u"Video"_s);
    EXPECT_EQ(s.greetingText, u"Здравствуйте, <KvqUser>!"_s) << "the placeholder is replaced later, not here";
    EXPECT_EQ(s.title, u"Книга <kvquser>"_s);
    EXPECT_EQ(s.authorName, u"Иван Петров"_s);
    EXPECT_EQ(s.site, u"http://example.ru"_s);
    EXPECT_EQ(s.email, u"ivan@example.ru"_s);
    EXPECT_EQ(s.phone, u"+7 495 000-00-00"_s);
    EXPECT_TRUE(s.hasPhoto);
    EXPECT_TRUE(s.hasWord);
    EXPECT_FALSE(s.hasExcel);
    EXPECT_EQ(s.partnerLink, u"http://partner.ru"_s);
    EXPECT_EQ(s.browserLink, u"http://book.ru"_s);
    EXPECT_EQ(s.browserHint, u"Сайт книги для <KVQUSER>"_s);
}

// An empty profile has no sections at all, so every field falls back to what the reader supplies
// on its own.
TEST(EditionSettingsTest, EmptyFileGivesTheDefaults)
{
    EditionSettings s;
    readEditionSettings(profile(QString()), s);
    // Missing text fields become the string "1", not an empty string.
    for (const QString* text : {&s.editionType, &s.title, &s.authorName, &s.site, &s.email, &s.phone,
                                &s.partnerLink, &s.browserLink, &s.browserHint})
        EXPECT_EQ(*text, u"1"_s);
    EXPECT_EQ(s.style, 1);
    EXPECT_EQ(s.imageCount, 1);
    EXPECT_EQ(s.pageCount, 1);
    EXPECT_FALSE(s.hasGreeting || s.hasPhoto || s.hasWord || s.hasExcel);
    // With Media off, the greeting fields come back empty rather than "1".
    EXPECT_TRUE(s.greetingKind.isEmpty());
    EXPECT_TRUE(s.greetingText.isEmpty());
}

// One row per Media case: the lines of [Ebook] and the three greeting values expected back.
struct MediaCase {
    const char* label;
    QString ebook; // the lines of section Ebook; empty: no such section
    bool media;
    QString kindMedia;
    QString multText;
};

void PrintTo(const MediaCase& row, std::ostream* os)
{
    *os << row.label;
}

class MediaTest : public testing::TestWithParam<MediaCase> {};

TEST_P(MediaTest, GreetingKeysAreReadOnlyWhenMediaIsOn)
{
    const MediaCase& c = GetParam();
    EditionSettings s;
    // The stale values show that a Media flag that is off clears the greeting fields, rather than
    // leaving what the struct held.
    s.greetingKind = u"stale"_s;
    s.greetingText = u"stale"_s;
    // An [Info] section is always present, so the file is never empty. The [Ebook] section is
    // added only when the row supplies its lines.
    const QString file =
        u"[Info]\r\nName=N\r\n"_s + (c.ebook.isEmpty() ? QString() : u"[Ebook]\r\n"_s + c.ebook);
    readEditionSettings(profile(file), s);
    EXPECT_EQ(s.hasGreeting, c.media);
    EXPECT_EQ(s.greetingKind, c.kindMedia);
    EXPECT_EQ(s.greetingText, c.multText);
}

// Media counts as on for any non-zero integer, hex included (0x10). It counts as off for text that
// is not an integer, such as "yes" or an empty value. When Media is on, a missing KindMedia or
// MultText gives "1". The case of KindMedia's value is kept as written.
INSTANTIATE_TEST_SUITE_P(
    Media, MediaTest,
    testing::Values(
        MediaCase{"no_ebook_section", QString(), false, QString(), QString()},
        MediaCase{"media_off_hides_the_keys", u"Media=0\r\nKindMedia=Video\r\nMultText=Hi\r\n"_s, false,
                  QString(), QString()},
        MediaCase{"media_two", u"Media=2\r\nKindMedia=Audio\r\nMultText=Hi\r\n"_s, true, u"Audio"_s, u"Hi"_s},
        MediaCase{"media_hex", u"Media=0x10\r\nKindMedia=Video\r\n"_s, true, u"Video"_s, u"1"_s},
        MediaCase{"media_yes_is_off", u"Media=yes\r\nKindMedia=Video\r\n"_s, false, QString(), QString()},
        MediaCase{"media_empty_is_off", u"Media=\r\nKindMedia=Video\r\n"_s, false, QString(), QString()},
        MediaCase{"media_on_without_kind", u"Media=1\r\n"_s, true, u"1"_s, u"1"_s},
        MediaCase{"kind_in_other_case_kept", u"Media=1\r\nKindMedia=video\r\n"_s, true, u"video"_s, u"1"_s}),
    [](const testing::TestParamInfo<MediaCase>& row) { return std::string(row.param.label); });

// Images=много cannot be converted, so the error stops the read at that key. Fields read before it
// keep their new values. Pages, Title and Photo come after it and keep their markers.
TEST(EditionSettingsTest, ConversionErrorKeepsWhatWasReadAndLeavesTheRest)
{
    EditionSettings s;
    // The markers (-7, "untouched", true) differ from what the file holds (Pages=9,
    // ProektName=Книга, Photo=0), so any write to these fields would show.
    s.pageCount = -7; // untouched markers
    s.title = u"untouched"_s;
    s.hasPhoto = true;
    try {
        readEditionSettings(profile(u"[Type]\r\nProektType=Ebook\r\n[Ebook]\r\nStyle=4\r\nImages=много\r\n"
                                    "Pages=9\r\n[Info]\r\nProektName=Книга\r\nPhoto=0\r\n"_s),
                            s);
        FAIL() << "no conversion error";
    } catch (const Error& error) {
        EXPECT_EQ(error.text(), u"'много' is not a valid integer value"_s);
    }
    EXPECT_EQ(s.editionType, u"Ebook"_s);
    EXPECT_EQ(s.style, 4);
    // This is 0 because that is what a fresh EditionSettings holds; the failed conversion writes
    // nothing.
    EXPECT_EQ(s.imageCount, 0) << "the failing field keeps what it had";
    EXPECT_EQ(s.pageCount, -7);
    EXPECT_EQ(s.title, u"untouched"_s);
    EXPECT_TRUE(s.hasPhoto);
}

// The section is written [rebrand] here, in lower case. String2 shows that the outer quotes are
// removed; both placeholders stay unreplaced.
TEST(AdvertBlockTest, ReadsTheFiveTextsUnreplaced)
{
    const AdvertBlock a = readAdvertBlock(profile(u"[rebrand]\r\n"
                                                  "Zagolovok=Реклама для <KvqUser>\r\n"
                                                  "String1=Первая\r\n"
                                                  "String2=\"Вторая\"\r\n"
                                                  "TextLink=Перейти\r\n"
                                                  "BrandLink=http://brand.ru/?u=<KvqUser>\r\n"_s));
    EXPECT_EQ(a.heading, u"Реклама для <KvqUser>"_s);
    EXPECT_EQ(a.line1, u"Первая"_s);
    EXPECT_EQ(a.line2, u"Вторая"_s);
    EXPECT_EQ(a.linkText, u"Перейти"_s);
    EXPECT_EQ(a.brandLink, u"http://brand.ru/?u=<KvqUser>"_s);
}

TEST(AdvertBlockTest, MissingKeysGiveOne)
{
    // [Rebrand] is found whatever its case. Zagolovok in [Other] is not used for the heading,
    // because only the advert section counts.
    const AdvertBlock a =
        readAdvertBlock(profile(u"[Rebrand]\r\nString2=Есть\r\n[Other]\r\nZagolovok=x\r\n"_s));
    EXPECT_EQ(a.heading, u"1"_s);
    EXPECT_EQ(a.line1, u"1"_s);
    EXPECT_EQ(a.line2, u"Есть"_s);
    EXPECT_EQ(a.linkText, u"1"_s);
    EXPECT_EQ(a.brandLink, u"1"_s);
}

} // namespace
