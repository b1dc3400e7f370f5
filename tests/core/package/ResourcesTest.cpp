/*
 * Tests Resources over a small package built by packageWith: loading page text for a table of
 * stored and loaded pairs, and saving a resource to a file. Lookups go through the package's
 * case-insensitive, neutral-first matching, and failures throw an Error whose text names the
 * resource or the path as the caller gave it.
 */
#include "core/package/Resources.h"

#include "core/package/Package.h"
#include "core/package/PackageWriter.h"
#include "core/platform/Error.h"
#include "support/PageTextCases.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kvq::ResourceType;

// Holds page P1 and two STORAGE entries, neutral and 1049, so the saving test can check that the
// neutral one wins.
kvq::Package packageWith(const QByteArray& page, const QByteArray& storage = "STORAGE BYTES")
{
    kvq::PackageWriter w;
    w.setEditionId("kvq-res");
    w.add(ResourceType::number(kvq::RT_HTML), "P1", 0, page);
    w.add(ResourceType::named("DATA"), "STORAGE", 0, storage);
    w.add(ResourceType::named("DATA"), "STORAGE", 1049, "other language");
    return kvq::Package::fromBytes(w.build(), "book");
}

class loadPageText : public testing::TestWithParam<kvq::test::PageTextCase> {};

TEST_P(loadPageText, EndsEveryLineWithCrLfAndStopsAtNul)
{
    const kvq::Package package = packageWith(GetParam().stored);
    // The page is asked for as lowercase p1 while it is stored as P1.
    EXPECT_EQ(kvq::Resources(package).loadPageText("p1"), GetParam().loaded);
}

INSTANTIATE_TEST_SUITE_P(Cases, loadPageText, testing::ValuesIn(kvq::test::pageTextCases),
                         [](const auto& row) { return row.param.label; });

TEST(LoadPageTextErrors, MissingPageNamesItAsAsked)
{
    const kvq::Package package = packageWith("x");
    try {
        (void)kvq::Resources(package).loadPageText("p20");
        FAIL();
    } catch (const kvq::Error& e) {
        // The message repeats the name as passed, p20, not the stored spelling.
        EXPECT_EQ(e.text(), "Resource p20 not found");
    }
}

class saveResourceToFile : public testing::Test {
protected:
    QTemporaryDir dir;
    // 22528 'S' bytes, unlike the other entries' contents, so the saved file shows which entry was
    // written.
    kvq::Package package = packageWith("page", QByteArray(22528, 'S'));
    // Declared after package, so package is already built when resources is constructed from it.
    kvq::Resources resources{package};
};

TEST_F(saveResourceToFile, ReplacesTheWholeContentOfAnExistingFile)
{
    const QString path = dir.filePath("storage.kvq");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old file is longer than the resource, so leftover 'x' bytes would remain if saving did
    // not truncate.
    old.write(QByteArray(100000, 'x'));
    old.close();

    EXPECT_TRUE(resources.saveResourceToFile("DATA", "storage", path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(22528, 'S')); // the neutral entry, not the 1049 one
}

TEST_F(saveResourceToFile, MissingResourceLeavesNoFile)
{
    const QString path = dir.filePath("AdvBlock.ini");
    try {
        // A missing resource throws rather than returning false, and no file is created.
        resources.saveResourceToFile("DATA", "ADVBLOCK", path);
        FAIL();
    } catch (const kvq::Error& e) {
        EXPECT_EQ(e.text(), "Resource ADVBLOCK not found");
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(saveResourceToFile, UncreatableFileIsReported)
{
    // The intermediate folders do not exist and are not created, so the file cannot be opened.
    const QString path = dir.filePath("no/such/folder/storage.kvq");
    try {
        resources.saveResourceToFile("DATA", "STORAGE", path);
        FAIL();
    } catch (const kvq::Error& e) {
        EXPECT_EQ(e.text(), "Cannot create file " + path);
    }
}

} // namespace
