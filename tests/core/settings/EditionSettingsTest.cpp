#include "core/settings/EditionSettings.h"

#include "core/package/Cp1251.h"
#include "core/settings/ProfileReader.h"
#include "core/platform/Error.h"

#include <gtest/gtest.h>

namespace {

using namespace kvq;
using namespace Qt::StringLiterals;

ProfileReader profile(const QString& text)
{
    return ProfileReader::fromBytes(cp1251::encode(text));
}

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
    EXPECT_EQ(s.ProektType, u"Ebook"_s);
    EXPECT_EQ(s.Style, 2);
    EXPECT_EQ(s.Images, 14);
    EXPECT_EQ(s.Pages, 32);
    EXPECT_TRUE(s.Media);
    EXPECT_EQ(s.KindMedia, u"Video"_s);
    EXPECT_EQ(s.MultText, u"Здравствуйте, <KvqUser>!"_s) << "the placeholder is replaced later, not here";
    EXPECT_EQ(s.ProektName, u"Книга <kvquser>"_s);
    EXPECT_EQ(s.Name, u"Иван Петров"_s);
    EXPECT_EQ(s.Sait, u"http://example.ru"_s);
    EXPECT_EQ(s.Email, u"ivan@example.ru"_s);
    EXPECT_EQ(s.Tel, u"+7 495 000-00-00"_s);
    EXPECT_TRUE(s.Photo);
    EXPECT_TRUE(s.WordFile);
    EXPECT_FALSE(s.ExcelFile);
    EXPECT_EQ(s.PartnerLink, u"http://partner.ru"_s);
    EXPECT_EQ(s.BrowserLink, u"http://book.ru"_s);
    EXPECT_EQ(s.BrowserText, u"Сайт книги для <KVQUSER>"_s);
}

TEST(EditionSettingsTest, EmptyFileGivesTheDefaults)
{
    EditionSettings s;
    readEditionSettings(profile(QString()), s);
    for (const QString* text : {&s.ProektType, &s.ProektName, &s.Name, &s.Sait, &s.Email, &s.Tel,
                                &s.PartnerLink, &s.BrowserLink, &s.BrowserText})
        EXPECT_EQ(*text, u"1"_s);
    EXPECT_EQ(s.Style, 1);
    EXPECT_EQ(s.Images, 1);
    EXPECT_EQ(s.Pages, 1);
    EXPECT_FALSE(s.Media || s.Photo || s.WordFile || s.ExcelFile);
    EXPECT_TRUE(s.KindMedia.isEmpty());
    EXPECT_TRUE(s.MultText.isEmpty());
}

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
    s.KindMedia = u"stale"_s;
    s.MultText = u"stale"_s;
    const QString file =
        u"[Info]\r\nName=N\r\n"_s + (c.ebook.isEmpty() ? QString() : u"[Ebook]\r\n"_s + c.ebook);
    readEditionSettings(profile(file), s);
    EXPECT_EQ(s.Media, c.media);
    EXPECT_EQ(s.KindMedia, c.kindMedia);
    EXPECT_EQ(s.MultText, c.multText);
}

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

TEST(EditionSettingsTest, ConversionErrorKeepsWhatWasReadAndLeavesTheRest)
{
    EditionSettings s;
    s.Pages = -7; // untouched markers
    s.ProektName = u"untouched"_s;
    s.Photo = true;
    try {
        readEditionSettings(profile(u"[Type]\r\nProektType=Ebook\r\n[Ebook]\r\nStyle=4\r\nImages=много\r\n"
                                    "Pages=9\r\n[Info]\r\nProektName=Книга\r\nPhoto=0\r\n"_s),
                            s);
        FAIL() << "no conversion error";
    } catch (const Error& error) {
        EXPECT_EQ(error.text(), u"'много' is not a valid integer value"_s);
    }
    EXPECT_EQ(s.ProektType, u"Ebook"_s);
    EXPECT_EQ(s.Style, 4);
    EXPECT_EQ(s.Images, 0) << "the failing field keeps what it had";
    EXPECT_EQ(s.Pages, -7);
    EXPECT_EQ(s.ProektName, u"untouched"_s);
    EXPECT_TRUE(s.Photo);
}

TEST(AdvertBlockTest, ReadsTheFiveTextsUnreplaced)
{
    const AdvertBlock a = readAdvertBlock(profile(u"[rebrand]\r\n"
                                                  "Zagolovok=Реклама для <KvqUser>\r\n"
                                                  "String1=Первая\r\n"
                                                  "String2=\"Вторая\"\r\n"
                                                  "TextLink=Перейти\r\n"
                                                  "BrandLink=http://brand.ru/?u=<KvqUser>\r\n"_s));
    EXPECT_EQ(a.Zagolovok, u"Реклама для <KvqUser>"_s);
    EXPECT_EQ(a.String1, u"Первая"_s);
    EXPECT_EQ(a.String2, u"Вторая"_s);
    EXPECT_EQ(a.TextLink, u"Перейти"_s);
    EXPECT_EQ(a.BrandLink, u"http://brand.ru/?u=<KvqUser>"_s);
}

TEST(AdvertBlockTest, MissingKeysGiveOne)
{
    const AdvertBlock a =
        readAdvertBlock(profile(u"[Rebrand]\r\nString2=Есть\r\n[Other]\r\nZagolovok=x\r\n"_s));
    EXPECT_EQ(a.Zagolovok, u"1"_s);
    EXPECT_EQ(a.String1, u"1"_s);
    EXPECT_EQ(a.String2, u"Есть"_s);
    EXPECT_EQ(a.TextLink, u"1"_s);
    EXPECT_EQ(a.BrandLink, u"1"_s);
}

} // namespace
