#pragma once

// The figures every benchmark prints are made the same way: a clock read in milliseconds or
// microseconds, and the median of a series of rounds.

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kvq::bench {

// The middle value; of an even count the upper of the two middle ones, so that the figure is one
// that was measured. 0 for no values.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median proper: of an even count, the mean of the two middle values. 0 for no values.
inline double meanMedian(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The time a clock has run, to the nanosecond it keeps.
inline double millis(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

inline double micros(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e3;
}

// Milliseconds that `step` takes. A step that returns false ends the program with `failure` on the
// error output: the time of a failed step measures nothing.
template <typename Step> double millisOf(Step&& step, const char* failure)
{
    QElapsedTimer clock;
    clock.start();
    if (!step()) {
        std::fprintf(stderr, "%s\n", failure);
        std::exit(1);
    }
    return millis(clock);
}

} // namespace kvq::bench
