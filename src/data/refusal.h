#pragma once
// The one way logic says "no": a result that carries the system's exact message text.
// Store failures are exceptions (DbError); a refusal is an expected answer that the screen
// shows in its information box and after which nothing has changed.
#include <QString>
#include <optional>
#include <utility>

namespace kw {

class [[nodiscard]] Refusal {
public:
    Refusal() = default;                                   // no refusal: the step was done
    static Refusal because(QString message) { Refusal r; r.m_message = std::move(message); return r; }
    bool refused() const { return !m_message.isEmpty(); }
    explicit operator bool() const { return refused(); }
    const QString& message() const { return m_message; }
private:
    QString m_message;
};

// A value, or the refusal that stands in its place.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}        // NOLINT: implicit on purpose
    Result(Refusal refusal) : m_refusal(std::move(refusal)) {}
    bool refused() const { return m_refusal.refused(); }
    explicit operator bool() const { return !refused(); }
    const Refusal& refusal() const { return m_refusal; }
    const QString& message() const { return m_refusal.message(); }
    T& value() { return *m_value; }
    const T& value() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
private:
    std::optional<T> m_value;
    Refusal m_refusal;
};

} // namespace kw
