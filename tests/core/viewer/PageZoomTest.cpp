/*
 * Checks kvq::PageZoom, which keeps a zoom percent for each edition in a StoredChoices over an INI
 * file, under the key "<edition>/Zoom". The static stepUp and stepDown move between fixed steps
 * bounded by 50 and 300. zoomIn, zoomOut and reset return the new percent and write it, and
 * nothing is written when the value does not change. A stored value that is not a usable zoom
 * reads as 100 and is left in the file. A refused write throws kvq::Error, but the instance keeps
 * the new size.
 */
#include "core/viewer/PageZoom.h"

#include "core/platform/Error.h"
#include "core/state/StoredChoices.h"
#include "support/ReadOnlyFile.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kvq::PageZoom;

// Members are built in declaration order: file needs dir, store needs file, and state needs store.
// storeRaw and stored open QSettings objects of their own on the same file, so they see what is on
// disk rather than the fixture's settings in memory.
class PageZoomTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath("Kavquill.conf");
    QSettings store{file, QSettings::IniFormat};
    kvq::StoredChoices state{store};

    void storeRaw(const QString& key, const QVariant& value)
    {
        QSettings other(file, QSettings::IniFormat);
        other.setValue(key, value);
        // Syncing puts the value in the file at once, before the test builds a PageZoom to read
        // it.
        other.sync();
    }
    QVariant stored(const QString& key) const { return QSettings(file, QSettings::IniFormat).value(key); }
};

struct StepCase {
    const char* label;
    int from;
    int up;
    int down;
};

class Steps : public testing::TestWithParam<StepCase> {};

TEST_P(Steps, UpAndDownStayWithinTheBounds)
{
    const StepCase& row = GetParam();
    EXPECT_EQ(PageZoom::stepUp(row.from), row.up);
    EXPECT_EQ(PageZoom::stepDown(row.from), row.down);
}

// Off a step the move goes to the nearest step on that side: 120 goes up to 125 and down to 110,
// and 51 goes up to 67 and down to 50. At a bound the move stays put.
INSTANTIATE_TEST_SUITE_P(Cases, Steps,
                         testing::Values(StepCase{"normal", 100, 110, 90}, StepCase{"smallest", 50, 67, 50},
                                         StepCase{"largest", 300, 300, 250},
                                         StepCase{"between_steps", 120, 125, 110},
                                         StepCase{"just_above_smallest", 51, 67, 50},
                                         StepCase{"just_below_largest", 299, 300, 250}),
                         [](const auto& row) { return row.param.label; });

// Two editions zoom separately on one store. The file holds the percents as text, and a new
// PageZoom reads them back. reset returns 100 and writes it too.
TEST_F(PageZoomTest, EachEditionKeepsItsOwnZoomForTheNextStart)
{
    {
        PageZoom first(state, "ed-1");
        EXPECT_EQ(first.percent(), 100);
        EXPECT_EQ(first.zoomIn(), 110);
        EXPECT_EQ(first.zoomIn(), 125);
        PageZoom second(state, "ed-2");
        EXPECT_EQ(second.zoomOut(), 90);
    }
    EXPECT_EQ(stored("ed-1/Zoom").toString(), "125");
    EXPECT_EQ(stored("ed-2/Zoom").toString(), "90");
    EXPECT_EQ(PageZoom(state, "ed-1").percent(), 125);
    EXPECT_EQ(PageZoom(state, "ed-2").percent(), 90);

    PageZoom again(state, "ed-1");
    EXPECT_EQ(again.reset(), 100);
    EXPECT_EQ(PageZoom(state, "ed-1").percent(), 100);
}

TEST_F(PageZoomTest, AtTheBoundNothingChangesAndNothingIsWritten)
{
    storeRaw("ed-1/Zoom", 300);
    PageZoom zoom(state, "ed-1");
    // Making the file read-only turns any write into a throw, so a zoomIn that returns 300 without
    // throwing shows that nothing was written at the bound.
    kvq::test::ReadOnlyFile readOnly(file); // a write would raise
    ASSERT_TRUE(readOnly.active());
    EXPECT_EQ(zoom.zoomIn(), 300);
}

// Each parameter pairs the raw text written to the file with the percent expected from it.
class StoredZoom : public PageZoomTest, public testing::WithParamInterface<std::pair<const char*, int>> {};

// A settings file edited by hand: what cannot be a zoom is the normal size, and stays in the file
// until the reader zooms.
TEST_P(StoredZoom, UnusableValuesAreTheNormalSize)
{
    const auto& [text, expected] = GetParam();
    storeRaw("ed-1/Zoom", QString::fromUtf8(text));
    EXPECT_EQ(PageZoom(state, "ed-1").percent(), expected);
    EXPECT_EQ(stored("ed-1/Zoom").toString(), QString::fromUtf8(text));
}

// Surrounding spaces are accepted, as " 175 " shows. Values below 50 or above 300, negative
// values, fractions, letters, empty text and a number too long all read as 100.
INSTANTIATE_TEST_SUITE_P(Cases, StoredZoom,
                         testing::Values(std::pair{"150", 150}, std::pair{" 175 ", 175},
                                         std::pair{"abc", 100}, std::pair{"", 100}, std::pair{"49", 100},
                                         std::pair{"301", 100}, std::pair{"-100", 100}, std::pair{"1.5", 100},
                                         std::pair{"99999999999", 100}));

// While the file is read-only the step to 125 throws, yet percent already reports 125 while the
// file still holds 110. The next zoomIn starts from 125, goes to 150, and is written.
TEST_F(PageZoomTest, RefusedWriteRaisesAndThePageKeepsTheNewSize)
{
    PageZoom zoom(state, "ed-1");
    EXPECT_EQ(zoom.zoomIn(), 110);
    {
        kvq::test::ReadOnlyFile readOnly(file);
        ASSERT_TRUE(readOnly.active());
        EXPECT_THROW(zoom.zoomIn(), kvq::Error);
    }
    EXPECT_EQ(zoom.percent(), 125);
    EXPECT_EQ(stored("ed-1/Zoom").toString(), "110");
    EXPECT_EQ(zoom.zoomIn(), 150); // the next change is written again
    EXPECT_EQ(stored("ed-1/Zoom").toString(), "150");
}

} // namespace
