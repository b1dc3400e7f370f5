#include "core/state/ReadingState.h"

#include <QVariant>
#include <functional>
#include <gtest/gtest.h>

namespace {

using kvq::ReadingState;

// One value of the reading state: how it is set and read, and two values it can take that differ
// from the one a fresh state holds.
struct Field {
    const char* name;
    std::function<void(ReadingState&, const QVariant&)> set;
    std::function<QVariant(const ReadingState&)> get;
    QVariant first;
    QVariant second;
};

void PrintTo(const Field& field, std::ostream* out)
{
    *out << field.name;
}

// Every change signal of the state, recorded in one list as "field=value", so that a setter that
// reports under another field's signal shows.
class Recorder {
public:
    explicit Recorder(ReadingState& state)
    {
        auto text = [this](const char* field) {
            return [this, field](const QVariant& value) {
                seen << QStringLiteral("%1=%2").arg(QLatin1StringView(field), value.toString());
            };
        };
        QObject::connect(&state, &ReadingState::readerNameChanged, text("readerName"));
        QObject::connect(&state, &ReadingState::firstRunChanged, text("firstRun"));
        QObject::connect(&state, &ReadingState::startPageChanged, text("startPage"));
        QObject::connect(&state, &ReadingState::bookmarkPageChanged, text("bookmarkPage"));
        QObject::connect(&state, &ReadingState::pageLoadedChanged, text("pageLoaded"));
    }
    QStringList seen;
};

class ReadingStateFields : public testing::TestWithParam<Field> {};

TEST_P(ReadingStateFields, SignalOnlyWhenTheValueChangesAndOnlyForItsOwnField)
{
    const Field& field = GetParam();
    ReadingState state;
    Recorder recorder(state);
    auto entry = [&](const QVariant& value) {
        return QStringLiteral("%1=%2").arg(QLatin1StringView(field.name), value.toString());
    };

    field.set(state, field.first);
    EXPECT_EQ(field.get(state), field.first);
    field.set(state, field.first); // the same again: nothing to say
    field.set(state, field.second);
    EXPECT_EQ(field.get(state), field.second);
    field.set(state, field.second);

    EXPECT_EQ(recorder.seen, (QStringList{entry(field.first), entry(field.second)}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingStateFields,
    testing::Values(
        Field{"readerName", [](ReadingState& s, const QVariant& v) { s.setReaderName(v.toString()); },
              [](const ReadingState& s) { return QVariant(s.readerName()); }, QStringLiteral("Анна"),
              QString()}, // an empty name saved by the reader is a change too
        Field{"firstRun", [](ReadingState& s, const QVariant& v) { s.setFirstRun(v.toBool()); },
              [](const ReadingState& s) { return QVariant(s.firstRun()); }, true, false},
        Field{"startPage", [](ReadingState& s, const QVariant& v) { s.setStartPage(v.toString()); },
              [](const ReadingState& s) { return QVariant(s.startPage()); }, QStringLiteral("P1"),
              QStringLiteral("P7")},
        Field{"bookmarkPage", [](ReadingState& s, const QVariant& v) { s.setBookmarkPage(v.toString()); },
              [](const ReadingState& s) { return QVariant(s.bookmarkPage()); }, QStringLiteral("P5"),
              QStringLiteral("P1")},
        Field{"pageLoaded", [](ReadingState& s, const QVariant& v) { s.setPageLoaded(v.toBool()); },
              [](const ReadingState& s) { return QVariant(s.pageLoaded()); }, true, false}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
