// 预定管理 driven offscreen: registering through the form (its checks first), the table turning
// "预订", deleting with the question, and 预订入座 handing the open-bill inputs on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include "data/database.h"
#include "data/settings.h"
#include "service/reservations_dialog.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"

using namespace kw;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }

} // namespace

class ReservationsGui : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QApplication::setFont(QFont(u("Noto Sans CJK SC"), 10));
        session().rights.insert(u("宾客开单"), u("T"));
        db().exec(u("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', 0), ('包间', ?)"), {Money::fromYuan(300).toDb()});
        db().exec(u("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 计费方式, 座位数) VALUES ('A1', '大厅', '可用', '房台免费', 4), "
                    "('V1', '包间', '可用', '房台免费', 10), ('V2', '包间', '停用', '房台免费', 10)"));
    }
    QString state(const char* t) { return db().scalar(u("SELECT 餐台状态 FROM ctb WHERE 餐台编号 = ?"), {u(t)}).toString(); }
};
KW_BOTH_ENGINES(ReservationsGui);

TEST_P(ReservationsGui, RegisterDeleteAndSeat) {
    ReservationsDialog d;
    d.show();
    auto* count = d.findChild<QLabel*>(u("count"));
    EXPECT_EQ(count->text(), u("0"));

    // The form: a missing guest name first, then a full entry for V1 (V2 is out of service).
    int tables = -1;
    kwtest::ModalScript script;
    script.on<ReservationFormDialog>([&](ReservationFormDialog* f) {
        kwtest::child<QComboBox>(f, "areaBox")->setCurrentText(u("包间"));
        auto* tableBox = kwtest::child<QComboBox>(f, "tableBox");
        tables = tableBox->count();
        tableBox->setCurrentText(u("V1"));
        EXPECT_TRUE(f->grab().save(kwtest::screenshotPath(u("reservation_form.png"))));
        kwtest::click(f, "saveButton");
    });
    script.box(QMessageBox::Ok);
    script.on<ReservationFormDialog>([](ReservationFormDialog* f) {
        kwtest::retype(kwtest::child<QLineEdit>(f, "guestBox"), u("王先生"));
        kwtest::click(f, "saveButton");
    });
    kwtest::click(&d, "addButton");
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(script.boxes().at(0).text, u("请输入客人姓名！"));
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(count->text(), u("1"));
    EXPECT_EQ(state("V1"), u("预订"));
    EXPECT_TRUE(d.grab().save(kwtest::screenshotPath(u("reservations.png"))));
    EXPECT_TRUE(kwtest::missingGlyphs(&d).isEmpty()) << kwtest::missingGlyphs(&d).join(u(", ")).toStdString();

    // 预订入座: the question, then the open-bill inputs with the area's own minimum.
    kwtest::ModalScript seat;
    seat.box(QMessageBox::Yes);
    kwtest::click(&d, "seatButton");
    ASSERT_TRUE(d.seating().has_value());
    EXPECT_EQ(seat.boxes().at(0).text, u("V1  确定预订开台吗？"));
    EXPECT_EQ(d.seating()->areaMinimum, Money::fromYuan(300));
    EXPECT_EQ(d.seating()->reservationId, 1);

    // Deleting the only reservation frees the table.
    ReservationsDialog again;
    again.show();
    kwtest::ModalScript del;
    del.box(QMessageBox::Yes);
    kwtest::click(&again, "deleteButton");
    EXPECT_EQ(del.boxes().at(0).text, u("删除后无法恢复，确定删除此预订信息吗？"));
    EXPECT_EQ(state("V1"), u("可用"));
    EXPECT_EQ(again.findChild<QLabel*>(u("count"))->text(), u("0"));
}
