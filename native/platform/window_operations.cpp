/*
 * Registers the window.* facilities, each of which finds a window by label and applies one QWindow
 * call to it. add wraps every action the same way: the label comes from window_label_arg with the
 * arguments and the caller's own label, a fixed value answers when no window is found, and the
 * action's Result becomes the bridge answer. move_to and resize read numeric arguments and round
 * them to whole pixels; center puts the frame in the middle of the screen's available area.
 */
#include "platform/window_operations.h"

#include "platform/facility_args.h"

#include <QScreen>
#include <QWindow>

namespace pb {
namespace {

using WindowAction = std::function<Result<QJsonValue>(QWindow&, const QJsonObject& args)>;

// Actions that only act on the window answer JSON null.
Result<QJsonValue> done() { return Result<QJsonValue>::ok(QJsonValue::Null); }

Result<QJsonValue> move_to(QWindow& window, const QJsonObject& args) {
    const auto x = number_arg(args, QStringLiteral("x"));
    if (!x.is_ok()) return Result<QJsonValue>::err(x.error());
    const auto y = number_arg(args, QStringLiteral("y"));
    if (!y.is_ok()) return Result<QJsonValue>::err(y.error());
    // Sets the position of the outer frame, decorations included; qRound turns 10.6 into 11.
    window.setFramePosition(QPoint(qRound(x.value()), qRound(y.value())));
    return done();
}

Result<QJsonValue> resize(QWindow& window, const QJsonObject& args) {
    const auto width = number_arg(args, QStringLiteral("width"));
    if (!width.is_ok()) return Result<QJsonValue>::err(width.error());
    const auto height = number_arg(args, QStringLiteral("height"));
    if (!height.is_ok()) return Result<QJsonValue>::err(height.error());
    // Sets the content size, not the frame, after the same rounding as move_to.
    window.resize(qRound(width.value()), qRound(height.value()));
    return done();
}

Result<QJsonValue> center(QWindow& window, const QJsonObject&) {
    // A window without a screen is left where it is, and the call still succeeds.
    if (QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        // Example: an available area at 0,0 of 1920x1040 has QRect center 959,519, so an 800x600
        // frame is moved to top-left 560,220.
        frame.moveCenter(screen->availableGeometry().center());
        window.setFramePosition(frame.topLeft());
    }
    return done();
}

// Registers one window operation; "no window" answers missing_window.
void add(FacilityRegistry& registry, const QString& name, QJsonValue missing_window, WindowAction action) {
    registry.add(name, [missing_window, action = std::move(action)](const QJsonObject& args, const FacilityCaller& caller,
                                                                     FacilityReply reply) {
        const auto label = window_label_arg(args, caller.label);
        if (!label.is_ok()) return reply(BridgeAnswer::failure(label.error()));
        // Without a find_window callback every call acts as if the window were missing.
        QWindow* window = caller.find_window ? caller.find_window(label.value()) : nullptr;
        // A missing window is a success carrying missing_window, not an error: null for the
        // actions and false for the two queries.
        if (!window) return reply(BridgeAnswer::success(missing_window));
        const auto result = action(*window, args);
        reply(result.is_ok() ? BridgeAnswer::success(result.value()) : BridgeAnswer::failure(result.error()));
    });
}

}  // namespace

void register_window_operations(FacilityRegistry& registry) {
    const QJsonValue null_value = QJsonValue::Null;
    add(registry, QStringLiteral("window.startDragging"), null_value, [](QWindow& w, const QJsonObject&) {
        w.startSystemMove();
        return done();
    });
    add(registry, QStringLiteral("window.show"), null_value, [](QWindow& w, const QJsonObject&) {
        w.show();
        return done();
    });
    add(registry, QStringLiteral("window.hide"), null_value, [](QWindow& w, const QJsonObject&) {
        w.hide();
        return done();
    });
    add(registry, QStringLiteral("window.setFocus"), null_value, [](QWindow& w, const QJsonObject&) {
        w.requestActivate();
        return done();
    });
    add(registry, QStringLiteral("window.close"), null_value, [](QWindow& w, const QJsonObject&) {
        w.close();
        return done();
    });
    add(registry, QStringLiteral("window.center"), null_value, center);
    add(registry, QStringLiteral("window.setPosition"), null_value, move_to);
    add(registry, QStringLiteral("window.setSize"), null_value, resize);
    // The queries answer false for a missing window, so an unknown label reads as hidden and
    // unfocused.
    add(registry, QStringLiteral("window.isVisible"), false,
        [](QWindow& w, const QJsonObject&) { return Result<QJsonValue>::ok(w.isVisible()); });
    add(registry, QStringLiteral("window.isFocused"), false,
        [](QWindow& w, const QJsonObject&) { return Result<QJsonValue>::ok(w.isActive()); });
}

}  // namespace pb
