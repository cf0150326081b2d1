#pragma once
// How a screen runs a store step and shows what came of it, the same way on every screen:
// a refusal as information with its exact text, a store failure as an error ("错误"), and a
// commit whose outcome is unknown (the connection was lost at commit) as that error, told
// apart so the screen can re-read what the store holds instead of assuming either way.
#include <functional>
#include <type_traits>
#include "data/refusal.h"

class QWidget;

namespace kw::ui {

class StoreStep {
public:
    enum Kind { Done, Refused, Failed, Unknown };
    explicit StoreStep(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    bool done() const { return m_kind == Done; }          // ran and was not refused
    bool refused() const { return m_kind == Refused; }    // its refusal has been shown
    bool failed() const { return m_kind == Failed || m_kind == Unknown; }   // shown as an error
    bool unknown() const { return m_kind == Unknown; }    // may or may not have been stored
private:
    Kind m_kind;
};

StoreStep runStoreStep(QWidget* parent, const std::function<Refusal()>& step);

// Runs step, which returns nothing, a Refusal or a Result<T> (take its value inside the step).
template <class F>
StoreStep storeGuard(QWidget* parent, F&& step) {
    using R = std::invoke_result_t<F&>;
    return runStoreStep(parent, [&]() -> Refusal {
        if constexpr (std::is_void_v<R>) {
            step();
            return {};
        } else if constexpr (std::is_convertible_v<R, const Refusal&>) {
            return step();
        } else {
            return step().refusal();
        }
    });
}

// Shows a refusal computed without the store; true when there was one.
bool refusalShown(QWidget* parent, const Refusal& r);
// Asks the question (Yes/No, No the default); true when there is none or the answer is Yes.
bool confirmed(QWidget* parent, const Question& q);

} // namespace kw::ui
