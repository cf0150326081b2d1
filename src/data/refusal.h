#pragma once
// The one way logic says "no", and the one way it asks: results that carry the system's exact
// message text. Store failures are exceptions (DbError); a refusal is an expected answer that
// the screen shows in its information box and after which nothing has changed; a question is
// what the operator must confirm (Yes/No) before the screen calls the step that needs it.
// None of them converts to bool: test with refused() / asks(), so "true" never means "no".
#include <QString>
#include <optional>
#include <utility>

namespace kw {

class [[nodiscard]] Refusal {
public:
    Refusal() = default;                                   // no refusal: the step was done
    static Refusal because(QString message) { Refusal r; r.m_message = std::move(message); return r; }
    bool refused() const { return !m_message.isEmpty(); }
    const QString& message() const { return m_message; }
private:
    QString m_message;
};

// A refusal about one input of a form, naming the input the operator has to correct (the
// screen puts the focus there).
template <class Field>
class [[nodiscard]] FieldRefusal : public Refusal {
public:
    FieldRefusal() = default;
    FieldRefusal(Refusal refusal, Field field = {}) : Refusal(std::move(refusal)), m_field(field) {}   // NOLINT
    static FieldRefusal because(QString message, Field field = {}) { return {Refusal::because(std::move(message)), field}; }
    Field field() const { return m_field; }
private:
    Field m_field{};
};

// A value, or the refusal that stands in its place.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}        // NOLINT: implicit on purpose
    Result(Refusal refusal) : m_refusal(std::move(refusal)) {}
    bool refused() const { return m_refusal.refused(); }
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

// What the operator must confirm before the step goes on; none when there is nothing to ask.
// The screen asks it (No = stop) and only then calls the step.
class [[nodiscard]] Question {
public:
    Question() = default;                                  // nothing to ask
    static Question ask(QString text) { Question q; q.m_text = std::move(text); return q; }
    bool asks() const { return !m_text.isEmpty(); }
    const QString& text() const { return m_text; }
private:
    QString m_text;
};

} // namespace kw
