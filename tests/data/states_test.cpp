#include <gtest/gtest.h>

#include <utility>
#include <vector>
#include "data/states.h"

namespace {

using namespace kw;

// Each value has exactly its stored text and reads back from it; texts that are close to a
// valid one (another enum's text, blanks around it, another case) read as no value.
template <class E, class From>
void expectTexts(const char* name, const std::vector<std::pair<E, QString>>& texts, From fromText,
                 const QStringList& unknown) {
    SCOPED_TRACE(name);
    for (const auto& [value, text] : texts) {
        EXPECT_EQ(toText(value).toStdString(), text.toStdString());
        EXPECT_EQ(fromText(text), std::optional<E>(value)) << text.toStdString();
    }
    for (const QString& text : unknown) EXPECT_EQ(fromText(text), std::nullopt) << '"' << text.toStdString() << '"';
}

TEST(States, EveryTextRoundTripsAndOtherTextsAreRefused) {
    const auto S = [](const char16_t* s) { return QString::fromUtf16(s); };

    expectTexts<PaymentKind>("PaymentKind",
        {{PaymentKind::Cash, S(u"现金")}, {PaymentKind::Card, S(u"刷卡")}, {PaymentKind::Cheque, S(u"支票")},
         {PaymentKind::StoredValue, S(u"存储卡")}, {PaymentKind::Credit, S(u"挂账")}, {PaymentKind::Free, S(u"免费")}},
        paymentKindFromText, {QString(), S(u"现金 "), S(u"所有方式"), S(u"免费账单"), S(u"存储")});
    expectTexts<BillState>("BillState",
        {{BillState::Settled, S(u"已结账单")}, {BillState::Unsettled, S(u"未结账单")}, {BillState::Free, S(u"免费账单")}},
        billStateFromText, {QString(), S(u"免费"), S(u"挂账"), S(u" 已结账单")});
    expectTexts<LineState>("LineState",
        {{LineState::Normal, QString()}, {LineState::Gift, S(u"赠单")}, {LineState::Returned, S(u"退单")}},
        lineStateFromText, {S(u" "), S(u"赠"), S(u"(退)"), S(u"退单 ")});
    expectTexts<YesNo>("YesNo", {{YesNo::No, S(u"否")}, {YesNo::Yes, S(u"是")}},
        yesNoFromText, {QString(), S(u"是 "), S(u"T"), S(u"1"), S(u"true")});
    expectTexts<OnOff>("OnOff", {{OnOff::On, S(u"启用")}, {OnOff::Off, S(u"停用")}},
        onOffFromText, {QString(), S(u"可用"), S(u"T"), S(u"启用 ")});
    expectTexts<Flag>("Flag", {{Flag::True, S(u"T")}, {Flag::False, S(u"F")}},
        flagFromText, {QString(), S(u"t"), S(u"f"), S(u"True"), S(u"是"), S(u"T ")});
    expectTexts<Availability>("Availability",
        {{Availability::Available, S(u"可用")}, {Availability::Suspended, S(u"停用")}},
        availabilityFromText, {QString(), S(u"启用"), S(u"占用"), S(u"可用 ")});

    // A line state read as NULL (above) or as the empty text is an ordinary line.
    EXPECT_EQ(lineStateFromText(QStringLiteral("")), LineState::Normal);

    // Tables: an unknown text is the explicit Unknown state, whose text is never a stored state.
    const std::pair<TableState, QString> tables[] = {{TableState::Free, S(u"可用")}, {TableState::Occupied, S(u"占用")},
                                                     {TableState::Reserved, S(u"预订")}, {TableState::Disabled, S(u"停用")}};
    for (const auto& [state, text] : tables) {
        EXPECT_EQ(toText(state).toStdString(), text.toStdString());
        EXPECT_EQ(tableStateFromText(text), state) << text.toStdString();
    }
    for (const QString& text : {QString(), S(u"启用"), S(u"可用 "), S(u"预定")})
        EXPECT_EQ(tableStateFromText(text), TableState::Unknown) << text.toStdString();
    EXPECT_TRUE(toText(TableState::Unknown).isEmpty());

    // bool helpers
    EXPECT_EQ(yesNoText(true).toStdString(), "是");
    EXPECT_EQ(yesNoText(false).toStdString(), "否");
    EXPECT_EQ(toText(flagOf(true)).toStdString(), "T");
    EXPECT_EQ(toText(flagOf(false)).toStdString(), "F");
}

TEST(States, PaymentKindsInScreenOrder) {
    EXPECT_EQ(paymentKindTexts().join(u',').toStdString(), "现金,刷卡,支票,存储卡,挂账,免费");
}

} // namespace
