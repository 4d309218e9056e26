/*
 * Cell handlers that edit a radio's memory: channel records, tone specs, key tables and option
 * bits inside the cmcEeprom image. Each handler takes the cell capsule and the field it edits, and
 * reacts in one of three ways. It applies typed text in the cpEditText phase, applies a pick from
 * one of its lists, or handles a key on the grid; it then sets the cell's shown text and returns 1
 * when the field changed. Pickers work in two stages, a zone list and then a channel list, and the
 * zone stage leaves its bank in g_PickerBank for the channel stage to read. When a key opens the
 * editor, result becomes erStartEdit, and the later display overrides are skipped so the editor's
 * text stays as it is.
 */
#include "cells/RadioHandlers.h"

#include "cells/CellQueries.h"
#include "cells/HandlerSupport.h"
#include "cells/TextHandlers.h"
#include "cells/ValueHandlers.h"
#include "core/CellNames.h"
#include "core/TextFunctions.h"
#include "core/cmcCellObj.h"
#include "core/cmcFCache.h"
#include "core/cmcGTex.h"
#include "model/ImageBytes.h"
#include "model/TableAccess.h"
#include "platform/base/Fatal.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <vector>

// Bank chosen in the zone stage of a picker. The channel stage adds the picked position to this
// bank's first channel, so the channel stage is only meaningful after a zone pick has set it.
int g_PickerBank = 0;

namespace {

constexpr const char* kToneList = "GI_Sheet_Sel_Mch_CTone";
constexpr const char* kToneNames = "GI_AppItem_Ctcss";
constexpr int kKeyOptions = 175684;    // bits 5, 6, 7: options 11, 12, 13
constexpr int kSpeakerOption = 302529; // bit 4
constexpr int kSpeakerBit = 4;
constexpr int kControlScanKey = 5;     // the function shown by its own overlay text
// Offset in the image of the channel records, each kChannelRecordSize bytes long. EditZoneChannel
// reads a record's first 32-bit word to tell whether that channel is empty.
constexpr int kChannelRecords = 130944;
constexpr int kChannelRecordSize = 30;
// The table sizes act as "none" markers, because every valid channel or bank index lies below
// them.
constexpr int kNoChannel = WorkTables::Channels;
constexpr int kNoBank = WorkTables::Banks;

// Hz to MHz with six decimals: 156025000 gives "156.025000".
std::string FrequencyText(int hz)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%06d", hz / 1000000, hz % 1000000);
    return text;
}

// Every field must match. The tone handlers use this to decide whether the transmit tone follows
// the receive tone.
bool SameTone(const ToneSpec& a, const ToneSpec& b)
{
    return a.On == b.On && a.Digital == b.Digital && a.Inverted == b.Inverted && a.AnalogIndex == b.AnalogIndex &&
           a.DigitalCode == b.DigitalCode;
}

// Three octal digits of the 9-bit code, then 'i' or 'N'. For example, code 83 gives 83>>6=1,
// (83>>3)&7=2 and 83&7=3, so the text is "123N".
std::string DtcsText(const ToneSpec& t)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d%d%d%c", (t.DigitalCode >> 6) & 7, (t.DigitalCode >> 3) & 7, t.DigitalCode & 7,
                  t.Inverted ? 'i' : 'N');
    return text;
}

// Maps a tone to its entry in the tone list: the Off entry, the DTCS entry, or the analog index
// itself.
int ToneListValue(const ToneSpec& t) { return !t.On ? ToneListOff : t.Digital ? ToneListDtcs : t.AnalogIndex; }

// The position of a bank among those a zone list offers (0 when it is not
// there).
template <typename Nth>
int ZoneIndexOf(int bank, Nth nth)
{
    // nth yields the offered banks in order; the first value at or past kNoBank ends the list. A
    // bank that is absent maps to 0, which focuses the first entry.
    for (int n = 0; n < WorkTables::Banks; ++n) {
        const int b = nth(n);
        if (b >= kNoBank) break;
        if (b == bank) return n;
    }
    return 0;
}

// BankOfChannelNumber takes a 1-based channel number, so the 0-based index is shifted by one.
int BankOfChannel(int n) { return BankOfChannelNumber(n + 1); }

int PositionInPickerBank(int channel)
{
    const int position = channel - BankFirstChannel(g_PickerBank);
    // A channel outside the picker bank focuses its first entry.
    return position >= 0 && position < BankChannelCount(g_PickerBank) ? position : 0;
}

// The next channel in a direction (wrapping once over the used channels)
// whose bank the predicate accepts; -1 when there is none.
template <typename Pred>
int NextChannel(int channel, int direction, Pred accept)
{
    const int total = UsedChannelCount();
    if (total <= 0) return -1;
    // A start outside the used channels is placed one step before the first entry to visit, so the
    // first step lands on 0 (forward) or total-1 (backward).
    int c = channel >= 0 && channel < total ? channel : (direction > 0 ? -1 : total);
    for (int k = 0; k < total; ++k) {
        // The double modulo keeps a negative step in range: with total 10, c 0 and direction -1
        // this gives (-1 + 10) % 10 = 9.
        c = ((c + direction) % total + total) % total;
        // After total steps c is back at the start, so the current channel is tested last and is
        // returned when it is the only one accepted.
        if (accept(BankOfChannel(c))) return c;
    }
    return -1;
}

}  // namespace

// ---- Frequencies ----

int FitFrequencyToGrid(int f, bool coarse)
{
    // Rounds f up to the next grid point, searching no further than the precision its trailing
    // zeros imply. Negative input, or no grid point in that window, gives -1.
    if (f < 0) return -1;
    int64_t precision = 1;
    // Divisibility by a power of ten implies divisibility by every lower one, so precision ends as
    // the largest power up to 100000 that divides f.
    for (int64_t p = 10; p <= 100000; p *= 10)
        if (f % p == 0) precision = p;
    const int64_t step = coarse ? 1250 : 625;
    const int64_t a = coarse ? 5000 : 2500;
    const int64_t b = coarse ? 6250 : 3125;
    // The search starts at f rounded down to 100 kHz, which is a multiple of both steps. For
    // 156012000 (precision 1000, fine grid) it tries 156000000 + 625k and returns 156012500, the
    // first value at least f that is a multiple of 2500 or 3125 and no larger than 156012999.
    for (int64_t g = int64_t(f) - f % 100000; g <= int64_t(f) + precision - 1; g += step)
        if (g >= f && (g % a == 0 || g % b == 0)) return int(g);
    return -1;
}

// 156.025 to 157.425 MHz in 25 kHz steps: 156050000 passes, while 156060000 fails.
bool IsPlan156Frequency(int f) { return f >= 156025000 && f <= 157425000 && (f - 156025000) % 25000 == 0; }

int EditFrequencyStep(cmcCellCapsule* cap, datCh& record, bool rxCell, int offset, CellExecResult& result)
{
    // same is taken before any change, so the transmit frequency follows a receive edit only when
    // the two were equal beforehand.
    int value = rxCell ? record.RxFreq : record.TxFreq;
    const bool same = record.RxFreq == record.TxFreq;
    int changed = 0;
    if (cap->Phase == cpEditText) {
        // Typed MHz text is reduced to digits and points, cut to 9 characters, turned into Hz
        // rounded by +0.5, and fitted to the grid. Only a positive fitted value counts as a
        // change.
        std::string typed = StripToDigitsAnd(cap->EditText, ".");
        if (typed.size() > 9) typed.resize(9);
        if (!typed.empty()) {
            const double hz = std::clamp(std::strtod(typed.c_str(), nullptr) * 1000000.0 + 0.5, 0.0, 799999999.5);
            const int fitted = FitFrequencyToGrid(int(hz));
            if (fitted > 0) {
                value = fitted;
                changed = 1;
            }
        }
    }
    value = std::clamp(value, 0, MaxStoredFrequency);

    if (changed) {
        if (rxCell) {
            record.RxFreq = value;
            if (same) record.TxFreq = value;
            // A zero receive frequency sets the record's Inh flag.
            if (value == 0) record.ChFlagsA.Inh = 1;
            // For a record not yet in use, the transmit frequency is derived from the offset and
            // the record is marked in use unless the frequency is zero.
            if (!record.State.InUse) {
                int tx = value;
                if (offset != 0) {
                    // 2 MHz less is added from 470 MHz up. With offset 5000000, 450000000 gives
                    // 455000000 and 480000000 gives 483000000; a result off the stored range or
                    // off the grid becomes 0.
                    const int64_t shifted = int64_t(value) + offset - (value < 470000000 ? 0 : 2000000);
                    const int fitted = shifted < 0 || shifted > MaxStoredFrequency ? -1 : FitFrequencyToGrid(int(shifted));
                    tx = fitted < 0 ? 0 : std::clamp(fitted, 0, MaxStoredFrequency);
                }
                record.TxFreq = tx;
                record.State.InUse = value != 0;
            }
        } else {
            record.TxFreq = value;
        }
    }

    PlaceHorz(cap, cellplace::Right);
    ShowText(cap, FrequencyText(value));
    if (OnGrid(cap)) {
        int key = cap->Key;
        // Space and Backspace open the editor exactly as Enter does.
        if (key == cellkey::Space || key == cellkey::Backspace) key = cellkey::Enter;
        if (key == '.') {
            const size_t point = cap->Text.find('.');
            // '.' opens the editor with the cursor just after the decimal point.
            StartEditWith(cap, cap->Text, int(point) + 1, 0, result);
        } else if (key == '=' && !rxCell) {
            // '=' on the transmit cell opens the editor with the receive frequency as its text,
            // the last argument spanning all of it.
            StartEditWith(cap, FrequencyText(record.RxFreq), 0, int(FrequencyText(record.RxFreq).size()), result);
        } else if (IsDigitKey(key)) {
            StartEditTyped(cap, key, result);
        } else if (key == cellkey::Enter) {
            // An unset channel opens an empty editor instead of "0.000000".
            if (record.RxFreq == 0) StartEditWith(cap, "", 0, 0, result);
            else StartEdit(cap, result);
        }
    }
    // Skipped while the editor opens, so its text is left alone.
    if (result != erStartEdit) {
        if (record.RxFreq == 0) {
            ShowText(cap, "");
        } else if (!rxCell && record.TxFreq == record.RxFreq) {
            // A transmit frequency equal to the receive frequency is shown as a centred "<-".
            ShowText(cap, "<-");
            PlaceHorz(cap, cellplace::Centre);
        }
    }
    return changed;
}

int EditFrequency(cmcCellCapsule* cap, datCh& record, bool rxCell, CellExecResult& result)
{
    // With offset 0, a record not yet in use gets a transmit frequency equal to the receive
    // frequency.
    return EditFrequencyStep(cap, record, rxCell, 0, result);
}

// ---- Tones ----

int FindToneIndex(const std::string& key, std::string_view text, int& first)
{
    // Case and surrounding blanks are ignored, and an empty text matches every name.
    const std::string wanted = UpperAscii(Trimmed(std::string(text)));
    int count = 0;
    int position = 0;
    first = 0;
    // Reads the lines of the text key until one starts with '#'. position counts every name across
    // the lines, so first is the index of the first match in the whole list.
    for (int line = 0;; ++line) {
        const std::string names = g_GTex.GetText(key, line);
        if (!names.empty() && names[0] == '#') break;
        for (int field = 0;; ++field) {
            std::optional<std::string> name = ExtractField(names, ',', field);
            if (!name) break;
            // A comma that ends the line opens no further name.
            if (name->empty() && !ExtractField(names, ',', field + 1)) break;
            const std::string upper = UpperAscii(Trimmed(*name));
            if (upper.size() >= wanted.size() && upper.compare(0, wanted.size(), wanted) == 0) {
                if (count == 0) first = position;
                ++count;
            }
            ++position;
        }
    }
    return count;
}

int EditToneCode(cmcCellCapsule* cap, ToneSpec& rxTone, ToneSpec& txTone, bool rxCell, CellExecResult& result)
{
    ToneSpec& t = rxCell ? rxTone : txTone;
    // Taken before any change, so that after a receive edit the transmit tone is copied only if it
    // matched the old receive tone.
    const bool txFollows = rxCell && SameTone(rxTone, txTone);
    int changed = 0;
    bool analogChanged = false;
    bool editorOpened = false;

    // Space or Backspace on a DTCS tone flips its inversion. The key is cleared so the steps below
    // do not act on it again.
    if (OnGrid(cap) && t.On && t.Digital && (cap->Key == cellkey::Space || cap->Key == cellkey::Backspace)) {
        t.Inverted = !t.Inverted;
        cap->Key = 0;  // consumed
        changed = 1;
    }
    int picked = 0;
    // Picking the DTCS entry opens the editor prefilled with the current code rather than storing
    // anything.
    if (PickedFrom(cap, FlexDtcs, picked) && cap->OnEdit) {
        // The DTCS entry of the list: the code is typed in the cell's editor.
        ShowText(cap, DtcsText(t));
        cap->CallOnEdit(0);
        editorOpened = true;
    } else {
        int value = ToneListValue(t);
        if (ChooseFromList(cap, kToneList, value, result)) {
            t.Digital = 0;
            // The chosen value may be the list's Off entry; the block at the end turns that into
            // On=0.
            t.AnalogIndex = uint16_t(value);
            analogChanged = true;
            changed = 1;
        }
    }
    if (t.On && t.Digital) ShowText(cap, DtcsText(t));

    if (!changed && result == erNothing && !editorOpened) {
        if (cap->Phase == cpEditText) {
            const std::string typed = UpperAscii(Trimmed(cap->EditText));
            auto octal = [](char c) { return c >= '0' && c <= '7'; };
            if ((typed.size() == 3 || typed.size() == 4) && octal(typed[0]) && octal(typed[1]) && octal(typed[2]) &&
                (typed.size() == 3 || typed[3] == 'I' || typed[3] == 'N')) {
                t.On = 1;
                t.Digital = 1;
                t.Inverted = typed.size() == 4 && typed[3] == 'I';
                t.DigitalCode = uint16_t((typed[0] - '0') * 64 + (typed[1] - '0') * 8 + (typed[2] - '0'));
                changed = 1;
            } else {
                int first = 0;
                const int matches = FindToneIndex(kToneNames, typed, first);
                // A name prefix is accepted when it matches exactly one name, or several names and
                // is at least two characters long; the first match is taken. A single character
                // matching several names changes nothing.
                if (matches == 1 || (matches > 1 && typed.size() > 1)) {
                    t.Digital = 0;
                    t.AnalogIndex = uint16_t(first);
                    analogChanged = true;
                    changed = 1;
                }
            }
        }
        // Any printable key on the grid opens the editor starting with that key.
        if (OnGrid(cap) && IsPrintableKey(cap->Key)) StartEditTyped(cap, cap->Key, result);
    }
    if (analogChanged) {
        // On follows from whether the picked entry was Off, and an Off entry is stored as index 0.
        t.On = t.AnalogIndex != ToneListOff;
        if (t.AnalogIndex == ToneListOff) t.AnalogIndex = 0;
    }
    if (changed && txFollows) txTone = rxTone;

    if (changed && result != erStartEdit && !editorOpened)
        ShowText(cap, t.On && t.Digital ? DtcsText(t) : ValueLabelCache().GetLabel(kToneList, Flex0, ToneListValue(t)));
    PlaceHorz(cap, cellplace::Right);
    // A transmit tone equal to the receive tone is shown as a centred "<-" once the tone is on.
    if (!rxCell && result != erStartEdit && !editorOpened && t.On && SameTone(rxTone, txTone)) {
        ShowText(cap, "<-");
        PlaceHorz(cap, cellplace::Centre);
    }
    return changed;
}

int EditChannelTone(cmcCellCapsule* cap, datCh& record, bool rxCell, CellExecResult& result)
{
    return EditToneCode(cap, record.RxTone, record.TxTone, rxCell, result);
}

// ---- Digit strings ----

int EditDtmfDigits(cmcCellCapsule* cap, uint8_t* bytes, int& count, int maximum, CellExecResult& result)
{
    int changed = 0;
    if (cap->Phase == cpEditText) {
        cmcPackedBcd nibbles;
        for (char c : cap->EditText) {
            if (nibbles.Length() >= maximum) break;
            // Digits give 0-9 and hex letters give 10-15, while '*' and '#' give 14 and 15, so E
            // and F store the same nibbles as '*' and '#'. Other characters are dropped, and input
            // stops at maximum nibbles.
            const int v = c == '*' ? 14 : c == '#' ? 15 : (IsHexDigitKey(c) ? (IsDigitKey(c) ? c - '0' : (c | 0x20) - 'a' + 10) : -1);
            if (v >= 0) nibbles.AppendNibble(v);
        }
        // All maximum nibbles are zeroed before the new ones are written, so no digit of a longer
        // old string is left behind. Empty text stores count 0 and still counts as a change.
        for (int i = 0; i < maximum; ++i) SetNibble(bytes, i, 0);
        WriteNibbles(nibbles, bytes);
        count = nibbles.Length();
        changed = 1;
    }
    const int shown = std::clamp(count, 0, maximum);
    std::string text;
    for (int i = 0; i < shown; ++i) text.push_back("0123456789ABCD*#"[GetNibble(bytes, i)]);
    ShowText(cap, text);
    if (OnGrid(cap)) {
        const int key = cap->Key;
        if (key == cellkey::Enter || key == cellkey::Space || key == cellkey::Backspace) StartEdit(cap, result);
        else if (IsHexDigitKey(key) || key == '*' || key == '#') StartEditTyped(cap, key, result);
    }
    return changed;
}

int EditToneDigits(cmcCellCapsule* cap, datCh& record, int maximum, bool decoderCode, CellExecResult& result)
{
    constexpr int kNibbles = 8;
    // The code holds 4 bytes, that is 8 nibbles. A nibble of 15 ends the digits.
    uint8_t* code = decoderCode ? record.RxCode : record.TxCode;
    // Only the decoder code marks digits as '+'.
    uint8_t noPlus = 0;
    // The encoder code has no '+' mask, so noPlus takes the writes meant for it.
    uint8_t& plus = decoderCode ? record.RxCodePlusMask : noPlus;
    // '*', 'g' and 'G' store the low nibble of CodeSetting.
    const int repeat = int(record.CodeSetting & 0xF);
    // Capped at 7 so the code always has room for at least one terminating 15.
    maximum = std::clamp(maximum, 0, kNibbles - 1);
    int changed = 0;
    if (cap->Phase == cpEditText) {
        const std::string allowed = decoderCode ? "abcdegABCDEG*+" : "abcdegABCDEG*";
        const std::string typed = StripToDigitsAnd(cap->EditText, allowed);
        if (!typed.empty()) {
            std::fill(code, code + 4, uint8_t(0));
            plus = 0;
            int i = 0;
            for (; i < int(typed.size()) && i < maximum; ++i) {
                const char c = typed[size_t(i)];
                int v;
                if (IsDigitKey(c)) v = c - '0';
                else if (c == '*' || c == 'g' || c == 'G') v = repeat;
                else if (c == '+') {
                    v = 0;
                    // '+' stores 0 and sets the mask bit for its position, with position 0 in the
                    // top bit 0x80.
                    plus = uint8_t(plus | (0x80 >> i));
                } else v = (c | 0x20) - 'a' + 10;
                SetNibble(code, i, v);
            }
            // Fills the rest, up to and including maximum, with 15: with maximum 7, "12" stores 1,
            // 2 and then six 15s.
            for (; i <= maximum; ++i) SetNibble(code, i, 15);
            changed = 1;
        }
    }
    // Digits are counted up to the first 15, or all 8 when there is none.
    int count = 0;
    while (count < kNibbles && GetNibble(code, count) != 15) ++count;
    std::string text;
    for (int i = 0; i < count; ++i) {
        const int v = GetNibble(code, i);
        // Any nibble equal to the repeat value reads back as '*', whether it was typed as '*' or
        // as that digit.
        if (plus & (0x80 >> i)) text.push_back('+');
        else if (v == repeat) text.push_back('*');
        else text.push_back("0123456789ABCDE*"[v]);
    }
    ShowText(cap, text);
    if (OnGrid(cap)) {
        const int key = cap->Key;
        if (key == cellkey::Enter || key == cellkey::Space || key == cellkey::Backspace) StartEdit(cap, result);
        else if (IsHexDigitKey(key) || key == '*' || key == 'G' || key == 'g' || key == '#' || key == '+')
            StartEditTyped(cap, key, result);
    }
    return changed;
}

// ---- Key functions ----

int KeyOptionIndex(int function)
{
    // Maps a key function to its High/Low option index; 0 means the function has none.
    switch (function) {
    case '0':
    case '3':
    case 'i': return 11;
    case '1':
    case '4': return 12;
    case '2':
    case '5': return 13;
    case '6':
    case '9': return 21;
    case '7':
    case ':': return 22;
    case '8':
    case ';': return 23;
    default: return 0;
    }
}

int GetKeyOption(const cmcEeprom& image, int option)
{
    // Options outside 11 to 13 have no stored bit and read as 0.
    if (option < 11 || option > 13) return 0;
    return ImageBytes(image).Bit(kKeyOptions, option - 11 + 5);
}

bool SetKeyOption(cmcEeprom& image, int option, int bit)
{
    // Options outside 11 to 13 are ignored, and the call still reports success.
    if (option >= 11 && option <= 13) ImageBytes(&image).SetBit(kKeyOptions, option - 11 + 5, bit != 0);
    return true;
}

int GetSpeakerOption(const cmcEeprom& image) { return ImageBytes(image).Bit(kSpeakerOption, kSpeakerBit); }

void SetSpeakerOption(cmcEeprom& image, int bit) { ImageBytes(&image).SetBit(kSpeakerOption, kSpeakerBit, bit != 0); }

namespace {

// Scans the 16 bytes of each of the three key tables. ignored holds image offsets (table plus
// position) that do not count.
bool IsAssignedExcept(const cmcEeprom& image, int function, const std::vector<int>& ignored)
{
    const ImageBytes bytes(image);
    for (int table : {KeyTableConv, KeyTableB2, KeyTableB3})
        for (int p = 0; p < 16; ++p)
            if (bytes.U8(table + p) == function &&
                std::find(ignored.begin(), ignored.end(), table + p) == ignored.end())
                return true;
    return false;
}

bool ConflictsExcept(const cmcEeprom& image, int function, const std::vector<int>& ignored)
{
    // Only these five functions can conflict. A function conflicts when another of the five sits
    // on a key that is not ignored, so assigning '3' conflicts with an 'a' elsewhere but not with
    // another '3'.
    static constexpr char kExclusive[] = {'0', '3', 'a', 'b', 'i'};
    if (std::find(std::begin(kExclusive), std::end(kExclusive), function) == std::end(kExclusive)) return false;
    for (char other : kExclusive)
        if (other != function && IsAssignedExcept(image, other, ignored)) return true;
    return false;
}

}  // namespace

bool IsKeyFunctionAssigned(const cmcEeprom& image, int function, std::initializer_list<int> ignored)
{
    return IsAssignedExcept(image, function, std::vector<int>(ignored));
}

bool KeyFunctionConflicts(const cmcEeprom& image, int function, std::initializer_list<int> ignored)
{
    return ConflictsExcept(image, function, std::vector<int>(ignored));
}

namespace {

// The High/Low option of the functions with option index 11 to 13 is kept;
// that of 21 to 23 is not, so its list is not offered.
bool HasStoredKeyOption(int option) { return option >= 11 && option <= 13; }

// Space (n 1) or Backspace (n -1): the next function of the list that does
// not conflict with an exclusive function on another key; false when there
// is none other than the current one.
bool StepKeyFunction(cmcEeprom& image, const std::string& listKey, int current, int n, const std::vector<int>& ignored,
                     int& next)
{
    // Step also returns to the first candidate seen, which ends the loop when current is not
    // itself in the list.
    cmcFCache& cache = ValueLabelCache();
    cache.GetLabel(listKey, Flex0, current);  // reads the list when it is not read yet
    int candidate = current;
    int first = -1;
    for (;;) {
        if (!cache.Step(listKey, Flex0, candidate, n, candidate)) return false;
        if (candidate == current || candidate == first) return false;  // once round the list
        if (first < 0) first = candidate;
        if (!ConflictsExcept(image, candidate, ignored)) {
            next = candidate;
            return true;
        }
    }
}

}  // namespace

int EditKeyFunction(cmcCellCapsule* cap, cmcEeprom& image, uint8_t& function, CellChangeScope& scope,
                    const std::string& listKey, CellExecResult& result, std::initializer_list<int> overwritten)
{
    // The positions this edit replaces do not count as assigned elsewhere.
    std::vector<int> ignored(overwritten);
    const uint8_t* data = image.Data();
    // When the edited byte lies inside the image, its own offset is ignored, so the key's current
    // function does not count as assigned elsewhere.
    if (data && &function >= data && &function < data + image.Size()) ignored.push_back(int(&function - data));

    int picked = 0;
    if (PickedFrom(cap, Flex0, picked)) {
        // A refused pick shows the conflict message and leaves the key unchanged.
        if (ConflictsExcept(image, picked, ignored)) {
            plat::MessageBox(g_GTex.GetMultiLineText("GI_AppMess_KeyConflict"), OverlayLine("GI_Sys_AppTitle"),
                             plat::MB_OK | plat::MB_ICONERROR);
            return 0;
        }
        function = uint8_t(picked);
        const int option = KeyOptionIndex(function);
        // A function with a stored option, or the speaker function 'b', opens a second list for
        // that setting straight after the pick.
        if (HasStoredKeyOption(option))
            OpenChoiceList(cap, FlexKeyOpt, GetKeyOption(image, option), "GI_Sheet_Sel_KDisp_KeyOpt_HL", result);
        else if (function == 'b')
            OpenChoiceList(cap, FlexKeyOpt, GetSpeakerOption(image), "GI_Sheet_Sel_KDisp_KeyESpkr2", result);
        return 1;
    }
    if (PickedFrom(cap, FlexKeyOpt, picked)) {
        const int option = KeyOptionIndex(function);
        if (option > 0) SetKeyOption(image, option, picked);
        else if (function == 'b') SetSpeakerOption(image, picked);
        else return 0;
        // The option lives in a byte shared by other keys rather than in this key, so the change
        // scope is widened to csEveryLabelled.
        scope |= csEveryLabelled;
        return 1;
    }
    // A capsule with a parent gets no grid handling here.
    if (cap->Parent) return 0;
    int changed = 0;
    const int key = cap->Key;
    if (OnGrid(cap) && (key == cellkey::Space || key == cellkey::Backspace)) {
        // Stepping skips the functions that a pick would refuse.
        int next = function;
        if (StepKeyFunction(image, listKey, function, key == cellkey::Space ? 1 : -1, ignored, next)) {
            function = uint8_t(next);
            changed = 1;
        }
        // The key is cleared so EditChoiceChar only redraws the label instead of stepping again,
        // and restored afterwards for the caller.
        cap->Key = 0;
        EditChoiceChar(cap, listKey, function, result);
        cap->Key = key;
    } else {
        changed = EditChoiceChar(cap, listKey, function, result);
    }
    if (result == erStartEdit) return changed;
    if (function == kControlScanKey) {
        ShowText(cap, OverlayLine("GI_Sheet_Sel_KDisp_Scan_B_Key"));
    } else if (const int option = KeyOptionIndex(function); option > 0) {
        // Options 21 to 23 are not stored, so GetKeyOption returns 0 for them and they always show
        // " /L".
        ShowText(cap, cap->Text + (GetKeyOption(image, option) ? " /H" : " /L"));
    } else if (function == 'b') {
        ShowText(cap, cap->Text + (GetSpeakerOption(image) ? " -On/Off" : " -Int/Ext"));
    }
    return changed;
}

int EditDialKey(cmcCellCapsule* cap, cmcEeprom& image, uint8_t& function, CellChangeScope& scope,
                CellExecResult& result, std::initializer_list<int> overwritten)
{
    // Each of these wrappers picks the PMR or LMR list key for its key set and leaves all the work
    // to EditKeyFunction.
    return EditKeyFunction(cap, image, function, scope,
                           IsPmrModel() ? "GI_Sheet_Sel_Dials_Conv_KovrPmr" : "GI_Sheet_Sel_Dials_Conv", result,
                           overwritten);
}

int EditConvKey(cmcCellCapsule* cap, cmcEeprom& image, uint8_t& function, CellChangeScope& scope,
                CellExecResult& result, std::initializer_list<int> overwritten)
{
    return EditKeyFunction(cap, image, function, scope,
                           IsPmrModel() ? "GI_Sheet_Sel_Keys_Conv_Pmr" : "GI_Sheet_Sel_Keys_Conv_Lmr", result,
                           overwritten);
}

int EditConvKeyB2(cmcCellCapsule* cap, cmcEeprom& image, uint8_t& function, CellChangeScope& scope,
                  CellExecResult& result, std::initializer_list<int> overwritten)
{
    return EditKeyFunction(cap, image, function, scope,
                           IsPmrModel() ? "GI_Sheet_Sel_Keys_Conv_PmrB2" : "GI_Sheet_Sel_Keys_Conv_LmrB2", result,
                           overwritten);
}

int EditExtEmerKey(cmcCellCapsule* cap, cmcEeprom& image, uint8_t& function, CellChangeScope& scope,
                   CellExecResult& result, std::initializer_list<int> overwritten)
{
    return EditKeyFunction(cap, image, function, scope,
                           IsPmrModel() ? "GI_Sheet_Sel_Keys_Conv_Pmr_Ext_Emer" : "GI_Sheet_Sel_Keys_Conv_Lmr_Ext_Emer",
                           result, overwritten);
}

// ---- Decoder codes ----

int EditAuxCode(cmcCellCapsule* cap, int& code, int& action, CellChangeScope& scope, const std::string& listKey,
                CellExecResult& result)
{
    int picked = 0;
    if (PickedFrom(cap, Flex0, picked)) {
        code = picked;
        // Only a nonzero code opens the second list, the one for its action.
        if (code != 0) OpenChoiceList(cap, FlexRxCodeAUX, action, "GI_Sheet_Sel_RxC_Aux_Act", result);
        return 1;
    }
    if (PickedFrom(cap, FlexRxCodeAUX, picked)) {
        action = picked;
        scope |= csEveryLabelled;
        return 1;
    }
    if (cap->Parent) return 0;
    const int changed = ChooseFromList(cap, listKey, code, result);
    if (code > 0 && result != erStartEdit)
        ShowText(cap, cap->Text + (action >= 2 ? " /Momentary" : action == 1 ? " /ON" : " /OFF"));
    return changed;
}

int EditAbcCode(cmcCellCapsule* cap, int& code, CellExecResult& result)
{
    static const std::string kSelection = "GI_Sheet_Sel_RxC_AbcSel";
    static const std::string kNumbers = "GI_Sheet_Sel_RxC_AbcCode";
    constexpr int kNumberEntry = 1, kTop = 32;
    // Codes 1 to 32 are numbers. In the selection list they all show as its single number entry,
    // 1.
    const bool numeric = code >= kNumberEntry && code <= kTop;

    if (cap->Phase == cpEditText) {
        std::string typed = Trimmed(cap->EditText);
        // Text starting with "of", in any case, means 0. Otherwise up to 9 digits are read and
        // capped at 32, so "45" stores 32; text without digits changes nothing.
        if (typed.size() >= 2 && (typed[0] | 0x20) == 'o' && (typed[1] | 0x20) == 'f') typed = "0";
        const std::string digits = StripToDigitsAnd(typed, "");
        if (digits.empty()) return 0;
        code = int(std::min<long long>(std::strtoll(digits.substr(0, 9).c_str(), nullptr, 10), kTop));
        return 1;
    }
    int picked = 0;
    if (PickedFrom(cap, Flex0, picked)) {
        // Picking the number entry opens the number list and leaves the code as it was.
        if (picked == kNumberEntry) {
            OpenChoiceList(cap, Flex1, code, kNumbers, result);
            return 0;
        }
        code = picked;
        return 1;
    }
    if (PickedFrom(cap, Flex1, picked)) {
        code = picked;
        return 1;
    }
    if (cap->Parent) return 0;

    const int shown = numeric ? kNumberEntry : code;
    const int key = cap->Key;
    if (OnGrid(cap) && (key == cellkey::Space || key == cellkey::Backspace)) {
        cmcFCache& cache = ValueLabelCache();
        cache.GetLabel(kSelection, Flex0, shown);
        const int n = key == cellkey::Space ? 1 : -1;
        int next = shown;
        if (!cache.Step(kSelection, Flex0, shown, n, next)) return 0;
        // The number entry is stepped over, so Space and Backspace move only between the named
        // entries.
        if (next == kNumberEntry) cache.Step(kSelection, Flex0, next, n, next);
        code = next;
        ShowText(cap, code >= kNumberEntry && code <= kTop ? std::to_string(code) : cache.GetLabel(kSelection, Flex0, code));
        return 1;
    }
    if (OnGrid(cap) && (IsDigitKey(key) || key == '.' || key == 'o' || key == 'O')) {
        StartEditTyped(cap, key, result);
        return 0;
    }
    int value = shown;
    const int changed = ChooseFromList(cap, kSelection, value, result);
    // A numeric code is shown as its number, not as the number entry's label.
    if (numeric && result != erStartEdit) ShowText(cap, std::to_string(code));
    return changed;
}

// ---- Channel pickers ----

std::string FormatPickerChannel(int n)
{
    const int bank = BankOfChannel(n);
    char text[32];
    // Shows the 1-based bank and position followed by an overlay suffix: the first channel of bank
    // index 2 gives "3-1".
    std::snprintf(text, sizeof text, "%d-%d", bank + 1, n - BankFirstChannel(bank) + 1);
    return text + OverlayLine("GI_AddCH");
}

int EditScanChannel(cmcCellCapsule* cap, datCh& scan, int& mode, int which, CellExecResult& result)
{
    static const char* const kModeLists[] = {"GI_Sheet_Sel_ScanPrio1CH", "GI_Sheet_Sel_ScanPrio2CH",
                                             "GI_Sheet_Sel_ScanTXCH"};
    constexpr int kChannelMode = 5;
    // which selects the first priority channel, the second priority channel, or the scan transmit
    // channel; values outside 0 to 2 are clamped.
    which = std::clamp(which, 0, 2);
    uint32_t& channel = which == 0 ? scan.Prio1Ch : which == 1 ? scan.Prio2Ch : scan.ScanTxCh;
    auto openZones = [&] {
        const int focus = ZoneIndexOf(BankOfChannel(int(channel)), NthNonVoteBank);
        OpenPicker(cap, FlexZoneSel, focus, "GI_Sheet_Sel_ScanZoneSel", "B", result);
    };
    int picked = 0;
    if (PickedFrom(cap, FlexZoneSel, picked)) {
        const int bank = NthNonVoteBank(picked);
        // An invalid, empty or vote-zone bank reopens the zone list instead of moving on to a
        // channel.
        if (!IsBankIndex(bank) || BankChannelCount(bank) == 0 || IsVoteZoneBank(bank)) {
            openZones();
            return 0;
        }
        g_PickerBank = bank;
        OpenPicker(cap, FlexCHSel, PositionInPickerBank(int(channel)), "GI_Sheet_Sel_ScanCHSel", "C", result);
        return 0;
    }
    if (PickedFrom(cap, FlexCHSel, picked)) {
        channel = uint32_t(BankFirstChannel(g_PickerBank) + picked);
        return 1;
    }
    const int changed = ChooseFromListMark(cap, kModeLists[which], mode, result);
    if (changed) {
        // Only the second priority slot also records whether its mode is nonzero, in
        // ScanTxFlags.Flag24.
        if (which == 1) scan.ScanTxFlags.Flag24 = mode != 0;
        // Picking the channel mode moves straight on to the zone list, but only when a non-vote
        // bank exists.
        if (cap->Phase == cpPicked && mode == kChannelMode && NonVoteBankCount() != 0) openZones();
    }
    if (!cap->Parent && mode == kChannelMode && result != erStartEdit) ShowText(cap, FormatPickerChannel(int(channel)));
    return changed;
}

int EditChGroupChannel(cmcCellCapsule* cap, int& channel, CellExecResult& result)
{
    auto nth = [](int n) { return NthBankOfGroup(n, 0); };
    auto openZones = [&] {
        OpenPicker(cap, FlexZoneSel_ChGrp_Chfunc, ZoneIndexOf(BankOfChannel(channel), nth), "GI_Sheet_Sel_ChGrpChfuncSel",
                   "B", result);
    };
    int picked = 0;
    if (PickedFrom(cap, FlexZoneSel_ChGrp_Chfunc, picked)) {
        const int bank = nth(picked);
        // An entry past the group's banks clears the channel to kNoChannel, which shows as "Null".
        if (bank > kNoBank - 1) {
            channel = kNoChannel;
            return 1;
        }
        if (BankChannelCount(bank) > 0) {
            g_PickerBank = bank;
            OpenPicker(cap, FlexCHSel, PositionInPickerBank(channel), "GI_Sheet_Sel_ScanCHSel", "C", result);
        } else {
            openZones();
        }
        return 0;
    }
    if (PickedFrom(cap, FlexCHSel, picked)) {
        channel = BankFirstChannel(g_PickerBank) + picked;
        return 1;
    }
    if (cap->Parent) return 0;
    int changed = 0;
    const int key = cap->Key;
    if (OnGrid(cap) && (key == cellkey::Space || key == cellkey::Backspace)) {
        // Space and Backspace step through used channels, skipping SmarTrunk and vote-zone banks.
        // Nothing changes when none is accepted.
        const int next = NextChannel(channel, key == cellkey::Space ? 1 : -1,
                                     [](int b) { return !IsSmarTrunkBank(b) && !IsVoteZoneBank(b); });
        if (next >= 0) {
            channel = next;
            changed = 1;
        }
    } else if (OnGrid(cap) && key != 0) {
        openZones();
    }
    ShowText(cap, channel >= kNoChannel ? "Null" : FormatPickerChannel(channel));
    return changed;
}

int EditGpsZoneChannel(cmcCellCapsule* cap, int& channel, int& mode, CellExecResult& result)
{
    auto openZones = [&] {
        OpenPicker(cap, FlexZoneSel_GPS_Zonefunc, ZoneIndexOf(BankOfChannel(channel), NthNonEmptyBank),
                   "GI_Sheet_Sel_GPSZoneSel", "B", result);
    };
    int picked = 0;
    if (PickedFrom(cap, FlexZoneSel_GPS_Zonefunc, picked)) {
        const int bank = NthNonEmptyBank(picked);
        // An entry that is not a bank sets mode 0, which shows as "Displayed".
        if (!IsBankIndex(bank)) {
            mode = 0;
            return 1;
        }
        g_PickerBank = bank;
        OpenPicker(cap, FlexZoneSel_GPS_Num, PositionInPickerBank(channel), "GI_Sheet_Sel_ScanCHSel", "C", result);
        return 0;
    }
    if (PickedFrom(cap, FlexZoneSel_GPS_Num, picked)) {
        channel = BankFirstChannel(g_PickerBank) + picked;
        mode = 1;
        return 1;
    }
    if (cap->Parent) return 0;
    int changed = 0;
    const int key = cap->Key;
    if (OnGrid(cap) && (key == cellkey::Space || key == cellkey::Backspace)) {
        // From an out-of-range channel, the first step selects channel 0 in channel mode;
        // otherwise the key toggles the mode.
        if (channel > WorkTables::Channels - 1) {
            channel = 0;
            mode = 1;
        } else {
            mode = mode ? 0 : 1;
        }
        changed = 1;
    } else if (OnGrid(cap) && key != 0) {
        openZones();
    }
    ShowText(cap, mode == 0 ? "Displayed" : FormatPickerChannel(channel));
    return changed;
}

int EditChGroupZone(cmcCellCapsule* cap, int& zone, CellExecResult& result)
{
    auto nth = [](int n) { return NthBankOfGroup(n, 1); };
    auto openZones = [&] {
        OpenPicker(cap, FlexZoneSel_ChGrp_Zonefunc, ZoneIndexOf(zone, nth), "GI_Sheet_Sel_ChGrpZonefuncSel", "B", result);
    };
    int picked = 0;
    if (PickedFrom(cap, FlexZoneSel_ChGrp_Zonefunc, picked)) {
        const int bank = nth(picked);
        // Only a valid bank with channels is taken; any other pick reopens the list.
        if (IsBankIndex(bank) && BankChannelCount(bank) > 0) {
            zone = bank;
            return 1;
        }
        openZones();
        return 0;
    }
    if (cap->Parent) return 0;
    int changed = 0;
    const int key = cap->Key;
    if (OnGrid(cap) && (key == cellkey::Space || key == cellkey::Backspace)) {
        const int direction = key == cellkey::Space ? 1 : -1;
        // Same wrap-around stepping as NextChannel, but over banks. Only non-empty vote-zone or
        // SmarTrunk banks are accepted.
        int b = IsBankIndex(zone) ? zone : (direction > 0 ? -1 : WorkTables::Banks);
        for (int k = 0; k < WorkTables::Banks; ++k) {
            b = ((b + direction) % WorkTables::Banks + WorkTables::Banks) % WorkTables::Banks;
            if (BankChannelCount(b) > 0 && (IsVoteZoneBank(b) || IsSmarTrunkBank(b))) {
                zone = b;
                changed = 1;
                break;
            }
        }
    } else if (OnGrid(cap) && key != 0) {
        openZones();
    }
    ShowText(cap, IsBankIndex(zone) ? "Zone " + std::to_string(zone + 1) : std::string("Null"));
    return changed;
}

int EditZoneChannel(cmcCellCapsule* cap, cmcEeprom& image, datCh& record, int& divertMode, int bank,
                    CellExecResult& result)
{
    // A PMR radio's memory keeps the mode but no target channel, and the
    // last bank of an LMR radio keeps no target either: there the list
    // offers no divert to a channel.
    const bool keepsTarget = BankKeepsDivertTargetOnCurrentModel(bank);
    const std::string modes = keepsTarget ? "GI_Sheet_Sel_Mch_EDivert" : "GI_Sheet_Sel_Mch_EDivert2";
    auto openZones = [&] {
        OpenChoiceList(cap, FlexZoneSel, ZoneIndexOf(BankOfChannel(record.EDivertTarget), NthUsedBank),
                       "GI_Sheet_Sel_ZoneSel", result);
    };
    int picked = 0;
    if (PickedFrom(cap, FlexZoneSel, picked)) {
        const int zone = NthUsedBank(picked);
        // An entry that is not a bank is ignored and no channel list opens.
        if (!IsBankIndex(zone)) return 0;
        g_PickerBank = zone;
        OpenChoiceList(cap, FlexCHSel, PositionInPickerBank(record.EDivertTarget), "GI_Sheet_Sel_CHSel", result);
        return 0;
    }
    if (PickedFrom(cap, FlexCHSel, picked)) {
        const int target = BankFirstChannel(g_PickerBank) + picked;
        // A channel record whose first word is 0 is empty. Picking one reports an error, resets
        // both the target and the mode to 0, and still counts as a change.
        if (ImageBytes(image).U32(kChannelRecords + int64_t(kChannelRecordSize) * target) == 0) {
            const int zone = BankOfChannel(target);
            char text[200];
            std::snprintf(text, sizeof text,
                          "Zone %d Channel %d is an Empty Channel.\nCannot select an Empty Channel for Emergency "
                          "Divert Direct.",
                          zone + 1, target - BankFirstChannel(zone) + 1);
            plat::MessageBox(text, plat::ProgramFileName(), plat::MB_OK | plat::MB_ICONERROR);
            record.EDivertTarget = 0;
            divertMode = 0;
            return 1;
        }
        record.EDivertTarget = target;
        return 1;
    }
    const int changed = ChooseFromListMark(cap, modes, divertMode, result);
    if (changed && cap->Phase == cpPicked) {
        // Picking divert to a channel opens the zone list when any used bank exists; any other
        // mode clears the target.
        if (divertMode == DivertToChannel) {
            if (UsedBankCount() != 0) openZones();
        } else {
            record.EDivertTarget = 0;
        }
    }
    if (!cap->Parent && divertMode == DivertToChannel && result != erStartEdit) {
        if (!keepsTarget) {
            // A divert to a channel read in where no target is kept is named
            // as the full list names it, without the ellipsis of its picker.
            std::string name = ValueLabelCache().GetLabel("GI_Sheet_Sel_Mch_EDivert", FlexMark, DivertToChannel);
            while (!name.empty() && name.back() == '.') name.pop_back();
            ShowText(cap, name);
        } else {
            // With a kept target, the chosen channel is shown in "bank-position" form.
            ShowText(cap, FormatPickerChannel(record.EDivertTarget));
        }
    }
    return changed;
}
