#include "core/platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Each request to end arrives through the event loop, and the process lives on to run its close phase.
TEST(TerminationSignalsTest, EachRequestToEndArrivesThroughTheEventLoop)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    kvq::platform::TerminationSignals requests;
    QSignalSpy spy(&requests, &kvq::platform::TerminationSignals::received);
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        spy.clear();
        ASSERT_EQ(::raise(number), 0);
        ASSERT_TRUE(spy.wait(5000)) << "signal " << number;
        EXPECT_EQ(spy.first().first().toInt(), number);
    }
}

} // namespace
