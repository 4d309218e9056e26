// The language dialog and the help in the running program: a second
// language from a fixture file, and the help requests a person's commands
// make (the test's help service records them).
#include "tests/app/AppFixture.h"

#include "cells/indActiveCell.h"
#include "core/CellNames.h"
#include "core/cmcCellCapsule.h"
#include "core/cmcGTex.h"
#include "model/TableAccess.h"
#include "model/indEnviron.h"
#include "model/indMain.h"
#include "model/iuiRptSetWin.h"
#include "model/iuiSh_Mch.h"
#include "platform/ui/Form.h"
#include "platform/ui/Help.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TreeView.h"
#include "tests/support/UiDrivers.h"
#include "ui/cuiFBitsR.h"
#include "ui/cuiFText.h"
#include "ui/cuiFlector.h"
#include "ui/cuiGrid.h"
#include "ui/cuiLanguage.h"
#include "ui/cuiMenu.h"
#include "ui/cuiSheet.h"
#include "ui/cuiTree.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using apptest::ProgramFixture;

class LanguageDialog : public ProgramFixture {
protected:
    // A program folder with English and a second language, whose file is
    // the English one with its title and File menu renamed.
    void StartWithTwoLanguages()
    {
        const std::string folder =
            apptest::MakeProgramFolder(user, {}, {"English\tQM7148HE.OVL", "Testish\tQM7148HT.OVL"});
        std::string second = qmtest::ReadFile(folder + "QM7148HE.OVL");
        for (auto [from, to] : {std::pair<std::string, std::string>{"\n+&File\n", "\n+&Fichier\n"},
                                {"\nQM7148H Radio Programming\n", "\nQM7148H Programmation radio\n"}}) {
            const size_t at = second.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            second.replace(at, from.size(), to);
        }
        qmtest::WriteFile(folder + "QM7148HT.OVL", second);
        Start(true, folder);
    }
    std::string FirstMenu() { return Main().Menu()->Root()->Items(0)->Caption(); }
    cuiLanguage& OpenDialog()
    {
        Choose(MenuItem(CL_Menu_Lang));
        cuiLanguage* dialog = cuiLanguage::Current();
        if (dialog == nullptr) throw std::runtime_error("the language dialog did not open");
        return *dialog;
    }
};

TEST_F(LanguageDialog, OkReloadsTheTextsInThePickedLanguageCancelAndTheCloseBoxKeepTheOld)
{
    StartWithTwoLanguages();
    ASSERT_EQ(FirstMenu(), "&File");

    // The dialog shows the language in use and keeps the main window from
    // taking input.
    cuiLanguage& dialog = OpenDialog();
    EXPECT_FALSE(Form().Enabled());
    EXPECT_EQ(dialog.Window()->Caption(), "QM7148H Radio Programming");
    EXPECT_EQ(dialog.OkButton()->Caption(), "OK");
    EXPECT_EQ(dialog.CancelButton()->Caption(), "Cancel");
    ASSERT_TRUE(plat::SavePng(*dialog.Window(), (qmtest::OutputDir() / "language-dialog.png").string()));

    struct Case {
        const char* how;
        std::function<void(cuiLanguage&)> close;
        int language;
        const char* menu;
    } const cases[] = {
        {"Cancel", [](cuiLanguage& d) { d.CancelButton()->Click(); }, 0, "&File"},
        {"close box", [](cuiLanguage& d) { d.Window()->Close(); }, 0, "&File"},
        {"OK", [](cuiLanguage& d) { d.OkButton()->Click(); }, 1, "&Fichier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        cuiLanguage& open = cuiLanguage::Current() != nullptr ? *cuiLanguage::Current() : OpenDialog();
        Environ().Language = 1; // the pick in the dialog's sheet
        c.close(open);
        plat::ProcessMessages();
        Wait();
        EXPECT_EQ(cuiLanguage::Current(), nullptr);
        EXPECT_TRUE(Form().Enabled());
        EXPECT_EQ(Environ().Language, c.language);
        EXPECT_EQ(FirstMenu(), c.menu);
    }
    EXPECT_EQ(g_GTex.GetText("GI_Sys_AppTitle", 0), "QM7148H Programmation radio");
    EXPECT_NE(Form().Caption().find("QM7148H Programmation radio"), std::string::npos);

    // OK without another language reloads nothing: the value labels stay.
    const cmcFCache* labels = &Main().ValueLabels();
    OpenDialog().OkButton()->Click();
    plat::ProcessMessages();
    EXPECT_EQ(&Main().ValueLabels(), labels);
    EXPECT_TRUE(Form().Enabled());
}

// Enter on the language cell opens its list, as Enter does on every cell;
// from the list Enter picks, and Enter on OK presses OK.
TEST_F(LanguageDialog, EnterOnTheLanguageCellOpensItsList)
{
    StartWithTwoLanguages();
    cuiLanguage& dialog = OpenDialog();
    dialog.Sheet()->Grid()->SetFocus();
    plat::SendKey(*dialog.Window(), plat::VK_RETURN);
    plat::ProcessMessages();
    ASSERT_EQ(cuiLanguage::Current(), &dialog) << "Enter pressed OK";
    cuiFlector* list = cuiFlector::Newest();
    ASSERT_NE(list, nullptr);
    plat::SendKey(*list->Window(), plat::VK_DOWN);
    plat::SendKey(*list->Window(), plat::VK_RETURN);
    plat::ProcessMessages();
    EXPECT_EQ(Environ().Language, 1);
    EXPECT_EQ(cuiLanguage::Current(), &dialog);

    dialog.OkButton()->SetFocus();
    plat::SendKey(*dialog.Window(), plat::VK_RETURN);
    plat::ProcessMessages();
    Wait();
    EXPECT_EQ(cuiLanguage::Current(), nullptr);
    EXPECT_EQ(FirstMenu(), "&Fichier");
}

class Help : public ProgramFixture {
protected:
    std::vector<plat::HelpRequest> requests;
    plat::ScopedHelpHandler handler{[this](const plat::HelpRequest& r) {
        requests.push_back(r);
        return true;
    }};
};

TEST_F(Help, ContentsAndTheHelpOfACellOpenTheProgramsHelpPages)
{
    Start();
    const std::string contents = apptest::ProgramDir() + "help/index.html";

    Choose(MenuItem(CL_Help_Contents));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].file, contents);
    EXPECT_EQ(requests[0].command, plat::HELP_FINDER);

    // F1 on a channel's receive frequency opens its topic.
    plat::TreeView* view = Main().Tree()->View();
    view->SetSelected(view->Item(4));
    Wait(400);
    cuiSheet& sheet = *Main().CurrentSheet();
    cuiGrid& grid = *sheet.Grid();
    const int row = grid.RowCount() - 1;
    int freq = -1;
    for (int col = 0; col < grid.ColCount() && freq < 0; ++col)
        if (sheet.CellAt(col, row).Label == CL_Mch_FreqR) freq = col;
    ASSERT_GE(freq, 0);
    const plat::Rect r = grid.GetCellRect(freq, row);
    plat::ClickAt(grid, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    plat::SendKey(Form(), plat::VK_F1);
    Wait();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].file, contents);
    EXPECT_EQ(requests[1].command, plat::HELP_CONTEXTPOPUP);
    EXPECT_EQ(requests[1].data, 1001);
    // The page it opens is the topic's, installed beside the program.
    EXPECT_EQ(plat::HelpPage(requests[1]), apptest::ProgramDir() + "help/context-1001.html");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Help, HelpThatCannotBeShownSaysSo)
{
    Start();
    requests.clear();
    plat::ScopedHelpHandler failing([](const plat::HelpRequest&) { return false; });
    dialogs.Answer(plat::IDOK);
    Choose(MenuItem(CL_Help_Contents));
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find("The help cannot be shown."), std::string::npos);
    EXPECT_NE(BoxTexts()[0].find(apptest::ProgramDir() + "help/index.html"), std::string::npos);
    // The opener the help needs, and its package.
    EXPECT_NE(BoxTexts()[0].find("xdg-open (package xdg-utils)"), std::string::npos);
}

// F1 typed into an editor opens the help of the cell being edited, not the
// program's contents nor the help of the editor's own cells: what was typed
// goes in first, as on a command, and the editor closes. Also in the
// repeater window, which has no menu of its own.
TEST_F(Help, F1InAnEditorCommitsItAndOpensTheHelpOfTheEditedCell)
{
    // Topics of their own for the cells that have none in the program's
    // help, so that the help of the edited cell is told from the contents
    // and from the help of the editor's own cells.
    const std::string folder = apptest::MakeProgramFolder(user, {});
    std::string help = qmtest::ReadFile(folder + "QM7148HH.OVL");
    for (auto [section, lines] :
         {std::pair<std::string, std::string>{"#GI_AppItem_Topic_ID\n", "CL_Mch_Scan\tScan_Lists\n"
                                                                        "CL_Digi_Ind_Id_Name\tId_Name\n"
                                                                        "CL_Rpt_Text\tRepeater_Bank_Name\n"},
          {"#GI_AppItem_Context_ID\n", "Scan_Lists\t1301\nId_Name\t1302\nRepeater_Bank_Name\t1303\n"}}) {
        const size_t at = help.find(section);
        ASSERT_NE(at, std::string::npos) << section;
        help.insert(at + section.size(), lines);
    }
    qmtest::WriteFile(folder + "QM7148HH.OVL", help);
    const std::string contents = folder + "help/index.html";

    // What a cell shows, where it is, and a click on it (scrolled into view).
    auto textOf = [](cuiSheet& sheet, int col, int row) {
        cmcCellCapsule capsule;
        sheet.FillCapsule(col, row, capsule);
        indActiveCell().Exec(&capsule, 0);
        return capsule.Text;
    };
    auto find = [](cuiSheet& sheet, int label, int index, int& col, int& row) {
        for (row = 0; row < sheet.Grid()->RowCount(); ++row)
            for (col = 0; col < sheet.Grid()->ColCount(); ++col)
                if (sheet.CellAt(col, row).Label == label && sheet.CellAt(col, row).Index == index) return true;
        return false;
    };
    auto click = [this](cuiSheet& sheet, int col, int row) {
        cuiGrid& grid = *sheet.Grid();
        if (col > grid.LastVisibleCol()) grid.SetLeftCol(col);
        if (row > grid.LastVisibleRow()) grid.SetTopRow(row);
        const plat::Rect r = grid.GetCellRect(col, row);
        plat::ClickAt(grid, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Wait();
    };
    auto typeInto = [&](cuiSheet& sheet, plat::Form& window, int label, int index, const std::string& text) {
        int col = 0, row = 0;
        ASSERT_TRUE(find(sheet, label, index, col, row)) << label;
        click(sheet, col, row);
        plat::TypeText(window, text + "\r");
        Wait();
    };
    auto mainSheet = [this]() -> cuiSheet& { return Sheet(); };
    auto mainWindow = [this]() -> plat::Form& { return Form(); };
    auto repeaters = []() -> cuiSheet& { return *iuiRptSetWin::Current()->Sheet(); };
    auto repeaterWindow = []() -> plat::Form& { return *iuiRptSetWin::Current()->Window(); };

    // A channel of bank 2 (the row marked New takes its frequency).
    auto channelPage = [&] {
        OpenNode(Main().Tree()->View()->Item(4));
        typeInto(Sheet(), Form(), CL_Mch_FreqR, 0, "146.05");
        ASSERT_EQ(BankChannelCount(1), 1);
    };
    // A letter typed on a name cell opens the free-text editor with it;
    // the rest goes into the editor.
    auto nameEditor = [this](plat::Form& window, const std::string& name) -> plat::Form* {
        plat::TypeText(window, name.substr(0, 1));
        Wait();
        cuiFText* editor = cuiFText::Newest();
        if (editor == nullptr) return nullptr;
        plat::TypeText(*editor->Window(), name.substr(1));
        return editor->Window();
    };
    auto nameEditorOpen = [] { return cuiFText::Newest() != nullptr; };

    const struct Case {
        const char* what;
        std::function<void()> page;
        std::function<cuiSheet&()> sheet;     // that has the cell
        std::function<plat::Form&()> window; // of the sheet
        int label;
        int index; // -1: the last individual ID
        // Opens the editor on the cell under the cursor and types into it;
        // the window that takes the keys.
        std::function<plat::Form*(plat::Form& window)> edit;
        std::function<bool()> editorOpen;
        std::string shown; // by the cell afterwards
        int context;       // of the cell's topic
    } cases[] = {
        {"a channel's name", channelPage, mainSheet, mainWindow, CL_Mch_Text, 0,
         [&](plat::Form& w) { return nameEditor(w, "Depot"); }, nameEditorOpen, "Depot", 1003},
        {"a bank's name", [this] { OpenNode(Main().Tree()->View()->Item(2)); }, mainSheet, mainWindow,
         CL_Mch_BankText, 0, [&](plat::Form& w) { return nameEditor(w, "Hills"); }, nameEditorOpen, "Hills", 1101},
        {"an individual ID's name",
         [&] {
             OpenPage("GI_Sheet_Digital_Ind_Id,X 9");
             typeInto(Sheet(), Form(), CL_Digi_Ind_Id_Dec, IndListCount(18), "4321");
         },
         mainSheet, mainWindow, CL_Digi_Ind_Id_Name, -1, [&](plat::Form& w) { return nameEditor(w, "Yard"); },
         nameEditorOpen, "Yard", 1302},
        {"a tone typed in place", channelPage, mainSheet, mainWindow, CL_Mch_CTone_R, 0,
         [this](plat::Form& w) -> plat::Form* {
             plat::TypeText(w, "88.5");
             Wait();
             return &w;
         },
         [this] { return Sheet().InlineEditor() != nullptr && Sheet().InlineEditor()->Visible(); }, "88.5", 1002},
        {"a channel's scan lists in the bit-field editor", channelPage, mainSheet, mainWindow, CL_Mch_Scan, 0,
         [&](plat::Form& w) -> plat::Form* {
             plat::SendKey(w, plat::VK_RETURN);
             Wait();
             cuiFBitsR* editor = cuiFBitsR::Newest();
             if (editor == nullptr) return nullptr;
             // Space on the first and the third list.
             for (int n : {1, 3}) {
                 int col = 0, row = 0;
                 EXPECT_TRUE(find(*editor->Sheet(), CL_FBits, n, col, row));
                 editor->Sheet()->SelectCell(col, row);
                 plat::SendKey(*editor->Window(), plat::VK_SPACE);
             }
             return editor->Window();
         },
         [] { return cuiFBitsR::Newest() != nullptr; }, "1_3______________", 1301},
        {"a channel's power in its pick list", channelPage, mainSheet, mainWindow, CL_Mch_RfPo, 0,
         [this](plat::Form& w) -> plat::Form* {
             plat::SendKey(w, plat::VK_RETURN);
             Wait();
             cuiFlector* list = cuiFlector::Newest();
             return list != nullptr ? list->Window() : nullptr;
         },
         [] { return cuiFlector::Newest() != nullptr; }, "", 1004},
        {"a bank's name in the repeater window of an LTR bank",
         [&] {
             SetLtrBank(0, 1);
             OpenNode(Main().Tree()->View()->Item(2));
             int col = 0, row = 0;
             ASSERT_TRUE(find(Sheet(), CL_Mch_Rpt, 0, col, row));
             click(Sheet(), col, row);
             plat::SendKey(Form(), plat::VK_RETURN);
             Wait();
             ASSERT_NE(iuiRptSetWin::Current(), nullptr);
             typeInto(repeaters(), repeaterWindow(), CL_Rpt_FreqR, 0, "451.5");
         },
         repeaters, repeaterWindow, CL_Rpt_Text, 0, [&](plat::Form& w) { return nameEditor(w, "Ridge"); },
         nameEditorOpen, "Ridge", 1303},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.reset();
        globals.reset();
        Start(true, folder);
        Form().SetClientSize(1000, 500);
        c.page();
        cuiSheet& sheet = c.sheet();
        const int index = c.index >= 0 ? c.index : IndListCount(18) - 1;
        int col = 0, row = 0;
        ASSERT_TRUE(find(sheet, c.label, index, col, row));
        const std::string before = textOf(sheet, col, row);
        click(sheet, col, row);
        // The cell's topic, as F1 on the cell itself finds it.
        cmcCellCapsule cell;
        sheet.FillCapsule(col, row, cell);
        ASSERT_EQ(Main().HelpContextId(cell), c.context);
        requests.clear();

        plat::Form* editor = c.edit(c.window());
        ASSERT_NE(editor, nullptr) << "the editor did not open";
        ASSERT_TRUE(c.editorOpen());
        EXPECT_EQ(textOf(sheet, col, row), before) << "nothing goes in before F1";
        plat::SendKey(*editor, plat::VK_F1);
        Wait();
        EXPECT_FALSE(c.editorOpen());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        const std::string after = textOf(sheet, col, row);
        EXPECT_EQ(after.substr(0, c.shown.size()), c.shown) << after;
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].file, contents);
        EXPECT_EQ(requests[0].command, plat::HELP_CONTEXTPOPUP);
        EXPECT_EQ(requests[0].data, c.context);
        EXPECT_TRUE(BoxTexts().empty());
    }
}

} // namespace
