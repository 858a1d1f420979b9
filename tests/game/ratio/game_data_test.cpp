// The resolution state on its own: the enable table, the checks of a set and of an init with
// their exact messages, the notifications they send and the pause flag.
#include <gtest/gtest.h>

#include <vector>

#include "GameData.h"
#include "engine/core/log.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

/// Records every ratio and pause notification of one GameData.
struct Listener {
    // The parameter hides the member of the same name, and the handlers capture just this, so they
    // have to write this->data to reach the member.
    explicit Listener(GameData& data) : data(data) {
        ratioSub = data.ResolutionRatioChangedEvent.subscribe(
            [this](void* sender, const ResolutionRatioChangedEventArgs& a) {
                // The checks run inside the notification: the sender is the GameData itself, and
                // the new ratio is already stored when handlers are called.
                EXPECT_EQ(sender, &this->data);
                EXPECT_EQ(this->data.resolutionRatio, a.CurResolutionRatio);
                ratios.push_back({a.PrevResolutionRatio, a.CurResolutionRatio});
            });
        pauseSub = data.PauseStateChangedEvent.subscribe(
            [this](void*, const PauseStateChangedEventArgs& a) { pauses.push_back(a.IsPause); });
    }
    // The handlers capture this, so they must be gone before the Listener is.
    ~Listener() {
        data.ResolutionRatioChangedEvent.unsubscribe(ratioSub);
        data.PauseStateChangedEvent.unsubscribe(pauseSub);
    }
    // Held by reference, so the GameData must outlive the Listener. The tests declare it first,
    // which makes it the last to be destroyed.
    GameData& data;
    std::vector<std::pair<int, int>> ratios;
    std::vector<bool> pauses;
    // The ids returned by subscribe, kept because unsubscribe needs them.
    engine::SubscriptionId ratioSub, pauseSub;
};

using Table = std::vector<std::pair<int, bool>>;

// A ratio of 0 means that none has been set yet, although 16 is already enabled in the table.
TEST(GameDataState, FreshStateHasNoRatioOnlySixteenEnabledAndNoPause) {
    GameData data;
    EXPECT_EQ(data.GetResolutionRatio(), 0);
    EXPECT_EQ(data.ResolutionRatioEnableTable(),
              (Table{{16, true}, {8, false}, {4, false}, {2, false}, {1, false}}));
    EXPECT_FALSE(data.GetIsPause());
}

TEST(GameDataState, InitRebuildsTheTableAndSendsOneNotificationWithTheStartRatioTwice) {
    GameData data;
    // Enabled beforehand so that the test can tell a rebuilt table from an extended one: 4 must be
    // off again after the init.
    data.ChangeResolutionRatioEnable(4);
    Listener l(data);
    LogCapture log;
    data.InitResolutonRatio({16, 8}, 16);
    EXPECT_EQ(data.ResolutionRatioEnableTable(),
              (Table{{16, true}, {8, true}, {4, false}, {2, false}, {1, false}}));
    EXPECT_EQ(data.resolutionRatio, 16);
    EXPECT_EQ(l.ratios, (std::vector<std::pair<int, int>>{{16, 16}}));
    EXPECT_TRUE(log.lines().empty());
}

TEST(GameDataState, InitStopsAtTheFirstRatioThatIsNotOneOfTheFive) {
    GameData data;
    // Leaves the ratio at 8, so that the 0 expected below proves the failing init reset it.
    data.InitResolutonRatio({16, 8}, 8);
    Listener l(data);
    LogCapture log;
    // 16 is enabled, then 3 ends the init. The 8 behind it stays disabled, and the 7 produces no
    // second message.
    data.InitResolutonRatio({16, 3, 8, 7}, 16);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, "只能初始化分辨率为1,2,4,8,16之一，你设置了3");
    EXPECT_EQ(data.ResolutionRatioEnableTable(),
              (Table{{16, true}, {8, false}, {4, false}, {2, false}, {1, false}}));
    EXPECT_EQ(data.resolutionRatio, 0);
    EXPECT_TRUE(l.ratios.empty());
}

TEST(GameDataState, InitWithAStartRatioOutsideTheListLogsTheMessageAndKeepsRatioZero) {
    GameData data;
    Listener l(data);
    LogCapture log;
    data.InitResolutonRatio({16}, 8);
    ASSERT_EQ(log.lines().size(), 1u);
    // A start ratio that is valid but not in the list counts as not enabled, which is logged as
    // Info; a number that is no ratio is logged as an Error.
    EXPECT_EQ(log.lines()[0].level, LogLevel::Info);
    EXPECT_EQ(log.lines()[0].text, "设置了暂时不能使用的值：8");
    EXPECT_EQ(data.resolutionRatio, 0);
    EXPECT_TRUE(l.ratios.empty());
}

TEST(GameDataState, RepeatedEntriesAreHarmless) {
    GameData data;
    data.InitResolutonRatio({16, 16, 2, 2}, 2);
    EXPECT_EQ(data.ResolutionRatioEnableTable(),
              (Table{{16, true}, {8, false}, {4, false}, {2, true}, {1, false}}));
    EXPECT_EQ(data.resolutionRatio, 2);
}

// One call of SetResolutionRatio with its expected outcome. Notifications are pairs of previous
// and current ratio, and level matters only when message is not null.
struct SetCase {
    const char* label;
    int ratio;
    std::vector<std::pair<int, int>> notifications;
    int ratioAfter;
    LogLevel level;
    const char* message;  // null: nothing logged
};
// GoogleTest finds this by argument-dependent lookup and prints the label where it would otherwise
// dump the bytes of the struct.
void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.label;
}

class GameDataSet : public ::testing::TestWithParam<SetCase> {};

// From 16 with 16, 8 and 4 enabled.
TEST_P(GameDataSet, ChecksTheRatioThenStoresAndNotifies) {
    const SetCase& c = GetParam();
    GameData data;
    // Comes before the listener and the log capture, so that the notification of the init itself
    // is not counted.
    data.InitResolutonRatio({16, 8, 4}, 16);
    Listener l(data);
    LogCapture log;
    data.SetResolutionRatio(c.ratio);
    EXPECT_EQ(l.ratios, c.notifications);
    EXPECT_EQ(data.resolutionRatio, c.ratioAfter);
    if (!c.message) {
        EXPECT_TRUE(log.lines().empty());
    } else {
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, c.level);
        EXPECT_EQ(log.lines()[0].text, c.message);
    }
}

// The order of the checks shows in the cases: 3, -16 and 0 fail as no ratios with an Error, 2 is a
// ratio but disabled and gives an Info, and 16 is already current, so nothing happens at all. 0
// cannot be set, although it is the value of a state without a ratio.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameDataSet,
    ::testing::Values(
        SetCase{"enabled", 8, {{16, 8}}, 8, LogLevel::Info, nullptr},
        SetCase{"same", 16, {}, 16, LogLevel::Info, nullptr},
        SetCase{"disabled", 2, {}, 16, LogLevel::Info, "设置了暂时不能使用的值：2"},
        SetCase{
            "not a ratio", 3, {}, 16, LogLevel::Error, "只能设置分辨率为1,2,4,8,16之一，你设置了3"},
        SetCase{"negative",
                -16,
                {},
                16,
                LogLevel::Error,
                "只能设置分辨率为1,2,4,8,16之一，你设置了-16"},
        SetCase{"zero", 0, {}, 16, LogLevel::Error, "只能设置分辨率为1,2,4,8,16之一，你设置了0"}));

// A raise works on the handlers subscribed when it starts. The first handler removes the second
// and adds a third, yet this raise still calls the second and does not call the third.
TEST(GameDataState, HandlersRunInSubscriptionOrderAndAnUnsubscribedOneStillGetsTheRunningRaise) {
    GameData data;
    data.InitResolutonRatio({16, 8}, 16);
    std::vector<std::string> calls;
    // Declared ahead because the first handler captures it by reference. It receives its real id
    // further down, before the raise reads it.
    engine::SubscriptionId second = 0;
    data.ResolutionRatioChangedEvent.subscribe([&](void*, const ResolutionRatioChangedEventArgs&) {
        calls.push_back("first");
        data.ResolutionRatioChangedEvent.unsubscribe(second);
        data.ResolutionRatioChangedEvent.subscribe(
            [&](void*, const ResolutionRatioChangedEventArgs&) { calls.push_back("late"); });
    });
    second = data.ResolutionRatioChangedEvent.subscribe(
        [&](void*, const ResolutionRatioChangedEventArgs&) { calls.push_back("second"); });
    data.SetResolutionRatio(8);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST(GameDataState, ChangeEnableAddsAMissingKeyWhichBecomesSettable) {
    GameData data;
    data.InitResolutonRatio({16}, 16);
    data.ChangeResolutionRatioEnable(8);
    // 32 is not one of the five ratios, but enabling it adds it to the table, and a set accepts
    // what the table holds. The same call with 3, which is no key, is refused in the cases above.
    data.ChangeResolutionRatioEnable(32);
    EXPECT_TRUE(data.GetResolutionRatioEnable(8));
    EXPECT_TRUE(data.GetResolutionRatioEnable(32));
    EXPECT_FALSE(data.GetResolutionRatioEnable(4));
    EXPECT_FALSE(data.GetResolutionRatioEnable(5));  // not a key: read as not enabled
    Listener l(data);
    data.SetResolutionRatio(32);
    EXPECT_EQ(l.ratios, (std::vector<std::pair<int, int>>{{16, 32}}));
}

// Of the four calls, the first repeats the initial false and the third repeats true, so two
// notifications remain: true, then false.
TEST(GameDataState, PauseNotifiesOnlyOnAChange) {
    GameData data;
    Listener l(data);
    data.SetIsPause(false);
    data.SetIsPause(true);
    data.SetIsPause(true);
    EXPECT_TRUE(data.GetIsPause());
    data.SetIsPause(false);
    EXPECT_EQ(l.pauses, (std::vector<bool>{true, false}));
}

}  // namespace
