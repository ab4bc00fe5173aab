#include "live/detection.h"

#include <gtest/gtest.h>

namespace pb {
namespace {

using namespace std::chrono_literals;

TEST(PendingDetection, SettlesAtExactlyTheSettleTimeAndOnlyOnce) {
    const Clock::time_point start{1h};
    PendingDetection pending(8000ms);
    EXPECT_FALSE(pending.take_settled(start + 1h));  // nothing pending

    pending.replace(QStringLiteral("first"), start);
    pending.replace(QStringLiteral("second"), start + 1000ms);
    EXPECT_FALSE(pending.take_settled(start + 8999ms));
    EXPECT_EQ(pending.text(), QStringLiteral("second"));
    EXPECT_EQ(pending.take_settled(start + 9000ms), QStringLiteral("second"));
    EXPECT_FALSE(pending.text());
    EXPECT_FALSE(pending.take_settled(start + 20s));
}

}  // namespace
}  // namespace pb
