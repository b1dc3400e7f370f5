// Which books take in the video greeting's player: a book carries it only when its edition has a
// video greeting, as entries that give back the player's files exactly.
#include "BookBuilder.h"
#include "EditionFolder.h"
#include "TestEdition.h"
#include "core/package/EditionFiles.h"
#include "core/package/Package.h"
#include "core/package/PlayerFiles.h"
#include "core/platform/Error.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace kvq;

const QString PlayerFolder = QStringLiteral(KVQ_PLAYER_DIR);

Package packageOf(const QString& editionPath, const QString& playerFolder = PlayerFolder)
{
    builder::BookBuilder book(builder::EditionFolder::scan(editionPath), QStringLiteral("player-test"));
    book.setPlayerFolder(playerFolder);
    return Package::fromBytes(book.buildPackage(), editionPath);
}

QStringList playerEntries(const Package& package)
{
    QStringList names;
    for (const PackageEntry& entry : package.entries()) {
        if (entry.type == ResourceType::named(edition::PlayerType))
            names.append(entry.name);
    }
    return names;
}

struct SampleCase {
    const char* name;
    const char* edition;
    bool carriesPlayer;
};

class SampleEditionPlayer : public testing::TestWithParam<SampleCase> {};

TEST_P(SampleEditionPlayer, OnlyAVideoGreetingBringsThePlayer)
{
    const Package package = packageOf(QStringLiteral(KVQ_EDITIONS_DIR "/") + GetParam().edition);
    if (!GetParam().carriesPlayer) {
        EXPECT_EQ(playerEntries(package), QStringList());
        return;
    }
    const QStringList files = QDir(PlayerFolder).entryList(QDir::Files, QDir::Name);
    ASSERT_TRUE(files.contains(edition::PlayerEntryPoint));
    QStringList expected;
    for (const QString& file : files)
        expected.append(file.toUpper());
    EXPECT_EQ(playerEntries(package), expected);
    // Each file comes back as it was, and takes less room in the book than on the disk.
    const PlayerFiles player(&package);
    EXPECT_TRUE(player.present());
    for (const QString& file : files) {
        QFile original(QDir(PlayerFolder).filePath(file));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        EXPECT_EQ(player.file(file), bytes) << file.toStdString();
        const PackageEntry* entry = package.find(ResourceType::named(edition::PlayerType), file);
        ASSERT_NE(entry, nullptr);
        if (file.endsWith(u".wasm")) {
            EXPECT_LT(entry->size, std::uint64_t(bytes.size()) / 2) << file.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, SampleEditionPlayer,
                         testing::Values(SampleCase{"minimal", "minimal", false},
                                         SampleCase{"audio_greeting", "sample", false},
                                         SampleCase{"video_greeting", "video", true}),
                         [](const auto& row) { return std::string(row.param.name); });

struct SettingsCase {
    const char* name;
    const char* media;
    const char* kind;
    bool carriesPlayer;
};

class GreetingSettingsPlayer : public testing::TestWithParam<SettingsCase> {};

// The builder reads the greeting's settings by the rules the book reads them with: only the exact
// word "Video" with Media on plays a movie.
TEST_P(GreetingSettingsPlayer, PlayerFollowsWhatTheBookWouldPlay)
{
    test::TestEdition edition;
    // The test edition has no KindMedia: it goes on the line after Media.
    edition.setKey(QStringLiteral("Media"),
                   QStringLiteral("%1\r\nKindMedia=%2")
                       .arg(QString::fromLatin1(GetParam().media), QString::fromLatin1(GetParam().kind)));
    EXPECT_EQ(!playerEntries(packageOf(edition.path())).isEmpty(), GetParam().carriesPlayer);
}

INSTANTIATE_TEST_SUITE_P(Settings, GreetingSettingsPlayer,
                         testing::Values(SettingsCase{"video", "1", "Video", true},
                                         SettingsCase{"media_off", "0", "Video", false},
                                         SettingsCase{"lower_case_kind", "1", "video", false},
                                         SettingsCase{"audio", "1", "Audio", false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PlayerEntries, VideoEditionWithoutAPlayerIsNotBuilt)
{
    try {
        packageOf(QStringLiteral(KVQ_EDITIONS_DIR "/video"), QString());
        FAIL() << "a video book was built without its player";
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("--player DIR"))) << e.text().toStdString();
    }
    // A book without a video greeting needs none.
    EXPECT_EQ(playerEntries(packageOf(QStringLiteral(KVQ_EDITIONS_DIR "/minimal"), QString())),
              QStringList());
}

} // namespace
