/*
 * Pins the exact order of window-system steps issued by present_panel, present_settings and
 * present_at_start. It uses a fake WindowSystem that records each call as one text line.
 * has_window answers from a fixed label set. Passing an empty set therefore shows which steps each
 * function issues before its existence check.
 */
#include "shell/window_presenter.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace pb {
namespace {

// Records every step as one line, in order.
class RecordingWindows final : public WindowSystem {
public:
    explicit RecordingWindows(std::set<QString> labels) : labels_(std::move(labels)) {}

    std::vector<std::string> calls;

    bool has_window(const QString& label) const override { return labels_.contains(label); }
    void set_policy(ActivationPolicy policy) override {
        record(policy == ActivationPolicy::regular ? "policy regular" : "policy accessory");
    }
    void activate_app() override { record("activate app"); }
    void show(const QString& label) override { record("show", label); }
    void make_key(const QString& label) override { record("make key", label); }
    void centre(const QString& label) override { record("centre", label); }
    void unminimise(const QString& label) override { record("unminimise", label); }
    void maximise(const QString& label) override { record("maximise", label); }
    void hide(const QString& label) override { record("hide", label); }
    void send_event(const QString& label, const QString& event, const QJsonValue& payload) override {
        // Serialises the payload compactly as an object, so the expected line carries its keys in
        // QJsonObject's sorted order.
        record("send " + event.toStdString() + " " + QJsonDocument(payload.toObject()).toJson(QJsonDocument::Compact).toStdString(),
               label);
    }

private:
    void record(const std::string& step, const QString& label = {}) {
        // Steps without a window, such as a policy change or activate, are recorded without a
        // trailing label.
        calls.push_back(label.isEmpty() ? step : step + " " + label.toStdString());
    }

    std::set<QString> labels_;
};

const std::set<QString> kBoth{"panel", "settings"};

TEST(PresentPanel, ActivatesTheAppBeforeMakingThePanelKeyThenCentresAndTellsIt) {
    RecordingWindows windows(kBoth);
    // The steps must run in this order: show, then activate, then make key; centring and the open
    // event follow.
    present_panel(windows, "", "tray");
    EXPECT_EQ(windows.calls, (std::vector<std::string>{
                                 "show panel",
                                 "activate app",
                                 "make key panel",
                                 "centre panel",
                                 R"(send panel://open {"selection":"","source":"tray"} panel)",
                             }));
}

TEST(PresentPanel, LeavesThePolicyAlone) {
    RecordingWindows windows(kBoth);
    present_panel(windows, "hi", "hotkey");
    // rfind at position 0 is a starts-with check: no recorded line may begin with "policy".
    for (const std::string& call : windows.calls) EXPECT_EQ(call.rfind("policy", 0), std::string::npos) << call;
}

TEST(PresentSettings, JoinsTheDockFirstThenComesForwardRestoredAndMaximised) {
    RecordingWindows windows(kBoth);
    present_settings(windows);
    // The policy change comes before any window step, so the app joins the dock before its
    // settings window appears.
    EXPECT_EQ(windows.calls, (std::vector<std::string>{
                                 "policy regular",
                                 "show settings",
                                 "activate app",
                                 "make key settings",
                                 "unminimise settings",
                                 "maximise settings",
                             }));
}

TEST(PresentAtStart, HidesThePanelAndBringsSettingsForwardWithoutAPolicyChange) {
    RecordingWindows windows(kBoth);
    present_at_start(windows);
    // Unlike present_settings, there is no policy change and no unminimise step.
    EXPECT_EQ(windows.calls, (std::vector<std::string>{
                                 "hide panel",
                                 "show settings",
                                 "activate app",
                                 "make key settings",
                                 "maximise settings",
                             }));
}

TEST(MissingWindows, OnlyThePolicyStepsThatComeFirstRemain) {
    struct Case {
        const char* name;
        void (*present)(WindowSystem&);
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"panel", [](WindowSystem& w) { present_panel(w, "x", "manual"); }, {}},
        {"settings", [](WindowSystem& w) { present_settings(w); }, {"policy regular"}},
        {"start", [](WindowSystem& w) { present_at_start(w); }, {}},
    };
    for (const Case& c : cases) {
        // With no windows, only present_settings's policy step survives, since it is issued before
        // that function's check.
        RecordingWindows windows({});
        c.present(windows);
        EXPECT_EQ(windows.calls, c.calls) << c.name;
    }
}

}  // namespace
}  // namespace pb
