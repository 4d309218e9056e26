// The program's clone commands end to end over a pseudo-terminal: the real
// serial device layer, Qt's timers and event loop, and the simulated radio
// at the far end, in this process (unpaced) or as its own program.
#include "core/cmcGTex.h"
#include "model/EepromMap.h"
#include "model/Packing.h"
#include "model/TableAccess.h"
#include "model/Unpacking.h"
#include "model/indCloneMan.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "tests/clone/CloneWorld.h"
#include "tests/sim/CloneRadio.h"
#include "tests/support/UiDrivers.h"
#include "ui/cuiClonePasswordDialog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace clonetest;

namespace {

// Runs the event loop until pred holds or maxMs have passed; returns pred().
bool RunUntil(const std::function<bool()>& pred, int maxMs)
{
    // Each pass runs a nested event loop that a 5 ms single-shot timer quits, so Qt timers and
    // serial notifications can fire between checks of pred; the final call re-tests pred, so a
    // condition met in the last pass still counts as success.
    QElapsedTimer clock;
    clock.start();
    while (!pred() && clock.elapsed() < maxMs) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return pred();
}

// Fixture that opens a pseudo-terminal link, points the program at its path through an environment
// variable, and starts the in-process simulated radio on it before each test; the tests then run
// clone commands on the main object of a CloneWorld.
class PtyProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The link must be open first: its path is what the environment variable hands to the
        // program.
        ASSERT_TRUE(link.IsOpen()) << link.Error();
        // The third argument replaces any value left over from an earlier run; TearDown removes
        // the variable again.
        setenv(kComVariable, link.Path().c_str(), 1);
        // Unpaced: the in-process radio answers without pacing.
        radio.pacing = false;
        radio.readBlock = 254;
        radio.Start(1);
        mainForm.SetBounds(100, 100, 640, 420);
        mainForm.SetCaption("QM7148H");
        mainForm.Show();
        // TearDown clears this pointer again, because mainForm is declared after world and so is
        // destroyed before it.
        world.Main().SetMainForm(&mainForm);
    }
    void TearDown() override
    {
        world.Main().SetMainForm(nullptr);
        unsetenv(kComVariable);
    }
    // Waits on the clone manager's busy flag rather than on the radio, so any dialogs shown at the
    // end of the operation have run when it returns.
    bool Finish(int maxMs = 60000)
    {
        return RunUntil([&] { return !world.Main().CloneMan().IsBusy(); }, maxMs);
    }

    static constexpr const char* kComVariable = "QM_COM6";
    CloneWorld world{false};
    qmsim::PtyRadioLink link;
    // Declared after link, so it is built after the link it holds and destroyed before it.
    qmsim::CloneRadio radio{link};
    plat::Form mainForm;
};

} // namespace

TEST_F(PtyProgram, ReadsARadioEditsAndWritesItBack)
{
    // A radio with 32-bit addresses whose memory ends at 0xBFFF.
    radio.memory = world.RadioMemory([] { FillBank0(4, 440000000); }, false);
    // The clone read covers the image only up to this end address.
    radio.SetEndAddress(0xBFFF);
    std::string png;
    QTimer snapshot;
    // Polls every 5 ms and saves one picture, the first time the progress window exists and the
    // driver has moved at least half of the total bytes; the png.empty() test keeps it to a single
    // save.
    QObject::connect(&snapshot, &QTimer::timeout, [&] {
        indCloneMan& man = world.Main().CloneMan();
        if (png.empty() && man.ProgressWindow() != nullptr && man.Driver().DataByteCount() >= man.Total() / 2) {
            png = (qmtest::OutputDir() / "clone-progress.png").string();
            EXPECT_TRUE(plat::SavePng(*man.ProgressWindow(), png));
        }
    });
    snapshot.start(5);

    ASSERT_EQ(world.Main().CloneRead(), 0);
    ASSERT_TRUE(Finish());
    snapshot.stop();
    EXPECT_TRUE(world.dialogs.Boxes().empty());
    EXPECT_FALSE(png.empty()) << "no picture of the progress window";
    // Channel n is expected at 440000000 + 12500 × n, so 440000000, 440012500, 440025000 and
    // 440037500 for the four filled channels.
    for (int n = 0; n < 4; ++n) EXPECT_EQ(ChannelRx(world.Document(), n), 440000000 + 12500 * n);
    EXPECT_TRUE(world.Main().IsModified());
    EXPECT_TRUE(world.Main().IsUntitled());
    // After the clone the link reports 38400 baud.
    EXPECT_EQ(link.Baud(), 38400);
    // The main form is expected to be enabled again after the operation.
    EXPECT_TRUE(mainForm.Enabled());

    // Edit a channel and write the data back.
    SetChannel(2, 445000000);
    // The first 0x100 bytes of the radio's memory, copied before the write; the check at the end
    // expects the write to leave them unchanged.
    const std::vector<uint8_t> header(radio.memory.begin(), radio.memory.begin() + 0x100);
    // Two queued OK answers, one for each box the write shows; the second box must be the success
    // message.
    world.dialogs.Answer(plat::IDOK);
    world.dialogs.Answer(plat::IDOK);
    ASSERT_EQ(world.Main().CloneWrite(), 0);
    ASSERT_TRUE(Finish());
    ASSERT_EQ(world.dialogs.Boxes().size(), 2u);
    EXPECT_EQ(world.dialogs.Boxes()[1].text, g_GTex.GetMultiLineText("GI_Mess_CloneWrite_Succeeded"));
    EXPECT_TRUE(radio.Stats().lastWriteOk);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), radio.memory.begin()));

    // The radio now holds the edit: its memory unpacked over the defaults.
    cmcEeprom held(world.Main().InitialImage());
    PackPlain(held);
    held.WriteBlock(0, radio.memory.data(), EepromMap::CloneSize);
    Dynamic2Static(held);
    EXPECT_EQ(ChannelRx(held, 1), 440012500);
    EXPECT_EQ(ChannelRx(held, 2), 445000000);
}

TEST_F(PtyProgram, ReadsA16BitRadioWithItsPassword)
{
    radio.memory = world.RadioMemory([] { FillBank0(2, 160000000); }, true);
    // 16-bit addresses: the check below expects no 32-bit parameter exchange for this radio.
    radio.SetExtendedAddressing(false);
    radio.SetEndAddress(0xBFFF);
    radio.password = "QM-7148";
    // The password dialog is filled in and confirmed from the test, with the same text the radio
    // expects.
    world.dialogs.Drive([](plat::Form& form) {
        auto& dialog = static_cast<cuiClonePasswordDialog&>(form);
        dialog.PasswordEdit->SetText("QM-7148");
        dialog.OkButton->Click();
    });
    ASSERT_EQ(world.Main().CloneRead(), 0);
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(world.dialogs.Boxes().empty());
    EXPECT_EQ(radio.Stats().passwordAccepted, 1);
    EXPECT_EQ(radio.Stats().parameterExchanges, 0) << "a 16-bit radio gets no 32-bit exchange";
    EXPECT_EQ(ChannelRx(world.Document(), 1), 160012500);
    EXPECT_EQ(ReadBankChannelCount(world.Document(), 0), 2);
}

TEST(PtyProgramSimulator, ServesTheProgramFromAnInitialFile)
{
    // The simulated radio's program, started as the README describes it.
    CloneWorld world(false);
    // Starts the simulator as its own process, with the identity, end address and payload chosen
    // by options; the identity and end-address checks below compare against these options.
    QProcess sim;
    sim.start(CLONERADIO_PROGRAM, {"--no-pacing", "--icf", QString::fromStdString(BinFile("InitialLMR.icf")), "--16bit",
                                   "--end", "5FFF", "--version", "32", "--payload", "2=50524F4752414D20544553542020"});
    ASSERT_TRUE(sim.waitForStarted(5000));
    // The simulator's first output line is the path of its pseudo-terminal; that path goes into
    // the same variable the fixture above uses.
    ASSERT_TRUE(RunUntil([&] { return sim.canReadLine(); }, 5000));
    const std::string path = sim.readLine().trimmed().toStdString();
    setenv("QM_COM6", path.c_str(), 1);

    ASSERT_EQ(world.Main().ShowCloneInformation(), 0);
    ASSERT_TRUE(RunUntil([&] { return !world.Main().CloneMan().IsBusy(); }, 20000));
    EXPECT_EQ(world.Main().infoDialogs, 1);
    // The --version option is expected at payload index 34, as the byte 0x32.
    EXPECT_EQ(world.Main().IdentityPayload()[34], 0x32);
    // Payload bytes 2 to 15 are the text given after "2=" in the --payload option.
    EXPECT_EQ(std::string(world.Main().IdentityPayload().begin() + 2, world.Main().IdentityPayload().begin() + 16),
              "PROGRAM TEST  ");
    // The end address reported by the radio becomes the program's clone end address.
    EXPECT_EQ(world.Main().CloneEndAddress(), 0x5FFFu);

    ASSERT_EQ(world.Main().CloneRead(), 0);
    ASSERT_TRUE(RunUntil([&] { return !world.Main().CloneMan().IsBusy(); }, 30000));
    EXPECT_TRUE(world.dialogs.Boxes().empty()) << world.dialogs.Boxes().front().text;
    EXPECT_TRUE(world.Main().IsModified());
    EXPECT_TRUE(world.Main().IsUntitled());
    // The read replaced the document's data exactly once.
    EXPECT_EQ(world.dataReplaced, 1);
    unsetenv("QM_COM6");
    // After terminate the simulator is expected to exit normally with code 0.
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0);
}
