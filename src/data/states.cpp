/*
 * Turns each stored-text enum into its text and back through one array per enum, where an array
 * index equals the enumerator's value. Each array's order must therefore match its enum's
 * declaration: swapping two entries would silently store and read the wrong state. fromText
 * compares whole texts one by one, and textOf guards the index, so an enumerator past the array's
 * end (TableState::Unknown) gives an empty text.
 */
#include "data/states.h"

#include <utility>

namespace kw {

namespace {

// Each enum's stored texts, indexed by the enum's value.
template <class E, std::size_t N>
std::optional<E> fromText(const char16_t* const (&texts)[N], const QString& text) {
    // Exact, case-sensitive comparison without trimming: "T " or "t" matches nothing and gives
    // nullopt.
    for (std::size_t i = 0; i < N; ++i)
        if (text == QStringView(texts[i])) return E(i);
    return std::nullopt;
}

template <class E, std::size_t N>
QString textOf(const char16_t* const (&texts)[N], E value) {
    const auto i = std::size_t(value);
    // Example: TableState::Unknown is 4 and kTableStates has 4 entries, so 4 < 4 fails and the
    // text is empty.
    return i < N ? QString::fromUtf16(texts[i]) : QString();
}

const char16_t* const kTableStates[] = {u"可用", u"占用", u"预订", u"停用"};
const char16_t* const kPaymentKindTexts[] = {u"现金", u"刷卡", u"支票", u"存储卡", u"挂账", u"免费"};
const char16_t* const kBillStates[] = {u"已结账单", u"未结账单", u"免费账单"};
// Normal is the empty text, so an empty column, or a null one whose QString is empty, parses to
// LineState::Normal.
const char16_t* const kLineStates[] = {u"", u"赠单", u"退单"};
const char16_t* const kYesNo[] = {u"否", u"是"};
const char16_t* const kOnOff[] = {u"启用", u"停用"};
const char16_t* const kFlags[] = {u"T", u"F"};
const char16_t* const kAvailability[] = {u"可用", u"停用"};

} // namespace

QString toText(TableState s) { return textOf(kTableStates, s); }
TableState tableStateFromText(const QString& text) {
    return fromText<TableState>(kTableStates, text).value_or(TableState::Unknown);
}

QString toText(PaymentKind k) { return textOf(kPaymentKindTexts, k); }
QStringList paymentKindTexts() {
    QStringList out;
    // Follows kPaymentKinds, not the array's order, so the offered order can change without
    // touching the stored texts.
    for (PaymentKind k : kPaymentKinds) out << toText(k);
    return out;
}
std::optional<PaymentKind> paymentKindFromText(const QString& text) { return fromText<PaymentKind>(kPaymentKindTexts, text); }

QString toText(BillState s) { return textOf(kBillStates, s); }
std::optional<BillState> billStateFromText(const QString& text) { return fromText<BillState>(kBillStates, text); }

QString toText(LineState s) { return textOf(kLineStates, s); }
std::optional<LineState> lineStateFromText(const QString& text) { return fromText<LineState>(kLineStates, text); }

QString toText(YesNo v) { return textOf(kYesNo, v); }
std::optional<YesNo> yesNoFromText(const QString& text) { return fromText<YesNo>(kYesNo, text); }

QString toText(OnOff v) { return textOf(kOnOff, v); }
std::optional<OnOff> onOffFromText(const QString& text) { return fromText<OnOff>(kOnOff, text); }

QString toText(Flag v) { return textOf(kFlags, v); }
std::optional<Flag> flagFromText(const QString& text) { return fromText<Flag>(kFlags, text); }

QString toText(Availability v) { return textOf(kAvailability, v); }
std::optional<Availability> availabilityFromText(const QString& text) { return fromText<Availability>(kAvailability, text); }

} // namespace kw
