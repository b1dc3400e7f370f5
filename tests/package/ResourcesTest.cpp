/*
 * Tests Resources against packages built in memory with PackageWriter. LoadPageText must end every
 * line with CRLF and drop everything from the first NUL on. A page that is absent raises
 * kvq::Error naming it as the caller spelt it. SaveResourceToFile must write the language-0 entry
 * over any old file, and must throw without leaving a file when the resource is missing or the
 * path cannot be created.
 */
#include "package/Resources.h"

#include "package/Package.h"
#include "package/PackageWriter.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kvq::ResourceType;

// Holds one RT_HTML page "P1" and two DATA "STORAGE" entries that differ only in language (0 and
// 1049). A lookup must therefore choose between same-named entries, and the 1049 bytes must never
// be what comes back.
kvq::Package packageWith(const QByteArray& page, const QByteArray& storage = "STORAGE BYTES")
{
    kvq::PackageWriter w;
    w.setEditionId("kvq-res");
    w.add(ResourceType::number(kvq::RT_HTML), "P1", 0, page);
    w.add(ResourceType::named("DATA"), "STORAGE", 0, storage);
    w.add(ResourceType::named("DATA"), "STORAGE", 1049, "other language");
    return kvq::Package::fromBytes(w.build(), "book");
}

// Pairs the bytes stored as page P1 with the exact bytes LoadPageText must return for them.
struct PageCase {
    const char* label;
    QByteArray stored;
    QByteArray loaded;
};

class LoadPageText : public testing::TestWithParam<PageCase> {};

TEST_P(LoadPageText, EndsEveryLineWithCrLfAndStopsAtNul)
{
    const kvq::Package package = packageWith(GetParam().stored);
    // The page is asked for as "p1" but stored as "P1", so the lookup must ignore letter case.
    EXPECT_EQ(kvq::Resources(package).LoadPageText("p1"), GetParam().loaded);
}

// Each of "\n", "\r\n" and "\r" counts as one line end. So "a\n\r\n\rb" gives a, two empty lines
// and b, four CRLFs in all. "\n\r" is two ends, not one pair. The NUL cases pass an explicit
// length so the embedded NUL is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadPageText,
    testing::Values(PageCase{"crlf_kept", "a\r\nb\r\n", "a\r\nb\r\n"},
                    PageCase{"lone_lf", "a\nb\n", "a\r\nb\r\n"}, PageCase{"lone_cr", "a\rb", "a\r\nb\r\n"},
                    PageCase{"no_final_line_end", "<html>", "<html>\r\n"},
                    PageCase{"mixed_and_empty_lines", "a\n\r\n\rb", "a\r\n\r\n\r\nb\r\n"},
                    PageCase{"lf_cr_is_two_ends", "a\n\rb", "a\r\n\r\nb\r\n"},
                    PageCase{"cut_at_first_nul", QByteArray("top\nrest\0hidden\n", 16), "top\r\nrest\r\n"},
                    PageCase{"nul_first", QByteArray("\0abc", 4), ""}, PageCase{"empty", "", ""},
                    PageCase{"cp1251_bytes_untouched", "\xCF\xF0\xE8\xE2\xE5\xF2",
                             "\xCF\xF0\xE8\xE2\xE5\xF2\r\n"}),
    [](const auto& row) { return row.param.label; });

// The message carries "p20" as asked, not an upper-cased form.
TEST(LoadPageTextErrors, MissingPageNamesItAsAsked)
{
    const kvq::Package package = packageWith("x");
    try {
        (void)kvq::Resources(package).LoadPageText("p20");
        FAIL();
    } catch (const kvq::Error& e) {
        EXPECT_EQ(e.text(), "Resource p20 not found");
    }
}

class SaveResourceToFile : public testing::Test {
protected:
    QTemporaryDir dir;
    // 22528 'S' bytes make the stored entry easy to tell apart from the 1049 entry's text and from
    // the 100000 'x' bytes of the old file.
    kvq::Package package = packageWith("page", QByteArray(22528, 'S'));
    kvq::Resources resources{package};
};

// The old file is longer than the new content, so a write that did not truncate would leave
// trailing 'x' bytes. The full readAll comparison catches that.
TEST_F(SaveResourceToFile, ReplacesTheWholeContentOfAnExistingFile)
{
    const QString path = dir.filePath("storage.kvq");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();

    EXPECT_TRUE(resources.SaveResourceToFile("DATA", "storage", path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(22528, 'S')); // the neutral entry, not the 1049 one
}

// The lookup must fail before the file is opened, or an empty file would be left at the path.
TEST_F(SaveResourceToFile, MissingResourceLeavesNoFile)
{
    const QString path = dir.filePath("AdvBlock.ini");
    try {
        resources.SaveResourceToFile("DATA", "ADVBLOCK", path);
        FAIL();
    } catch (const kvq::Error& e) {
        EXPECT_EQ(e.text(), "Resource ADVBLOCK not found");
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SaveResourceToFile, UncreatableFileIsReported)
{
    // The intermediate folders do not exist, so creation fails and the message names the full
    // path.
    const QString path = dir.filePath("no/such/folder/storage.kvq");
    try {
        resources.SaveResourceToFile("DATA", "STORAGE", path);
        FAIL();
    } catch (const kvq::Error& e) {
        EXPECT_EQ(e.text(), "Cannot create file " + path);
    }
}

} // namespace
