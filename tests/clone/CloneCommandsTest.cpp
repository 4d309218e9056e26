// The program's clone commands against the simulated radio over the
// in-memory line, on the manual clock: reads, writes, the clone password, the
// version gates and every result code's message, with the document left as
// it was by every read or write that fails, is refused or is cancelled.
#include "cells/ValueHandlers.h"
#include "cells/indActiveCell.h"
#include "core/CellNames.h"
#include "core/CheckedFormat.h"
#include "core/cmcCellObj.h"
#include "core/cmcCloneDrv.h"
#include "core/cmcGTex.h"
#include "model/EepromMap.h"
#include "model/TableAccess.h"
#include "model/datCh.h"
#include "model/indCloneMan.h"
#include "platform/base/MemorySerial.h"
#include "platform/base/RecordingCanvas.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "tests/clone/CloneWorld.h"
#include "tests/sim/CloneRadio.h"
#include "tests/support/UiDrivers.h"
#include "ui/cuiClonePasswordDialog.h"
#include "ui/cuiReadWritePasswordDialog.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace clonetest;

namespace {

// Fixture for each test: a fresh CloneWorld, an in-memory serial port set, the line on kPort, a
// link over that line and the simulated radio on the link. Members are built in declaration order,
// so line must follow serial, link must follow line, and radio must follow link; reordering them
// would bind references to objects not yet built. defaultPayload is copied from the radio once it
// exists.
class CloneCommands : public ::testing::Test {
public:
    CloneCommands()
    {
        radio.pacing = false;
        // The radio is started here, so it is already running when a test's first command opens
        // the port.
        radio.Start();
    }

    TestMain& Main() { return world.Main(); }
    indCloneMan& Man() { return Main().CloneMan(); }

    // Runs the clone machinery until nothing is left to do.
    void Finish(uint32_t maxMs = 120000)
    {
        // Advances the manual clock until the clone manager reports idle, giving up after maxMs.
        // ASSERT_TRUE inside a void helper returns only from Finish, so a test that calls it keeps
        // running after a failure here.
        ASSERT_TRUE(world.time->host.AdvanceUntil([&] { return !Man().IsBusy(); }, maxMs, 10));
        world.time->Advance(50);
        // Checked again after the extra 50 ms, so machinery that goes idle and then starts more
        // work still fails the test.
        ASSERT_FALSE(Man().IsBusy());
    }
    // A radio as it comes, holding the defaults with three channels in bank 0.
    void RadioWithChannels(bool bits16 = false)
    {
        // Restores every radio setting a looped case may change (payload, fault, acknowledge delay
        // and password) so that each iteration starts from the same radio.
        radio.payload = defaultPayload;
        radio.fault = qmsim::CloneFault::None;
        radio.writeAckDelayMs = 0;
        radio.password.clear();
        // The memory image is built by the world from a document holding three channels from 150
        // MHz in bank 0, in the 16-bit or 32-bit layout as bits16 chooses.
        radio.memory = world.RadioMemory([] { FillBank0(3, 150000000); }, bits16);
        radio.SetExtendedAddressing(!bits16);
        // The 16-bit radio ends at 0xFF7F, so a read of it totals 0xFF80 = 65408 bytes (see the
        // Total check in the first test).
        radio.SetEndAddress(bits16 ? 0xFF7F : EepromMap::CloneLast);
    }
    // The document as it stands, to compare after a command.
    struct Snapshot {
        std::vector<uint8_t> image;
        std::string path;
        bool modified;
    };
    Snapshot Document() const
    {
        // Main() is non-const, so const is cast away here; this helper only reads through it.
        auto& main = const_cast<CloneCommands*>(this)->Main();
        const cmcEeprom& doc = main.CurrentImage();
        return {{doc.Data(), doc.Data() + doc.Size()}, main.FilePath(), main.IsModified()};
    }
    // Compares the document with a snapshot and also expects no data replacement at all.
    // dataReplaced is never reset by this helper, so it only fits tests where no read has
    // succeeded earlier.
    void ExpectUnchanged(const Snapshot& before)
    {
        const Snapshot now = Document();
        EXPECT_TRUE(now.image == before.image) << "the document changed";
        EXPECT_EQ(now.path, before.path);
        EXPECT_EQ(now.modified, before.modified);
        EXPECT_EQ(world.dataReplaced, 0);
    }
    // Uses kPort, the port the fixture's line is on, because the message text names the port.
    std::string ErrorText(int code) { return indCloneMan::CloneErrorText(code, kPort); }

    CloneWorld world{true};
    plat::ScopedMemorySerial serial;
    // A reference into serial's port set; it stays valid only while serial lives.
    plat::MemoryLine& line = serial.ports.Line(kPort);
    qmsim::MemoryRadioLink link{line};
    qmsim::CloneRadio radio{link};
    // Kept so RadioWithChannels can undo the payload edits that cases make (version, data format
    // and similar bytes).
    const std::vector<uint8_t> defaultPayload = radio.payload;
};

} // namespace

TEST_F(CloneCommands, ReadReplacesTheDocumentWithTheRadiosData)
{
    // The same read is run against a radio of each layout; the fixture is shared, so
    // RadioWithChannels resets the radio at the start of each pass.
    for (bool bits16 : {false, true}) {
        SCOPED_TRACE(bits16 ? "16-bit radio" : "32-bit radio");
        RadioWithChannels(bits16);
        // A named, saved document lets the test see that a read makes it untitled and modified.
        Main().SetFileName("/tmp/kept.icf");
        Main().MarkSaved();
        // Reset because the first pass has already replaced the data once.
        world.dataReplaced = 0;
        // Kept to check that a read leaves the radio's memory as it was.
        const std::vector<uint8_t> memory = radio.memory;

        ASSERT_EQ(Main().CloneRead(), 0);
        Finish();
        EXPECT_TRUE(world.dialogs.Boxes().empty()) << BoxTexts(world.dialogs).front();
        // Channels come 12.5 kHz apart, so channel 2 is 150000000 + 25000 = 150025000.
        for (int n = 0; n < 3; ++n) EXPECT_EQ(ChannelRx(world.Document(), n), 150000000 + 12500 * n);
        EXPECT_EQ(ReadBankChannelCount(world.Document(), 0), 3);
        EXPECT_TRUE(Main().IsModified());
        EXPECT_TRUE(Main().IsUntitled());
        EXPECT_EQ(world.dataReplaced, 1);
        EXPECT_EQ(Main().sheetsClosed, bits16 ? 2 : 1);
        EXPECT_TRUE(radio.memory == memory);
        EXPECT_EQ(line.settings.baud, 38400);
        // Total is the end address plus one: 0xFF7F + 1 for the 16-bit radio, CloneLast + 1 for
        // the 32-bit one.
        EXPECT_EQ(Man().Total(), (bits16 ? 0xFF7F : EepromMap::CloneLast) + 1);
    }
}

TEST_F(CloneCommands, EveryFailedReadShowsItsMessageAndKeepsTheDocument)
{
    using F = qmsim::CloneFault;
    // One failure: the expected error code and either a radio fault or a setUp that breaks the
    // port, the radio's identity or its memory.
    struct Case {
        const char* name;
        int code;
        F fault = F::None;
        std::function<void(CloneCommands&)> setUp = nullptr;
    };
    const Case cases[] = {
        {"port cannot be opened", kCloneOpenFailed, F::None, [](CloneCommands& t) { t.line.failOpen = true; }},
        {"port write error", kCloneWriteFailed, F::None, [](CloneCommands& t) { t.line.writeError = true; }},
        {"radio silent", kCloneTimeout, F::Silence},
        {"data frames too slow", kCloneTimeout, F::SlowFrames},
        {"bad checksum", kCloneBadFrame, F::BadChecksum},
        {"lowercase hexadecimal", kCloneBadFrame, F::LowercaseHex},
        {"end count wrong", kCloneEndCountDiffers, F::WrongEndCount},
        {"a byte missing", kCloneDataMissing, F::MissingAddress},
        {"a byte beyond the end", kCloneDataOutside, F::ExtraAddress},
        {"another model", cuiMain::CloneBadIdentity, F::WrongModel},
        {"payload length byte wrong", cuiMain::CloneBadIdentity, F::WrongPayloadLength},
        {"end address beyond the image", cuiMain::CloneBadIdentity, F::None,
         [](CloneCommands& t) { t.radio.SetEndAddress(0x50360); }},
        {"data format 2", cuiMain::CloneBadFormat, F::None, [](CloneCommands& t) { t.radio.payload[35] = 2; }},
        {"image header damaged", cuiMain::CloneBadHeader, F::None, [](CloneCommands& t) { t.radio.memory[2] = 0; }},
        {"end marker missing", cuiMain::CloneBadHeader, F::None,
         [](CloneCommands& t) { std::fill_n(t.radio.memory.begin() + 256, 8, uint8_t{'x'}); }},
        {"newer data", cuiMain::CloneNewerData, F::None,
         [](CloneCommands& t) { t.radio.memory = t.world.RadioMemory([] { g_Main->CurrentImage().SetByte(181182, 4); }, false); }},
        {"old layout", cuiMain::CloneOldData, F::None,
         [](CloneCommands& t) { t.radio.memory = t.world.RadioMemory([] { g_Main->CurrentImage().SetByte(181182, 2); }, false); }},
    };
    // Each case gets a fresh radio, one OK answer for its single error box and a snapshot taken
    // after setUp.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadioWithChannels();
        radio.fault = c.fault;
        // setUp runs after RadioWithChannels, so its changes to the radio survive into the read.
        if (c.setUp) c.setUp(*this);
        plat::ScopedDialogScript dialogs;
        dialogs.Answer(plat::IDOK);
        const Snapshot before = Document();

        // CloneRead returns 0 once the read has started; the failure is reported later, by the box
        // checked below.
        ASSERT_EQ(Main().CloneRead(), 0);
        Finish();
        ASSERT_EQ(dialogs.Boxes().size(), 1u);
        EXPECT_EQ(dialogs.Boxes()[0].text, ErrorText(c.code));
        EXPECT_EQ(dialogs.Boxes()[0].caption, g_GTex.GetText("GI_Sys_AppTitle", 0));
        EXPECT_EQ(dialogs.Boxes()[0].Icon(), plat::MB_ICONERROR);
        ExpectUnchanged(before);
        // The port must be closed again after every failure, including the one where it never
        // opened.
        EXPECT_FALSE(line.isOpen);
        // RadioWithChannels does not touch the line, so the line's failure flags are cleared here
        // for the next case.
        line.failOpen = line.writeError = false;
    }
}

namespace {

// Answers the clone password dialog: types the text and clicks OK, or
// cancels when there is none.
std::function<void(plat::Form&)> PasswordAnswer(std::optional<std::string> text)
{
    // text is captured by value because the returned lambda runs later, when the dialog script
    // shows the form. The form is cast to the clone password dialog; the lambda expects to be
    // driven with that dialog only.
    return [text](plat::Form& form) {
        auto& dialog = static_cast<cuiClonePasswordDialog&>(form);
        if (!text) {
            dialog.CancelButton->Click();
            return;
        }
        dialog.PasswordEdit->SetText(*text);
        dialog.OkButton->Click();
    };
}

// The overlay text for a key, as the message boxes show it.
std::string Lines(const char* key) { return g_GTex.GetMultiLineText(key); }

} // namespace

TEST_F(CloneCommands, PasswordProtectedRadioIsReadWithItsPasswordOnly)
{
    RadioWithChannels();
    radio.password = "QM71";
    // One snapshot serves the first two blocks, since neither may change the document.
    const Snapshot before = Document();
    {
        SCOPED_TRACE("cancelled: the read ends without a word");
        plat::ScopedDialogScript dialogs;
        dialogs.Drive(PasswordAnswer(std::nullopt));
        ASSERT_EQ(Main().CloneRead(), 0);
        Finish();
        EXPECT_EQ(dialogs.ModalForms().size(), 1u);
        EXPECT_TRUE(dialogs.Boxes().empty());
        // Cancelling the password ends the read after the identify, before any read request
        // reaches the radio.
        EXPECT_EQ(radio.Stats().identifies, 1);
        EXPECT_EQ(radio.Stats().readsStarted, 0);
        ExpectUnchanged(before);
    }
    {
        SCOPED_TRACE("a wrong password: the radio keeps silent");
        plat::ScopedDialogScript dialogs;
        dialogs.Drive(PasswordAnswer("QM72"));
        dialogs.Answer(plat::IDOK);
        ASSERT_EQ(Main().CloneRead(), 0);
        Finish();
        EXPECT_EQ(BoxTexts(dialogs), std::vector<std::string>{ErrorText(kClonePasswordRefused)});
        // Radio stats run on across the blocks: 1 identify from the cancelled block plus 2 in this
        // one gives 3.
        EXPECT_EQ(radio.Stats().identifies, 3); // asked again after the password
        EXPECT_EQ(radio.Stats().passwordFrames, 1);
        EXPECT_EQ(radio.Stats().passwordAccepted, 0);
        ExpectUnchanged(before);
    }
    {
        SCOPED_TRACE("the right password");
        plat::ScopedDialogScript dialogs;
        dialogs.Drive(PasswordAnswer("QM71"));
        ASSERT_EQ(Main().CloneRead(), 0);
        Finish();
        EXPECT_TRUE(dialogs.Boxes().empty());
        EXPECT_EQ(radio.Stats().passwordAccepted, 1);
        EXPECT_EQ(ChannelRx(world.Document(), 2), 150025000);
        // An accepted password is stored in the environment.
        EXPECT_EQ(world.Environ().ClonePassword, "QM71");
    }
    {
        SCOPED_TRACE("a radio without a password gets no password frame");
        radio.password.clear();
        plat::ScopedDialogScript dialogs;
        ASSERT_EQ(Main().CloneRead(), 0);
        Finish();
        EXPECT_TRUE(dialogs.ModalForms().empty());
        // Still 2 password frames (the wrong and the right one), so this read sent none; readsDone
        // 2 counts this read after the one with the right password.
        EXPECT_EQ(radio.Stats().passwordFrames, 2);
        EXPECT_EQ(radio.Stats().readsDone, 2);
    }
}

TEST_F(CloneCommands, PasswordOfAFailedReadIsNotSentWithTheNext)
{
    RadioWithChannels();
    radio.password = "QM71";
    {
        // The radio falls silent after the password was given.
        plat::ScopedDialogScript dialogs;
        // The fault is set from inside the dialog, after the password is typed, so the radio is
        // silent for the rest of that read.
        dialogs.Drive([&](plat::Form& form) {
            PasswordAnswer("QM71")(form);
            radio.fault = qmsim::CloneFault::Silence;
        });
        dialogs.Answer(plat::IDOK);
        ASSERT_EQ(Main().CloneRead(), 0);
        Finish();
        EXPECT_EQ(BoxTexts(dialogs), std::vector<std::string>{ErrorText(kCloneTimeout)});
    }
    // A radio without a password, silent after its identity: a time-out, not
    // a refused password.
    radio.fault = qmsim::CloneFault::None;
    radio.password.clear();
    plat::ScopedDialogScript dialogs;
    dialogs.Answer(plat::IDOK);
    ASSERT_EQ(Main().CloneRead(), 0);
    // The first read identified twice, so the third identify belongs to this read; silence is
    // switched on only after the radio has answered it.
    ASSERT_TRUE(world.time->host.AdvanceUntil([&] { return radio.Stats().identifies == 3; }, 10000, 10));
    radio.fault = qmsim::CloneFault::Silence;
    Finish();
    // No password frame over both reads, so the password typed for the failed read was not sent
    // again with the next.
    EXPECT_EQ(radio.Stats().passwordFrames, 0);
    EXPECT_EQ(BoxTexts(dialogs), std::vector<std::string>{ErrorText(kCloneTimeout)});
}

TEST_F(CloneCommands, PasswordDialogTakesOneToSixteenCharacters)
{
    RadioWithChannels();
    radio.password = "QM71";
    plat::ScopedDialogScript dialogs;
    bool stayedOpen = false;
    // One showing of the dialog tries three texts; only the last one may close it.
    dialogs.Drive([&](plat::Form& form) {
        auto& dialog = static_cast<cuiClonePasswordDialog&>(form);
        EXPECT_EQ(dialog.PasswordEdit->PasswordChar(), U'*');
        EXPECT_EQ(dialog.PasswordEdit->MaxLength(), 16);
        // Saves a picture of the dialog in the test output directory.
        EXPECT_TRUE(plat::SavePng(dialog, (qmtest::OutputDir() / "clone-password-dialog.png").string()));
        // Nothing lies outside the window.
        EXPECT_LE(dialog.CancelButton->Left() + dialog.CancelButton->Width(), dialog.ClientWidth());
        EXPECT_LE(dialog.CancelButton->Top() + dialog.CancelButton->Height(), dialog.ClientHeight());
        EXPECT_LE(dialog.Notice->Left() + dialog.Notice->Width(), dialog.ClientWidth());
        EXPECT_TRUE(dialog.PasswordEdit->PrintableAsciiOnly());
        dialog.OkButton->Click(); // empty
        // Empty text must leave the dialog open (modal result still none).
        stayedOpen = dialog.ModalResult() == plat::mrNone;
        // Nine "é" are 18 bytes, more than the radio's 16.
        dialog.PasswordEdit->SetText("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9");
        dialog.OkButton->Click();
        // Stays true only if both the empty and the over-long text left the dialog open.
        stayedOpen = stayedOpen && dialog.ModalResult() == plat::mrNone;
        dialog.PasswordEdit->SetText("QM71");
        dialog.OkButton->Click();
    });
    // Two OK answers, one for each out-of-range box raised by the two rejected texts.
    dialogs.Answer(plat::IDOK);
    dialogs.Answer(plat::IDOK);
    ASSERT_EQ(Main().CloneRead(), 0);
    Finish();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(BoxTexts(dialogs), std::vector<std::string>(2, Lines("GI_AppInd_Opt_ClonePwd_OutofRange")));
    // Only the final "QM71" reaches the radio and is accepted.
    EXPECT_EQ(radio.Stats().passwordAccepted, 1);
}

TEST_F(CloneCommands, WriteSendsThePackedImageBackAndLeavesTheDocument)
{
    RadioWithChannels();
    ASSERT_EQ(Main().CloneRead(), 0);
    Finish();
    // Model 0 in the identify means the read did not name a model.
    EXPECT_EQ(radio.Stats().lastIdentifyModel, 0) << "a read asks for either model";
    SetChannel(1, 160000000);
    const Snapshot edited = Document();
    // The first 0x100 bytes of the radio's memory, used to check that a normal write skips the
    // header area.
    const std::vector<uint8_t> header(radio.memory.begin(), radio.memory.begin() + 0x100);
    radio.payload[35] = 1; // the radio's data format goes into the image
    // Stats are cleared so the counts below belong to the write alone.
    radio.ResetStats();

    plat::ScopedDialogScript dialogs;
    dialogs.Answer(plat::IDOK); // write confirmation
    dialogs.Answer(plat::IDOK); // success
    ASSERT_EQ(Main().CloneWrite(), 0);
    Finish();
    EXPECT_EQ(BoxTexts(dialogs), (std::vector<std::string>{Lines("GI_Mess_Confirm_CloneWrite"), Lines("GI_Mess_CloneWrite_Succeeded")}));
    EXPECT_EQ(dialogs.Boxes()[1].Icon(), plat::MB_ICONINFORMATION);
    // Two identifies: the write identifies the radio again after the confirmation.
    EXPECT_EQ(radio.Stats().identifies, 2);
    EXPECT_EQ(radio.Stats().lastIdentifyModel, 0x7143) << "a write names the first model";
    EXPECT_EQ(radio.Stats().writesDone, 1);
    EXPECT_TRUE(radio.Stats().lastWriteOk);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), radio.memory.begin())) << "the header area is left alone";
    // Byte 264 of the radio's memory takes the data format set in payload[35] above.
    EXPECT_EQ(radio.memory[264], 1);
    const Snapshot now = Document();
    EXPECT_TRUE(now.image == edited.image);
    EXPECT_TRUE(now.modified);

    // What the radio holds now reads back as the edited channels.
    Main().MarkSaved();
    // The document is reset to the initial image so the values below can only have come from the
    // radio.
    Main().CurrentImage().Assign(Main().InitialImage());
    ASSERT_EQ(Main().CloneRead(), 0);
    Finish();
    EXPECT_EQ(ChannelRx(world.Document(), 0), 150000000);
    EXPECT_EQ(ChannelRx(world.Document(), 1), 160000000);
    EXPECT_EQ(ReadBankChannelCount(world.Document(), 0), 3);
}

namespace {

// Bank 0 of a trunking type holding one channel.
void TrunkingChannelInBank0(bool multisite)
{
    // Bank 0 holds one channel, and the bank is given the multisite or the ZEPH trunking type.
    SetBankChannelCount(0, 1);
    if (multisite)
        SetMultisiteBank(0, 1);
    else
        SetZephBank(0, 1);
    datCh ch(&g_Main->CurrentImage());
    // The record is unpacked first so Pack writes back its other fields as they were, with only
    // ZephUnit changed.
    ch.Unpack(MchRecordKind(), 0);
    ch.ZephUnit = 5;
    ch.Pack(MchRecordKind(), 0);
}

// Lists so long that the data fit the 32-bit layout only; with every list
// full, not even that one.
void DataBeyondThe16BitLayout(cmcEeprom& doc, bool everyListFull = false)
{
    // 128 banks of 4 channels each, plus the long lists below, are what push the data past the
    // 16-bit layout.
    for (int b = 0; b < 128; ++b) SetBankChannelCount(b, 4);
    WriteCToneListCount(doc, 80);
    WriteNacChListCount(doc, 80);
    WriteIndListCount(doc, 500, 18);
    WriteTgListCount(doc, 500, 19);
    // The default stops here; the 32-bit layout still fits these data.
    if (!everyListFull) return;
    for (int g = 0; g < WorkTables::Banks; ++g) {
        SetGroupItemCount(g, 20, 22);
        SetGroupItemCount(g, 30, 27);
    }
    for (int kind : {28, 32}) WriteIndListCount(doc, 500, kind);
    for (int kind : {29, 33}) WriteTgListCount(doc, 500, kind);
}

} // namespace

TEST_F(CloneCommands, WriteGatesRefuseBeforeAnythingIsSent)
{
    // What bank 0 holds in a case: conventional channels, one ZEPH channel, one multisite channel,
    // or nothing.
    enum Channels { Conventional, ZephOnly, MultisiteOnly, NoChannel };
    struct Case {
        const char* name;
        Channels channels;
        int version;
        std::vector<int> answers;            // to the boxes, in order
        // A key starting with '#' stands for the clone error text of the decimal code after it,
        // parsed by std::stoi below.
        std::vector<std::string> boxes;      // overlay keys, or "#<code>" for a clone error
        // 0 when a document check refuses before the port is used, 1 when the refusal comes after
        // the first identify, 2 when the radio is identified again for the write.
        int identifies;
        bool written;
        std::function<void(CloneCommands&)> setUp = nullptr;
    };
    const int ok = plat::IDOK, cancel = plat::IDCANCEL;
    const std::string confirm = "GI_Mess_Confirm_CloneWrite";
    const Case cases[] = {
        {"no active channel", NoChannel, 0x40, {ok}, {"GI_AppMess_CloneErr_NoActualCh"}, 0, false},
        {"errors in the check list", Conventional, 0x40, {ok}, {"GI_Mess_DataError"}, 0, false,
         [](CloneCommands& t) { t.Main().checkListErrors = 1; }},
        {"version 1F is too old: no confirmation asked", Conventional, 0x1F, {ok}, {"#14"}, 1, false},
        {"version 23 takes no ZEPH channels", ZephOnly, 0x23, {ok, ok}, {confirm, "GI_AppMess_CloneErr_NotReadyZEPHTrunk"}, 2, false},
        {"version 23 takes no multisite channels", MultisiteOnly, 0x23, {ok, ok}, {confirm, "GI_AppMess_CloneErr_NotReadyZEPHTrunk"}, 2, false},
        {"version 31 takes ZEPH channels", ZephOnly, 0x31, {ok, ok}, {confirm, "GI_Mess_CloneWrite_Succeeded"}, 2, true},
        {"version 31 takes no multisite channels", MultisiteOnly, 0x31, {ok, ok}, {confirm, "GI_AppMess_CloneErr_NotReadyMultisiteTrunk"}, 2, false},
        {"version 32 takes multisite channels", MultisiteOnly, 0x32, {ok, ok}, {confirm, "GI_Mess_CloneWrite_Succeeded"}, 2, true},
        {"version 23 with a conventional channel", Conventional, 0x23, {ok, ok}, {confirm, "GI_Mess_CloneWrite_Succeeded"}, 2, true},
        {"write not confirmed", Conventional, 0x40, {cancel}, {confirm}, 1, false},
        {"the data set a clone password", Conventional, 0x40, {ok, cancel}, {"GI_Mess_Confirm_CloneWriteClonePass", confirm}, 1, false,
         [](CloneCommands& t) { t.world.Document().SetByte(176104, 1); }},
        {"maker mode: caution first", Conventional, 0x40, {cancel}, {"GI_Mess_Maker_Caution"}, 1, false,
         [](CloneCommands& t) { t.Main().SetMakerMode(1); }},
        {"maker mode writes the header area too", Conventional, 0x40, {ok, ok, ok},
         {"GI_Mess_Maker_Caution", confirm, "GI_Mess_CloneWrite_Succeeded"}, 2, true, [](CloneCommands& t) { t.Main().SetMakerMode(1); }},
        {"the data end beyond the radio's memory", Conventional, 0x40, {ok, ok}, {confirm, "GI_Mess_CloneErr_Datasize_Over"}, 2, false,
         [](CloneCommands& t) { t.radio.SetEndAddress(0x0FFF); }},
        // How the data are packed for the radio's addressing.
        {"a 16-bit radio takes the 16-bit layout only", Conventional, 0x40, {ok, ok},
         {confirm, "GI_Mess_CloneErr_Old_Datasize_Model"}, 2, false,
         [](CloneCommands& t) {
             t.radio.SetExtendedAddressing(false);
             t.radio.SetEndAddress(0xFF7F);
             DataBeyondThe16BitLayout(t.world.Document());
         }},
        {"a radio of both layouts takes the 32-bit one when the 16-bit one is too small", Conventional, 0x40, {ok, ok},
         {confirm, "GI_Mess_CloneWrite_Succeeded"}, 2, true,
         [](CloneCommands& t) { DataBeyondThe16BitLayout(t.world.Document()); }},
        {"a 32-bit radio without the layout choice", Conventional, 0x40, {ok, ok}, {confirm, "GI_Mess_CloneErr_Datasize_Over"}, 2, false,
         [](CloneCommands& t) {
             t.radio.payload[109] = 0x40;
             DataBeyondThe16BitLayout(t.world.Document());
         }},
        {"a radio that takes 4.5 s to acknowledge the write request", Conventional, 0x40, {ok, ok},
         {confirm, "GI_Mess_CloneWrite_Succeeded"}, 2, true, [](CloneCommands& t) { t.radio.writeAckDelayMs = 4500; }},
        {"data beyond the 32-bit layout too", Conventional, 0x40, {ok, ok}, {confirm, "GI_Mess_CloneErr_Datasize_Over"}, 2, false,
         [](CloneCommands& t) { DataBeyondThe16BitLayout(t.world.Document(), true); }},
    };
    // Every case resets the radio, the main form's check-list and maker state, and the document,
    // so nothing carries over from the previous case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadioWithChannels();
        // Payload byte 34 is where the cases put the radio's version.
        radio.payload[34] = static_cast<uint8_t>(c.version);
        radio.ResetStats();
        Main().checkListErrors = 0;
        Main().SetMakerMode(0);
        world.Document().Assign(Main().InitialImage());
        if (c.channels == Conventional) FillBank0(2, 150000000);
        if (c.channels == ZephOnly || c.channels == MultisiteOnly) TrunkingChannelInBank0(c.channels == MultisiteOnly);
        if (c.setUp) c.setUp(*this);
        // Marked saved after setUp, so ExpectUnchanged can also catch a command that sets the
        // modified flag.
        Main().MarkSaved();
        const Snapshot before = Document();
        // Filled after the snapshot: the header area then reads 0x55 unless the write sends it.
        std::fill_n(radio.memory.begin(), 0x100, uint8_t{0x55}); // to see whether the header area is written
        const std::vector<uint8_t> memory = radio.memory;

        plat::ScopedDialogScript dialogs;
        // Answers are queued in box order; a case whose command shows fewer boxes leaves answers
        // unused.
        for (int answer : c.answers) dialogs.Answer(answer);
        // The return value is not checked here; the outcome is judged by the boxes and the radio's
        // stats.
        Main().CloneWrite();
        Finish();
        std::vector<std::string> expected;
        for (const std::string& key : c.boxes) expected.push_back(key[0] == '#' ? ErrorText(std::stoi(key.substr(1))) : Lines(key.c_str()));
        EXPECT_EQ(BoxTexts(dialogs), expected);
        EXPECT_EQ(radio.Stats().identifies, c.identifies);
        EXPECT_EQ(radio.Stats().writesDone, c.written ? 1 : 0);
        if (!c.written) {
            EXPECT_EQ(radio.Stats().writesStarted, 0);
            // A refused write must leave the radio's memory exactly as filled above.
            EXPECT_TRUE(radio.memory == memory);
        } else {
            // Only maker mode writes the header area, so byte 0 then holds the image's value and
            // otherwise keeps the 0x55 fill.
            EXPECT_EQ(radio.memory[0], Main().MakerMode() != 0 ? 0x71 : 0x55);
        }
        ExpectUnchanged(before);
    }
}

TEST_F(CloneCommands, EveryFailedWriteShowsItsMessageAndKeepsTheDocument)
{
    using F = qmsim::CloneFault;
    const struct {
        F fault;
        int code;
    } cases[] = {{F::RefuseWrite, kCloneBadFrame}, {F::RefuseBlock, kCloneBadFrame}, {F::WrongWriteEnd, kCloneWriteEndRefused}};
    // The radio keeps the memory it was constructed with, because this test does not call
    // RadioWithChannels.
    FillBank0(2, 150000000);
    Main().MarkSaved();
    // One snapshot for all cases: each failed write must leave the document as it was before the
    // first.
    const Snapshot before = Document();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        radio.fault = c.fault;
        plat::ScopedDialogScript dialogs;
        // One answer for the write confirmation and one for the error box.
        dialogs.Answer(plat::IDOK);
        dialogs.Answer(plat::IDOK);
        Main().CloneWrite();
        Finish();
        EXPECT_EQ(BoxTexts(dialogs), (std::vector<std::string>{Lines("GI_Mess_Confirm_CloneWrite"), ErrorText(c.code)}));
        ExpectUnchanged(before);
        // A failed write closes no sheets.
        EXPECT_EQ(Main().sheetsClosed, 0);
    }
}

TEST_F(CloneCommands, PasswordProtectedRadioIsWrittenWithItsPassword)
{
    RadioWithChannels();
    radio.password = "QM71";
    FillBank0(3, 151000000);
    plat::ScopedDialogScript dialogs;
    // Answer order: the confirmation box, then the password dialog, then the success box.
    dialogs.Answer(plat::IDOK);
    dialogs.Drive(PasswordAnswer("QM71"));
    dialogs.Answer(plat::IDOK);
    Main().CloneWrite();
    Finish();
    EXPECT_EQ(BoxTexts(dialogs), (std::vector<std::string>{Lines("GI_Mess_Confirm_CloneWrite"), Lines("GI_Mess_CloneWrite_Succeeded")}));
    EXPECT_EQ(radio.Stats().identifies, 3); // confirmations, password, then the write
    EXPECT_EQ(radio.Stats().passwordAccepted, 1);
    EXPECT_TRUE(radio.Stats().lastWriteOk);
}

namespace {

// A payload of n bytes (first byte n) with the end address text at 101.
std::vector<uint8_t> Payload(int n = 127, const char* end8 = "0001FF7F", const char* end4 = "FF7F")
{
    std::vector<uint8_t> p(size_t(n), 0x20);
    p[0] = uint8_t(n);
    for (int i = 34; i < 60; ++i) p[size_t(i)] = 0;
    if (n > 108) std::copy(end8, end8 + 8, p.begin() + 101);
    if (n > 59) std::copy(end4, end4 + 4, p.begin() + 56);
    return p;
}

struct IdentityOutcome {
    int code;
    std::array<uint8_t, cuiMain::IdentityPayloadSize> payload;
};

// Builds a successful identify result by hand and passes it to CheckCloneIdAnswer, which may
// replace ResultCode; the code is read back afterwards, together with the payload the main form
// keeps.
IdentityOutcome CheckIdentity(cuiMain& main, int model, const std::vector<uint8_t>& payload)
{
    dst_CDrv_Result result;
    result.Mode = cmcCloneDrv::ModeIdentify;
    result.ResultCode = kCloneOk;
    result.ModelCode = model;
    result.Payload.AssignBytes(payload.data(), int(payload.size()));
    main.CheckCloneIdAnswer(&result);
    return {result.ResultCode, main.IdentityPayload()};
}

} // namespace

TEST_F(CloneCommands, IdentityAnswersAreCheckedBeforeTheyAreUsed)
{
    struct Case {
        const char* name;
        int model;
        std::vector<uint8_t> payload;
        int code;
    };
    // shortByOne is 126 bytes long but has its length byte set to 127 below.
    std::vector<uint8_t> format1 = Payload(), format2 = Payload(), shortByOne = Payload(126), huge = Payload(127, "FFFFFFF0");
    format1[35] = 1;
    format2[35] = 2;
    shortByOne[0] = 127;
    const Case cases[] = {
        {"the first model", 0x7143, Payload(), 0},
        {"the second model", 0x7148, Payload(), 0},
        {"another model", 0x7149, Payload(), cuiMain::CloneBadIdentity},
        {"data format 1", 0x7143, format1, 0},
        {"data format 2", 0x7143, format2, cuiMain::CloneBadFormat},
        {"126 bytes claiming 127", 0x7143, shortByOne, cuiMain::CloneBadIdentity},
        {"a short payload of its own length", 0x7143, Payload(60), 0},
        {"an empty payload", 0x7143, {}, cuiMain::CloneBadIdentity},
        {"the last end inside the image", 0x7143, Payload(127, "0005035F"), 0},
        {"an end that reaches past the image", 0x7143, Payload(127, "00050366"), cuiMain::CloneBadIdentity},
        {"an end of FFFFFFFF", 0x7143, huge, cuiMain::CloneBadIdentity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the returned code is compared; the kept payload is looked at after the loop.
        EXPECT_EQ(CheckIdentity(Main(), c.model, c.payload).code, c.code);
    }
    // A short answer is kept filled up with zeros; the model decides the variant.
    CheckIdentity(Main(), 0x7148, Payload(60));
    // Payload(60) is short, so bytes 60 and 101 of the kept payload must be zero and not spaces.
    EXPECT_EQ(Main().IdentityPayload()[60], 0);
    EXPECT_EQ(Main().IdentityPayload()[101], 0);
    EXPECT_TRUE(Main().IsVariant());
    EXPECT_EQ(Main().IdentityBytes(), (std::array<uint8_t, 4>{0x71, 0x48, 0, 0}));
    CheckIdentity(Main(), 0x7143, Payload());
    EXPECT_FALSE(Main().IsVariant());
}

TEST_F(CloneCommands, IdentityFixUpCopiesTheStunIdInRange)
{
    struct Case {
        int version;
        uint8_t flags52, flags53;
        bool copied;
    };
    // In these cases only versions 0x20 and 0x3F with byte 52 at 0x40 and byte 53 at 0x04 get the
    // copy; 0x40, 0x1F or either flag byte at zero leave byte 120 as it was.
    const Case cases[] = {{0x20, 0x40, 0x04, true}, {0x3F, 0x40, 0x04, true}, {0x40, 0x40, 0x04, false},
                          {0x1F, 0x40, 0x04, false}, {0x30, 0x00, 0x04, false}, {0x30, 0x40, 0x00, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::vector<uint8_t> p = Payload();
        p[34] = uint8_t(c.version);
        p[52] = c.flags52;
        p[53] = c.flags53;
        // Distinct texts at 96 and 120 show whether the fix-up copied one over the other.
        std::copy_n("12345", 5, p.begin() + 96);
        std::copy_n("ABCDE", 5, p.begin() + 120);
        const IdentityOutcome out = CheckIdentity(Main(), 0x7143, p);
        // The five bytes at 120 must read "12345" when copied and keep "ABCDE" otherwise.
        EXPECT_EQ(std::string(out.payload.begin() + 120, out.payload.begin() + 125), c.copied ? "12345" : "ABCDE");
    }
}

TEST(CloneEndAddress, ComesFromTheIdentityText)
{
    struct Case {
        const char* end8;
        const char* end4;
        uint32_t end;
    };
    const Case cases[] = {
        {"00000000", "FF7F", 0xFF7F},     // eight zero digits: the four-digit form
        {"0001FF80", "FF7F", 0x1FF8F},    // the end of its 16-byte block
        {"0001ff7f", "0000", 0x1FF7F},    // lower case counts
        {"0000FFFF", "1234", 0xFFFF},
        {"00G0-01 ", "FF7F", 0x1F},       // other characters count as 0
        {"00000000", "0000", 0x0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end8);
        // A zero-filled payload, so only the two end texts can affect the result.
        std::array<uint8_t, cuiMain::IdentityPayloadSize> p{};
        std::copy_n(c.end8, 8, p.begin() + 101);
        std::copy_n(c.end4, 4, p.begin() + 56);
        EXPECT_EQ(cuiMain::CloneEndAddressOf(p), c.end);
    }
}

TEST(CloneScript, HandshakesPasswordAndMode)
{
    CloneWorld world(true);
    indCloneMan& man = world.Main().CloneMan();
    man.SetModel(0x7143, 0);
    // The expected script is built from these pieces; fe20 is not used below.
    const std::string fe20(40, 'F'), speedTo9600 = "EEEFE871430000013237FD", speedTo38400 = "EEEFE871430000013039FD";
    std::string fes;
    // fes is "FE" twenty times, 40 characters.
    for (int i = 0; i < 20; ++i) fes += "FE";
    struct Case {
        const char* password; // none: no password frame
        bool highSpeed, write;
        std::string passwordFrame, tail;
    };
    const Case cases[] = {
        {nullptr, false, false, "", "(38400,N,8,1)" + fes + speedTo9600},
        {"abc", true, true, "FEFEEEEFE8714300009903DA616263FD", "(9600,N,8,1)" + fes + speedTo38400},
        {"dd8", false, false, "FEFEEEEFE871430000990300646438FD", "(38400,N,8,1)" + fes + speedTo9600}, // sum 256: check 00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password ? c.password : "no password");
        world.Environ().ClonePassword = c.password ? c.password : "";
        // The script depends on the speed, whether a password is sent, the direction and the
        // password stored in the environment.
        const std::string script = man.BuildScript(c.highSpeed, c.password != nullptr, c.write);
        // The mode frame ends in digit 1 for a write and 0 for a read; the password frame is
        // present only when a password is given.
        EXPECT_EQ(script, "(38400,N,8,1)" + fes + speedTo9600 + "(9600,N,8,1)" + c.passwordFrame +
                              "FEFEEEEFE87143000055303" + (c.write ? "1" : "0") + "FD" + c.tail);
    }
}

TEST(CloneErrorBox, HeadLineAndTheChecksOfItsCode)
{
    CloneWorld world(true);
    const std::string check = g_GTex.GetMultiLineText("GI_Mess_CloneErr_Check");
    // Only the first 30 characters are compared; the port number 7 appears in the text.
    EXPECT_EQ(indCloneMan::CloneErrorText(kCloneOpenFailed, 7).substr(0, 30), "The port COM7 cannot be opened");
    // A code with no check lines gives the head line followed by a blank line only.
    EXPECT_EQ(indCloneMan::CloneErrorText(cuiMain::CloneNewerData, 1), g_GTex.GetText("GI_Mess_CloneErr_Head", 16) + "\n\n");
    EXPECT_EQ(indCloneMan::CloneErrorText(kClonePasswordRefused, 1),
              g_GTex.GetText("GI_Mess_CloneErr_Head", 19) + "\n\n" + g_GTex.GetText("GI_Mess_CloneErr_Check", 8) + "\n");
    // The check lines are joined with a newline, with none after the last.
    EXPECT_EQ(indCloneMan::CloneErrorText(kCloneWriteEndRefused, 1),
              g_GTex.GetText("GI_Mess_CloneErr_Head", 10) + "\n\n" + g_GTex.GetText("GI_Mess_CloneErr_Check", 0) + "\n" +
                  g_GTex.GetText("GI_Mess_CloneErr_Check", 2) + "\n" + g_GTex.GetText("GI_Mess_CloneErr_Check", 3));
}

TEST(CloneProgress, ThirtyTwoSegmentsFilledAtThirtyThreeParts)
{
    const struct {
        int done, total, filled;
    } cases[] = {{0, 100, 0}, {97, 100, 32}, {50, 100, 16}, {1, 0, 0}, {130944, 130944, 33}, {65535, 65536, 32}};
    for (const auto& c : cases) EXPECT_EQ(indCloneMan::FilledSegments(c.done, c.total), c.filled) << c.done << "/" << c.total;
}

TEST_F(CloneCommands, ProgressWindowShowsTheReadAndCannotBeClosed)
{
    RadioWithChannels();
    // An end of 0xFFFF makes the total 65536 bytes.
    radio.SetEndAddress(0xFFFF);
    plat::Form mainForm;
    mainForm.SetBounds(100, 100, 600, 400);
    mainForm.Show();
    // The main form is given to the main object so the test can watch it being disabled and the
    // window being centred on it.
    Main().SetMainForm(&mainForm);

    ASSERT_EQ(Main().CloneRead(), 0);
    EXPECT_FALSE(mainForm.Enabled()) << "disabled while the radio is identified";
    // Half the data (0x8000 of 65536) must have arrived, so the progress window is looked at in
    // the middle of the read.
    ASSERT_TRUE(world.time->host.AdvanceUntil([&] { return Man().Driver().DataByteCount() >= 0x8000; }, 60000, 10));
    plat::Form* window = Man().ProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Man().Total(), 65536);
    EXPECT_EQ(window->Caption(), "Cloning");
    EXPECT_EQ(window->GetBorderStyle(), plat::bsToolWindow);
    EXPECT_EQ(window->BorderIcons(), 0u);
    EXPECT_FALSE(mainForm.Enabled());
    // A request to close must be ignored while the read runs.
    window->Close();
    EXPECT_TRUE(window->Visible()) << "the user cannot close it";
    // Centred as far as the frame was known before it was shown.
    EXPECT_NEAR(window->Left() + window->Width() / 2, mainForm.Left() + mainForm.Width() / 2, 8);
    EXPECT_NEAR(window->Top() + window->Height() / 2, mainForm.Top() + mainForm.Height() / 2, 16);

    plat::RecordingCanvas canvas;
    // Paints at 256 by 16; each filled segment is a 7-pixel rectangle on an 8-pixel pitch.
    Man().PaintProgress(canvas, 256, 16);
    const int filled = indCloneMan::FilledSegments(Man().Driver().DataByteCount(), Man().Total());
    // At least half the data are in: 0x8000*33/65536 = 16.5 gives 16 segments.
    EXPECT_GE(filled, 16);
    int highlighted = 0;
    for (const plat::DrawCall& call : canvas.Calls()) {
        ASSERT_EQ(call.kind, plat::DrawCall::FillRect);
        if (call.brush.color != plat::clHighlight) continue;
        // Highlighted rectangles come in order from the left: segment k spans 8k to 8k+7.
        EXPECT_EQ(call.rect, (plat::Rect{8 * highlighted, 0, 8 * highlighted + 7, 16}));
        ++highlighted;
    }
    // Exactly as many highlighted rectangles as filled segments, so the painting follows
    // FilledSegments.
    EXPECT_EQ(highlighted, filled);

    Finish();
    EXPECT_EQ(Man().ProgressWindow(), nullptr);
    EXPECT_TRUE(mainForm.Enabled());
    // Cleared before mainForm, a local, goes out of scope.
    Main().SetMainForm(nullptr);
}

TEST_F(CloneCommands, CommandsWaitForTheRunningOneAndForTheOfferToSave)
{
    RadioWithChannels();
    Main().saveAnswer = plat::IDCANCEL;
    // Refusing the offer to save ends the command at once, returning the answer; nothing is sent,
    // as the identify count 0 after 3 s shows.
    EXPECT_EQ(Main().CloneRead(), plat::IDCANCEL);
    world.time->Advance(3000);
    EXPECT_EQ(radio.Stats().identifies, 0);
    EXPECT_EQ(Main().offersToSave, 1);

    Main().saveAnswer = plat::IDYES;
    ASSERT_EQ(Main().CloneRead(), 0);
    // While a command runs, the manager's state is nonzero, and further commands return it instead
    // of starting.
    const int state = Man().State();
    EXPECT_NE(state, 0);
    EXPECT_EQ(Main().CloneRead(), state);
    EXPECT_EQ(Main().ShowCloneInformation(), state);
    FillBank0(1, 150000000);
    // A write asked for during the read is refused too; bank 0 gets a channel first, so the
    // refusal is not the no-channel one.
    EXPECT_NE(Main().CloneWrite(), 0);
    Finish();
    // Exactly one identify and one read over the whole test: none of the refused commands ran
    // later.
    EXPECT_EQ(radio.Stats().identifies, 1);
    EXPECT_EQ(radio.Stats().readsDone, 1);
}

namespace {

// Builds a null-category cell with the given label, runs the active-cell handler on it with the
// key, and returns the text it produces; a nonzero key plays the part of a typed character.
std::string CellText(int label, int key = 0)
{
    cmcCellObj cell;
    cell.Category = CT_Null;
    cell.Label = label;
    cmcCellCapsule cap;
    cap.Cell = &cell;
    cap.Key = key;
    indActiveCell().Exec(&cap, 0);
    return cap.Text;
}

void Put(std::vector<uint8_t>& payload, int position, const std::string& text)
{
    // Copies the text's characters only, with no terminator; the payload must be long enough from
    // position on.
    std::copy(text.begin(), text.end(), payload.begin() + position);
}

} // namespace

TEST_F(CloneCommands, InformationShowsWhatTheRadioReported)
{
    RadioWithChannels();
    // A reference, so later edits change what the radio reports to the next identify.
    std::vector<uint8_t>& p = radio.payload;
    p[34] = 0x41;
    p[49] = 0x02;
    p[50] = 0x32;
    p[51] = 0x2C;
    p[53] = 0x23;
    p[55] = 0x26;
    p[125] = 0x40;
    Put(p, 60, "1A2B");
    Put(p, 76, "A3");
    Put(p, 82, "00FF");
    Put(p, 87, "00042");
    Put(p, 92, "0007");
    Put(p, 96, "01234");
    p[52] = 0x40;
    Put(p, 120, "12345");

    // Returns 0 once the identify has started; the information dialog opens after Finish.
    ASSERT_EQ(Main().ShowCloneInformation(), 0);
    Finish();
    EXPECT_EQ(Main().infoDialogs, 1);
    EXPECT_TRUE(world.dialogs.Boxes().empty());

    auto line = [](const char* key, int n) { return g_GTex.GetText(key, n); };
    EXPECT_EQ(CellText(CL_CloneInfo_Model),
              line("GI_AppInd_Model", 1) + "\n" + line("GI_Mess_CloneInfo_Model", 1) + "\n" + line("GI_Mess_CloneInfo_TenKey", 1));
    EXPECT_EQ(CellText(CL_CloneInfo_Revision), "4.1");
    EXPECT_EQ(CellText(CL_CloneInfo_Comment1), "SIMULATED RADIO");
    EXPECT_EQ(CellText(CL_CloneInfo_Comment2), "CLONE TEST UNIT");
    EXPECT_EQ(CellText(CL_CloneInfo_Digital_UnitID), "42 (Conventional)\n7 (Single-site Trunk)\n");
    EXPECT_EQ(CellText(CL_CloneInfo_Digital_FleetID), "");
    EXPECT_EQ(CellText(CL_CloneInfo_Digital_TalkgroupID), "12345 (Global TG List - Conv)\n");
    EXPECT_EQ(CellText(CL_CloneInfo_Option), line("GI_Mess_CloneInfo_Opt_Ut110", 0) + "\n" + line("GI_Mess_CloneInfo_Opt_Ut117", 0) +
                                                 "\n" + line("GI_Mess_CloneInfo_Opt_Digi", 2) + "(Rev:A.3:$00FF)\n");
    const std::string digital = line("GI_Mess_CloneInfo_StunKill_Digital", 0);
    const std::string stunId = CheckedFormat(line("GI_Mess_CloneInfo_StunKill_ID", 0), {1234});
    EXPECT_EQ(CellText(CL_CloneInfo_StunKill), digital + "\n" + stunId + "\n" + line("GI_Mess_CloneInfo_Stun", 0));
    EXPECT_EQ(CellText(CL_CloneInfo_OverVolt), line("GI_Mess_CloneInfo_OverVolt", 0));
    EXPECT_EQ(CellText(CL_CloneInfo_Esn), "290000074565"); // 7148 00 012345 read as hexadecimal
    EXPECT_EQ(CellText(CL_CloneInfo_CheckSum), "$1A2B");
    // Typing into a comment changes nothing.
    EXPECT_EQ(CellText(CL_CloneInfo_Comment1, 'X'), "SIMULATED RADIO");
    // The kept identity payload is not changed by the typed key.
    EXPECT_EQ(Main().IdentityPayload()[2], 'S');

    // The next answer: kill instead of stun, a blank in the serial number.
    p[55] = 0x36;
    p[40] = ' ';
    ASSERT_EQ(Main().ShowCloneInformation(), 0);
    Finish();
    EXPECT_EQ(CellText(CL_CloneInfo_StunKill), digital + "\n" + stunId + "\n" + line("GI_Mess_CloneInfo_Kill", 0));
    EXPECT_EQ(CellText(CL_CloneInfo_Esn), " ");
    // Multisite trunking: fleet and unit IDs, the stun fleet, or stun by system.
    p[55] = 0x68;
    p[110] = 12;
    p[115] = 3;
    Put(p, 111, "0099");
    ASSERT_EQ(Main().ShowCloneInformation(), 0);
    Finish();
    const std::string multisite = line("GI_Mess_CloneInfo_StunKill_Multisite", 0);
    EXPECT_EQ(CellText(CL_CloneInfo_Digital_FleetID), "12 (Multi-site Trunk)");
    EXPECT_EQ(CellText(CL_CloneInfo_Digital_UnitID), "42 (Conventional)\n7 (Single-site Trunk)\n99 (Multi-site Trunk)\n");
    EXPECT_EQ(CellText(CL_CloneInfo_StunKill),
              multisite + "\n" + CheckedFormat(line("GI_Mess_CloneInfo_StunKill_ID_Multisite", 0), {3, 1234}) + "\n" +
                  line("GI_Mess_CloneInfo_Stun", 0));
    // Sets one more bit in byte 109, which changes the stun line to the by-system text.
    p[109] |= 0x08;
    ASSERT_EQ(Main().ShowCloneInformation(), 0);
    Finish();
    EXPECT_EQ(CellText(CL_CloneInfo_StunKill),
              multisite + "\n" + line("GI_Mess_CloneInfo_StunKill_Multisite_System", 0) + "\n" + line("GI_Mess_CloneInfo_Stun", 0));
    // The language selector shows the chosen language's name.
    const std::string language = g_GTexSys.GetText("GI_Sys_Language", 0);
    // The language entry holds the name before a tab; only that part is shown.
    EXPECT_EQ(CellText(CL_Langage_Select), language.substr(0, language.find('\t')));

    // A failed identify shows its error and no information.
    radio.fault = qmsim::CloneFault::Silence;
    world.dialogs.Answer(plat::IDOK);
    ASSERT_EQ(Main().ShowCloneInformation(), 0);
    Finish();
    // Four dialogs from the four successful identifies above; the failed one adds none.
    EXPECT_EQ(Main().infoDialogs, 4);
    EXPECT_EQ(BoxTexts(world.dialogs), std::vector<std::string>{ErrorText(kCloneTimeout)});
}

TEST(ReadWritePasswordDialog, TakesTwoEqualTextsOrNone)
{
    CloneWorld world(true);
    cuiMain& main = world.Main();
    struct Case {
        const char* password;
        const char* confirm;
        bool accepted;
    };
    // In these cases two empty texts are accepted, and so are equal texts such as " a " and a
    // 16-character text; "  ", different texts and a confirmation left empty are refused.
    const Case cases[] = {
        {"", "", true},          {"  ", "  ", false}, {"abc", "abd", false},
        {"abc", "", false},      {" a ", " a ", true}, {"0123456789abcdef", "0123456789abcdef", true},
        // The radio holds 16 bytes of printable ASCII: nine (or eight) "é"
        // are 18 (16) bytes it would not compare as typed.
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", false},
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + "|" + c.confirm);
        plat::ScopedDialogScript dialogs;
        bool openAfterOk = false;
        std::string shown;
        // Records what the edits held when the dialog opened, checks the layout, then tries the
        // case's texts.
        dialogs.Drive([&](plat::Form& form) {
            auto& dialog = static_cast<cuiReadWritePasswordDialog&>(form);
            shown = dialog.PasswordEdit->Text() + "|" + dialog.ConfirmEdit->Text();
            EXPECT_LE(dialog.Notice->Left() + dialog.Notice->Width(), dialog.ClientWidth());
            EXPECT_LE(dialog.OkButton->Left() + dialog.OkButton->Width(), dialog.ClientWidth());
            EXPECT_LE(dialog.CancelButton->Top() + dialog.CancelButton->Height(), dialog.ClientHeight());
            EXPECT_LE(dialog.PasswordLabel->Left() + dialog.PasswordLabel->Width(), dialog.PasswordEdit->Left());
            EXPECT_TRUE(dialog.PasswordEdit->PrintableAsciiOnly());
            EXPECT_TRUE(dialog.ConfirmEdit->PrintableAsciiOnly());
            if (c.accepted && *c.password == 0) {
                EXPECT_TRUE(plat::SavePng(dialog, (qmtest::OutputDir() / "read-write-password-dialog.png").string()));
            }
            dialog.PasswordEdit->SetText(c.password);
            dialog.ConfirmEdit->SetText(c.confirm);
            dialog.OkButton->Click();
            openAfterOk = dialog.ModalResult() == plat::mrNone;
            // A rejected pair leaves the dialog open; Cancel closes it so the modal call returns.
            if (openAfterOk) dialog.CancelButton->Click();
        });
        // Only a rejected pair shows the out-of-range box, which needs this answer.
        if (!c.accepted) dialogs.Answer(plat::IDOK);
        // The dialog opens with "old" in both edits, which the shown check confirms.
        main.ShowReadWritePasswordDialog("old");
        EXPECT_EQ(shown, "old|old");
        EXPECT_EQ(openAfterOk, !c.accepted);
        EXPECT_EQ(main.ReadWritePasswordResult(), c.accepted);
        if (c.accepted) {
            // The stored password is 17 bytes, zero-filled after the text; a 16-character text
            // still leaves the last byte zero.
            std::array<uint8_t, 17> expected{};
            std::copy_n(c.password, std::strlen(c.password), expected.begin());
            EXPECT_EQ(main.ReadWritePassword(), expected);
        } else {
            EXPECT_EQ(BoxTexts(dialogs), std::vector<std::string>{g_GTex.GetMultiLineText("GI_AppInd_Opt_ClonePwd_OutofRange")});
        }
    }
}
