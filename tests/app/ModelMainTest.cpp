// The model's application object: the image header and model code checks,
// the typed access words and the command-line switch of the maker and
// customer modes, the status panels and the change of model type.
#include "tests/app/AppFixture.h"

#include "cells/indActiveCell.h"
#include "core/CellNames.h"
#include "core/cmcCellCapsule.h"
#include "core/cmcGTex.h"
#include "core/cmcIcfFile.h"
#include "model/EepromMap.h"
#include "platform/base/RecordingCanvas.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeView.h"
#include "tests/support/UiDrivers.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheet.h"
#include "ui/cuiTree.h"

#include <cstring>

namespace {

using apptest::ProgramFixture;

// Counts the message boxes shown since Start by their exact text, so a box whose text only
// contains a message is not counted.
class ModelMain : public ProgramFixture {
protected:
    std::string Text(const char* key) { return g_GTex.GetMultiLineText(key); }
    // Each box whose text equals the key's full multi-line text adds one through the bool-to-int
    // sum, so two caution boxes give 2.
    int Asked(const char* key)
    {
        int n = 0;
        for (const plat::MessageBoxRecord& box : dialogs.Boxes()) n += box.text == Text(key);
        return n;
    }
};

TEST_F(ModelMain, ImageHeaderCheck)
{
    Start(false);
    form = std::make_unique<TForm1>();
    // Each case works on its own copy of this image, so one case's change never carries into the
    // next.
    const cmcEeprom good(Main().CurrentImage()); // the initial image, packed
    auto check = [&](const std::function<void(cmcEeprom&)>& change, bool markers) {
        cmcEeprom image(good);
        change(image);
        return Main().CheckImageHeader(image, markers);
    };
    // Writes the high byte first: 0x7148 puts 0x71 at at and 0x48 at at + 1.
    auto set16 = [](cmcEeprom& i, int at, int v) {
        i.SetByte(at, v >> 8);
        i.SetByte(at + 1, v & 0xFF);
    };
    struct Case {
        const char* what;
        std::function<void(cmcEeprom&)> change;
        // Both columns hold CheckImageHeader's expected result, 0 to accept and 1 to reject; the
        // rows where only the markers column is 1 are the faults that only the marker tests find.
        int plain;   // without the marker tests
        int markers; // with them
    };
    const Case cases[] = {
        {"as packed", [](cmcEeprom&) {}, 0, 0},
        {"other model mark", [](cmcEeprom& i) { i.SetByte(1, 0x44); }, 1, 1},
        {"format 0", [](cmcEeprom& i) { i.SetByte(EepromMap::FormatByte, 0); }, 1, 1},
        {"format 2", [](cmcEeprom& i) { i.SetByte(EepromMap::FormatByte, 2); }, 0, 0},
        {"data format 2", [](cmcEeprom& i) { i.SetByte(EepromMap::DataFormat, 2); }, 1, 1},
        {"maker marker", [](cmcEeprom& i) { i.SetByte(EepromMap::MakerMarker, 'X'); }, 0, 1},
        {"model field 7148", [&](cmcEeprom& i) { set16(i, EepromMap::ModelCode, 0x7148); }, 0, 0},
        {"model field 7150", [&](cmcEeprom& i) { set16(i, EepromMap::ModelCode, 0x7150); }, 0, 1},
        {"no end", [&](cmcEeprom& i) {
             // Zeroes the 16-bit end field and both 16-bit halves of the 32-bit one, so neither
             // field gives an end.
             set16(i, EepromMap::End16, 0);
             set16(i, EepromMap::End32, 0);
             set16(i, EepromMap::End32 + 2, 0);
         }, 0, 1},
        {"end far outside", [&](cmcEeprom& i) {
             set16(i, EepromMap::End16, 0);
             set16(i, EepromMap::End32, 0x7FFF);
         }, 0, 1},
    };
    // Every case is checked twice, without and with the marker tests.
    for (const Case& c : cases) {
        EXPECT_EQ(check(c.change, false), c.plain) << c.what;
        EXPECT_EQ(check(c.change, true), c.markers) << c.what;
    }
    // An image of only 100 bytes is rejected even without the marker tests.
    cmcEeprom tiny;
    tiny.Resize(100);
    EXPECT_EQ(Main().CheckImageHeader(tiny, false), 1);
}

TEST_F(ModelMain, ModelCodeCheckOfCloneFiles)
{
    Start(false);
    int error = 0;
    EXPECT_TRUE(Main().CheckModelCode(0x7143, 0, &error));
    EXPECT_FALSE(Main().IsVariant());
    // The second argument passes as 0 or 256 here but 1 fails with kIcfExtra; error is only
    // compared after a false return.
    EXPECT_TRUE(Main().CheckModelCode(0x7148, 256, &error));
    EXPECT_TRUE(Main().IsVariant()) << "the second model, before any radio was identified";
    EXPECT_FALSE(Main().CheckModelCode(0x7150, 0, &error));
    EXPECT_EQ(error, kIcfModel);
    EXPECT_FALSE(Main().CheckModelCode(0x7143, 1, &error));
    EXPECT_EQ(error, kIcfExtra);
    // After an identification the radio decides the variant.
    const uint8_t payload[1] = {1};
    // Once a radio has been identified, 0x7148 passes with 0 as well, and IsVariant stays true.
    Main().SetIdentity(0x7143, 0, payload, 1);
    EXPECT_TRUE(Main().CheckModelCode(0x7143, 0, &error));
    EXPECT_TRUE(Main().CheckModelCode(0x7148, 0, &error));
    EXPECT_TRUE(Main().IsVariant());
}

// Bit n is taken from byte n / 8, counting from its top bit: n = 0 reads the top bit of 0x80 and
// gives 1, n = 9 reads the second bit of 0x40 and gives 1, and n = 16 or -1 lie outside the two
// bytes and give 0.
TEST(GetArrayBit, CountsFromTheTopBitOfTheFirstByte)
{
    const uint8_t bytes[2] = {0x80, 0x40};
    struct Case {
        int n;
        int bit;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{9, 1}, Case{8, 0}, Case{15, 0}, Case{16, 0}, Case{-1, 0}})
        EXPECT_EQ(GetArrayBit(bytes, 2, c.n), c.bit) << c.n;
}

TEST_F(ModelMain, TypedMakerWordAsksTheCautionAndAddsTheMakerPanel)
{
    Start();
    // One OK is queued, for the single caution the word raises.
    dialogs.Answer(plat::IDOK);
    // The repeated first letter starts the match again.
    plat::TypeText(Form(), "marMARLOCK");
    EXPECT_EQ(Asked("GI_Mess_Maker_Caution"), 1);
    EXPECT_EQ(Main().MakerMode(), 1);
    plat::StatusBar* bar = Main().StatusBar();
    // Maker mode adds a third panel; without it the bar has two, as the refused caution below
    // shows.
    ASSERT_EQ(bar->PanelCount(), 3);
    EXPECT_EQ(Main().MakerPanel(), 1) << "before the last panel";
    EXPECT_EQ(bar->Panel(1).style, plat::psOwnerDraw);
    EXPECT_EQ(Main().MakerPanelText(), g_GTex.GetText("GI_StatusPanel_Maker", 0));
    EXPECT_EQ(bar->Panel(2).width, bar->Height()) << "the square panel moved right";
    // The text panel takes what the other two leave, but never less than MinStatusTextWidth.
    EXPECT_EQ(bar->Panel(0).width, std::max(indMain::MinStatusTextWidth, bar->Width() - bar->Panel(1).width - bar->Panel(2).width));

    // Drawn white on maroon, in the middle.
    plat::RecordingCanvas canvas;
    canvas.GetFont().height = -10;
    Main().OnDrawStatusPanel(*bar, 1, {100, 0, 200, 20}, canvas);
    ASSERT_EQ(canvas.Calls().size(), 2u);
    EXPECT_EQ(canvas.Calls()[0].brush.color, plat::RGB(128, 0, 0));
    EXPECT_EQ(canvas.Calls()[1].font.color, plat::clWhite);
    const int width = canvas.TextWidth(Main().MakerPanelText());
    // The text is centred in the panel: with a text 40 wide the expected x is 100 + (100 - 40) / 2
    // = 130.
    EXPECT_EQ(canvas.Calls()[1].at.x, 100 + (100 - width) / 2);
    EXPECT_EQ(canvas.Calls()[1].at.y, 5);

    // Once on, the word is no longer watched.
    plat::TypeText(Form(), "marlock");
    // Typing the word again raises no box, so the count stays at 1.
    EXPECT_EQ(Asked("GI_Mess_Maker_Caution"), 1);
    Wait();
    ASSERT_TRUE(plat::SavePng(Form(), (qmtest::OutputDir() / "app-maker-mode.png").string()));
}

TEST_F(ModelMain, TheFactorySettingsPageIsThereOnlyInTheMakerMode)
{
    Start();
    // The page is found by its visible English caption, so the search depends on the loaded texts.
    auto factoryNode = [&]() -> plat::TreeNode* {
        plat::TreeView* view = Main().Tree()->View();
        for (int i = 0; i < view->Count(); ++i)
            if (view->Item(i)->Text() == "Factory Settings") return view->Item(i);
        return nullptr;
    };
    EXPECT_EQ(factoryNode(), nullptr);
    dialogs.Answer(plat::IDOK);
    plat::TypeText(Form(), "marlock");
    Wait();
    plat::TreeNode* node = factoryNode();
    ASSERT_NE(node, nullptr);
    Main().Tree()->View()->SetSelected(node);
    Wait(400);
    ASSERT_EQ(Main().CurrentSheetKey(), "GI_Sheet_Maker");
    cuiSheet& sheet = *Main().CurrentSheet();
    EXPECT_GT(sheet.Grid()->RowCount(), 40);
    // The squelch levels show the header bytes of the document.
    int level = -1;
    for (int row = 0; row < sheet.Grid()->RowCount() && level < 0; ++row)
        if (sheet.CellAt(1, row).Label == CL_Maker_Sql_Level_A) level = row;
    ASSERT_GE(level, 0);
    cmcCellCapsule capsule;
    sheet.FillCapsule(1, level, capsule);
    indActiveCell().Exec(&capsule, 0);
    // The squelch level cell shows byte 73 of the current image as a decimal number.
    EXPECT_EQ(capsule.Text, std::to_string(Main().CurrentImage().GetByte(73)));
    ASSERT_TRUE(plat::SavePng(Form(), (qmtest::OutputDir() / "app-factory-settings.png").string()));
}

TEST_F(ModelMain, RefusedCautionStartsTheWordAgain)
{
    Start();
    dialogs.Answer(plat::IDCANCEL);
    plat::TypeText(Form(), "marlock");
    // After a cancel, maker mode stays off and the bar keeps its two panels; the second typing
    // must then match from its first letter.
    EXPECT_EQ(Main().MakerMode(), 0);
    EXPECT_EQ(Main().StatusBar()->PanelCount(), 2);
    dialogs.Answer(plat::IDOK);
    plat::TypeText(Form(), "marlock");
    EXPECT_EQ(Asked("GI_Mess_Maker_Caution"), 2);
    EXPECT_EQ(Main().MakerMode(), 1);
}

TEST_F(ModelMain, StoredMakerWords)
{
    Start();
    // A word with capitals can never be typed: characters arrive in lower case.
    Environ().MakerWord = "Marlock";
    plat::TypeText(Form(), "Marlock marlock");
    // Neither the capitalised word nor the lower-case one raises any box.
    EXPECT_TRUE(dialogs.Boxes().empty());
    // An empty word asks at every character until the caution is accepted.
    Environ().MakerWord = "";
    // Two cancels and then an OK are queued: 'a' and 'b' are refused, 'c' is accepted and 'd' asks
    // nothing, which gives three cautions.
    dialogs.Answer(plat::IDCANCEL);
    dialogs.Answer(plat::IDCANCEL);
    dialogs.Answer(plat::IDOK);
    plat::TypeText(Form(), "abcd");
    EXPECT_EQ(Asked("GI_Mess_Maker_Caution"), 3);
    EXPECT_EQ(Main().MakerMode(), 1);
}

TEST_F(ModelMain, CustomerWordAsksAndSwitchesTheCustomerMode)
{
    Start();
    dialogs.Answer(plat::IDCANCEL);
    plat::TypeText(Form(), "corvel");
    EXPECT_EQ(Main().CustomerMode(), 0);
    dialogs.Answer(plat::IDOK);
    plat::TypeText(Form(), "xcorvel");
    // The count includes the cancelled first ask; the leading x does not stop the second match.
    EXPECT_EQ(Asked("GI_Mess_Corvel_Confirm"), 2);
    EXPECT_EQ(Main().CustomerMode(), 1);
    EXPECT_EQ(Main().MakerMode(), 0);
}

TEST_F(ModelMain, CommandLineSwitchInAnyLetterCase)
{
    Start(false);
    // The switch is given in mixed case; the caution comes only when the form is built, and it is
    // already visible by then.
    Main().SetCommandLine({"/usr/bin/QM7148H", "/MarLock"});
    dialogs.Answer(plat::IDOK);
    form = std::make_unique<TForm1>();
    EXPECT_EQ(Asked("GI_Mess_Maker_Caution"), 1);
    EXPECT_EQ(Main().MakerMode(), 1);
    EXPECT_TRUE(Form().Visible()) << "asked once the window is shown";
}

TEST_F(ModelMain, ModelTypeChangeAsksAndReplacesTheDocument)
{
    Start();
    // A changed byte made known through UpdateModified gives a modified document.
    Main().CurrentImage().SetByte(176120, 'Z');
    Main().UpdateModified();
    dialogs.Answer(plat::IDCANCEL);
    // After a cancel, the type stays LMR and the document keeps its change.
    Main().ChangeModelType(indMain::ModelTypePmr, true);
    EXPECT_EQ(Environ().ModelType, indMain::ModelTypeLmr);
    EXPECT_TRUE(Main().IsModified());

    dialogs.Answer(plat::IDOK);
    // After an OK, the document is replaced by an untitled, unmodified one with the PMR defaults,
    // and the written byte is gone.
    Main().ChangeModelType(indMain::ModelTypePmr, true);
    EXPECT_EQ(Asked("GI_AppMess_ChangeModel"), 2);
    EXPECT_EQ(Environ().ModelType, indMain::ModelTypePmr);
    EXPECT_FALSE(Main().IsModified());
    EXPECT_TRUE(Main().IsUntitled());
    EXPECT_NE(Main().CurrentImage().GetByte(176120), 'Z');
    EXPECT_NE(Main().InitialImage().GetByte(176068) & 0x40, 0) << "the PMR defaults";
    Wait();
    EXPECT_EQ(TreeCaptions(), ProgramTreeCaptions(indMain::ModelTypePmr));
    EXPECT_EQ(BankNodeSheets(), ProgramBankSheets(indMain::ModelTypePmr)) << "the banks open the PMR channel sheet";

    // The type in use: nothing is asked.
    Main().ChangeModelType(indMain::ModelTypePmr, true);
    EXPECT_EQ(Asked("GI_AppMess_ChangeModel"), 2);
}

} // namespace
