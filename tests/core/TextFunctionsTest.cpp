/*
 * These tests check the text and layout helpers: splitting text into fields and tokens, handling
 * blanks, byte-limited copies, hex conversion, nibble access, colour lookup by name, font spec
 * parsing with pixel scaling, font size and assignment, multi-line text measurement, and control
 * placement. Most tests build a table of cases and loop over it. Each failure message names the
 * input, so a failing row can be found. Two small platform subclasses, a canvas with fixed text
 * metrics and a control with a settable position, let the expected sizes and positions be worked
 * out by hand. Each case starts from fresh objects, so no state is shared between cases.
 */
#include "core/TextFunctions.h"

#include "tests/support/TestSupport.h"

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Opt = std::optional<std::string>;

TEST(TextFunctions, ExtractFieldAndToken)
{
    struct Case {
        std::string text;
        char separator;
        int n;
        Opt expected;
    };
    // Fields count from zero. In "a,,b" the separators at bytes 1 and 2 give the fields "a", ""
    // and "b", and n=3 gives nullopt. Empty text has one empty field, and a trailing separator
    // adds an empty last field. A negative index gives nullopt.
    const Case fields[] = {
        {"a,,b", ',', 0, "a"},
        {"a,,b", ',', 1, ""},
        {"a,,b", ',', 2, "b"},
        {"a,,b", ',', 3, std::nullopt},
        {"", ',', 0, ""},
        {"", ',', 1, std::nullopt},
        {"a,", ',', 1, ""},
        {"a", ',', -1, std::nullopt},
        {"ソ,表", ',', 1, "表"},
        // 0xA9 is the second byte of "é" (C3 A9): it is not a separator.
        {"é", '\xA9', 0, "é"},
        {"é", '\xA9', 1, std::nullopt},
    };
    for (const Case& c : fields)
        EXPECT_EQ(ExtractField(c.text, c.separator, c.n), c.expected) << c.text << " field " << c.n;

    struct TokenCase {
        std::string text;
        int n;
        Opt expected;
    };
    // Each byte of ",;" is a separator. The space is not in the set, so " b" keeps its leading
    // space. ";;" yields an empty token, which shows that adjacent separators are not merged.
    const TokenCase tokens[] = {
        {"a, b;;c", 0, "a"},
        {"a, b;;c", 1, " b"},
        {"a, b;;c", 2, ""},
        {"a, b;;c", 3, "c"},
        {"a, b;;c", 4, std::nullopt},
        {"表;é,x", 1, "é"},
        {"表;é,x", 2, "x"},
    };
    for (const TokenCase& c : tokens)
        EXPECT_EQ(ExtractToken(c.text, ",;", c.n), c.expected) << c.text << " token " << c.n;
    // The separator-set form also ignores a separator byte that falls inside a multi-byte
    // character.
    EXPECT_EQ(ExtractToken("é", "\xA9", 0), Opt("é"));
}

TEST(TextFunctions, BlanksAndCopies)
{
    // Only leading blanks and tabs are skipped, and trailing ones stay. The pointer overload
    // returns null for null.
    EXPECT_EQ(SkipBlanks(std::string_view(" \t x y ")), "x y ");
    EXPECT_STREQ(SkipBlanks("\t\tab"), "ab");
    EXPECT_EQ(SkipBlanks(static_cast<const char*>(nullptr)), nullptr);

    struct Case {
        std::string text, trimmed, removed;
    };
    const Case cases[] = {
        {"  a b\t", "a b", "ab"},
        {"\t \t", "", ""},
        {"", "", ""},
        {" 表 示 ", "表 示", "表示"},
        {"\na\n", "\na\n", "\na\n"}, // only blanks and tabs
    };
    for (const Case& c : cases) {
        // The two copies let TrimBlanks and RemoveBlanks each change their own string in place.
        // TrimBlanks works on both ends, and RemoveBlanks works everywhere in the string.
        std::string t = c.text, r = c.text;
        TrimBlanks(t);
        RemoveBlanks(r);
        EXPECT_EQ(t, c.trimmed) << '[' << c.text << ']';
        EXPECT_EQ(r, c.removed) << '[' << c.text << ']';
    }

    // A null source gives an empty string rather than failing.
    EXPECT_EQ(DupString(nullptr), "");
    EXPECT_EQ(DupString("abc"), "abc");

    struct NCase {
        const char* text;
        int n;
        std::string expected;
    };
    // n is a byte limit, and zero, negative or null input gives "". A character that would cross
    // the limit is dropped whole. For "表x" with n=2, 表 needs bytes 0 to 2, so nothing fits.
    const NCase dupN[] = {
        {"abcdef", 3, "abc"},
        {"ab", 5, "ab"},
        {"abc", 0, ""},
        {"abc", -2, ""},
        {nullptr, 3, ""},
        {"aé", 2, "a"},     // the two bytes of é do not fit after 'a'
        {"aé", 3, "aé"},
        {"表x", 2, ""},     // a three-byte character is never cut
        {"表x", 3, "表"},
        {"表x", 4, "表x"},
    };
    for (const NCase& c : dupN)
        EXPECT_EQ(DupStringN(c.text, c.n), c.expected) << (c.text ? c.text : "(null)") << " n=" << c.n;

    // Every ampersand is doubled, so "&&" becomes four. Multi-byte text around it is copied
    // unchanged.
    EXPECT_EQ(DoubleAmpersands("A&B&&C"), "A&&B&&&&C");
    EXPECT_EQ(DoubleAmpersands("表&"), "表&&");
    EXPECT_EQ(DoubleAmpersands(""), "");
}

// Copies the buffer's bytes into ints so the result compares directly with the integer lists in
// the cases below.
std::vector<int> BytesOf(const cmcBuff& b)
{
    return std::vector<int>(b.Data(), b.Data() + b.Length());
}

TEST(TextFunctions, HexConversions)
{
    struct Case {
        std::string text;
        std::vector<int> bytes;
    };
    // HexToBuff pairs up hex digits and skips any other character. "1-2-3" gives 0x12, and the
    // lone 3 becomes the high nibble of 0x30. In the same way "7" gives 0x70, and the final "0" of
    // "FE FE 0" gives 0x00. Text with no digits gives an empty buffer.
    const Case cases[] = {
        {"FE FE 0", {0xFE, 0xFE, 0x00}},
        {"xyz", {}},
        {"", {}},
        {"a1B2", {0xA1, 0xB2}},
        {"1-2-3", {0x12, 0x30}},
        {"7", {0x70}},
    };
    for (const Case& c : cases) EXPECT_EQ(BytesOf(HexToBuff(c.text)), c.bytes) << c.text;

    // The length argument is needed because the embedded zero byte would end a plain string
    // literal.
    const std::string raw("A\xff\x00z", 4);
    EXPECT_EQ(StringToHex(raw), "41FF007A");
    EXPECT_EQ(StringToHex("é"), "C3A9");
    // HexToString accepts either letter case. With an odd digit count the last digit becomes a low
    // nibble, so "414" gives 'A' then 0x04. Any non-hex character, including a space, gives
    // nullopt, while empty input gives an empty string.
    EXPECT_EQ(HexToString("41FF007A"), Opt(raw));
    EXPECT_EQ(HexToString("41ff007a"), Opt(raw));
    EXPECT_EQ(HexToString("414"), Opt(std::string("A\x04")));
    EXPECT_EQ(HexToString(""), Opt(""));
    EXPECT_EQ(HexToString("4G"), std::nullopt);
    EXPECT_EQ(HexToString("41 42"), std::nullopt);

    // A round trip through every byte value 0 to 255 must come back unchanged.
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(HexToString(StringToHex(all)), Opt(all));
}

TEST(TextFunctions, RangesAndNibbles)
{
    // Printable means 32 to 126 inclusive. InRange takes the value first, then the low and high
    // bounds, both inclusive.
    EXPECT_FALSE(IsPrintableAscii(31));
    EXPECT_TRUE(IsPrintableAscii(32));
    EXPECT_TRUE(IsPrintableAscii(126));
    EXPECT_FALSE(IsPrintableAscii(127));
    EXPECT_FALSE(IsPrintableAscii(0xE9));
    EXPECT_TRUE(InRange(5, 5, 5));
    EXPECT_TRUE(InRange(-3, -5, 0));
    EXPECT_FALSE(InRange(4, 5, 6));
    EXPECT_FALSE(InRange(7, 5, 6));

    // An even index reads the high nibble and an odd index the low nibble of byte index/2.
    // SetNibble(1, 0xAF) stores F in byte 0's low half (0x1F), and SetNibble(2, 5) stores 5 in
    // byte 1's high half (0x54).
    uint8_t bytes[] = {0x12, 0x34};
    EXPECT_EQ(GetNibble(bytes, 0), 1);
    EXPECT_EQ(GetNibble(bytes, 1), 2);
    EXPECT_EQ(GetNibble(bytes, 2), 3);
    EXPECT_EQ(GetNibble(bytes, 3), 4);
    SetNibble(bytes, 1, 0xAF); // only the low four bits are stored
    EXPECT_EQ(bytes[0], 0x1F);
    SetNibble(bytes, 2, 0x5);
    EXPECT_EQ(bytes[1], 0x54);
    SetNibble(bytes, 0, 0);
    EXPECT_EQ(bytes[0], 0x0F);
}

TEST(TextFunctions, ColorByName)
{
    struct Case {
        std::string name;
        int result;
        plat::Color color;
    };
    // The sentinel shows that a failed lookup returns 1 and leaves the colour unchanged. Matching
    // is exact: case, a trailing blank and an empty name all fail.
    const plat::Color untouched = 0x123456;
    const Case cases[] = {
        {"clAqua", 0, 0xFFFF00},
        {"clRed", 0, 0x0000FF},
        {"clMaroon", 0, 0x000080},
        {"clYellow", 0, 0x00FFFF},
        {"clBackground", 0, 0x80000001},
        {"clWindow", 0, 0x80000005},
        {"clHightlightText", 0, 0x8000000E},
        {"clBtnHighlight", 0, 0x80000014},
        {"clHighlightText", 1, untouched}, // the table's spelling is the one that counts
        {"clred", 1, untouched},
        {"clRed ", 1, untouched},
        {"", 1, untouched},
    };
    for (const Case& c : cases) {
        plat::Color color = untouched;
        EXPECT_EQ(ColorByName(c.name, color), c.result) << c.name;
        EXPECT_EQ(color, c.color) << c.name;
    }
}

// Every expected font is this base with only the fields a spec should change, so an unintended
// change to any field shows in the comparison.
plat::Font BaseFont()
{
    plat::Font f;
    f.name = "Base";
    f.charset = 1;
    f.color = plat::clBlack;
    f.height = -20;
    f.style = plat::fsUnderline;
    f.pitch = plat::FontPitch::fpDefault;
    return f;
}

TEST(TextFunctions, ParseFontSpec)
{
    using plat::Font;
    struct Case {
        std::string spec;
        std::function<void(Font&)> start;  // changes to the base font before parsing
        std::function<void(Font&)> expect; // changes the spec makes
        // Most cases use a scale of 1.0, so heights given outright are not scaled.
        double pixelScale = 1.0;
    };
    auto none = [](Font&) {};
    // The comma-separated fields by position are charset, name, colour, height, size, style and
    // pitch. A value that is not recognised, such as "SHIFTJIS", "12px" or "fpWide", leaves its
    // field alone. Charset, name, height, style and pitch are trimmed, but colour is not, so "
    // clRed" fails. In the first case %150 of -20 gives -30.
    const Case cases[] = {
        {",Arial,,%150,,fsBold+fsItalic", none,
         [](Font& f) {
             f.name = "Arial";
             f.height = -30;
             f.style = plat::fsBold | plat::fsItalic;
         }},
        {"SHIFTJIS_CHARSET", none, [](Font& f) { f.charset = 128; }},
        {"  RUSSIAN_CHARSET \t", none, [](Font& f) { f.charset = 204; }},
        {"SHIFTJIS", none, none},
        {"OEM_CHARSET,", none, [](Font& f) { f.charset = 255; }},
        {"", none, none},
        {",   ", none, none},
        {",  Noto Sans", none, [](Font& f) { f.name = "Noto Sans"; }},
        {",,clRed", none, [](Font& f) { f.color = plat::clRed; }},
        {",,clBtnFace", none, [](Font& f) { f.color = plat::clBtnFace; }},
        {",, clRed", none, none},
        {",,clNoSuchColour", none, none},
        // Heights: "%N" keeps the sign of the height and gives at least 1.
        {",,,%1", [](Font& f) { f.height = 12; }, [](Font& f) { f.height = 1; }},
        {",,,%1", none, [](Font& f) { f.height = -1; }},
        {",,,%50", [](Font& f) { f.height = -17; }, [](Font& f) { f.height = -8; }},
        {",,,%0", none, [](Font& f) { f.height = -1; }},
        {",,,%99999999999999999999", none, [](Font& f) { f.height = -INT_MAX; }},
        // Found by fuzzing: a large height times a large percentage left the
        // 64-bit range before it was clamped.
        {",,,%9999999999999", [](Font& f) { f.height = 128000289; }, [](Font& f) { f.height = INT_MAX; }},
        {",,,2147483647,%9999999999999", none, [](Font& f) { f.height = INT_MAX; }},
        {",,,-17", none, [](Font& f) { f.height = -17; }},
        {",,, 12 ", none, [](Font& f) { f.height = 12; }},
        {",,,0", none, none},
        {",,,abc", none, none},
        {",,,12px", none, none},
        {",,,%", none, none},
        {",,,%-50", none, none},
        // Sizes are points at the font's 96 pixels per inch.
        {",,,,10", none, [](Font& f) { f.height = -13; }},
        {",,,,%200", none, [](Font& f) { f.height = -40; }},
        {",,,-17,12", none, [](Font& f) { f.height = -16; }},
        {",,,,0", none, none},
        // Styles: the first recognised name clears the set.
        {",,,,,fsNone+fsBold", none, [](Font& f) { f.style = plat::fsBold; }},
        {",,,,,fsNone", none, none},
        {",,,,, fsItalic + fsStrikeOut ", none, [](Font& f) { f.style = plat::fsItalic | plat::fsStrikeOut; }},
        {",,,,,fsBoldx", none, none},
        {",,,,,,fpFixed", none, [](Font& f) { f.pitch = plat::FontPitch::fpFixed; }},
        {",,,,,,fpVariable  ", none, [](Font& f) { f.pitch = plat::FontPitch::fpVariable; }},
        {",,,,,,fpWide", none, none},
        {"DEFAULT_CHARSET,,clWindowText,-17,,,", [](Font& f) { f.charset = 128; },
         [](Font& f) {
             f.charset = 1;
             f.color = plat::clWindowText;
             f.height = -17;
         }},
        // A height or size given outright is put on the device by the pixel
        // scale, which may turn a character height into a cell height; a
        // percentage of the present height is not scaled again.
        {",,,-15", none, [](Font& f) { f.height = -188; }, 12.5},
        {",,,,10", none, [](Font& f) { f.height = -163; }, 12.5},
        {",,,-15", none, [](Font& f) { f.height = 30; }, -2.0},
        // To the nearest pixel, not down: -81.25 is -81.
        {",,,-13", none, [](Font& f) { f.height = -81; }, 6.25},
        {",,,-1", none, [](Font& f) { f.height = -1; }, 0.1},
        {",,,%150", none, [](Font& f) { f.height = -30; }, 12.5},
        {",,,,%200", none, [](Font& f) { f.height = -40; }, 12.5},
    };
    // The start hook edits the base font, the expected font copies that result and applies the
    // expected changes, and then the whole font is compared after parsing.
    for (const Case& c : cases) {
        Font font = BaseFont();
        c.start(font);
        Font expected = font;
        c.expect(expected);
        ParseFontSpec(c.spec, font, c.pixelScale);
        EXPECT_EQ(font, expected) << '[' << c.spec << "] name=" << font.name << " charset=" << font.charset
                                  << " color=" << font.color << " height=" << font.height
                                  << " style=" << font.style;
    }
}

// At 96 ppi, SetSize(12) gives 12×96/72 = 16 pixels, stored negative. Size() converts back, and a
// positive height of 20 at 600 ppi gives 20×72/600 = 2.4, returned as -2.
TEST(TextFunctions, FontSizeFollowsPixelsPerInch)
{
    plat::Font f;
    f.pixelsPerInch = 96;
    f.SetSize(12);
    EXPECT_EQ(f.height, -16);
    EXPECT_EQ(f.Size(), 12);
    f.pixelsPerInch = 600;
    f.SetSize(10);
    EXPECT_EQ(f.height, -83); // 10 x 600 / 72 = 83.3
    EXPECT_EQ(f.Size(), 10);
    f.height = 20; // a cell height gives a negative size
    EXPECT_EQ(f.Size(), -2);
}

// Every field is copied except pixelsPerInch, and the height -20 is copied without rescaling.
TEST(TextFunctions, AssignFontKeepsTheTargetsResolution)
{
    plat::Font source = BaseFont();
    source.style = plat::fsBold;
    source.pitch = plat::FontPitch::fpFixed;
    source.charset = 204;
    plat::Font target;
    target.pixelsPerInch = 600;
    AssignFont(&target, &source);
    plat::Font expected = source;
    expected.pixelsPerInch = 600;
    EXPECT_EQ(target, expected);
    EXPECT_EQ(target.height, -20);

    // A null on either side, or assigning to itself, must leave the target exactly as it was.
    plat::Font before = target;
    AssignFont(&target, nullptr);
    AssignFont(nullptr, &source);
    AssignFont(&target, &target);
    EXPECT_EQ(target, before);
}

// A canvas whose text is 10 pixels a byte wide and 7 pixels high.
class FixedCanvas : public plat::Canvas {
public:
    FixedCanvas() : Canvas(96) {}
    // Records every string measured, so a test can see how the text was split into lines.
    plat::Size TextExtent(std::string_view text) override
    {
        measured.emplace_back(text);
        return {static_cast<int>(text.size()) * 10, 7};
    }
    std::vector<std::string> measured;
};

TEST(TextFunctions, MultiLineTextExtent)
{
    struct Case {
        std::string text;
        plat::Size size;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {0, 7}, {""}},
        {"abc", {30, 7}, {"abc"}},
        {"ab\ncde\nf", {30, 21}, {"ab", "cde", "f"}},
        {"ab\n", {20, 14}, {"ab", ""}},
        {"\n\n", {0, 21}, {"", "", ""}},
    };
    for (const Case& c : cases) {
        FixedCanvas canvas;
        EXPECT_EQ(MultiLineTextExtent(canvas, c.text), c.size) << c.text;
        EXPECT_EQ(canvas.measured, c.lines) << c.text;
    }
}

// Rect values read as left, top, right, bottom. The default work area is 800 by 600 at the origin,
// and the position setters write straight into the public fields the test reads.
class FakeControl : public plat::PlacedControl {
public:
    FakeControl(int l, int t, int w, int h, plat::Rect area = {0, 0, 800, 600})
        : left(l), top(t), width(w), height(h), area(area) {}
    int Left() const override { return left; }
    int Top() const override { return top; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    void SetLeft(int l) override { left = l; }
    void SetTop(int t) override { top = t; }
    plat::Rect WorkArea() const override { return area; }
    int left, top, width, height;
    plat::Rect area;
};

TEST(TextFunctions, KeepInWorkAreaAndCenterControl)
{
    struct Case {
        const char* what;
        FakeControl control;
        plat::Point expected;
    };
    const plat::Rect offset{100, 50, 900, 650};
    // The right and bottom edges are pulled inside first, then the left and top. For 750 + 100 >
    // 800, left becomes 700. A control larger than the area therefore ends at the area's top-left
    // corner.
    const Case keep[] = {
        {"inside stays", {10, 20, 100, 100}, {10, 20}},
        {"beyond right", {750, 20, 100, 100}, {700, 20}},
        {"touching right edge", {700, 500, 100, 100}, {700, 500}},
        {"beyond bottom", {10, 550, 100, 100}, {10, 500}},
        {"before left and top", {-30, -5, 100, 100}, {0, 0}},
        {"wider and taller than the area", {300, 200, 1000, 700}, {0, 0}},
        {"area not at the origin", {0, 0, 100, 100, offset}, {100, 50}},
        {"beyond the offset area", {850, 640, 100, 100, offset}, {800, 550}},
    };
    for (const Case& c : keep) {
        FakeControl control = c.control;
        KeepInWorkArea(control);
        EXPECT_EQ((plat::Point{control.left, control.top}), c.expected) << c.what;
    }

    FakeControl owner(100, 100, 400, 300);
    FakeControl dialog(0, 0, 200, 100);
    // Left is 100 + (400 - 200)/2 = 200, and top is 100 + (300 - 100)/2 = 200.
    CenterControl(dialog, owner);
    EXPECT_EQ((plat::Point{dialog.left, dialog.top}), (plat::Point{200, 200}));

    // (100 - 201) / 2 truncates toward zero: -50.
    FakeControl small(300, 300, 100, 100);
    FakeControl wide(0, 0, 201, 101);
    // Top is 300 + (100 - 101)/2, which truncates to 300 + 0.
    CenterControl(wide, small);
    EXPECT_EQ((plat::Point{wide.left, wide.top}), (plat::Point{250, 300}));

    // Centred over an owner near the corner, then kept in the work area.
    FakeControl corner(-50, 560, 100, 100);
    // Left is -50 + (100 - 200)/2 = -100, which clamps to 0. Top is 560 + 0, and 560 + 100 > 600
    // pulls it back to 500.
    CenterControl(dialog, corner);
    EXPECT_EQ((plat::Point{dialog.left, dialog.top}), (plat::Point{0, 500}));
}

} // namespace
