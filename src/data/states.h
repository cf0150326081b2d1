#pragma once
// The states the store keeps as texts, as enums. Only these functions turn an enum into its
// stored text and back; reading a text that is none of the known ones gives Unknown (tables)
// or nullopt (the rest), never some other state.
#include <QString>
#include <QStringList>
#include <optional>

namespace kw {

// ctb.餐台状态
enum class TableState { Free, Occupied, Reserved, Disabled, Unknown };
QString toText(TableState s);                          // Unknown gives an empty text: never store it
TableState tableStateFromText(const QString& text);    // Unknown for any other text

// zdb.结账方式
enum class PaymentKind { Cash, Card, Cheque, StoredValue, Credit, Free };
// The payment kinds in the order the checkout screen and the queries offer them.
inline constexpr PaymentKind kPaymentKinds[] = {PaymentKind::Cash, PaymentKind::Card, PaymentKind::Cheque,
                                                PaymentKind::StoredValue, PaymentKind::Credit, PaymentKind::Free};
QString toText(PaymentKind k);
QStringList paymentKindTexts();                        // the texts of kPaymentKinds, same order
std::optional<PaymentKind> paymentKindFromText(const QString& text);

// zdb.结账状态
enum class BillState { Settled, Unsettled, Free };
QString toText(BillState s);
std::optional<BillState> billStateFromText(const QString& text);

// xfb.商品状态 / zdxx.商品状态: an ordinary line has the empty text (NULL reads as empty too).
enum class LineState { Normal, Gift, Returned };
QString toText(LineState s);
std::optional<LineState> lineStateFromText(const QString& text);

// Text columns holding "是" / "否".
enum class YesNo { No, Yes };
QString toText(YesNo v);
inline YesNo yesNoOf(bool yes) { return yes ? YesNo::Yes : YesNo::No; }
inline QString yesNoText(bool yes) { return toText(yesNoOf(yes)); }
std::optional<YesNo> yesNoFromText(const QString& text);

// States of the settings tables (jzqzsz, mlsz, jfsz): "启用" / "停用".
enum class OnOff { On, Off };
QString toText(OnOff v);
std::optional<OnOff> onOffFromText(const QString& text);

// One-letter settings flags "T" / "F" (jzqzsz.取整方式, rights as the session holds them).
enum class Flag { True, False };
QString toText(Flag v);
inline Flag flagOf(bool on) { return on ? Flag::True : Flag::False; }
std::optional<Flag> flagFromText(const QString& text);

// czyh.操作员状态 and hyb.当前状态: "可用" / "停用".
enum class Availability { Available, Suspended };
QString toText(Availability v);
std::optional<Availability> availabilityFromText(const QString& text);

} // namespace kw
