// The clone driver against a hand-played far end of an in-memory line: the
// exact bytes it sends, and what it makes of the bytes it receives.
#include "core/cmcCloneDrv.h"
#include "platform/base/MemorySerial.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The number of the in-memory line the driver opens.
constexpr int kPort = 2;
using Bytes = std::vector<uint8_t>;

// "FE FE 0A" -> bytes; blanks are skipped.
Bytes H(std::string_view hex)
{
    // Reads two hex digits per byte, first digit high, and skips any other character; a lone final
    // digit is dropped, so "12 34 5" gives only 0x12 0x34.
    Bytes out;
    int hi = -1;
    for (char c : hex) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0) continue;
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(static_cast<uint8_t>(hi << 4 | v));
            hi = -1;
        }
    }
    return out;
}

// The characters of the text as raw bytes, with no terminator.
Bytes A(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Two uppercase hex digits of the low byte: 0x1A5 gives "A5".
std::string Hex2(int v)
{
    char b[3];
    std::snprintf(b, sizeof b, "%02X", v & 0xFF);
    return b;
}

// The text of a data frame as the radio sends it: address, count, data and
// the checksum that makes the bytes sum to 0. A count delta makes the count
// byte disagree with the data the frame holds, the checksum still right.
std::string DataText(uint32_t address, const Bytes& data, int addressDigits = 4, int checksumDelta = 0,
                     int countDelta = 0)
{
    // The address is written as addressDigits/2 bytes, most significant first: 4 digits use shifts
    // 8 and 0, and 8 digits use shifts 24 to 0. Each byte is also added to the sum.
    std::string t;
    unsigned sum = 0;
    for (int shift = (addressDigits / 2 - 1) * 8; shift >= 0; shift -= 8) {
        t += Hex2(static_cast<int>(address >> shift));
        sum += (address >> shift) & 0xFF;
    }
    const int count = static_cast<int>(data.size()) + countDelta;
    t += Hex2(count);
    sum += static_cast<unsigned>(count);
    for (uint8_t b : data) {
        t += Hex2(b);
        sum += b;
    }
    // The checksum is the negated sum plus the delta, masked to a byte. For 00..0F at 0x0100 the
    // sum is 01+00+10+0x78 = 0x89, which gives the checksum 0x77.
    t += Hex2(static_cast<int>((-sum + static_cast<unsigned>(checksumDelta)) & 0xFF));
    return t;
}

// A radio-to-driver frame: replies in these tests start FE FE EF EE, while the driver's own frames
// start FE FE EE EF.
Bytes RadioFrame(const std::string& text) { return Cat({H("FE FE EF EE E4"), A(text), H("FD")}); }
Bytes DataFrame(uint32_t address, const Bytes& data, int digits = 4) { return RadioFrame(DataText(address, data, digits)); }
// The tail is the frame count in hex that the driver checks against the frames it received.
Bytes EndFrame(const std::string& tail) { return Cat({H("FE FE EF EE E5"), A("Vosk Inc."), A(tail), H("FD")}); }

// Deterministic bytes; a different seed gives a different sequence of the same length.
Bytes Pattern(int n, int seed = 3)
{
    Bytes v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 31 + seed * 17) ^ (i >> 3));
    return v;
}

// Returns npos for an empty needle or a haystack shorter than the needle; from is clamped to the
// haystack size.
size_t Find(const Bytes& hay, const Bytes& needle, size_t from = 0)
{
    if (needle.empty() || hay.size() < needle.size()) return std::string::npos;
    auto it = std::search(hay.begin() + static_cast<std::ptrdiff_t>(std::min(from, hay.size())), hay.end(), needle.begin(),
                          needle.end());
    return it == hay.end() ? std::string::npos : static_cast<size_t>(it - hay.begin());
}

// What the completion reported. code stays -1 and calls stays 0 until the completion runs;
// received holds one flag for each image address.
struct Outcome {
    int calls = 0;
    int code = -1;
    int mode = 0;
    int model = 0;
    int sub = 0;
    Bytes payload;
    Bytes image;
    std::vector<bool> received;
};

// Fixture that puts the driver on an in-memory line under manual time; a timer acts as the far
// end, collecting everything the driver writes into heard, and tests answer with line.Feed.
class DriverOnLine : public ::testing::Test {
protected:
    DriverOnLine()
    {
        // The far end of the cable hears everything at once.
        drain = plat::Timers().CreateTimer([this] {
            Bytes b = line.TakeOutput();
            heard.insert(heard.end(), b.begin(), b.end());
        });
        drain->Start(1);
        // These are the base settings; the identify test shows script segments at other rates
        // before the request goes out at 9600.
        drv.SetPort(kPort, "9600,N,8,1");
        drv.SetImageSize(0x400);
    }

    // Copies every result field into out while the callback runs, including one received flag per
    // image address, so the tests can check them after it returns.
    CloneCompletion Record()
    {
        return {[this](void*, dst_CDrv_Result* r) {
                    ++out.calls;
                    out.code = r->ResultCode;
                    out.mode = r->Mode;
                    out.model = r->ModelCode;
                    out.sub = r->SubCode;
                    out.payload.assign(r->Payload.Data(), r->Payload.Data() + r->Payload.Length());
                    out.image.assign(r->Image.Data(), r->Image.Data() + r->Image.Size());
                    out.received.clear();
                    for (int a = 0; a < r->Image.Size(); ++a) out.received.push_back(r->WasReceived(a));
                },
                nullptr};
    }

    // Advances manual time until the bytes show up anywhere in heard, or until maxMs have passed.
    bool RunUntilHeard(const Bytes& bytes, uint32_t maxMs = 5000)
    {
        return time.host.AdvanceUntil([&] { return Find(heard, bytes) != std::string::npos; }, maxMs);
    }
    bool RunUntilDone(uint32_t maxMs = 10000)
    {
        return time.host.AdvanceUntil([&] { return out.calls > 0; }, maxMs);
    }
    // Starts a read of the ranges and answers the read request with the bytes.
    int Read(const std::vector<dst_AdrRange>& ranges, const Bytes& answer)
    {
        // The read request awaited below carries model 71 43, so tests that call Read must first
        // set the driver's model to 0x7143.
        out = {};
        heard.clear();
        EXPECT_TRUE(drv.StartRead(ranges.data(), Record()));
        EXPECT_TRUE(RunUntilHeard(H("FE FE EE EF E2 71 43 00 00 FD")));
        line.Feed(answer);
        EXPECT_TRUE(RunUntilDone());
        return out.code;
    }

    qmtest::ManualTime time;
    plat::ScopedMemorySerial serial;
    // Refers into serial, so serial must stay declared above it.
    plat::MemoryLine& line = serial.ports.Line(kPort);
    std::unique_ptr<plat::Timer> drain;
    Bytes heard;
    cmcCloneDrv drv;
    Outcome out;
};

} // namespace

TEST_F(DriverOnLine, IdentifyRunsTheScriptThenAsksAndTakesTheReply)
{
    // Bytes in parentheses are port settings and everything else goes out as hex; the lone final 5
    // is sent as 0x50, as the expected bytes show.
    drv.SetScript("(38400,N,8,1)FE FE EE EF E8 00 00 FD(4800,n,8,1) 12 34 5");
    drv.SetPreamble(3);
    ASSERT_TRUE(drv.StartIdQuery(Record()));
    // Five FE bytes: the frame's own two plus the preamble of 3.
    const Bytes request = H("FE FE FE  FE FE EE EF E0 00 00 00 00 FD");
    ASSERT_TRUE(RunUntilHeard(request));
    // Script bytes go out as written, each settings segment reopens the port,
    // and the request follows at the base settings after its preamble.
    EXPECT_EQ(heard, Cat({H("FE FE EE EF E8 00 00 FD 12 34 50"), request}));
    ASSERT_EQ(line.history.size(), 3u);
    EXPECT_EQ(line.history[0].baud, 38400);
    EXPECT_EQ(line.history[1].baud, 4800);
    EXPECT_EQ(line.history[2].baud, 9600);
    EXPECT_EQ(line.opens, 3);

    // The reply carries E1, the model 71 48, the sub code 00 05 and then the payload 7F 01 02,
    // which the checks read as mode 1, model 0x7148, sub 5 and that payload.
    line.Feed(H("FE FE EF EE E1 71 48 00 05 7F 01 02 FD"));
    ASSERT_TRUE(RunUntilDone());
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.mode, 1);
    EXPECT_EQ(out.model, 0x7148);
    EXPECT_EQ(out.sub, 5);
    EXPECT_EQ(out.payload, H("7F 01 02"));
    EXPECT_FALSE(line.isOpen);
    // The model code of the reply became the driver's, because it had none;
    // a later reply does not replace it.
    EXPECT_EQ(drv.ModelCode(), 0x7148);
    out = {};
    heard.clear();
    ASSERT_TRUE(drv.StartIdQuery(Record()));
    // The second request carries the model the driver adopted from the first reply.
    ASSERT_TRUE(RunUntilHeard(H("FE FE EE EF E0 71 48 00 00 FD")));
    line.Feed(H("FE FE EF EE E1 71 43 00 00 FD"));
    ASSERT_TRUE(RunUntilDone());
    EXPECT_EQ(out.model, 0x7143);
    EXPECT_EQ(drv.ModelCode(), 0x7148);
    // Only the drain timer is still active: the driver leaves no timer of its own running after
    // completion.
    EXPECT_EQ(time.host.ActiveCount(), 1); // only the far end's timer runs on
}

TEST_F(DriverOnLine, TheLastReplyCompletedByTheBytesAtHandCounts)
{
    struct Case {
        const char* name;
        Bytes reply;
        int code;
        int model;
    };
    // Code 0 means the last complete E1 reply from the radio counts. Another command, too few
    // bytes after E1, or the driver's own direction bytes each give code 6.
    const Case cases[] = {
        {"two replies", H("FE FE EF EE E1 71 43 00 00 00 FD FE FE EF EE E1 71 48 00 00 00 FD"), 0, 0x7148},
        {"noise around a reply", H("00 11 FD FE FE EF EE E1 71 43 00 00 FD 22 FE 33"), 0, 0x7143},
        {"another command", H("FE FE EF EE E6 71 48 00 00 FD"), 6, 0},
        {"too short", H("FE FE EF EE E1 71 48 00 FD"), 6, 0},
        {"not from the radio", H("FE FE EE EF E1 71 48 00 00 FD"), 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out = {};
        heard.clear();
        // Clearing the model makes each request carry 00 00, so the model of each reply is adopted
        // afresh.
        drv.SetModel(0, 0);
        ASSERT_TRUE(drv.StartIdQuery(Record()));
        ASSERT_TRUE(RunUntilHeard(H("E0 00 00 00 00 FD")));
        line.Feed(c.reply);
        ASSERT_TRUE(RunUntilDone());
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.code, c.code);
        if (c.code == 0) {
            EXPECT_EQ(out.model, c.model);
        }
    }
}

TEST_F(DriverOnLine, WriteSendsAlignedChecksummedFramesAndTheEndFrame)
{
    const Bytes image = Pattern(0x400);
    cmcEeprom eeprom;
    eeprom.Resize(0x400);
    eeprom.WriteBlock(0, image.data(), 0x400);
    // The pair {1, 0}, first above last, ends the range list, as IsRangeEnd shows in the read
    // test.
    const std::vector<dst_AdrRange> ranges = {{0x105, 0x11F}, {0x130, 0x131}, {1, 0}};
    drv.SetModel(0x7143, 0);
    // In the expected bytes the first data frame has two extra FE and the later ones one.
    drv.SetDataPreambles(1, 2);
    ASSERT_TRUE(drv.StartWrite(eeprom, ranges.data(), Record()));
    ASSERT_TRUE(RunUntilHeard(H("EE EF E5")));
    // The end frame's marker is heard before its tail, so time moves on until all of it has
    // drained.
    time.Advance(50);

    auto slice = [&](int from, int n) { return Bytes(image.begin() + from, image.begin() + from + n); };
    auto frame = [&](int preamble, uint32_t address, const Bytes& data) {
        Bytes f(static_cast<size_t>(preamble), 0xFE);
        return Cat({f, H("FE FE EE EF E4"), A(DataText(address, data)), H("FD")});
    };
    // The first range 0x105..0x11F is split at the 16-byte boundary into 11 and 16 bytes; with the
    // 2 bytes at 0x130 that makes 3 frames and 29 bytes, and the end frame's "03" is that frame
    // count.
    const Bytes expected = Cat({
        H("FE FE EE EF EB 71 43 00 00 FD"),
        frame(2, 0x105, slice(0x105, 11)), // up to the next 16-byte boundary
        frame(1, 0x110, slice(0x110, 16)),
        frame(1, 0x130, slice(0x130, 2)),
        H("FE FE EE EF E5"), A("Vosk Inc.03"), H("FD"),
    });
    EXPECT_EQ(heard, expected);
    line.Feed(H("FE FE EF EE E6 00 FD"));
    ASSERT_TRUE(RunUntilDone());
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.mode, 3);
    // The completion's image is the whole image given to the write.
    EXPECT_EQ(out.image, image);
    EXPECT_EQ(drv.FrameCount(), 3);
    EXPECT_EQ(drv.DataByteCount(), 29);
}

TEST_F(DriverOnLine, DataFrameTextMatchesAKnownFrame)
{
    // 16 bytes 00..0F at 0x0100: 0100 10 000102...0F and checksum 77.
    Bytes data(0x110);
    for (int i = 0; i < 16; ++i) data[static_cast<size_t>(0x100 + i)] = static_cast<uint8_t>(i);
    cmcEeprom eeprom;
    eeprom.Resize(0x400);
    eeprom.WriteBlock(0, data.data(), 0x110);
    const dst_AdrRange ranges[] = {{0x100, 0x10F}, {1, 0}};
    ASSERT_TRUE(drv.StartWrite(eeprom, ranges, Record()));
    ASSERT_TRUE(RunUntilHeard(Cat({H("FE FE EE EF E4"), A("010010000102030405060708090A0B0C0D0E0F77"), H("FD")})));
}

TEST_F(DriverOnLine, WriteEndReplyMustBeExactlyE600)
{
    struct Case {
        Bytes reply;
        int code;
    };
    // Only E6 followed by exactly 00 gives code 0. A non-zero status, an extra byte or another
    // command each give code 10.
    const Case cases[] = {
        {H("FE FE EF EE E6 00 FD"), 0},
        {H("FE FE EF EE E6 01 FD"), 10},
        {H("FE FE EF EE E6 00 00 FD"), 10},
        {H("FE FE EF EE E4 00 FD"), 10},
    };
    cmcEeprom eeprom;
    eeprom.Resize(0x400);
    const dst_AdrRange ranges[] = {{0, 3}, {1, 0}};
    for (const Case& c : cases) {
        out = {};
        heard.clear();
        ASSERT_TRUE(drv.StartWrite(eeprom, ranges, Record()));
        ASSERT_TRUE(RunUntilHeard(H("EE EF E5")));
        line.Feed(c.reply);
        ASSERT_TRUE(RunUntilDone());
        EXPECT_EQ(out.code, c.code);
    }
}

TEST_F(DriverOnLine, WriteWaitsForAnAcknowledgeAtEveryIntervalButNotWhenStepping)
{
    cmcEeprom eeprom;
    eeprom.Resize(0x400);
    const dst_AdrRange ranges[] = {{0x000, 0x0FF}, {0x100, 0x11F}, {1, 0}};
    // With acknowledges on and an interval of 128 bytes, the driver waits for an FB after the
    // write request and after each 128 bytes of one range; "007010" is the frame at 0x0070 with
    // 0x10 bytes, the last one in the first 128 bytes.
    drv.SetWaitWriteAck(1);
    drv.SetAckInterval(128, 0);
    auto frameAt = [](const char* address) { return Cat({H("FE FE EE EF E4"), A(address)}); };
    auto sentBeforeWaiting = [&](const char* last, const char* next) {
        // The radio keeps silent: the driver sends up to `last` and stops.
        return RunUntilHeard(frameAt(last)) && !(time.Advance(500), Find(heard, frameAt(next)) != std::string::npos);
    };

    ASSERT_TRUE(drv.StartWrite(eeprom, ranges, Record()));
    ASSERT_TRUE(RunUntilHeard(H("FE FE EE EF EB 00 00 00 00 FD")));
    time.Advance(300);
    EXPECT_EQ(Find(heard, frameAt("0000")), std::string::npos); // waits after the request
    line.Feed(H("FB"));
    EXPECT_TRUE(sentBeforeWaiting("007010", "0080"));
    line.Feed(H("FB"));
    EXPECT_TRUE(sentBeforeWaiting("00F010", "0100")); // also after the range's last frame
    line.Feed(H("FB"));
    // Stepping on to the next range at 0x100 does not wait again.
    ASSERT_TRUE(RunUntilHeard(H("EE EF E5")));
    // The frame at 0x0110 went out with no FB after the 0x100 frame: the second range's 32 bytes
    // stay under the interval.
    EXPECT_NE(Find(heard, frameAt("011010")), std::string::npos);
    line.Feed(H("FE FE EF EE E6 00 FD"));
    ASSERT_TRUE(RunUntilDone());
    EXPECT_EQ(out.code, 0);
}

TEST_F(DriverOnLine, AnAcknowledgeBehindABabblingLineIsTakenAtOnce)
{
    // A wait that took one byte a step let a babbling line pile up a backlog
    // without bound, and the real acknowledge waited behind it.
    cmcEeprom eeprom;
    eeprom.Resize(0x400);
    const dst_AdrRange ranges[] = {{0x000, 0x00F}, {1, 0}};
    drv.SetWaitWriteAck(1);
    drv.SetAckInterval(128, 0);
    ASSERT_TRUE(drv.StartWrite(eeprom, ranges, Record()));
    ASSERT_TRUE(RunUntilHeard(H("FE FE EE EF EB 00 00 00 00 FD")));
    // 50 steps of 256 bytes feed 12800 bytes of noise with no acknowledge among them; no data
    // frame may go out.
    for (int step = 0; step < 50; ++step) {
        line.Feed(Bytes(256, 0x13));
        time.Advance(10);
    }
    EXPECT_EQ(Find(heard, H("FE FE EE EF E4")), std::string::npos);
    line.Feed(H("13 FB"));
    // The FB behind the last noise byte must release the first data frame within 30 ms.
    EXPECT_TRUE(RunUntilHeard(H("FE FE EE EF E4"), 30));
}

TEST_F(DriverOnLine, ExtendedAddressesExchangeParametersFirst)
{
    struct Case {
        const char* name;
        Bytes reply;
        bool accepted;
    };
    // An E8 reply ending 31 31 is accepted, while the shorter one ending 32 is not; either way the
    // read goes on.
    const Case cases[] = {
        {"good reply", H("FE FE EF EE E8 71 43 00 00 63 31 31 FD"), true},
        {"unexpected reply", H("FE FE EF EE E8 71 43 00 00 63 32 FD"), false},
    };
    drv.SetModel(0x7143, 0);
    // 32-bit addresses: the read request is preceded by an E8 parameter exchange, and data frames
    // carry 8 address digits.
    drv.SetExtendedAddress(1);
    drv.SetImageSize(0x20000);
    drv.SetPreamble(2);
    const Bytes data = Pattern(6);
    const std::vector<dst_AdrRange> ranges = {{0x1FF7A, 0x1FF7F}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out = {};
        heard.clear();
        ASSERT_TRUE(drv.StartRead(ranges.data(), Record()));
        // Four FE: the preamble of 2 plus the frame's own two.
        ASSERT_TRUE(RunUntilHeard(H("FE FE FE FE EE EF E8 71 43 00 00 63 30 30 FD")));
        // The read request must wait for the reply to the parameter exchange.
        EXPECT_EQ(Find(heard, H("EE EF E2")), std::string::npos);
        line.Feed(c.reply);
        // The read goes on either way.
        ASSERT_TRUE(RunUntilHeard(H("FE FE FE FE EE EF E2 71 43 00 00 FD")));
        EXPECT_EQ(drv.ParamReplyAccepted(), c.accepted);
        line.Feed(Cat({DataFrame(0x1FF7A, data, 8), EndFrame("01")}));
        ASSERT_TRUE(RunUntilDone());
        EXPECT_EQ(out.code, 0);
        EXPECT_EQ(Bytes(out.image.begin() + 0x1FF7A, out.image.begin() + 0x1FF80), data);
    }
}

TEST_F(DriverOnLine, DataFramesOfARead)
{
    drv.SetModel(0x7143, 0);
    const Bytes d = Pattern(0x400, 5);
    auto at = [&](int a, int n) { return Bytes(d.begin() + a, d.begin() + a + n); };
    std::string lower = DataText(0x10, {0xAB, 0xCD});
    // Turns uppercase hex letters into lowercase ('A' + 32 is 'a'), so the frame is otherwise
    // valid but must be refused.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'F' ? c + 32 : c; });

    struct Case {
        const char* name;
        std::vector<dst_AdrRange> ranges;
        Bytes answer;
        int code;
        bool nothingStored = false;
    };
    const std::vector<dst_AdrRange> r10 = {{0x10, 0x11}, {1, 0}};
    // In these cases code 6 marks a malformed frame or command, 9 a byte outside the ranges or the
    // image, 8 a byte of a range never received, and 7 an end count that disagrees. The
    // one-byte-too-long frame has 519 characters, one above the 4 + 2 + 2 × 255 + 2 = 518 that 255
    // bytes need.
    const std::vector<Case> cases = {
        {"one frame", r10, Cat({DataFrame(0x10, at(0x10, 2)), EndFrame("01")}), 0},
        {"odd byte count", {{0x10, 0x12}, {1, 0}}, Cat({DataFrame(0x10, at(0x10, 3)), EndFrame("01")}), 0},
        {"255 bytes in one frame", {{0, 254}, {1, 0}}, Cat({DataFrame(0, at(0, 255)), EndFrame("01")}), 0},
        {"out of order",
         {{0x20, 0x2F}, {0x40, 0x41}, {1, 0}},
         Cat({DataFrame(0x40, at(0x40, 2)), DataFrame(0x28, at(0x28, 8)), DataFrame(0x20, at(0x20, 8)), EndFrame("03")}),
         0},
        {"noise between frames", r10, Cat({H("00 FD 11"), DataFrame(0x10, at(0x10, 2)), H("FD 42"), EndFrame("01")}), 0},
        {"a frame one byte too long", {{0, 254}, {1, 0}}, Cat({H("FE FE EF EE E4"), A(std::string(519, 'A')), H("FD")}), 6},
        {"odd number of characters", r10, RadioFrame(DataText(0x10, at(0x10, 2)) + "0"), 6},
        {"lowercase digits", r10, RadioFrame(lower), 6},
        {"checksum off by one", r10, RadioFrame(DataText(0x10, at(0x10, 2), 4, 1)), 6},
        {"count disagrees with the data", r10, RadioFrame("0010030102FA"), 6},
        // The sum works out: only the count byte tells that the frame holds
        // fewer (or more) bytes than it says.
        {"count says one more than the frame holds", {{0x10, 0x12}, {1, 0}},
         Cat({RadioFrame(DataText(0x10, at(0x10, 2), 4, 0, 1)), EndFrame("01")}), 6},
        {"count says one fewer than the frame holds", {{0x10, 0x10}, {1, 0}},
         Cat({RadioFrame(DataText(0x10, at(0x10, 2), 4, 0, -1)), EndFrame("01")}), 6},
        {"frame too short", r10, RadioFrame("0010"), 6},
        {"unknown command", r10, H("FE FE EF EE E7 30 30 30 30 30 30 30 30 FD"), 6},
        {"last address is the image size", {{0x3FE, 0x3FF}, {1, 0}}, DataFrame(0x3FE, Cat({at(0x3FE, 2), {0x55}})), 9, true},
        {"a byte outside the ranges", r10, Cat({DataFrame(0x10, at(0x10, 3)), EndFrame("01")}), 9},
        {"one byte missing", {{0x10, 0x12}, {1, 0}}, Cat({DataFrame(0x10, at(0x10, 2)), EndFrame("01")}), 8},
        {"range beyond the image", {{0x3FE, 0x400}, {1, 0}}, Cat({DataFrame(0x3FE, at(0x3FE, 2)), EndFrame("01")}), 8},
        {"end count differs", r10, Cat({DataFrame(0x10, at(0x10, 2)), EndFrame("02")}), 7},
        {"end frame of another maker", r10, Cat({DataFrame(0x10, at(0x10, 2)), H("FE FE EF EE E5"), A("Vosk Ltd.01"), H("FD")}), 6},
        {"end frame without count", r10, Cat({DataFrame(0x10, at(0x10, 2)), EndFrame("")}), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.ranges, c.answer), c.code);
        EXPECT_EQ(out.calls, 1);
        if (c.code == 0) {
            // For each successful case every byte of every range must equal the pattern and be
            // marked received.
            for (const dst_AdrRange* r = c.ranges.data(); !IsRangeEnd(*r); ++r) {
                EXPECT_EQ(Bytes(out.image.begin() + r->First, out.image.begin() + r->Last + 1), at(r->First, r->Last - r->First + 1));
                EXPECT_TRUE(std::all_of(out.received.begin() + r->First, out.received.begin() + r->Last + 1, [](bool b) { return b; }));
            }
        }
        // The frame that reaches 0x400 is refused whole: none of its bytes is stored or marked
        // received.
        if (c.nothingStored) {
            EXPECT_TRUE(std::all_of(out.image.begin(), out.image.end(), [](uint8_t b) { return b == 0; }));
            EXPECT_TRUE(std::none_of(out.received.begin(), out.received.end(), [](bool b) { return b; }));
        }
    }
}

TEST_F(DriverOnLine, EndFrameCountsFramesModulo256)
{
    drv.SetModel(0x7143, 0);
    const Bytes d = Pattern(0x400);
    Bytes frames;
    // 266 frames of one byte each, at addresses 0 to 265.
    for (int a = 0; a < 266; ++a) frames = Cat({frames, DataFrame(static_cast<uint32_t>(a), Bytes{d[static_cast<size_t>(a)]})});
    const std::vector<dst_AdrRange> ranges = {{0, 265}, {1, 0}};
    // The end count is the frame count modulo 256: 266 − 256 = 10, hence "0A". "0B" disagrees and
    // gives code 7.
    EXPECT_EQ(Read(ranges, Cat({frames, EndFrame("0A")})), 0);
    EXPECT_EQ(drv.FrameCount(), 266);
    EXPECT_EQ(Read(ranges, Cat({frames, EndFrame("0B")})), 7);
    // With this set to 0, an end frame with no count at all is accepted.
    drv.SetEndFrameCount(0);
    EXPECT_EQ(Read(ranges, Cat({frames, EndFrame("")})), 0);
}

TEST_F(DriverOnLine, SilenceEndsWithTimeoutOrPasswordRefusal)
{
    auto identify = [&](bool passwordSent) {
        out = {};
        heard.clear();
        drv.SetPasswordSent(passwordSent);
        EXPECT_TRUE(drv.StartIdQuery(Record()));
        EXPECT_TRUE(RunUntilHeard(H("EE EF E0")));
        time.Advance(990);
        EXPECT_EQ(out.calls, 0); // the identity time-out is 1000 ms
        EXPECT_TRUE(RunUntilDone(100));
        return out.code;
    };
    // Silence ends with code 5, or with 19 when a password was sent for this operation.
    EXPECT_EQ(identify(false), 5);
    EXPECT_EQ(identify(true), 19);

    // The mark belongs to the operation it was given for, even when that one
    // ended before anything arrived.
    line.failOpen = true;
    drv.SetPasswordSent(1);
    out = {};
    ASSERT_TRUE(drv.StartIdQuery(Record()));
    ASSERT_TRUE(RunUntilDone());
    // A failed open ends the operation with code 2.
    EXPECT_EQ(out.code, 2);
    line.failOpen = false;
    EXPECT_EQ(identify(false), 5);
}

TEST_F(DriverOnLine, FramesMustCompleteWithinTheTimeoutEvenWhileBytesTrickleIn)
{
    drv.SetModel(0x7143, 0);
    const dst_AdrRange ranges[] = {{0, 0x3F}, {1, 0}};
    Bytes stream;
    // 32 frames of 2 bytes cover 0x00..0x3F, so the end count is "20".
    for (int a = 0; a < 0x40; a += 2) stream = Cat({stream, DataFrame(static_cast<uint32_t>(a), Pattern(2, a))});
    stream = Cat({stream, EndFrame("20")});
    // A frame is 18 bytes: at 50 ms a byte each one completes in time, at
    // 60 ms none does, although bytes never stop coming.
    for (uint32_t gap : {50u, 60u}) {
        SCOPED_TRACE(gap);
        out = {};
        heard.clear();
        ASSERT_TRUE(drv.StartRead(ranges, Record()));
        ASSERT_TRUE(RunUntilHeard(H("EE EF E2")));
        size_t fed = 0;
        while (out.calls == 0 && fed < stream.size()) {
            line.Feed(Bytes{stream[fed++]});
            time.Advance(gap);
        }
        ASSERT_TRUE(RunUntilDone(100));
        if (gap == 50) {
            EXPECT_EQ(out.code, 0);
            EXPECT_EQ(drv.FrameCount(), 32);
        } else {
            EXPECT_EQ(out.code, 5);
            // More than 10 bytes arrived before the time-out, so incoming bytes alone do not keep
            // a frame alive.
            EXPECT_GT(fed, 10u);
            EXPECT_EQ(drv.FrameCount(), 0);
        }
    }
}

TEST_F(DriverOnLine, AnEarlierFailureOutlivesALaterTimeout)
{
    cmcEeprom eeprom;
    eeprom.Resize(0x400);
    const dst_AdrRange ranges[] = {{0, 0xFF}, {1, 0}};
    drv.SetWaitWriteAck(1);
    // With the drain stopped the request stays on the line, and the driver is still waiting for it
    // to drain when the FA arrives.
    drain->Stop(); // nothing leaves the line: the request stays pending
    ASSERT_TRUE(drv.StartWrite(eeprom, ranges, Record()));
    ASSERT_TRUE(time.host.AdvanceUntil([&] { return line.OutputWaiting() > 0; }, 1000));
    line.Feed(H("FA"));
    ASSERT_TRUE(RunUntilDone(3000));
    // The output still waiting on the line shows that the failure came before the line drained.
    EXPECT_EQ(out.code, 6); // the refusal, not the drain's time-out after it
    EXPECT_GT(line.OutputWaiting(), 0u);
}

TEST_F(DriverOnLine, APortThatNeverDrainsEndsWithATimeout)
{
    drain->Stop();
    // The script's bytes never leave the line, so the identify must end on its own, within 2.5 s.
    drv.SetScript("FE FE FE");
    ASSERT_TRUE(drv.StartIdQuery(Record()));
    ASSERT_TRUE(RunUntilDone(2500));
    EXPECT_EQ(out.code, 5);
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(line.isOpen);
}

TEST_F(DriverOnLine, OpenFailuresEndWithCode2AndOneCompletion)
{
    line.failOpen = true;
    // The run is tried with no script and with a script that changes settings; each must end with
    // one completion of code 2.
    for (const char* script : {"", "(38400,N,8,1)FE FE(9600,N,8,1)"}) {
        SCOPED_TRACE(script);
        out = {};
        drv.SetScript(script);
        ASSERT_TRUE(drv.StartIdQuery(Record()));
        ASSERT_TRUE(RunUntilDone(3000));
        // Two more seconds pass to make sure no second completion follows.
        time.Advance(2000);
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.code, 2);
        EXPECT_FALSE(drv.IsBusy());
    }
    // Nothing reaches the line when every open fails.
    EXPECT_TRUE(line.written.empty());
}

TEST_F(DriverOnLine, WriteRangesThatCannotBeWrittenEndAtOnceWithNothingSent)
{
    struct Case {
        const char* name;
        int imageSize;
        bool extended;
        dst_AdrRange range;
    };
    // Each bad range is paired with a valid one; the whole write must still end with code 9 before
    // the port is opened. 0x10000 is out of reach with 16-bit addresses even though the image is
    // larger.
    const Case cases[] = {
        {"beyond the image", 0x400, false, {0x3F0, 0x400}},
        {"negative address", 0x400, false, {-1, 0x10}},
        {"beyond 16-bit addresses", 0x20000, false, {0xFFF0, 0x10000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out = {};
        drv.SetImageSize(c.imageSize);
        drv.SetExtendedAddress(c.extended);
        cmcEeprom eeprom;
        eeprom.Resize(c.imageSize);
        const dst_AdrRange ranges[] = {{0, 0x0F}, c.range, {1, 0}};
        ASSERT_TRUE(drv.StartWrite(eeprom, ranges, Record()));
        // The completion runs only later, from the driver's own step under advancing time.
        EXPECT_EQ(out.calls, 0); // never from inside the start
        ASSERT_TRUE(RunUntilDone(100));
        EXPECT_EQ(out.code, 9);
    }
    EXPECT_EQ(line.opens, 0);
    EXPECT_TRUE(line.written.empty());
}

TEST_F(DriverOnLine, CompletionMayStartTheNextOperationOrDestroyTheDriver)
{
    // A start while an operation runs is refused.
    ASSERT_TRUE(drv.StartIdQuery(Record()));
    EXPECT_FALSE(drv.StartIdQuery(Record()));
    // While an identify runs, any new start is refused, whatever its arguments.
    EXPECT_FALSE(drv.StartRead(nullptr, Record()));
    ASSERT_TRUE(RunUntilDone(2000));
    EXPECT_EQ(out.code, 5);

    // The completion starts a second identify; the step task keeps running.
    int first = 0, second = 0;
    // The owner given with the completion comes back as its first argument, and a new start from
    // inside the completion is accepted.
    ASSERT_TRUE(drv.StartIdQuery({[&](void* owner, dst_CDrv_Result* r) {
                                      ++first;
                                      EXPECT_EQ(owner, this);
                                      EXPECT_EQ(r->Mode, 1);
                                      EXPECT_TRUE(drv.StartIdQuery({[&](void*, dst_CDrv_Result*) { ++second; }, nullptr}));
                                  },
                                  this}));
    ASSERT_TRUE(time.host.AdvanceUntil([&] { return second > 0; }, 5000));
    EXPECT_EQ(first, 1);
    // The second identify completes only once, from the driver's own time-out.
    time.Advance(3000);
    EXPECT_EQ(second, 1);

    // A driver destroyed by its own completion is not touched afterwards.
    heard.clear();
    auto* owned = new cmcCloneDrv;
    owned->SetPort(kPort, "9600,N,8,1");
    int calls = 0;
    ASSERT_TRUE(owned->StartIdQuery({[&](void*, dst_CDrv_Result* r) {
                                         ++calls;
                                         EXPECT_EQ(r->ResultCode, 0);
                                         // The completion deletes the driver that called it; the
                                         // checks below expect no further callback and no leftover
                                         // timer.
                                         delete owned;
                                     },
                                     nullptr}));
    ASSERT_TRUE(RunUntilHeard(H("EE EF E0")));
    line.Feed(H("FE FE EF EE E1 71 48 00 00 01 FD"));
    ASSERT_TRUE(time.host.AdvanceUntil([&] { return calls > 0; }, 2000));
    time.Advance(100);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(time.host.ActiveCount(), 1); // only the far end's timer is left
}
