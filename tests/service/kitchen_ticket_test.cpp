// The kitchen ticket's bytes and the raw port writer (device, file, network).
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include "data/ini_file.h"
#include "data/settings.h"
#include "service/kitchen_ticket.h"
#include "service/printer_port.h"

#include <atomic>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kw;

namespace {
// Prefix that starts every ticket line after the title; the adjacent literals join it into one
// string.
#define ESC5 "\x1b" "5"

// Expected tickets are GBK bytes, so every width below counts a Chinese character as 2 bytes and
// an ASCII one as 1.
QByteArray gbk(const char* utf8) { return ini::toGbk(QString::fromUtf8(utf8)); }

// Settings for an enabled kitchen printer. Width "58" gives 32 columns and "76" gives 42, as the
// rules in the tests show, and the feed is 1.
PrinterSettings kitchen(const QString& width, const QString& title = QStringLiteral("厨房单")) {
    PrinterSettings p;
    p.enabled = QStringLiteral("T");
    p.width = width;
    p.title = title;
    p.feedLines = QStringLiteral("1");
    return p;
}

// A fixed order time keeps the 下单时间 line byte-exact.
const QDateTime kAt(QDate(2024, 3, 5), QTime(18, 30, 7));

// Every ticket is for table A01 and waiter 张三, built with default values in the second settings
// argument.
QByteArray ticket(const QList<TicketItem>& items, const PrinterSettings& k) {
    return BuildKitchenTicket(items, QStringLiteral("A01"), QStringLiteral("张三"), k, PrinterSettings{}, kAt);
}

// The lines of a ticket, CR LF removed, still GBK.
QList<QByteArray> ticketLines(const QByteArray& bytes) {
    // Splitting on LF, then chopping a trailing CR, handles CR LF endings. The final newline
    // leaves an empty last element, which is dropped.
    QList<QByteArray> out = bytes.split('\n');
    for (QByteArray& l : out) if (l.endsWith('\r')) l.chop(1);
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

// Lines after the "****" marker up to the next rule.
QList<QByteArray> itemLines(const QByteArray& bytes) {
    QList<QByteArray> all = ticketLines(bytes);
    // If the marker is absent, i ends at size(), the ++i below moves past it, and the result is
    // empty.
    qsizetype i = 0;
    while (i < all.size() && !all.at(i).startsWith(ESC5 "****")) ++i;
    QList<QByteArray> out;
    for (++i; i < all.size() && !all.at(i).startsWith(ESC5 "--"); ++i) out << all.at(i);
    return out;
}

// Runs the async writer and waits (with a guard) for its one finished signal.
struct AsyncOutcome { bool delivered = false, ok = false; QString message; QThread* thread = nullptr; };
// A writer that never emits finished is cut off by the 20 s timer, and delivered then stays false.
// The slot also records the thread it ran on.
AsyncOutcome writeAsync(const QByteArray& data, const QString& port) {
    AsyncOutcome out;
    PortWriter writer;
    QEventLoop loop;
    QObject::connect(&writer, &PortWriter::finished, &loop, [&](bool ok, const QString& message) {
        out = {true, ok, message, QThread::currentThread()};
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    writer.start(data, port);
    loop.exec();
    return out;
}
} // namespace

TEST(KitchenTicket, WholeTicketOnNarrowPaper) {
    // "厨房单" is 6 GBK bytes: (32 - 6) / 2 = 13 blanks. One item, no footers: 10 text lines,
    // then feed 1 + 1 lines.
    const QByteArray expected = gbk(
        "\n"  "             厨房单\r\n"
        ESC5 "消费餐台:A01   服务员:张三\r\n"
        ESC5 "================================\r\n"
        ESC5 "项目                      数量\r\n"
        ESC5 "--------------------------------\r\n"
        ESC5 "****新增商品(数量负为退单)\r\n"
        ESC5 "宫保鸡丁              2\r\n"
        ESC5 "--------------------------------\r\n"
        ESC5 "下单时间:2024-03-05 18:30:07\r\n"
        ESC5 "================================\r\n"
        ESC5 "\r\n"
        ESC5 "\r\n");
    // One item, 宫保鸡丁 × 2, on 58 paper.
    const QByteArray got = ticket({{QStringLiteral("宫保鸡丁"), 2}}, kitchen(QStringLiteral("58")));
    EXPECT_EQ(got, expected);
    ASSERT_EQ(expected.mid(1, 13), QByteArray(13, ' '));   // guards the literal's hand count
    // Ten text lines, plus a feed of 1 and one more line, give 12 CR LFs.
    EXPECT_EQ(got.count("\r\n"), 10 + 2);
}

// On 76 paper the rules are 42 wide. The footers follow the closing rule, and a feed of 0 still
// ends with one bare prefix line.
TEST(KitchenTicket, WideTicketWithFooters) {
    PrinterSettings k = kitchen(QStringLiteral("76"));
    k.footer1 = QStringLiteral("谢谢");
    k.footer2 = QStringLiteral("Tel 123");
    k.feedLines = QStringLiteral("0");
    const QList<QByteArray> expected = {
        gbk("                  厨房单"),   // (42 - 6) / 2 = 18
        gbk(ESC5 "消费餐台:A01   服务员:张三"),
        gbk(ESC5 "=========================================="),
        gbk(ESC5 "项目                              数量"),
        gbk(ESC5 "------------------------------------------"),
        gbk(ESC5 "****新增商品(数量负为退单)"),
        gbk(ESC5 "宫保鸡丁                      2"),
        gbk(ESC5 "------------------------------------------"),
        gbk(ESC5 "下单时间:2024-03-05 18:30:07"),
        gbk(ESC5 "=========================================="),
        gbk(ESC5 "谢谢"),
        gbk(ESC5 "Tel 123"),
        gbk(ESC5),
    };
    QList<QByteArray> got = ticketLines(ticket({{QStringLiteral("宫保鸡丁"), 2}}, k));
    ASSERT_FALSE(got.isEmpty());
    EXPECT_TRUE(got.first().isEmpty());   // the leading line feed
    got.removeFirst();
    EXPECT_EQ(got, expected);
}

TEST(KitchenTicket, TitleCentring) {
    struct Case { const char* width; const char* title; int blanks; };
    const Case cases[] = {
        {"58", "单据", 14},          // 4 bytes: 28 / 2
        {"58", "ABCDE", 14},         // 13.5 -> 14 (even)
        {"58", "ABCDEFG", 12},       // 12.5 -> 12 (even)
        {"76", "ABCDEFG", 18},       // 17.5 -> 18
        {"76", "ABCDEFGHI", 16},     // 16.5 -> 16
        {"58", "一二三四五六七八九十一二三四五六七", 0},   // wider than the paper
    };
    for (const Case& c : cases) {
        const QByteArray title = gbk(c.title);
        const QByteArray first = ticketLines(ticket({}, kitchen(QString::fromUtf8(c.width), QString::fromUtf8(c.title)))).value(1);
        EXPECT_EQ(first, QByteArray(c.blanks, ' ') + title) << c.width << " " << c.title;
    }
}

// On 58 paper a name is padded to 22 bytes before the quantity ("米饭" is 4 bytes plus 18 blanks,
// "Tea" is 3 plus 19). Quantities print without trailing zeros, and 0.1 + 0.2 prints as 0.3.
TEST(KitchenTicket, QuantitiesAndSkippedRows) {
    const QList<TicketItem> items = {
        {QStringLiteral("米饭"), 1.5},
        {QStringLiteral("啤酒"), -1},
        {QString(), 3},                 // empty rows print nothing
        {QStringLiteral("可乐"), 0.1 + 0.2},
        {QStringLiteral("Tea"), 12},
    };
    const QList<QByteArray> expected = {
        gbk(ESC5 "米饭                  1.5"),
        gbk(ESC5 "啤酒                  -1"),
        gbk(ESC5 "可乐                  0.3"),
        gbk(ESC5 "Tea                   12"),
    };
    EXPECT_EQ(itemLines(ticket(items, kitchen(QStringLiteral("58")))), expected);
}

// Names break at 22 bytes on 58 paper. Only the last piece is padded and gets the quantity, and a
// 2-byte character never straddles a break.
TEST(KitchenTicket, LongNamesWrapWithoutSplittingACharacter) {
    struct Case { const char* name; QList<const char*> lines; };
    const Case cases[] = {
        // 22 bytes exactly: one line, no pad.
        {"一二三四五六七八九十一", {"一二三四五六七八九十一2"}},
        // "A" + 13 characters = 27 bytes: the 11th character would end at byte 23, so it moves on.
        {"A一二三四五六七八九十一二三", {"A一二三四五六七八九十", "一二三                2"}},
        // 48 bytes: 22 + 22 + 4.
        {"特级秘制香辣小龙虾配蒜蓉粉丝与时令鲜蔬拼盘大份", {"特级秘制香辣小龙虾配蒜", "蓉粉丝与时令鲜蔬拼盘大", "份                    2"}},
    };
    for (const Case& c : cases) {
        QList<QByteArray> expected;
        for (const char* l : c.lines) expected << gbk(ESC5) + gbk(l);
        const QList<QByteArray> got = itemLines(ticket({{QString::fromUtf8(c.name), 2}}, kitchen(QStringLiteral("58"))));
        EXPECT_EQ(got, expected) << c.name;
        // Each line is at most the 2 prefix bytes, 22 name bytes and the 1-digit quantity.
        for (const QByteArray& l : got) EXPECT_LE(l.size(), 2 + 22 + 1) << c.name;
    }
}

// The trailing blank lines number feed + 1. Empty, non-numeric and negative settings count as 0,
// and 1000 is capped so that 21 lines print.
TEST(KitchenTicket, FeedLines) {
    struct Case { const char* setting; int lines; };
    const Case cases[] = {{"0", 1}, {"3", 4}, {"", 1}, {"abc", 1}, {"-2", 1}, {"1000", 21}};
    for (const Case& c : cases) {
        PrinterSettings k = kitchen(QStringLiteral("58"));
        k.feedLines = QString::fromUtf8(c.setting);
        const QByteArray got = ticket({{QStringLiteral("饭"), 1}}, k);
        const QByteArray tail = QByteArray(gbk(ESC5 "\r\n")).repeated(c.lines);
        EXPECT_TRUE(got.endsWith(QByteArray(gbk(ESC5 "================================\r\n") + tail))) << c.setting;
        // Checks that the ticket ends exactly there, with no extra blank line before the counted
        // tail.
        EXPECT_FALSE(got.endsWith(QByteArray(gbk(ESC5 "\r\n") + tail))) << c.setting;
    }
}

// Only the exact text "T" enables the printer; lowercase "t" and empty text give an empty ticket.
TEST(KitchenTicket, DisabledPrinterGivesNothing) {
    for (const char* enabled : {"F", "", "t"}) {
        PrinterSettings k = kitchen(QStringLiteral("58"));
        k.enabled = QString::fromUtf8(enabled);
        EXPECT_TRUE(ticket({{QStringLiteral("饭"), 1}}, k).isEmpty()) << enabled;
    }
}

// LPT1 to LPT4 map to /dev/lp0 to /dev/lp3, ignoring case and a trailing colon, while LPT5 is
// taken as a file path. host:port is trimmed and accepts bracketed IPv6. An out-of-range port
// still gives Network with port 0, and empty text gives None.
TEST(PrinterPort, PortTextIsUnderstood) {
    struct Case { const char* text; PortTarget::Kind kind; const char* where; int tcpPort; };
    const Case cases[] = {
        {"LPT1", PortTarget::Device, "/dev/lp0", 0},
        {"lpt4:", PortTarget::Device, "/dev/lp3", 0},
        {"/dev/usb/lp0", PortTarget::Device, "/dev/usb/lp0", 0},
        {"/tmp/kw-ticket.txt", PortTarget::File, "/tmp/kw-ticket.txt", 0},
        {"LPT5", PortTarget::File, "LPT5", 0},
        {"192.168.1.50:9100", PortTarget::Network, "192.168.1.50", 9100},
        {" printer.local:9100 ", PortTarget::Network, "printer.local", 9100},
        {"[::1]:9100", PortTarget::Network, "::1", 9100},
        {"10.0.0.9:70000", PortTarget::Network, "10.0.0.9", 0},
        {"", PortTarget::None, "", 0},
    };
    for (const Case& c : cases) {
        const PortTarget t = resolvePort(QString::fromUtf8(c.text));
        EXPECT_EQ(t.kind, c.kind) << c.text;
        EXPECT_EQ(t.kind == PortTarget::Network ? t.host : t.path, QString::fromUtf8(c.where)) << c.text;
        EXPECT_EQ(t.tcpPort, c.tcpPort) << c.text;
    }
}

TEST(PrinterPort, NetworkPrinterReceivesExactlyTheBytes) {
    QTcpServer server;
    // Port 0 lets the system choose a free local port.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QByteArray data = ticket({{QStringLiteral("宫保鸡丁"), 2}}, kitchen(QStringLiteral("58")));
    const AsyncOutcome out = writeAsync(data, QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));
    ASSERT_TRUE(out.delivered);
    EXPECT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.thread, QThread::currentThread());   // delivered on the caller's thread

    // The peer is read until it stops sending or disconnects, so bytes arriving in several chunks
    // are all collected.
    if (!server.hasPendingConnections()) server.waitForNewConnection(5000);
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    QByteArray received = peer->readAll();
    while (peer->state() == QAbstractSocket::ConnectedState && peer->waitForReadyRead(5000))
        received += peer->readAll();
    received += peer->readAll();
    EXPECT_EQ(received, data);
    // The whole ticket arrives over a single connection.
    EXPECT_FALSE(server.hasPendingConnections());
}

TEST(PrinterPort, ClosedNetworkPortFails) {
    // Listening and then closing yields a local port with nothing behind it.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString port = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();

    const PortWriteResult sync = writeToPort("x", port);
    EXPECT_FALSE(sync.ok);
    EXPECT_EQ(sync.message, QStringLiteral("下单小票打印失败：无法连接厨房打印机 ") + port);

    const AsyncOutcome async = writeAsync("x", port);
    ASSERT_TRUE(async.delivered);
    EXPECT_FALSE(async.ok);
    // The synchronous and asynchronous paths report the same failure text.
    EXPECT_EQ(async.message, sync.message);
}

TEST(PrinterPort, FileIsReplacedOnEachWrite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ticket.prn"));
    // The second, shorter write must leave no tail from the first one.
    ASSERT_TRUE(writeToPort("first ticket, the longer one", path).ok);
    const PortWriteResult second = writeToPort("second", path);
    EXPECT_TRUE(second.ok);
    EXPECT_TRUE(second.message.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("second"));
}

TEST(PrinterPort, MissingDeviceOrPortFails) {
    for (const char* port : {"/dev/kw-no-such-printer", "/nonexistent-dir/ticket.prn", ""}) {
        const PortWriteResult r = writeToPort("x", QString::fromUtf8(port));
        EXPECT_FALSE(r.ok) << port;
        // Each failure message names the port text it could not use, including an empty one.
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("下单小票打印失败："))) << port;
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(port))) << port;
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/dev/kw-no-such-printer")));   // a device is never created
}

namespace {
// A FIFO standing in for a printer that takes its time: the writer's bytes stay in the pipe
// until drain() reads them, so a write larger than the pipe is in flight until then.
class SlowPrinter {
public:
    SlowPrinter() {
        path = dir.filePath(QStringLiteral("printer"));
        // Opening the read end non-blocking keeps open() from waiting for a writer. If mkfifo or
        // open fails, fd stays −1 and ready() is false.
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
            fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    }
    ~SlowPrinter() {
        // The reader is joined before the descriptor is closed, so the thread never reads a closed
        // fd.
        if (reader.joinable()) reader.join();
        if (fd >= 0) ::close(fd);
    }
    bool ready() const { return fd >= 0; }
    // Starts reading `size` bytes after `delayMs` in a thread of its own.
    void drain(qsizetype size, int delayMs) {
        // After the delay, the thread polls in 100 ms steps and reads up to 64 KiB at a time. It
        // stops once size bytes have arrived or 20 s have passed.
        reader = std::thread([this, size, delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            char buf[65536];
            QElapsedTimer t;
            t.start();
            while (received.size() < size && t.elapsed() < 20000) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 100) <= 0) continue;
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0) received.append(buf, n);
            }
        });
    }
    // Joining makes received safe to read from the test thread.
    void finish() { if (reader.joinable()) reader.join(); }
    QTemporaryDir dir;
    QString path;
    int fd = -1;
    std::thread reader;
    QByteArray received;
};
} // namespace

// Leaving the program waits for a ticket still being written, like a receipt being spooled.
TEST(PrinterPort, QuitWaitsForTheTicketInFlight) {
    SlowPrinter printer;
    ASSERT_TRUE(printer.ready());
    const QByteArray data(1 << 20, 'k');   // far more than a pipe holds
    PortWriter writer;
    writer.start(data, printer.path);
    // The writer is blocked on the full pipe, so a 100 ms wait reports writes still pending.
    EXPECT_FALSE(waitForPortWrites(100));   // stuck until the printer reads
    printer.drain(data.size(), 300);

    // Quit is queued, and exec() returns only once quitting is done. The check below then expects
    // the in-flight write to have finished by that point.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();

    EXPECT_TRUE(waitForPortWrites(0));   // nothing left in flight once the quit is through
    printer.finish();
    EXPECT_EQ(printer.received.size(), data.size());
}

// The wait is bounded: a printer that never takes the ticket does not hold anyone for ever.
TEST(PrinterPort, WaitingForWritesIsBounded) {
    SlowPrinter printer;
    ASSERT_TRUE(printer.ready());
    const QByteArray data(1 << 20, 'k');
    PortWriter writer;
    // The third argument gives the writer its own 60 s limit, much longer than the 200 ms wait
    // below.
    writer.start(data, printer.path, 60000);
    // Had it waited for the writer's own 60 s, the writer would have given up and this be true.
    EXPECT_FALSE(waitForPortWrites(200));
    printer.drain(data.size(), 0);
    // Once the reader drains the FIFO, the write completes well within the 20 s bound.
    EXPECT_TRUE(waitForPortWrites(20000));
    printer.finish();
    EXPECT_EQ(printer.received.size(), data.size());
}
