// Numbers, durations, hexadecimal digits, bit fields, flag letters and
// plain texts, with the shared operations and model queries.
#include "cells/CellPopups.h"
#include "cells/HandlerSupport.h"
#include "cells/ValueHandlers.h"
#include "core/CellNames.h"
#include "core/EventIds.h"
#include "core/cmcEvMan.h"
#include "core/cmcGTex.h"
#include "model/ImageBytes.h"
#include "model/TableAccess.h"
#include "model/datCh.h"
#include "model/indEnviron.h"
#include "model/indMain.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Offset in the image where bank names begin; BankNameText reads bank b from kBankNames + 12 * b.
constexpr int kBankNames = 177448;  // 12 bytes per bank
constexpr int kBankNameLength = 12;
// Stripped typed text is cut to this many characters before it is parsed, so "1234567890" is read
// as 123456789.
constexpr int kMaxTypedNumber = 9;  // characters of a typed number that count

// Plain repeated multiplication; any n of 0 or below gives 1, and callers keep n within 0..9 so
// the result fits.
int64_t Pow10(int n)
{
    int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// The nearest multiple of the step, halves away from zero.
int64_t NearestMultiple(int64_t n, int64_t step)
{
    // Works on the magnitude so both signs round alike: n = 7, step = 2 gives (14 + 2) / 4 * 2 =
    // 8; n = -8, step = 5 gives (16 + 5) / 10 * 5 = 10, returned as -10.
    const int64_t magnitude = (2 * (n < 0 ? -n : n) + step) / (2 * step) * step;
    return n < 0 ? -magnitude : magnitude;
}

// Removes up to `trim` characters from the end while the last is '0' or
// '.'; removing the '.' ends it.
std::string TrimZeros(std::string text, int trim)
{
    // With "  2.000" and trim 4, three zeros go and then the '.', giving "  2"; with trim 3 the
    // result is "  2.", and "  1.500" with trim 3 becomes "  1.5".
    for (int i = 0; i < trim && !text.empty(); ++i) {
        const char last = text.back();
        if (last != '0' && last != '.') break;
        text.pop_back();
        if (last == '.') break;
    }
    return text;
}

// Only digits and o/f letters are looked at, so "Off" and "of" match, while "10 off" does not
// because '1' comes first; EditTime reads a match as zero.
bool BeginsWithOf(std::string_view typed)
{
    // The letters o and f among the digits and letters o/f of the text.
    std::string letters;
    for (char c : typed)
        if ((c >= '0' && c <= '9') || c == 'o' || c == 'O' || c == 'f' || c == 'F') letters.push_back(c);
    return letters.size() >= 2 && (letters[0] == 'o' || letters[0] == 'O') && (letters[1] == 'f' || letters[1] == 'F');
}

// Any character that is not a hexadecimal digit gives -1, which callers use as the rejection test.
int HexValue(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Steps within min..max, wrapping past the ends.
int WrapStep(int value, int n, int min, int max)
{
    // The sum is taken in 64 bits so value + n cannot overflow; passing max lands exactly on min
    // and the reverse, e.g. 0..9 steps 9 to 0 and 0 back to 9.
    int64_t v = int64_t(value) + n;
    if (v > max) v = min;
    if (v < min) v = max;
    return int(v);
}

}  // namespace

// ---- Numbers ----

int EditNumber(cmcCellCapsule* cap, int& value, int width, int min, int max, bool noZeros, CellExecResult& result)
{
    // The text is rebuilt on each call, so it always shows the current value; noZeros passes width
    // 0 (7 shows "7"), otherwise 7 at width 3 shows "007", with the width clamped to 0..32 to fit
    // the buffer.
    auto text = [&] {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, noZeros ? "%*d" : "%0*d", noZeros ? 0 : std::clamp(width, 0, 32), value);
        return std::string(buffer);
    };
    if (min > max) {
        // An inverted range takes no input: the value is shown, not stepped.
        ShowText(cap, text());
        return 0;
    }
    int changed = 0;
    // Typed text counts only when it holds a digit; a parsed number outside min..max is ignored
    // rather than clamped, leaving the value and a result of 0.
    if (cap->Phase == cpEditText && StripToDigitsAnd(cap->EditText, "") != "") {
        const int n = ParseDecimal(cap->EditText);
        if (n >= min && n <= max) {
            value = n;
            changed = 1;
        }
    }
    ShowText(cap, text());
    // Cells off the grid take typed input only; keys are handled only for grid cells.
    if (!OnGrid(cap)) return changed;
    const int key = cap->Key;
    // Space steps up and Backspace steps down, wrapping at the ends, and this path always reports
    // a change.
    if (key == cellkey::Space || key == cellkey::Backspace) {
        value = WrapStep(value, key == cellkey::Space ? 1 : -1, min, max);
        ShowText(cap, text());
        return 1;
    }
    // Enter opens the editor on the trimmed shown text with all of it selected; a digit, or '-'
    // when negatives are in range, starts an edit that begins with that key.
    if (key == cellkey::Enter) StartEditWith(cap, Trimmed(cap->Text), 0, int(Trimmed(cap->Text).size()), result);
    else if (IsDigitKey(key) || (key == '-' && min < 0)) StartEditTyped(cap, key, result);
    return changed;
}

int EditIntValue(cmcCellCapsule* cap, int& value, int min, int max, int offset, int step, const char* fixedText,
                 bool clamp, bool stopAtEnds, CellExecResult& result)
{
    // Forcing a step of at least 1 keeps the divisions by step below from dividing by zero.
    if (step < 1) step = 1;
    // The offset moves only what is shown and typed: stored 0 with offset 1 shows "1"; a fixed
    // text replaces the number entirely.
    auto text = [&] { return fixedText ? std::string(fixedText) : std::to_string(int64_t(value) + offset); };
    if (min > max) {
        // The range taken from other settings is inverted: nothing can be
        // entered, and nothing is stored.
        ShowText(cap, text());
        return 0;
    }
    int changed = 0;
    if (cap->Phase == cpEditText) {
        const std::string typed = cap->EditText;
        if (StripToDigitsAnd(typed, ".") != "") {
            // The typed number is rounded by ParseDecimal and the offset removed ("5" with offset
            // 1 stores 4); with step 5, 12 becomes 10 and 13 becomes 15, and out-of-range input is
            // clamped here, unlike in EditNumber.
            int64_t n = int64_t(ParseDecimal(typed)) - offset;
            if (step != 1) n = NearestMultiple(n, step);
            value = int(std::clamp<int64_t>(n, min, max));
            changed = 1;
        }
    }
    // A stored value outside the range is corrected; only input makes the
    // correction a change (drawing writes nothing).
    if (clamp && ClampToRange(min, max, value) && HasInput(cap)) changed = 1;
    ShowText(cap, text());
    if (OnGrid(cap)) {
        const int key = cap->Key;
        if (key == cellkey::Space || key == cellkey::Backspace) {
            // The step is taken in 64 bits; past an end it stops or wraps, then truncates toward
            // zero to a multiple: range 0..100, step 5, value 7 and Space give 12, then 10.
            int64_t v = int64_t(value) + (key == cellkey::Space ? step : -step);
            if (v < min) v = stopAtEnds ? min : max;
            if (v > max) v = stopAtEnds ? max : min;
            v = v / step * step;
            value = int(v);
            ShowText(cap, text());
            changed = 1;
        } else if (key == cellkey::Enter) {
            StartEdit(cap, result);
        } else if (IsDigitKey(key) || (key == '-' && min < 0)) {
            StartEditTyped(cap, key, result);
        }
    }
    // Checked again after the keys because the truncation can leave the range: with min 3 and step
    // 5, stopping at 3 truncates to 0, which this brings back to 3 when clamp is set.
    if (clamp && ClampToRange(min, max, value) && HasInput(cap)) changed = 1;
    return changed;
}

int EditIntWrap(cmcCellCapsule* cap, int& value, int min, int max, CellExecResult& result)
{
    // No offset, step 1 and no clamping; the two wrappers differ only in wrapping at the ends
    // versus stopping there.
    return EditIntValue(cap, value, min, max, 0, 1, nullptr, false, false, result);
}

int EditIntClamp(cmcCellCapsule* cap, int& value, int min, int max, CellExecResult& result)
{
    return EditIntValue(cap, value, min, max, 0, 1, nullptr, false, true, result);
}

int EditByteValue(cmcCellCapsule* cap, uint8_t& value, int min, int max, CellExecResult& result)
{
    return EditByteValueEx(cap, value, min, max, 0, 1, nullptr, false, result);
}

int EditByteValueEx(cmcCellCapsule* cap, uint8_t& value, int min, int max, int offset, int step,
                    const char* fixedText, bool clamp, CellExecResult& result)
{
    // Edits an int copy and writes back only on a change, truncated to 8 bits, so the range passed
    // should lie within 0..255.
    int v = value;
    const int changed = EditIntValue(cap, v, min, max, offset, step, fixedText, clamp, false, result);
    if (changed) value = uint8_t(v);
    return changed;
}

int EditDecimal(cmcCellCapsule* cap, int& value, int storedDecimals, int shownDecimals, double low, double high,
                int step, bool stepsAllowed, int trim, bool blankOnEnter, CellExecResult& result)
{
    // The value is fixed point with s stored decimals (s = 2 stores 12.34 as 1234); at least one
    // decimal is always shown.
    const int s = std::clamp(storedDecimals, 0, 9);
    const int d = std::clamp(shownDecimals, 1, 9);
    if (step < 1) step = 1;
    const double scale = double(Pow10(s));
    // The bounds are converted to stored units once: low 0.5 with s = 2 becomes 50.
    const int64_t lo = std::llround(low * scale);
    const int64_t hi = std::llround(high * scale);
    auto text = [&] {
        // value -1234 with s = 2, d = 3 gives whole 12, remainder 34 and fraction 340, shown as
        // "-12.340"; with s = 3, d = 1, 1234 gives remainder 234 and fraction 2, shown as "  1.2".
        const int64_t magnitude = std::llabs(int64_t(value));
        const int64_t whole = magnitude / Pow10(s);
        const int64_t remainder = magnitude % Pow10(s);
        const int64_t fraction = d >= s ? remainder * Pow10(d - s) : remainder / Pow10(s - d);
        // A negative value keeps its sign, also when its whole part is 0.
        std::string wholeText = std::to_string(whole);
        if (value < 0) wholeText.insert(wholeText.begin(), '-');
        char buffer[64];
        // The whole part is right-aligned to three characters and the fraction zero-padded to d
        // digits before trimming.
        std::snprintf(buffer, sizeof buffer, "%3s.%0*lld", wholeText.c_str(), d, static_cast<long long>(fraction));
        return TrimZeros(buffer, trim);
    };
    if (lo > hi) {
        ShowText(cap, text());
        return 0;
    }
    int changed = 0;
    if (cap->Phase == cpEditText) {
        std::string typed = StripToDigitsAnd(cap->EditText, ".-");
        if (typed.size() > size_t(kMaxTypedNumber)) typed.resize(kMaxTypedNumber);
        if (!typed.empty()) {
            double x = std::strtod(typed.c_str(), nullptr) * scale;
            // The scaled number is held just inside plus or minus 2^30, rounded, truncated to a
            // multiple of step and clamped: s = 1, step 5 and "2.37" give 23.7, 24, 20, shown "
            // 2.0".
            x = std::clamp(x, -1073741824.0 - 2, 1073741824.0 - 2);
            int64_t n = std::llround(x);
            n = n / step * step;
            value = int(std::clamp(n, lo, hi));
            changed = 1;
        }
    }
    ShowText(cap, text());
    if (!OnGrid(cap)) return changed;
    const int key = cap->Key;
    // '.' opens the editor on the shown text with the caret just after its point (or at the end if
    // there is none) and nothing selected.
    if (key == '.') {
        const size_t point = cap->Text.find('.');
        StartEditWith(cap, cap->Text, point == std::string::npos ? int(cap->Text.size()) : int(point) + 1, 0, result);
    } else if (stepsAllowed && (key == cellkey::Space || key == cellkey::Backspace)) {
        // Steps wrap from below lo to hi and above hi to lo, and unlike typed input they are not
        // truncated to a multiple.
        int64_t v = int64_t(value) + (key == cellkey::Space ? step : -step);
        if (v < lo) v = hi;
        if (v > hi) v = lo;
        value = int(v);
        ShowText(cap, text());
        changed = 1;
    } else if (key == cellkey::Enter || (!stepsAllowed && key == cellkey::Space)) {
        if (blankOnEnter) StartEditWith(cap, "", 0, 0, result);
        else StartEdit(cap, result);
    } else if (IsDigitKey(key) || key == '-') {
        // Digits and '-' always start a typed edit, whatever the sign of the lower bound.
        StartEditTyped(cap, key, result);
    }
    return changed;
}

int EditScaledValue(cmcCellCapsule* cap, int& value, int storedDecimals, int shownDecimals, double low,
                    double high, int step, bool stepsAllowed, bool blankOnEnter, CellExecResult& result)
{
    // Trim 0 keeps every shown decimal zero.
    return EditDecimal(cap, value, storedDecimals, shownDecimals, low, high, step, stepsAllowed, 0, blankOnEnter,
                       result);
}

// ---- Durations ----

int EditTime(cmcCellCapsule* cap, int& value, int unitsPerSecond, int min, int max, int offMode, int trim,
             CellExecResult& result)
{
    // Units per second are forced to at least 1 so the divisions below never divide by zero.
    const int u = std::max(unitsPerSecond, 1);
    auto text = [&] {
        // The off text replaces 0 only while drawing (no key) and only when offMode asks for it;
        // while a key is handled the number shows.
        if (cap->Key == 0 && offMode == TimerOffShown && value == 0) return OverlayLine("GI_AppInd_TimerOff");
        char buffer[64];
        // With 10 units per second, value 25 gives 2 seconds and 25 * 1000 / 10 % 1000 = 500,
        // shown "  2.500"; the product is taken in 64 bits.
        std::snprintf(buffer, sizeof buffer, "%3d.%03d", value / u, int(int64_t(value) * 1000 / u % 1000));
        return TrimZeros(buffer, trim);
    };
    if (min > max) {
        ShowText(cap, text());
        return 0;
    }
    int changed = 0;
    if (cap->Phase == cpEditText) {
        // Text beginning with "of", such as "off", stores 0 whatever else it holds.
        if (BeginsWithOf(cap->EditText)) {
            value = 0;
            changed = 1;
        } else {
            std::string typed = StripToDigitsAnd(cap->EditText, ".");
            if (typed.size() > size_t(kMaxTypedNumber)) typed.resize(kMaxTypedNumber);
            if (!typed.empty()) {
                // Half a millisecond is added before scaling and truncating, so "1.2" at 100 units
                // gives 120.05 and then 120 rather than a value just below it.
                const double units = (std::strtod(typed.c_str(), nullptr) + 0.0005) * u;
                value = int(std::clamp(units, double(min), double(max)));
                changed = 1;
            }
        }
    }
    ShowText(cap, text());
    if (!OnGrid(cap)) return changed;
    const int key = cap->Key;
    if (key == cellkey::Space || key == cellkey::Backspace) {
        value = WrapStep(value, key == cellkey::Space ? 1 : -1, min, max);
        ShowText(cap, text());
        changed = 1;
    } else if (key == cellkey::Enter) {
        StartEdit(cap, result);
    } else if (IsDigitKey(key) || key == '.' || key == 'o' || key == 'O') {
        // 'o' and 'O' start an edit so that "off" can be typed.
        StartEditTyped(cap, key, result);
    }
    return changed;
}

int EditTimeByte(cmcCellCapsule* cap, uint8_t& value, int unitsPerSecond, int offMode, CellExecResult& result)
{
    // The full byte range 0..255 is allowed.
    return EditTimeByteEx(cap, value, unitsPerSecond, 0, 255, offMode, result);
}

int EditTimeByteEx(cmcCellCapsule* cap, uint8_t& value, int unitsPerSecond, int min, int max, int offMode,
                   CellExecResult& result)
{
    int v = value;
    // Trim 0 keeps all three shown decimals.
    const int changed = EditTime(cap, v, unitsPerSecond, min, max, offMode, 0, result);
    if (changed) value = uint8_t(v);
    return changed;
}

int EditMinSec(cmcCellCapsule* cap, int& value, int minSeconds, int maxSeconds, int secondsPerStep, int offMode,
               CellExecResult& result)
{
    // The value counts steps of c seconds: with c = 15 a minute holds 4 steps, and bounds of
    // 0..3600 seconds become 0..240 steps.
    const int c = std::clamp(secondsPerStep, 1, 60);
    const int perMinute = 60 / c;
    const int lo = minSeconds / c, hi = maxSeconds / c;
    auto text = [&] {
        if (cap->Key == 0 && offMode == TimerOffShown && value == 0) return OverlayLine("GI_AppInd_TimerOff");
        char buffer[64];
        // Value 9 with c = 15 gives 9 / 4 = 2 minutes and 15 * (9 % 4) = 15 seconds, shown "
        // 2:15".
        std::snprintf(buffer, sizeof buffer, "%2d:%02d", value / perMinute, c * (value % perMinute));
        return std::string(buffer);
    };
    if (lo > hi) {
        ShowText(cap, text());
        return 0;
    }
    int changed = 0;
    if (cap->Phase == cpEditText) {
        const std::string typed = StripToDigitsAnd(cap->EditText, ":");
        // After keeping digits and ':' the text must be 1 to 6 characters; a longer text is
        // ignored.
        if (!typed.empty() && typed.size() <= 6) {  // "mmm:ss"
            const size_t colon = typed.find(':');
            const std::string minutesText = typed.substr(0, colon);
            // Without a colon the whole text is minutes, so "5" means 5:00; an empty part reads as
            // 0.
            const std::string secondsText = colon == std::string::npos ? "" : typed.substr(colon + 1);
            const long minutes = std::strtol(minutesText.c_str(), nullptr, 10);
            const long seconds = std::strtol(secondsText.c_str(), nullptr, 10);
            long v = seconds / c + minutes * perMinute;
            // Seconds round to the nearest step, halves up: "1:08" with c = 15 gives 0 + 4,
            // remainder 8, 16 >= 15, so 5 steps, shown " 1:15".
            if (2 * (seconds % c) >= c) ++v;
            value = int(std::clamp<long>(v, lo, hi));
            changed = 1;
        }
    }
    ShowText(cap, text());
    if (!OnGrid(cap)) return changed;
    const int key = cap->Key;
    if (key == cellkey::Space || key == cellkey::Backspace) {
        // Stepping moves one step and wraps within the step bounds lo..hi, not the bounds in
        // seconds.
        value = WrapStep(value, key == cellkey::Space ? 1 : -1, lo, hi);
        ShowText(cap, text());
        changed = 1;
    } else if (key == cellkey::Enter) {
        StartEdit(cap, result);
    } else if (IsDigitKey(key) || key == ':') {
        StartEditTyped(cap, key, result);
    }
    return changed;
}

// ---- Hexadecimal ----

int EditHexNumber(cmcCellCapsule* cap, int& value, int min, int max, int digits, CellExecResult& result)
{
    // The value is shown as unsigned upper-case hexadecimal padded to 1..8 digits, e.g. 255 with 4
    // digits shows "00FF".
    const int width = std::clamp(digits, 1, 8);
    auto text = [&] {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%0*X", width, unsigned(value));
        return std::string(buffer);
    };
    if (min > max) {
        ShowText(cap, text());
        return 0;
    }
    int changed = 0;
    if (cap->Phase == cpEditText) {
        std::string typed = Trimmed(cap->EditText);
        // The trimmed text is cut to one more than the digit count, and every remaining character
        // must be a hexadecimal digit or the input is ignored; the parsed number is then clamped
        // into min..max.
        if (typed.size() > size_t(width + 1)) typed.resize(size_t(width + 1));
        if (!typed.empty() && std::all_of(typed.begin(), typed.end(), [](char ch) { return HexValue(ch) >= 0; })) {
            const long long n = std::strtoll(typed.c_str(), nullptr, 16);
            value = int(std::clamp<long long>(n, min, max));
            changed = 1;
        }
    }
    ShowText(cap, text());
    if (!OnGrid(cap)) return changed;
    // Hexadecimal values are typed, never stepped: Space and Backspace edit.
    const int key = cap->Key;
    if (key == cellkey::Enter || key == cellkey::Space || key == cellkey::Backspace) StartEdit(cap, result);
    else if (IsHexDigitKey(key)) StartEditTyped(cap, key, result);
    return changed;
}

int EditHexDigit(cmcCellCapsule* cap, int& value, bool fAllowed, CellExecResult& result)
{
    // F counts only when fAllowed, so otherwise the digits run 0..14.
    const int highest = fAllowed ? 15 : 14;
    int changed = 0;
    if (cap->Phase == cpEditText) {
        // Only the first character of the editor text is read, and a digit beyond the highest
        // leaves the value as it was.
        const int digit = cap->EditText.empty() ? -1 : HexValue(static_cast<unsigned char>(cap->EditText[0]));
        if (digit >= 0 && digit <= highest) value = digit;
        changed = 1;
    }
    // The one digit is selected; a value outside 0..15 shows as an empty text.
    cap->Text = value >= 0 && value <= 15 ? std::string(1, "0123456789ABCDEF"[value]) : std::string();
    cap->SelStart = 0;
    cap->SelLength = 1;
    if (!OnGrid(cap)) return changed;
    const int key = cap->Key;
    if (key == cellkey::Enter || key == cellkey::Space || key == cellkey::Backspace) StartEdit(cap, result);
    else if (IsHexDigitKey(key) && HexValue(key) <= highest) StartEditTyped(cap, key, result);
    return changed;
}

namespace {

// n hexadecimal digits typed into the editor: kept digits (and letters when
// allowed), padded with '0' on the left and cut to n.
std::string TypedDigits(const std::string& typed, int n, bool lettersAllowed)
{
    // "1a2" with n = 4 and no letters keeps "12" and pads it to "0012"; "12345" with n = 4 keeps
    // the first four, "1234".
    std::string kept;
    for (char c : typed) {
        const int v = HexValue(static_cast<unsigned char>(c));
        if (v >= 0 && (v < 10 || lettersAllowed)) kept.push_back(c);
    }
    if (int(kept.size()) < n) kept.insert(0, size_t(n) - kept.size(), '0');
    kept.resize(size_t(n));
    return kept;
}

void HexDigitKeys(cmcCellCapsule* cap, bool lettersAllowed, CellExecResult& result)
{
    if (!OnGrid(cap)) return;
    const int key = cap->Key;
    // Enter, Space and Backspace open the editor; digits, and hexadecimal letters when allowed,
    // start an edit with that key.
    if (key == cellkey::Enter || key == cellkey::Space || key == cellkey::Backspace) StartEdit(cap, result);
    else if (IsDigitKey(key) || (lettersAllowed && IsHexDigitKey(key))) StartEditTyped(cap, key, result);
}

}  // namespace

int EditHexDigits(cmcCellCapsule* cap, int& value, int n, bool lettersAllowed, CellExecResult& result)
{
    // At most 8 digits, so the result fits 32 bits.
    n = std::clamp(n, 1, 8);
    int changed = 0;
    if (cap->Phase == cpEditText) {
        uint32_t v = 0;
        // Digits accumulate most significant first: "00FF" gives 255.
        for (char c : TypedDigits(cap->EditText, n, lettersAllowed)) v = v * 16 + uint32_t(HexValue(static_cast<unsigned char>(c)));
        value = int(v);
        changed = 1;
    }
    std::string text;
    // Exactly n digits from the low n nibbles are shown, most significant first: 0x1234 with n = 2
    // shows "34".
    for (int i = n - 1; i >= 0; --i) text.push_back("0123456789ABCDEF"[(uint32_t(value) >> (4 * i)) & 0xF]);
    ShowText(cap, text);
    // The key test takes letters whatever the digits may hold.
    HexDigitKeys(cap, true, result);
    return changed;
}

// digits holds n separate values, one per shown character; it must have n entries, and only the
// low four bits of each are shown.
int EditDigitString(cmcCellCapsule* cap, int* digits, int n, bool lettersAllowed, CellExecResult& result)
{
    int changed = 0;
    if (cap->Phase == cpEditText) {
        const std::string typed = TypedDigits(cap->EditText, n, lettersAllowed);
        for (int i = 0; i < n; ++i) digits[i] = HexValue(static_cast<unsigned char>(typed[size_t(i)]));
        changed = 1;
    }
    std::string text;
    for (int i = 0; i < n; ++i) text.push_back("0123456789ABCDEF"[digits[i] & 0xF]);
    ShowText(cap, text);
    HexDigitKeys(cap, lettersAllowed, result);
    return changed;
}

// ---- Bits, letters and texts ----

int EditBitField(cmcCellCapsule* cap, int& value, int first, int last, int style, const std::string& sheetKey,
                 CellExecResult& result)
{
    // Items run from first to last, held to 1..25 of them.
    const int count = std::clamp(last - first + 1, 1, 25);
    // Items are most significant bit first; the bit editor's mask holds item
    // i at bit 25 - i.
    const int shift = count <= 8 ? 18 : 26 - count;
    // For 4 items, item 0 sits at bit 7 and shift 18 moves it to bit 25; for 12 items it sits at
    // bit 11 and shift 14 moves it to bit 25.
    auto bitOf = [count](int item) { return count <= 8 ? 7 - item : count - 1 - item; };
    // Up to 8 items use the top bits of a byte (3 items give 0xE0); more items use the low count
    // bits.
    const uint32_t all = count <= 8 ? (0xFFu << (8 - count)) & 0xFFu : (1u << count) - 1;
    uint32_t v = uint32_t(value) & (count <= 8 ? 0xFFu : (1u << count) - 1);
    int changed = 0;
    auto toggle = [&](int item) {
        if (item < 0 || item >= count) return;
        v ^= 1u << bitOf(item);
        changed = 1;
    };

    if (cap->Phase == cpPicked) {
        // The bit editor returns its mask as decimal text; shifting it down undoes the shift used
        // when the editor was opened.
        const uint32_t mask = uint32_t(std::strtoul(cap->EditText.c_str(), nullptr, 10));
        v = (mask >> shift) & (count <= 8 ? 0xFFu : (1u << count) - 1);
        changed = 1;
    }
    const int key = cap->Key;
    const bool letter = (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
    // A digit key toggles the item of that number (first 1, key '3' toggles item 2); 'Z' toggles
    // item 17 - first, and '0' item 10 - first outside the letter style.
    if (IsDigitKey(key) && key - '0' >= first && key - '0' <= last) {
        toggle(key - '0' - first);
    } else if (key == 'z' || key == 'Z') {
        toggle(17 - first);
    } else if (style != BitsAsLetters && key == '0') {
        toggle(10 - first);
    } else if (style == BitsAsLetters && letter) {
        // Letters count on from 10 ('a' is 10, 'b' 11), and the code must lie within first..last -
        // 1.
        const int code = 10 + ((key | 0x20) - 'a');
        if (code >= first && code <= last - 1) toggle(code - first);
    } else if (key == cellkey::Space) {
        // Space clears every item if any is set, else sets them all; Backspace inverts them all.
        v = (v & all) ? 0 : all;
        changed = 1;
    } else if (key == cellkey::Backspace) {
        v ^= all;
        changed = 1;
    } else if (key == cellkey::Enter) {
        // Enter opens the bit editor on the shifted bits and marks the popup open; the new mask
        // comes back through a later picked phase.
        if (indCellPopups* popups = CellPopups();
            popups && popups->OpenBitEditor(*cap, v << shift, first, last, style, 1, sheetKey))
            result = erPopupOpened;
    }
    // Clears bits outside the items, such as the unused low bits of a byte field.
    v &= all;
    value = int(v);

    std::string text;
    for (int i = 0; i < count; ++i) {
        // One character per item: '_' when clear, 'Z' for item 16, otherwise its digit, with item
        // 9 shown as '0', or in the letter style digits up to 9 and then letters from 'A'; a
        // newline ends the text.
        if (!((v >> bitOf(i)) & 1)) {
            text.push_back('_');
        } else if (i == 16) {
            text.push_back('Z');
        } else if (style == BitsAsLetters) {
            text.push_back(i < 10 - first ? char('0' + first + i) : char('A' + first + i - 10));
        } else {
            text.push_back(i == 9 ? '0' : char('0' + first + i));
        }
    }
    text.push_back('\n');
    cap->Text = text;
    // After a hexadecimal key the caret goes to the end, otherwise to the start.
    cap->SelStart = IsHexDigitKey(key) ? int(text.size()) : 0;
    cap->SelLength = 1;
    return changed;
}

int EditUserSetBit(cmcCellCapsule* cap, uint8_t* bytes, int length, int bit, CellExecResult& result)
{
    // Bits are numbered from the top of each byte: bit 10 is byte 1, mask 1 << 5 = 0x20; a bit
    // outside the bytes leaves them and returns 0.
    if (bit < 0 || bit / 8 >= length) return 0;
    uint8_t& byte = bytes[bit / 8];
    const int mask = 1 << (7 - bit % 8);
    int v = (byte & mask) ? 1 : 0;
    // The list offers the bit as entry 0 or 1, and the byte is rewritten only when the choice
    // changed it.
    const int changed = ChooseFromList(cap, "GI_Sheet_Sel_UserSetEnable", v, result);
    if (changed) byte = uint8_t(v ? (byte | mask) : (byte & ~mask));
    return changed;
}

int EditFlagLetters(cmcCellCapsule* cap, const std::string& key, uint8_t& flags0, uint8_t& flags1,
                    CellExecResult& result)
{
    int entry = 0;
    if (PickedFrom(cap, Flex0, entry)) {
        // Entries 3 and 4 set one of 0x04 and 0x08 and clear the other; 7 sets H; 8 clears 0x10
        // and sets 0x20 only if 0x10 was set; any other entry changes nothing and returns 0.
        switch (entry) {
        case 1: flags0 |= 0x01; break;
        case 2: flags0 |= 0x02; break;
        case 3: flags0 = uint8_t((flags0 | 0x04) & ~0x08); break;
        case 4: flags0 = uint8_t((flags0 & ~0x04) | 0x08); break;
        case 5: flags0 ^= 0x10; break;
        case 6: flags0 ^= 0x20; break;
        case 7: flags1 = uint8_t((flags1 | 0x10) & ~0x20); break;
        case 8:
            if (flags1 & 0x10) flags1 = uint8_t((flags1 & ~0x10) | 0x20);
            else flags1 &= uint8_t(~0x10);
            break;
        default: return 0;
        }
        // After a change the bank nodes and sheet titles are told to refresh, when an event
        // manager exists.
        if (g_EvMan) {
            g_EvMan->Post(ev::UpdateBankNodes, 0, 0);
            g_EvMan->Post(ev::RefreshSheetTitles, 0, 0);
        }
        return 1;
    }
    // A cell with a parent draws nothing and takes no keys.
    if (cap->Parent) return 0;
    std::string text;
    // A, B, E and H are shown; E only when 0x04 is set without 0x08, and H only when 0x10 is set
    // without 0x20.
    if (flags0 & 0x01) text += 'A';
    if (flags0 & 0x02) text += 'B';
    if ((flags0 & 0x04) && !(flags0 & 0x08)) text += 'E';
    if ((flags1 & 0x10) && !(flags1 & 0x20)) text += 'H';
    ShowText(cap, text);
    // Enter opens the choice list and returns 0; the change arrives through PickedFrom on a later
    // call.
    if (OnGrid(cap) && cap->Key == cellkey::Enter) OpenChoiceList(cap, Flex0, 0, key, result);
    return 0;
}

namespace {

bool IsPrintableByte(unsigned char c) { return c >= 32 && c <= 126; }

// The editing keys of a fixed-length text cell.
void TextKeys(cmcCellCapsule* cap, CellExecResult& result)
{
    if (!OnGrid(cap)) return;
    const int key = cap->Key;
    if (key == cellkey::Enter || key == cellkey::Space || key == cellkey::Backspace) StartEdit(cap, result);
    else if (IsPrintableKey(key)) StartEditTyped(cap, key, result);
}

}  // namespace

int EditPlainText(cmcCellCapsule* cap, char* bytes, int length, CellExecResult& result)
{
    int changed = 0;
    if (cap->Phase == cpEditText || cap->Phase == cpPicked) {
        for (int i = 0; i < length; ++i) {
            // The editor text fills exactly length bytes: a longer text is cut, a shorter one
            // padded with spaces, and unprintable characters become spaces.
            const unsigned char c = i < int(cap->EditText.size()) ? static_cast<unsigned char>(cap->EditText[size_t(i)]) : ' ';
            bytes[i] = IsPrintableByte(c) ? char(c) : ' ';
        }
        changed = 1;
    }
    std::string text;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        text.push_back(IsPrintableByte(c) ? char(c) : ' ');
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    ShowText(cap, text);
    TextKeys(cap, result);
    return changed;
}

int EditPassword(cmcCellCapsule* cap, char* bytes, int length, CellExecResult& result)
{
    int changed = 0;
    if (cap->Phase == cpEditText || cap->Phase == cpPicked) {
        for (int i = 0; i < length; ++i) {
            unsigned char c = i < int(cap->EditText.size()) ? static_cast<unsigned char>(cap->EditText[size_t(i)]) : 0;
            // Upper-case letters are stored as lower case; a space, an unprintable character or a
            // missing position is stored as NUL.
            if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
            bytes[i] = c > 32 && c <= 126 ? char(c) : '\0';
        }
        changed = 1;
    }
    std::string text;
    // Shown only up to the first NUL, so a space typed in the middle ends the shown text there.
    for (int i = 0; i < length && bytes[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        text.push_back(IsPrintableByte(c) ? char(c) : ' ');
    }
    ShowText(cap, text);
    TextKeys(cap, result);
    return changed;
}

// ---- Shared operations ----

int ClampToRange(int min, int max, int& value)
{
    // Returns 1 only when the value was moved to an end.
    if (value < min) {
        value = min;
        return 1;
    }
    if (value > max) {
        value = max;
        return 1;
    }
    return 0;
}

int ParseDecimal(std::string_view text)
{
    // Keeps digits, '.' and '-', cuts to nine characters and rounds halves away from zero: "12.5
    // kHz" gives 13, "-2.5" gives -3, and text without digits gives 0.
    std::string kept = StripToDigitsAnd(text, ".-");
    if (kept.size() > size_t(kMaxTypedNumber)) kept.resize(kMaxTypedNumber);
    const double x = std::strtod(kept.c_str(), nullptr);
    return int(std::llround(std::clamp(x, -2147483648.0, 2147483647.0)));
}

std::string StripToDigitsAnd(std::string_view text, std::string_view set)
{
    std::string kept;
    for (char c : text)
        if ((c >= '0' && c <= '9') || set.find(c) != std::string_view::npos) kept.push_back(c);
    return kept;
}

void KeepDigitsAnd(std::string& text, std::string_view set) { text = StripToDigitsAnd(text, set); }

int ConfirmOkCancel(const std::string& key)
{
    // Returns what the platform message box returns for the button pressed.
    return plat::MessageBox(g_GTex.GetMultiLineText(key), OverlayLine("GI_Sys_AppTitle"),
                            plat::MB_OKCANCEL | plat::MB_ICONWARNING);
}

std::string FormatBankName(const cmcEeprom& image, int bank)
{
    // Banks are shown 1-based: bank 0 is "1: " followed by its name.
    return std::to_string(bank + 1) + ": " + BankNameText(image, bank);
}

std::string BankNameText(const cmcEeprom& image, int bank)
{
    std::string text;
    const ImageBytes bytes(image);
    // At most 12 bytes are read, stopping at the first 0, so a full 12-character name needs no
    // terminator; unprintable bytes show as '*'.
    for (int i = 0; i < kBankNameLength; ++i) {
        const int c = bytes.U8(kBankNames + int64_t(kBankNameLength) * bank + i);
        if (c == 0) break;
        text.push_back(IsPrintableByte(static_cast<unsigned char>(c)) ? char(c) : '*');
    }
    return text;
}

// A count of zero or below is an empty range and gives true.
bool IsAllBlank(const char* bytes, int n) { return std::all_of(bytes, bytes + std::max(n, 0), [](char c) { return c == ' '; }); }

void CopyBytes(char* destination, const char* source, int n) { std::copy(source, source + std::max(n, 0), destination); }

void MaskNonPrintable(char* bytes, int n)
{
    for (int i = 0; i < n; ++i)
        if (!IsPrintableByte(static_cast<unsigned char>(bytes[i]))) bytes[i] = '*';
    // A terminator is written at index n (0 when n is negative), so the buffer must hold n + 1
    // bytes.
    bytes[std::max(n, 0)] = '\0';
}

void BlankNonPrintable(char* bytes, int n)
{
    for (int i = 0; i < n; ++i)
        if (!IsPrintableByte(static_cast<unsigned char>(bytes[i]))) bytes[i] = ' ';
}

bool CellEditAllowed() { return true; }

int MchKindOfModelType(int modelType)
{
    // Only the PMR model type gives the PMR kind; every other type gives the LMR kind, and no
    // environment counts as type 0.
    return modelType == indMain::ModelTypePmr ? kKindPmrChannel : kKindLmrChannel;
}

int MchRecordKind() { return MchKindOfModelType(g_Environ ? g_Environ->ModelType : 0); }

bool IsLmrModel() { return MchRecordKind() == kKindLmrChannel; }

bool IsPmrModel() { return MchRecordKind() == kKindPmrChannel; }

bool UsesCEditCharSet()
{
    if (g_Main) {
        // A print override of 1 or 2 decides first, then the current sheet key; otherwise the set
        // is used when ViewType is 0 or there is no environment.
        if (g_Main->CharSetPrintOverride() == 1) return true;
        if (g_Main->CharSetPrintOverride() == 2) return false;
        if (g_Main->CurrentSheetKey() == "GI_Sheet_Common_CEdit") return true;
        if (g_Main->CurrentSheetKey() == "GI_Sheet_Common_CEdit_Mob") return false;
    }
    return (g_Environ ? g_Environ->ViewType : 0) == 0;
}

int CountActiveChannelsOf(const cmcEeprom& image, int first, int last)
{
    // The range is inclusive and must lie within the channel table, else -1; each record is
    // unpacked in the current model's kind.
    if (first < 0 || last > WorkTables::Channels - 1 || last < first) return -1;
    datCh record(const_cast<cmcEeprom*>(&image));
    const int kind = MchRecordKind();
    int count = 0;
    for (int n = first; n <= last; ++n)
        if (record.Unpack(kind, n).State.Active) ++count;
    return count;
}

int CountActiveChannelsIn(int first, int last)
{
    // Without a main object there is no image, so -1.
    return g_Main ? CountActiveChannelsOf(g_Main->CurrentImage(), first, last) : -1;
}

int CountActiveChannels() { return CountActiveChannelsIn(0, WorkTables::Channels - 1); }

// Every bank gives -1.
int BankUsedQty(int /*bank*/) { return -1; }
