// The screens' one store guard: a refusal, a store failure and a commit whose outcome is
// unknown are told apart and each shown the way the screens always showed it.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <functional>

#include "data/database.h"
#include "support/gui_support.h"
#include "ui/store_guard.h"

using kw::ui::StoreStep;
using kwtest::ModalScript;

namespace {

struct Shown { StoreStep::Kind kind; std::vector<ModalScript::Box> boxes; };

// Runs the step under the guard, pressing OK on whatever box it shows.
template <class F> Shown guard(F&& step) {
    QWidget parent;
    ModalScript script;
    script.box(QMessageBox::Ok);
    const StoreStep s = kw::ui::storeGuard(&parent, std::forward<F>(step));
    return {s.kind(), script.boxes()};
}

TEST(StoreGuard, RefusalFailureAndUnknownCommitAreToldApart) {
    const QString busy = QStringLiteral("餐台正在被操作！请稍后重试。");
    const QString unknown = QString::fromUtf16(kw::kCommitUnknownMessage);
    struct Case {
        const char* what;
        std::function<kw::Refusal()> step;
        StoreStep::Kind kind;
        QString text, title;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {"done", [] { return kw::Refusal(); }, StoreStep::Done, {}, {}, QMessageBox::NoIcon},
        {"refused", [&] { return kw::Refusal::because(busy); }, StoreStep::Refused, busy, QStringLiteral("提示信息"),
         QMessageBox::Information},
        {"store failure", []() -> kw::Refusal { throw kw::DbError(QStringLiteral("磁盘已满")); }, StoreStep::Failed,
         QStringLiteral("磁盘已满"), QStringLiteral("错误"), QMessageBox::Critical},
        {"commit unknown", []() -> kw::Refusal { throw kw::CommitUnknownError(QString()); }, StoreStep::Unknown, unknown,
         QStringLiteral("错误"), QMessageBox::Critical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Shown shown = guard(c.step);
        EXPECT_EQ(shown.kind, c.kind);
        if (c.text.isEmpty()) {
            EXPECT_TRUE(shown.boxes.empty());
            continue;
        }
        ASSERT_EQ(shown.boxes.size(), 1u);
        EXPECT_EQ(shown.boxes[0].text, c.text);
        EXPECT_EQ(shown.boxes[0].title, c.title);
        EXPECT_EQ(shown.boxes[0].icon, c.icon);
    }
    // An unknown outcome is a failure too, for screens that only need to stop.
    EXPECT_TRUE(StoreStep(StoreStep::Unknown).failed());
    EXPECT_FALSE(StoreStep(StoreStep::Refused).done());
}

// A step may return nothing, a Refusal (or a field refusal) or a Result: its refusal is shown.
TEST(StoreGuard, TakesEveryKindOfStep) {
    int ran = 0;
    EXPECT_EQ(guard([&] { ++ran; }).kind, StoreStep::Done);
    kw::Result<int> value = kw::Refusal();
    EXPECT_EQ(guard([&] { return value = 7; }).kind, StoreStep::Done);
    EXPECT_EQ(*value, 7);
    const Shown refused = guard([] { return kw::Result<int>(kw::Refusal::because(QStringLiteral("数量过大！"))); });
    EXPECT_EQ(refused.kind, StoreStep::Refused);
    ASSERT_EQ(refused.boxes.size(), 1u);
    EXPECT_EQ(refused.boxes[0].text, QStringLiteral("数量过大！"));
    enum class Field { None, Name };
    EXPECT_EQ(guard([] { return kw::FieldRefusal<Field>::because(QStringLiteral("名称不能为空！"), Field::Name); }).kind,
              StoreStep::Refused);
    EXPECT_EQ(ran, 1);
}

// A question is asked only when there is one; only Yes goes on.
TEST(StoreGuard, QuestionsAreAskedOnlyWhenThereIsOne) {
    QWidget parent;
    EXPECT_TRUE(kw::ui::confirmed(&parent, kw::Question()));
    for (const auto press : {QMessageBox::Yes, QMessageBox::No}) {
        ModalScript script;
        script.box(press);
        const bool yes = kw::ui::confirmed(&parent, kw::Question::ask(QStringLiteral("此宾客不是本店会员，是否继续挂账？")));
        EXPECT_EQ(yes, press == QMessageBox::Yes);
        ASSERT_EQ(script.boxes().size(), 1u);
        EXPECT_EQ(script.boxes()[0].text, QStringLiteral("此宾客不是本店会员，是否继续挂账？"));
    }
}

} // namespace
