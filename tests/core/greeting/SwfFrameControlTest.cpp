// Adding the frame-control callbacks to a movie: which movies take them and what comes out.

#include "core/greeting/SwfFrameControl.h"

#include "support/FileBytes.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace kvq;

namespace {

// A movie made by scripts/make-greeting-swf --no-frame-control: 24 frames, ActionScript 2, SWF 8.
QByteArray uncontrolled()
{
    return test::readFile(QStringLiteral(KVQ_TESTS_DIR "/core/greeting/uncontrolled.swf"));
}

QByteArray withVersion(QByteArray movie, char version)
{
    movie[3] = version;
    return movie;
}

// The same movie as a zlib-compressed one.
QByteArray compressed(const QByteArray& movie)
{
    const QByteArray zlib = qCompress(movie.mid(8)).mid(4); // qCompress puts the size in front
    return QByteArray("CWS") + movie.mid(3, 5) + zlib;
}

// Sets the ActionScript 3 flag of the file attributes, the first tag after the 9-byte header rest.
QByteArray actionScript3(QByteArray movie)
{
    const int rectBytes = (5 + 4 * (static_cast<quint8>(movie.at(8)) >> 3) + 7) / 8;
    const int attributes = 8 + rectBytes + 4 + 2;
    movie[attributes] = static_cast<char>(movie.at(attributes) | 0x08);
    return movie;
}

quint32 declaredLength(const QByteArray& movie)
{
    return qFromLittleEndian<quint32>(movie.constData() + 4);
}

} // namespace

TEST(SwfFrameControl, ActionScript2MovieGetsTheCallbacksBeforeItsFirstFrame)
{
    const QByteArray movie = uncontrolled();
    ASSERT_TRUE(movie.startsWith("FWS"));
    ASSERT_FALSE(movie.contains("kvqFrame"));
    for (const QByteArray& given : {movie, compressed(movie)}) {
        const QByteArray out = withFrameControl(given);
        EXPECT_TRUE(out.startsWith("FWS"));
        EXPECT_EQ(out.at(3), movie.at(3));
        EXPECT_EQ(declaredLength(out), static_cast<quint32>(out.size()));
        for (const char* callback : {"kvqPlay", "kvqStop", "kvqGoto", "kvqFrame"})
            EXPECT_TRUE(out.contains(callback)) << callback;
        // Everything of the movie is still there, in order, around the one added tag.
        const qsizetype at = out.indexOf("\x3f\x03");
        ASSERT_GT(at, 8);
        const qsizetype added = out.size() - movie.size();
        EXPECT_EQ(out.mid(8, at - 8), movie.mid(8, at - 8));
        EXPECT_EQ(out.mid(at + added), movie.mid(at));
        // And a second pass adds nothing.
        EXPECT_EQ(withFrameControl(out), out);
    }
}

struct Unchanged {
    const char* name;
    QByteArray movie;
};

class SwfFrameControlUnchanged : public testing::TestWithParam<Unchanged> {};

TEST_P(SwfFrameControlUnchanged, MovieComesBackAsItWas)
{
    EXPECT_EQ(withFrameControl(GetParam().movie), GetParam().movie);
}

INSTANTIATE_TEST_SUITE_P(
    Movies, SwfFrameControlUnchanged,
    testing::Values(
        Unchanged{"version7", withVersion(uncontrolled(), 7)},
        Unchanged{"actionScript3", actionScript3(uncontrolled())},
        Unchanged{"hasCallbacks", test::readFile(QStringLiteral(KVQ_EDITIONS_DIR "/video/Videopr.swf"))},
        Unchanged{"cutInTheFirstTag", uncontrolled().left(30)},
        Unchanged{"damagedCompression", compressed(uncontrolled()).left(40) + QByteArray(20, '\x55')},
        Unchanged{"compressedClaimingFourGigabytes",
                  QByteArray("CWS\x08\xff\xff\xff\xff", 8) + compressed(uncontrolled()).mid(8)},
        Unchanged{"lzma", QByteArray("ZWS\x0d", 4) + uncontrolled().mid(4)},
        Unchanged{"notAMovie", QByteArray("GIF89a and so on")}, Unchanged{"empty", QByteArray()}),
    [](const testing::TestParamInfo<Unchanged>& row) { return std::string(row.param.name); });
