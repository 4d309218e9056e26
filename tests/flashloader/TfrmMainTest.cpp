// The flash loader's main window and password dialog: the start-up log, the
// flashing pass with its log lines, progress and error reports, the COM port
// menu, the ways of closing the window, and a whole pass over a
// pseudo-terminal with a screenshot.
#include "flashloader/TfrmMain.h"
#include "flashloader/TfrmPassword.h"
#include "platform/base/MemorySerial.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TestHooks.h"
#include "tests/flashloader/FlashTestSupport.h"
#include "tests/sim/FlashRadio.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiDrivers.h"
#include "tests/support/XTestDrivers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using qmsim::FlashRadio;
using Lines = std::vector<std::string>;

const std::string kDashes = "-------------------------------";

// Points the settings folder (and so the INI file) at a temporary folder.
class ConfigHome {
public:
    ConfigHome()
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) m_old = old;
        ::setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1);
    }
    ~ConfigHome()
    {
        if (m_old)
            ::setenv("XDG_CONFIG_HOME", m_old->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    std::string IniPath() const { return m_dir.File("Vosk/QM7150Q.INI"); }
    void WriteIni(const std::string& text) const
    {
        std::filesystem::create_directories(m_dir.Path() / "Vosk");
        qmtest::WriteFile(IniPath(), text);
    }

private:
    qmtest::TempDir m_dir;
    std::optional<std::string> m_old;
};

Lines MemoLines(const plat::Memo& memo)
{
    Lines lines;
    for (int i = 0; i < memo.LineCount(); ++i) lines.push_back(memo.Line(i));
    return lines;
}

Lines Join(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Lines PassStart() { return {"COM Open...[OK]", "Connecting..."}; }
Lines PassEnd(int transceiver)
{
    return {"", kDashes, "Connect to Transceiver (No. " + std::to_string(transceiver) + ")", "Hit [OK] to Start Writing"};
}
Lines Uploaded()
{
    return {"[OK]", "Pre-processing...", "[OK]", "Writing ROM data...", "Upload Successful", "Disconnecting"};
}

std::vector<bool> PortChecks(const fl::TfrmMain& f)
{
    return {f.COM11->Checked(), f.COM21->Checked(), f.COM31->Checked(), f.COM41->Checked(), f.COMMore->Checked()};
}

// Answers the password dialog as a person does: types the text into the
// edit, whatever it shows, and presses OK.
std::function<void(plat::Form&)> TypePassword(const std::string& text)
{
    return [text](plat::Form& f) {
        auto& dialog = dynamic_cast<fl::TfrmPassword&>(f);
        EXPECT_TRUE(dialog.edtPWText->Focused());
        plat::TypeText(f, text);
        dialog.btnPWOK->Click();
    };
}

std::function<void(plat::Form&)> CancelPassword()
{
    return [](plat::Form& f) { dynamic_cast<fl::TfrmPassword&>(f).btnPWCancel->Click(); };
}

// The window against a simulated radio on the in-memory line of COM1, on the
// manual clock.
struct Rig {
    explicit Rig(FlashRadio::Settings settings = {}) : radio(std::move(settings)) {}
    // Presses OK and runs the pass to its end.
    bool Pass(uint32_t maxMs = 60000)
    {
        form.btnOK->Click();
        return time.host.AdvanceUntil([this] { return !form.Sequencer().IsBusy(); }, maxMs, 5);
    }
    qmtest::ManualTime time;
    ConfigHome home;
    plat::ScopedMemorySerial serial;
    plat::ScopedDialogScript script;
    FlashRadio radio;
    qmsim::FlashRadioOnLine server{radio, serial.ports.Line(1)};
    fl::TfrmMain form;
    fl::TfrmPassword* password = new fl::TfrmPassword(form);
};

TEST(FlashMainWindow, StartsWithTheImageSumAndTheFirstTransceiver)
{
    Rig rig;
    fl::TfrmMain& f = rig.form;
    char sum[16];
    std::snprintf(sum, sizeof sum, "SUM= $%04X", f.Sequencer().ImageSum());
    EXPECT_EQ(MemoLines(*f.memoMain), (Lines{"", "QM-7150Q RR 4.6.8", "KR-W8830_W8850 Series Flash Loader", "File Loaded.",
                                             sum, "", kDashes, "Connect to Transceiver (No. 1)",
                                             "Hit [OK] to Start Writing"}));
    EXPECT_EQ(f.Caption(), "QM-7150Q RR 4.6.8");
    EXPECT_EQ(f.RunCount(), 1);
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(f.btnOK->Enabled());
    EXPECT_FALSE(f.btnCancel->Enabled());
    EXPECT_TRUE(f.btnExit->Enabled());
    EXPECT_TRUE(f.memoMain->ReadOnly());
    EXPECT_EQ(f.prgBarMain->Position(), 0);
    EXPECT_EQ(PortChecks(f), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(&f.PasswordForm(), rig.password);
}

TEST(FlashMainWindow, ChecksTheMenuItemOfThePortFromTheIniFile)
{
    struct Case {
        const char* ini;
        std::vector<bool> checks;
    };
    const Case cases[] = {
        {"[Com Settings]\nPort=2\n", {false, true, false, false, false}},
        {"[Com Settings]\nPort=4\n", {false, false, false, true, false}},
        {"[Com Settings]\nPort=5\n", {false, false, false, false, true}},
        {"[Com Settings]\nPort=255\n", {false, false, false, false, true}},
        {"[Com Settings]\nPort=0\n", {false, false, false, false, false}},
        {"", {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        ConfigHome home;
        home.WriteIni(c.ini);
        fl::TfrmMain f;
        EXPECT_EQ(PortChecks(f), c.checks);
    }
}

// Every way a pass can end, from OK to the line that asks for the next
// transceiver.
TEST(FlashMainWindow, APassLogsEachStepAndEndsReadyForTheNext)
{
    auto with = [](auto change) {
        FlashRadio::Settings s;
        change(s);
        return s;
    };
    using Driver = std::function<void(plat::Form&)>;
    struct Case {
        const char* name;
        FlashRadio::Settings radio;
        int port;
        std::vector<Driver> passwordDialog;
        Lines log; // between "Connecting..." and the closing lines
        std::vector<std::string> boxes; // texts, all captioned "COM Port"
        bool flashed;
    };
    const Case cases[] = {
        {"a radio that asks for nothing", {}, 1, {}, Uploaded(), {}, true},
        {"a radio already in its boot loader", with([](auto& s) { s.startInBoot = true; }), 1, {}, Uploaded(), {},
         true},
        {"the right password",
         with([](auto& s) { s.password = "Secret1"; }),
         1,
         {TypePassword("Secret1")},
         Join({{"[Password Protected]", "[Password Entered]", "[Password Sent]"}, Uploaded()}),
         {},
         true},
        {"a wrong password",
         with([](auto& s) { s.password = "Secret1"; }),
         1,
         {TypePassword("Secret2")},
         {"[Password Protected]", "[Password Entered]", "[Password Sent]", "** Error **", "No answer from transceiver"},
         {"No answer from transceiver"},
         false},
        {"the password dialog cancelled",
         with([](auto& s) { s.password = "Secret1"; }),
         1,
         {CancelPassword()},
         {"[Password Protected]", "[NO Password Entered]", "** Error **", "No answer from transceiver"},
         {"No answer from transceiver"},
         false},
        {"another model", with([](auto& s) { s.model = 0x7150; }), 1, {}, {"** Error **", "COM Port Error"}, {}, false},
        {"no radio", with([](auto& s) { s.faults.silent = true; }), 1, {},
         {"** Error **", "No answer from transceiver"}, {"No answer from transceiver"}, false},
        {"a wrong handshake answer", with([](auto& s) { s.faults.wrongHandshake = 3; }), 1, {},
         {"** Error **", "No answer from transceiver"}, {"No answer from transceiver"}, false},
        {"a refused record", with([](auto& s) { s.faults.refuseRecord = 5; }), 1, {},
         {"[OK]", "Pre-processing...", "[OK]", "Writing ROM data...", "** Error **", "COM Port Error"}, {}, false},
        {"a port that cannot be opened", {}, 2, {}, {"** Error **", "Cannot Open COM Port"}, {"Cannot Open COM Port"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.radio);
        fl::TfrmMain& f = rig.form;
        if (c.port != 1) f.COM21->Click();
        for (const Driver& d : c.passwordDialog) rig.script.Drive(d);
        for (size_t i = 0; i < c.boxes.size(); ++i) rig.script.Answer(plat::IDOK);

        ASSERT_TRUE(rig.Pass());
        EXPECT_EQ(MemoLines(*f.memoMain), Join({PassStart(), c.log, PassEnd(2)}));
        ASSERT_EQ(rig.script.Boxes().size(), c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(rig.script.Boxes()[i].text, c.boxes[i]);
            EXPECT_EQ(rig.script.Boxes()[i].caption, "COM Port");
            EXPECT_EQ(rig.script.Boxes()[i].Icon(), plat::MB_ICONERROR);
        }
        EXPECT_EQ(rig.script.UnusedDrivers(), 0u);
        EXPECT_EQ(rig.radio.Flash() == flashtest::EmbeddedImage(), c.flashed);
        EXPECT_EQ(f.RunCount(), 2);
        EXPECT_TRUE(f.btnOK->Enabled());
        EXPECT_FALSE(f.btnCancel->Enabled());
        EXPECT_EQ(f.prgBarMain->Position(), 0);
        EXPECT_EQ(f.Caption(), "QM-7150Q RR 4.6.8");
    }
}

TEST(FlashMainWindow, PasswordDialogRefusesWhatTheRadioCannotTakeAndKeepsItsText)
{
    FlashRadio::Settings settings;
    settings.password = "P\xE4ss";  // Latin-1, as the radio holds it
    Rig rig(settings);
    fl::TfrmMain& f = rig.form;
    std::vector<std::string> seen; // the edit's text when the dialog opens
    auto refused = [&](const std::string& typed) {
        return [&seen, typed](plat::Form& form) {
            auto& dialog = dynamic_cast<fl::TfrmPassword&>(form);
            seen.push_back(dialog.edtPWText->Text());
            dialog.edtPWText->SetText(typed);
            dialog.btnPWOK->Click();
            EXPECT_EQ(dialog.ModalResult(), plat::mrNone); // still open
            EXPECT_EQ(dialog.edtPWText->Text(), "");
            EXPECT_TRUE(dialog.edtPWText->Focused());
            plat::TypeText(form, "P\u00e4ss");
            dialog.btnPWOK->Click();
        };
    };
    // An empty text, then a character beyond one byte; each time the right
    // password follows in the same dialog.
    rig.script.Drive(refused(""));
    rig.script.Answer(plat::IDOK);
    ASSERT_TRUE(rig.Pass());
    rig.script.Drive(refused("P\u20acss"));
    rig.script.Answer(plat::IDOK);
    ASSERT_TRUE(rig.Pass());

    ASSERT_EQ(rig.script.Boxes().size(), 2u);
    for (const auto& box : rig.script.Boxes()) {
        EXPECT_EQ(box.text, "Password out of Range. Enter a Valid Password or click Cancel to Exit");
        EXPECT_EQ(box.caption, "Password");
        EXPECT_EQ(box.Icon(), plat::MB_ICONERROR);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"", "P\u00e4ss"}));
    EXPECT_EQ(fl::g_FlashPassword, "P\xE4ss");
    EXPECT_EQ(rig.radio.sessionsEnded, 2);
    EXPECT_EQ(rig.radio.Flash(), flashtest::EmbeddedImage());
    EXPECT_TRUE(f.PasswordEntered());
    EXPECT_TRUE(f.PasswordSent());
    EXPECT_EQ(MemoLines(*f.memoMain).back(), "Hit [OK] to Start Writing");
    EXPECT_EQ(f.RunCount(), 3);

    // Cancelled next time: the password entered before is forgotten.
    rig.script.Drive(CancelPassword());
    rig.script.Answer(plat::IDOK); // no answer from the locked radio
    ASSERT_TRUE(rig.Pass());
    EXPECT_FALSE(f.PasswordEntered());
    EXPECT_FALSE(f.PasswordSent());
}

// The dialog keeps the password of the pass before, and shows it again as it
// opens for the next radio: typed again, the password replaces it (and is
// not sent twice over, which the radio would refuse).
TEST(FlashMainWindow, APasswordTypedIntoTheReopenedDialogReplacesTheOneBefore)
{
    FlashRadio::Settings settings;
    settings.password = "abc";
    Rig rig(settings);
    fl::TfrmMain& f = rig.form;
    std::vector<std::string> shown; // the edit's text as the dialog opens
    auto typeAndEnter = [&shown](plat::Form& form) {
        shown.push_back(dynamic_cast<fl::TfrmPassword&>(form).edtPWText->Text());
        plat::TypeText(form, "abc\r");
    };
    for (int pass = 2; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        rig.script.Drive(typeAndEnter);
        ASSERT_TRUE(rig.Pass());
        EXPECT_EQ(MemoLines(*f.memoMain),
                  Join({PassStart(), {"[Password Protected]", "[Password Entered]", "[Password Sent]"}, Uploaded(),
                        PassEnd(pass)}));
        EXPECT_EQ(fl::g_FlashPassword, "abc");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"", "abc"}));
    EXPECT_TRUE(rig.script.Boxes().empty());
    EXPECT_EQ(rig.script.UnusedDrivers(), 0u);
    EXPECT_EQ(rig.radio.Flash(), flashtest::EmbeddedImage());
}

TEST(FlashMainWindow, PasswordBytesAreOneForEachCharacter)
{
    const std::string sixteenUmlauts = [] {
        std::string s;
        for (int i = 0; i < 16; ++i) s += "\u00e4";
        return s;
    }();
    struct Case {
        std::string text;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"1234", "1234"},
        {"A", "A"},
        {"0123456789abcdef", "0123456789abcdef"},
        {"0123456789abcdefg", std::nullopt},
        {"", std::nullopt},
        {"\u00e4\u00ff\u00a0x", "\xE4\xFF\xA0x"},
        {sixteenUmlauts, std::string(16, '\xE4')},
        {sixteenUmlauts + "a", std::nullopt},
        {"ab\u0100", std::nullopt},
        {"\u20ac", std::nullopt},
        {"\U0001F600", std::nullopt},
        {"\xC3", std::nullopt}, // cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fl::PasswordBytes(c.text), c.bytes);
    }
}

TEST(FlashMainWindow, CancelDuringTheRomWriteEndsThePassWithoutABox)
{
    Rig rig;
    fl::TfrmMain& f = rig.form;
    f.btnOK->Click();
    EXPECT_FALSE(f.btnOK->Enabled());
    EXPECT_TRUE(f.btnCancel->Enabled());
    ASSERT_TRUE(rig.time.host.AdvanceUntil([&] { return rig.radio.recordsWritten >= 10; }, 60000, 5));
    f.btnCancel->Click();
    ASSERT_TRUE(rig.time.host.AdvanceUntil([&] { return !f.Sequencer().IsBusy(); }, 1000));
    EXPECT_EQ(MemoLines(*f.memoMain),
              Join({PassStart(), {"[OK]", "Pre-processing...", "[OK]", "Writing ROM data...", "** Error **",
                                  "Cancelled by user"},
                    PassEnd(2)}));
    EXPECT_TRUE(rig.script.Boxes().empty());
    EXPECT_TRUE(f.btnOK->Enabled());
    EXPECT_FALSE(f.btnCancel->Enabled());

    // The radio waits in its boot loader; the next pass finds it there.
    ASSERT_TRUE(rig.Pass());
    EXPECT_EQ(MemoLines(*f.memoMain), Join({PassStart(), Uploaded(), PassEnd(3)}));
    EXPECT_EQ(rig.radio.Flash(), flashtest::EmbeddedImage());
}

// Enter or Space typed during a pass stops nothing: once OK is pressed the
// keyboard rests on the log, never on Cancel (a technician who presses Enter
// again because nothing seemed to happen keeps the pass) nor on Exit, which
// would break into the pass to ask whether to stop it. Esc stops the pass.
TEST(FlashMainWindow, EnterOrSpaceDuringAPassStopsNothingAndEscStopsIt)
{
    for (int key : {plat::VK_SPACE, plat::VK_RETURN, plat::VK_ESCAPE}) {
        SCOPED_TRACE(key);
        Rig rig;
        fl::TfrmMain& f = rig.form;
        ASSERT_TRUE(f.btnOK->Focused());
        plat::SendKey(f, key == plat::VK_ESCAPE ? plat::VK_RETURN : key);
        EXPECT_TRUE(f.Sequencer().IsBusy());
        EXPECT_TRUE(f.memoMain->Focused());
        ASSERT_TRUE(rig.time.host.AdvanceUntil([&] { return rig.radio.recordsWritten >= 3; }, 60000, 5));
        plat::SendKey(f, key);
        plat::SendKey(f, key);
        ASSERT_TRUE(rig.time.host.AdvanceUntil([&] { return !f.Sequencer().IsBusy(); }, 60000, 5));
        const bool stopped = key == plat::VK_ESCAPE;
        EXPECT_EQ(rig.radio.Flash() == flashtest::EmbeddedImage(), !stopped);
        const Lines log = MemoLines(*f.memoMain);
        EXPECT_EQ(std::find(log.begin(), log.end(), "Cancelled by user") != log.end(), stopped);
        EXPECT_TRUE(f.Visible());
        EXPECT_TRUE(f.btnOK->Focused());
    }
}

// The keys typed behind the OK that starts a pass, while it connects, are
// for the Password dialog: a protected radio's dialog takes them (the Enter
// among them presses its OK), and with no dialog they go nowhere, so that
// no Enter meant for it stops the pass at Cancel. Esc stops the pass.
TEST(FlashMainWindow, KeysTypedWhileThePassConnectsWaitForThePasswordDialog)
{
    const struct {
        const char* what;
        std::string password; // the radio's
        const char* keys;     // typed behind the OK
        const char* typed;    // what the dialog took
        bool written;
    } cases[] = {
        {"a protected radio", "abc", "abc\r", "abc", true},
        {"a radio without a password", "", "abc\r", "(no dialog)", true},
        {"Esc", "abc", "ab\x1b", "(no dialog)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlashRadio::Settings settings;
        settings.password = c.password;
        Rig rig(settings);
        fl::TfrmMain& f = rig.form;
        f.Show();
        plat::ActivateFromOutside(f);
        ASSERT_TRUE(f.btnOK->Focused());
        std::string typed = "(no dialog)";
        rig.script.Drive([&](plat::Form& form) {
            auto& dialog = dynamic_cast<fl::TfrmPassword&>(form);
            plat::WaitFor([&] { return dialog.ModalResult() != plat::mrNone; }, 5000);
            typed = dialog.edtPWText->Text();
        });
        plat::QueueKey(f, plat::VK_RETURN);
        plat::QueueText(f, c.keys);
        plat::WaitForPosted();
        ASSERT_TRUE(rig.time.host.AdvanceUntil([&] { return !f.Sequencer().IsBusy(); }, 60000, 5));
        plat::WaitForPosted();
        EXPECT_EQ(typed, c.typed);
        EXPECT_EQ(rig.radio.Flash() == flashtest::EmbeddedImage(), c.written);
        EXPECT_EQ(plat::HeldKeysState(), plat::KeysWait::Free);
        const Lines log = MemoLines(*f.memoMain);
        EXPECT_EQ(std::count(log.begin(), log.end(), "Cancelled by user"), c.written ? 0 : 1);
        EXPECT_TRUE(rig.script.Boxes().empty());
    }
}

// A key held down on OK repeats as release-press pairs, some flagged as
// repeats and some not, at whatever has the focus: the log, once the pass
// has begun, and OK again when the pass is over while the key is still
// down. The stroke belongs to OK and presses it once: it starts one pass,
// and neither its repeats nor its release press OK again.
TEST(FlashMainWindow, AKeyHeldOnOkStartsExactlyOnePass)
{
    for (int key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        Rig rig;
        fl::TfrmMain& f = rig.form;
        f.Show();
        ASSERT_TRUE(f.btnOK->Focused());
        const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : QStringLiteral(" ");
        unsigned long time = 1000;
        auto send = [&](QEvent::Type type, bool flagged) {
            QKeyEvent event(type, key, Qt::NoModifier, text, flagged);
            event.setTimestamp(time);
            QCoreApplication::sendEvent(f.Widget()->focusWidget(), &event);
        };
        auto repeats = [&] {
            for (int pair = 0; pair < 12; ++pair) {
                time += 33;
                send(QEvent::KeyRelease, pair % 2 == 0);
                send(QEvent::KeyPress, pair % 2 == 0);
            }
        };
        send(QEvent::KeyPress, false);
        repeats();
        EXPECT_TRUE(f.Sequencer().IsBusy());
        EXPECT_TRUE(f.memoMain->Focused());
        ASSERT_TRUE(rig.time.host.AdvanceUntil([&] { return !f.Sequencer().IsBusy(); }, 60000, 5));
        ASSERT_TRUE(f.btnOK->Focused());
        repeats();
        time += 40;
        send(QEvent::KeyRelease, false);
        EXPECT_FALSE(f.Sequencer().IsBusy());
        EXPECT_EQ(f.RunCount(), 2);
        EXPECT_EQ(MemoLines(*f.memoMain), Join({PassStart(), Uploaded(), PassEnd(2)}));
        EXPECT_EQ(rig.radio.Flash(), flashtest::EmbeddedImage());
    }
}

TEST(FlashMainWindow, PortCannotChangeWhileAPassRuns)
{
    Rig rig;
    fl::TfrmMain& f = rig.form;
    f.btnOK->Click();
    ASSERT_TRUE(rig.time.host.AdvanceUntil([&] { return rig.radio.bootEntries >= 1; }, 30000, 5));
    ASSERT_TRUE(f.Sequencer().IsBusy());

    rig.script.Answer(plat::IDOK);
    f.COM31->Click();
    // The dialog too: it closes with cancel.
    rig.script.Drive([](plat::Form& d) {
        auto* edit = dynamic_cast<plat::Edit*>(d.FindControl("mskEditPort"));
        edit->SetText("3");
        dynamic_cast<plat::Button*>(d.FindControl("btnOk"))->Click();
        EXPECT_EQ(d.ModalResult(), plat::mrCancel);
    });
    rig.script.Answer(plat::IDOK);
    f.COMMore->Click();

    ASSERT_EQ(rig.script.Boxes().size(), 2u);
    for (const auto& box : rig.script.Boxes()) {
        EXPECT_EQ(box.text, "COM Port Busy");
        EXPECT_EQ(box.caption, "COM Port");
        EXPECT_EQ(box.Icon(), plat::MB_ICONERROR);
    }
    EXPECT_EQ(f.Sequencer().GetPort(), 1);
    EXPECT_EQ(PortChecks(f), (std::vector<bool>{true, false, false, false, false}));

    ASSERT_TRUE(rig.time.host.AdvanceUntil([&] { return !f.Sequencer().IsBusy(); }, 60000, 5));
    EXPECT_EQ(MemoLines(*f.memoMain), Join({PassStart(), Uploaded(), PassEnd(2)}));
}

TEST(FlashMainWindow, PortMenuMovesTheCheckAndTheIniKeepsThePort)
{
    ConfigHome home;
    plat::ScopedDialogScript script;
    {
        fl::TfrmMain f;
        struct Step {
            const char* name;
            std::function<void(fl::TfrmMain&)> choose;
            int port;
            std::vector<bool> checks;
        };
        auto more = [&script](const char* typed) {
            return [&script, typed](fl::TfrmMain& m) {
                script.Drive([typed](plat::Form& d) {
                    auto* edit = dynamic_cast<plat::Edit*>(d.FindControl("mskEditPort"));
                    edit->SetText(typed);
                    dynamic_cast<plat::Button*>(d.FindControl("btnOk"))->Click();
                });
                m.COMMore->Click();
            };
        };
        const Step steps[] = {
            {"COM3", [](fl::TfrmMain& m) { m.COM31->Click(); }, 3, {false, false, true, false, false}},
            {"COM3 again", [](fl::TfrmMain& m) { m.COM31->Click(); }, 3, {false, false, true, false, false}},
            {"more... 12", more("12"), 12, {false, false, false, false, true}},
            {"more... 2", more("2"), 2, {false, true, false, false, false}},
            {"COM4", [](fl::TfrmMain& m) { m.COM41->Click(); }, 4, {false, false, false, true, false}},
            {"COM1", [](fl::TfrmMain& m) { m.COM11->Click(); }, 1, {true, false, false, false, false}},
            {"more... 255", more("255"), 255, {false, false, false, false, true}},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            s.choose(f);
            EXPECT_EQ(f.Sequencer().GetPort(), s.port);
            EXPECT_EQ(PortChecks(f), s.checks);
        }
        EXPECT_TRUE(script.Boxes().empty());
        EXPECT_EQ(script.UnusedDrivers(), 0u);
    }
    EXPECT_NE(qmtest::ReadFile(home.IniPath()).find("Port=255"), std::string::npos);
    fl::TfrmMain again;
    EXPECT_EQ(again.Sequencer().GetPort(), 255);
}

// The ways a person closes the window: the close box (and Alt+F4, which the
// window manager turns into the same request), File > Exit and the Exit
// button.
struct CloseWay {
    const char* name;
    std::function<void(fl::TfrmMain&)> close;
};
const CloseWay kCloseWays[] = {
    {"the close box", [](fl::TfrmMain& f) { f.Widget()->close(); }},
    {"File > Exit", [](fl::TfrmMain& f) { f.Exit1->Click(); }},
    {"the Exit button", [](fl::TfrmMain& f) { f.btnExit->Click(); }},
};

// Outside a pass the window closes at once, without a question.
TEST(FlashMainWindow, ClosingBetweenPassesAsksNothing)
{
    for (const CloseWay& way : kCloseWays)
        for (bool afterAPass : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (afterAPass ? ", after a pass" : ", before the first pass"));
            Rig rig;
            fl::TfrmMain& f = rig.form;
            if (afterAPass) {
                ASSERT_TRUE(rig.Pass());
            }
            ASSERT_TRUE(f.Visible());
            way.close(f);
            EXPECT_FALSE(f.Visible());
            EXPECT_TRUE(rig.script.Boxes().empty());
        }
}

// During a pass every way of closing asks first. No: the pass goes on to its
// end and the window stays. Yes: the pass stops as Cancel stops it (its log
// lines, the port closed), and then the window closes.
TEST(FlashMainWindow, ClosingDuringAPassAsksWhetherToStopIt)
{
    for (const CloseWay& way : kCloseWays)
        for (bool stop : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (stop ? ", Yes" : ", No"));
            Rig rig;
            fl::TfrmMain& f = rig.form;
            f.btnOK->Click();
            ASSERT_TRUE(rig.time.host.AdvanceUntil([&] { return rig.radio.recordsWritten >= 3; }, 60000, 5));
            rig.script.Answer(stop ? plat::IDYES : plat::IDNO);
            way.close(f);
            ASSERT_EQ(rig.script.Boxes().size(), 1u);
            const plat::MessageBoxRecord& box = rig.script.Boxes()[0];
            EXPECT_EQ(box.text, "A write to the radio is in progress. Stop it? The radio keeps no working firmware "
                                "until it is written again.");
            EXPECT_EQ(box.caption, "QM-7150Q RR 4.6.8"); // the program's, not the port errors'
            EXPECT_EQ(box.Buttons(), plat::MB_YESNO);
            EXPECT_EQ(box.Icon(), plat::MB_ICONWARNING);
            EXPECT_NE(box.flags & plat::MB_DEFBUTTON2, 0u) << "Enter must answer No";
            // Until the pass has ended the window stays, and a second close
            // while it stops asks nothing more.
            EXPECT_TRUE(f.Visible());
            if (stop) way.close(f);
            EXPECT_EQ(rig.script.Boxes().size(), 1u);

            ASSERT_TRUE(rig.time.host.AdvanceUntil([&] { return !f.PassRunning(); }, 60000, 5));
            if (stop) {
                EXPECT_EQ(MemoLines(*f.memoMain),
                          Join({PassStart(),
                                {"[OK]", "Pre-processing...", "[OK]", "Writing ROM data...", "** Error **",
                                 "Cancelled by user"},
                                PassEnd(2)}));
                EXPECT_FALSE(f.Visible());
                EXPECT_LT(rig.radio.recordsWritten, 10);
            } else {
                EXPECT_EQ(MemoLines(*f.memoMain), Join({PassStart(), Uploaded(), PassEnd(2)}));
                EXPECT_TRUE(f.Visible());
                EXPECT_EQ(rig.radio.Flash(), flashtest::EmbeddedImage());
            }
            EXPECT_FALSE(rig.serial.ports.Line(1).isOpen);
            EXPECT_FALSE(f.Sequencer().IsBusy());
            EXPECT_EQ(rig.script.Boxes().size(), 1u);
        }
}

// A pass that ends by itself while the question is open takes the question
// away, as though the answer were No (whatever the user was about to
// choose): the pass's result stays in the window, the window stays open,
// and a close after that asks nothing.
TEST(FlashMainWindow, APassEndingWhileTheQuestionIsOpenTakesItAway)
{
    auto with = [](auto change) {
        FlashRadio::Settings s;
        change(s);
        return s;
    };
    struct Case {
        const char* name;
        FlashRadio::Settings radio;
        int recordsBeforeClose;
        Lines log;                      // between "Connecting..." and the closing lines
        std::vector<std::string> boxes; // the pass's own, after the question
        bool flashed;
    };
    const Case cases[] = {
        {"the write completes", {}, 3, Uploaded(), {}, true},
        {"the radio refuses a record", with([](auto& s) { s.faults.refuseRecord = 5; }), 3,
         {"[OK]", "Pre-processing...", "[OK]", "Writing ROM data...", "** Error **", "COM Port Error"}, {}, false},
        // Its error box comes up over the question and is answered first.
        {"no radio answers", with([](auto& s) { s.faults.silent = true; }), 0,
         {"** Error **", "No answer from transceiver"}, {"No answer from transceiver"}, false},
    };
    for (const CloseWay& way : kCloseWays)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            Rig rig(c.radio);
            fl::TfrmMain& f = rig.form;
            f.btnOK->Click();
            ASSERT_TRUE(rig.time.host.AdvanceUntil(
                [&] { return rig.radio.recordsWritten >= c.recordsBeforeClose; }, 60000, 5));
            bool endedWhileAsked = false;
            rig.script.AnswerAfter(
                [&] { endedWhileAsked = rig.time.host.AdvanceUntil([&] { return !f.PassRunning(); }, 60000, 5); },
                plat::IDYES);
            for (size_t i = 0; i < c.boxes.size(); ++i) rig.script.Answer(plat::IDOK);
            way.close(f);

            EXPECT_TRUE(endedWhileAsked);
            ASSERT_EQ(rig.script.Boxes().size(), 1 + c.boxes.size());
            const plat::MessageBoxRecord& question = rig.script.Boxes()[0];
            EXPECT_EQ(question.text, "A write to the radio is in progress. Stop it? The radio keeps no working "
                                     "firmware until it is written again.");
            EXPECT_EQ(question.caption, "QM-7150Q RR 4.6.8");
            EXPECT_EQ(question.answer, plat::IDNO);
            for (size_t i = 0; i < c.boxes.size(); ++i) EXPECT_EQ(rig.script.Boxes()[1 + i].text, c.boxes[i]);
            EXPECT_EQ(rig.script.UnusedAnswers(), 0u);
            EXPECT_TRUE(f.Visible());
            EXPECT_EQ(MemoLines(*f.memoMain), Join({PassStart(), c.log, PassEnd(2)}));
            EXPECT_EQ(rig.radio.Flash() == flashtest::EmbeddedImage(), c.flashed);
            EXPECT_TRUE(f.btnOK->Enabled());
            EXPECT_FALSE(rig.serial.ports.Line(1).isOpen);

            way.close(f);
            EXPECT_FALSE(f.Visible());
            EXPECT_EQ(rig.script.Boxes().size(), 1 + c.boxes.size());
        }
}

// On a real X server: the user clicks the window's close box during a pass
// (the window manager's close request, where one runs), and once more while
// the question whether to stop the pass is up. The second click changes
// nothing: the question stays until the pass ends and takes it away, and
// the window stays on the screen with the pass's result.
TEST(FlashMainWindow, ASecondClickOnTheCloseBoxWhileAskedLeavesTheWindowWithTheResult)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !plat::XTestAvailable())
        GTEST_SKIP() << "runs on a real X server (tests/realx/with-x.sh)";
    qmtest::ManualTime time;
    ConfigHome home;
    plat::ScopedMemorySerial serial;
    FlashRadio radio;
    qmsim::FlashRadioOnLine server{radio, serial.ports.Line(1)};
    fl::TfrmMain f;
    new fl::TfrmPassword(f);
    // Under a manager: framed and given the keyboard, so that its close box
    // is the manager's.
    ASSERT_TRUE(plat::WaitUntil([&] { return f.Widget()->isActiveWindow(); }));
    f.btnOK->Click();
    ASSERT_TRUE(time.host.AdvanceUntil([&] { return radio.recordsWritten >= 3; }, 60000, 5));

    // The question waits in a message loop of its own. Once it is up: the
    // second click; once that has reached the window, the pass runs on to
    // its end.
    plat::CloseRequests requests(f);
    QPointer<QMessageBox> question;
    std::string asked;
    bool secondArrived = false;
    bool stillAsked = false;
    bool passEnded = false;
    QTimer whileAsked;
    QObject::connect(&whileAsked, &QTimer::timeout, [&] {
        question = qobject_cast<QMessageBox*>(plat::RunningDialog());
        if (question.isNull() || !question->isVisible()) return;
        whileAsked.stop();
        asked = question->text().toStdString();
        plat::XAskToClose(f);
        secondArrived = plat::WaitUntil([&] { return requests.Count() == 2; });
        stillAsked = !question.isNull() && question->isVisible();
        passEnded = time.host.AdvanceUntil([&] { return !f.PassRunning(); }, 60000, 5);
    });
    whileAsked.start(5);
    plat::XAskToClose(f);
    ASSERT_TRUE(plat::WaitUntil([&] { return passEnded && plat::RunningDialog() == nullptr; }));

    EXPECT_EQ(asked, "A write to the radio is in progress. Stop it? The radio keeps no working firmware until it "
                     "is written again.");
    EXPECT_TRUE(secondArrived);
    EXPECT_TRUE(stillAsked) << "the question went before the pass ended";
    EXPECT_TRUE(question.isNull() || !question->isVisible());
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(MemoLines(*f.memoMain), Join({PassStart(), Uploaded(), PassEnd(2)}));
    EXPECT_EQ(radio.Flash(), flashtest::EmbeddedImage());
}

// The window destroyed while a pass runs (the program ends otherwise): the
// pass ends without a word, the port is closed and kept in the INI file.
TEST(FlashMainWindow, DestroyedDuringAPassEndsItQuietly)
{
    qmtest::ManualTime time;
    ConfigHome home;
    home.WriteIni("[Com Settings]\nPort=3\n");
    plat::ScopedMemorySerial serial;
    plat::ScopedDialogScript script;
    FlashRadio radio;
    qmsim::FlashRadioOnLine server{radio, serial.ports.Line(3)};
    auto f = std::make_unique<fl::TfrmMain>();
    new fl::TfrmPassword(*f);
    f->btnOK->Click();
    ASSERT_TRUE(time.host.AdvanceUntil([&] { return radio.recordsWritten >= 3; }, 60000, 5));
    f.reset();
    time.Advance(5000);
    EXPECT_FALSE(serial.ports.Line(3).isOpen);
    EXPECT_LT(radio.recordsWritten, 10);
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_NE(qmtest::ReadFile(home.IniPath()).find("Port=3"), std::string::npos);
}

TEST(FlashMainWindow, ProgressShowsThePercentageInBarAndCaption)
{
    ConfigHome home;
    fl::TfrmMain f;
    struct Case {
        int done, total;
        int bar;             // where the bar stands afterwards
        const char* caption; // before the product text
    };
    const Case cases[] = {
        {0, 3884, 0, " 0% "},
        {255, 3884, 6, " 6% "},
        {3825, 3884, 98, "98% "},
        {50, 100, 50, "50% "},
        {100, 100, 50, "100% "},   // the bar stops below 100
        {103, 100, 50, "103% "},
        {1500, 0, 50, "50% "},     // no total: thousandths of 3000
        {99, 100, 99, "99% "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + "/" + std::to_string(c.total));
        f.UpdateProgress(c.done, c.total);
        EXPECT_EQ(f.prgBarMain->Position(), c.bar);
        EXPECT_EQ(f.Caption(), std::string(c.caption) + "QM-7150Q RR 4.6.8");
        EXPECT_EQ(plat::ApplicationTitle(), f.Caption());
    }
    f.ResetProgress();
    EXPECT_EQ(f.prgBarMain->Position(), 0);
    EXPECT_EQ(f.Caption(), "QM-7150Q RR 4.6.8");
    EXPECT_EQ(plat::ApplicationTitle(), "QM-7150Q RR 4.6.8");
}

TEST(FlashMainWindow, IdentityCheckTakesOnlyAWellFormedReplyOfEitherModel)
{
    ConfigHome home;
    fl::TfrmMain f;
    auto payload = [](int length, int first) {
        std::vector<uint8_t> p(static_cast<size_t>(length), 0);
        if (length > 0) p[0] = static_cast<uint8_t>(first);
        if (length > 109) {
            p[53] = 0x08;
            p[109] = 0x02;
        }
        return p;
    };
    struct Case {
        const char* name;
        uint8_t code;
        int model;
        std::vector<uint8_t> payload;
        uint8_t result;
        bool protectedInfo; // information bytes 53 and 109 as the reply set them
    };
    const Case cases[] = {
        {"first model", 0, 0x7143, payload(127, 127), 0, true},
        {"second model", 0, 0x7148, payload(125, 125), 0, true},
        {"another model", 0, 0x7150, payload(127, 127), 11, true},
        {"first byte not the length", 0, 0x7143, payload(127, 126), 11, true},
        {"no payload", 0, 0x7143, {}, 11, true},
        {"a short payload", 0, 0x7148, payload(10, 10), 0, false}, // nothing left of the one before
        {"an error already", 6, 0x7150, {}, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fl::dst_CDrv_Result r;
        r.Operation = fl::kOpIdQuery;
        r.Code = c.code;
        r.ModelCode = c.model;
        r.SubCode = 0x0102;
        if (!c.payload.empty()) r.Payload.AppendBytes(c.payload.data(), static_cast<int>(c.payload.size()));
        f.CheckIdAnswer(r);
        EXPECT_EQ(r.Code, c.result);
        EXPECT_EQ(f.RadioInfo()[53] == 0x08 && f.RadioInfo()[109] == 0x02, c.protectedInfo);
        if (c.result == 0) {
            EXPECT_EQ(f.IdentityBytes(), (std::array<uint8_t, 4>{uint8_t(c.model >> 8), uint8_t(c.model), 1, 2}));
            EXPECT_EQ(f.RadioInfo()[0], c.payload[0]);
        }
    }
}

// A whole pass in real time over a pseudo-terminal, the password dialog
// answered by its driver, then a screenshot of the window.
TEST(FlashMainWindowPty, FlashesAProtectedRadioAndShowsTheLog)
{
    ConfigHome home;
    home.WriteIni("[Com Settings]\nPort=7\n");
    FlashRadio::Settings settings;
    settings.password = "Key\xE9";
    FlashRadio radio(settings);
    qmsim::FlashRadioOnPty server(radio, false);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    qmsim::PointComPortAt(7, server.SlavePath());

    plat::ScopedDialogScript script;
    fl::TfrmMain f;
    new fl::TfrmPassword(f);
    EXPECT_TRUE(f.COMMore->Checked());
    script.Drive(TypePassword("Key\u00e9"));

    // The bar and caption while the uploads run.
    int highest = 0;
    bool captionShowedIt = false;
    auto watch = [&] {
        const int position = f.prgBarMain->Position();
        if (position > highest) {
            highest = position;
            char caption[16];
            std::snprintf(caption, sizeof caption, "%2d%% ", position);
            captionShowedIt = f.Caption() == std::string(caption) + "QM-7150Q RR 4.6.8";
        }
    };
    f.btnOK->Click();
    const bool ended = qmsim::RunEventsUntil(
        [&] {
            watch();
            return f.btnOK->Enabled();
        },
        120000);
    server.Stop();
    ASSERT_TRUE(ended);

    EXPECT_EQ(MemoLines(*f.memoMain),
              Join({PassStart(), {"[Password Protected]", "[Password Entered]", "[Password Sent]"}, Uploaded(),
                    PassEnd(2)}));
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(radio.Flash(), flashtest::EmbeddedImage());
    EXPECT_TRUE(radio.lastSumMatched);
    EXPECT_GE(highest, 90);
    EXPECT_TRUE(captionShowedIt);
    EXPECT_EQ(f.prgBarMain->Position(), 0);
    EXPECT_EQ(f.Caption(), "QM-7150Q RR 4.6.8");

    const std::string png = (qmtest::OutputDir() / "flashloader-main-after-pass.png").string();
    std::filesystem::remove(png);
    ASSERT_TRUE(plat::SavePng(f, png));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    const std::string shown = f.memoMain->Text();
    EXPECT_NE(shown.find("Upload Successful\nDisconnecting\n"), std::string::npos);
    EXPECT_NE(shown.find("Connect to Transceiver (No. 2)\nHit [OK] to Start Writing\n"), std::string::npos);
}

} // namespace
