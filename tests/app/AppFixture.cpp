/*
 * Supports the application tests. ScopedEnv and IsolatedUser redirect environment variables into a
 * private folder and restore them afterwards, and MakeProgramFolder builds a program folder from
 * the installed data files. ProgramFixture makes the program's globals first and then its form,
 * and advances the test clock before processing messages so that due timers run. Its helpers find
 * menu items, tool buttons, tree nodes and grid cells by label and index, and drive them with
 * clicks and keys.
 */
#include "tests/app/AppFixture.h"
#include "tests/app/FullImage.h"

#include "cells/ValueHandlers.h"
#include "cells/indActiveCell.h"
#include "core/cmcCellCapsule.h"
#include "core/EventIds.h"
#include "core/cmcCellObj.h"
#include "core/cmcEvMan.h"
#include "core/cmcGTex.h"
#include "model/TableAccess.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"
#include "tests/support/UiDrivers.h"
#include "ui/cuiGrid.h"
#include "ui/cuiMain.h"
#include "ui/cuiMenu.h"
#include "ui/cuiSheet.h"
#include "ui/cuiToolBar.h"
#include "ui/cuiTree.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

namespace apptest {

std::string ProgramDir() { return QM_PROGRAM_DIR; }

// The previous value is kept only if the variable was set, so the destructor can tell whether to
// restore it or remove it.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name)
{
    if (const char* old = std::getenv(name)) m_old = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    // With no saved value the variable did not exist before, so it is removed rather than set to
    // an empty string.
    if (m_old) setenv(m_name.c_str(), m_old->c_str(), 1);
    else unsetenv(m_name.c_str());
}

namespace {
char g_programName[] = "app_tests";
} // namespace

// QApplication keeps references to argc and argv, so both are members that live exactly as long as
// the application they feed.
TestApplication::TestApplication() : m_argv{g_programName, nullptr}, m_app(m_argc, m_argv) {}

namespace {
// Creates the folder and any missing parents, limits it to the owner (XDG_RUNTIME_DIR must be
// private to its user), and returns the path so it can feed ScopedEnv in an initialiser list.
std::string Made(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    return folder;
}
} // namespace

// The configuration, runtime and home variables all point into this fixture's own temporary
// folder, so the test never reads or writes the real user's files.
IsolatedUser::IsolatedUser()
    : m_config("XDG_CONFIG_HOME", Made(m_dir.File("config"))), m_runtime("XDG_RUNTIME_DIR", Made(m_dir.File("run"))),
      m_home("HOME", Made(m_dir.File("home")))
{
    Made(m_dir.File("home/Documents"));
}

// The four data files are copied over any left from an earlier run; only after that are the two
// files that the arguments change rewritten.
std::string MakeProgramFolder(const IsolatedUser& user, const std::vector<std::string>& languageFront,
                              const std::vector<std::string>& languages)
{
    const std::string folder = user.File("program") + "/";
    std::filesystem::create_directories(folder);
    for (const char* name : {"QM7148H.OVL", "QM7148HH.OVL", "InitialLMR.icf", "InitialPMR.icf"}) {
        std::filesystem::copy_file(ProgramDir() + name, folder + name, std::filesystem::copy_options::overwrite_existing);
    }
    std::string front;
    for (const std::string& line : languageFront) front += line + "\n";
    // The given lines go in front of the installed file's text rather than replacing it.
    qmtest::WriteFile(folder + "QM7148HE.OVL", front + qmtest::ReadFile(ProgramDir() + "QM7148HE.OVL"));
    // With languages {"en"}, QM7148H.OVL becomes "#GI_Sys_Language\nen\n#\n#End_Of_Ovl\n",
    // replacing the copied file.
    if (!languages.empty()) {
        std::string system = "#GI_Sys_Language\n";
        for (const std::string& line : languages) system += line + "\n";
        qmtest::WriteFile(folder + "QM7148H.OVL", system + "#\n#End_Of_Ovl\n");
    }
    return folder;
}

ProgramFixture::ProgramFixture() = default;

// Destroys the form before the globals, the reverse of the order in which Start makes them.
ProgramFixture::~ProgramFixture()
{
    form.reset();
    globals.reset();
}

void ProgramFixture::Start(bool window, const std::string& programFolder)
{
    globals = std::make_unique<ProgramGlobals>(programFolder);
    if (!window) return;
    form = std::make_unique<TForm1>();
    Wait();
}

// The globals are made with no window first so that ModelType is set before the form reads it; the
// final wait covers the check delay plus two ticks so the scheduled check has run.
void ProgramFixture::StartModel(int modelType, bool full, bool maker)
{
    form.reset();
    globals.reset();
    Start(false);
    Environ().ModelType = modelType;
    form = std::make_unique<TForm1>();
    Form().SetClientSize(1200, 700);
    Wait();
    if (maker) {
        Main().SetMakerMode(1);
        Main().BuildTree();
    }
    if (full) {
        FillFullImage(modelType);
        g_EvMan->Send(ev::DataReplaced, 0, 0);
    }
    Main().ScheduleCheck();
    Wait(cuiMain::CheckDelayMs + 2 * cuiMain::TickMs);
}

// False when the form is still visible after its messages are processed, so a refused close shows
// up in the result.
bool ProgramFixture::CloseForm()
{
    form->Close();
    plat::ProcessMessages();
    return !form->Visible();
}

// Scans from the bottom row upwards, so a label found in several rows gives its column in the
// lowest of them; -1 when absent.
int ProgramFixture::ColumnOf(cuiSheet& sheet, int label)
{
    cuiGrid& grid = *sheet.Grid();
    for (int row = grid.RowCount() - 1; row >= 0; --row)
        for (int col = 0; col < grid.ColCount(); ++col)
            if (sheet.CellAt(col, row).Label == label) return col;
    return -1;
}

// Depth-first search; children are pushed in reverse so they are popped in menu order, making the
// first match in menu order win.
plat::MenuItem* ProgramFixture::MenuItem(int label, int index)
{
    cuiMenu* menu = Main().Menu();
    std::vector<plat::MenuItem*> stack{menu->Root()};
    while (!stack.empty()) {
        plat::MenuItem* item = stack.back();
        stack.pop_back();
        if (const cmcCellObj* cell = cuiMenu::CellOf(item); cell && cell->Label == label && cell->Index == index)
            return item;
        for (int i = item->Count() - 1; i >= 0; --i) stack.push_back(item->Items(i));
    }
    return nullptr;
}

plat::ToolButton* ProgramFixture::ToolButton(int label, int index)
{
    plat::ToolBar* bar = Main().ToolBar()->Bar();
    for (int i = 0; i < bar->ButtonCount(); ++i) {
        plat::ToolButton* button = bar->Buttons(i);
        if (const cmcCellObj* cell = cuiToolBar::CellOf(button); cell && cell->Label == label && cell->Index == index)
            return button;
    }
    return nullptr;
}

void ProgramFixture::Choose(plat::MenuItem* item)
{
    ASSERT_NE(item, nullptr);
    item->Click();
    plat::ProcessMessages();
    Wait();
}

// The clock moves before messages are processed, so timers due within ms fire during this call.
void ProgramFixture::Wait(uint32_t ms)
{
    time.Advance(ms);
    plat::ProcessMessages();
}

std::vector<std::string> ProgramFixture::TreeCaptions()
{
    std::vector<std::string> captions;
    if (Main().Tree() == nullptr) return captions;
    plat::TreeView* view = Main().Tree()->View();
    for (int i = 0; i < view->Count(); ++i)
        captions.push_back(std::string(size_t(2 * view->Item(i)->Level()), ' ') + view->Item(i)->Text());
    return captions;
}

std::vector<std::string> ProgramFixture::ProgramTreeCaptions(int modelType)
{
    std::vector<std::string> captions = {modelType == indMain::ModelTypePmr ? "Radio (PMR)" : "Radio (LMR)",
                                         "  Memory Channels", "    Banks"};
    for (int bank = 0; bank < WorkTables::Banks; ++bank)
        captions.push_back("    " + FormatBankName(Main().CurrentImage(), bank));
    cmcCellObj basic;
    cmcCellObj::ParseCell(&basic, g_GTex.GetText("GI_Tree_Main_BasicCell", 0), nullptr, nullptr, false);
    // The pages the tree's body lists after the memory channels, each by its
    // depth, without those the model type or the maker mode leaves out (with
    // the nodes below them). Flag 0 marks the maker's pages, flag 1 the
    // LMR's, flag 2 the PMR's.
    constexpr int makerOnly = 0, lmrOnly = 1, pmrOnly = 2;
    const int hidden = modelType == indMain::ModelTypeLmr ? pmrOnly : lmrOnly;
    int skipBelow = -1;
    // Reads the body lines from the third onwards up to the line that starts with '#'. For
    // example, a hidden page at depth 2 skips the following depth-3 lines, and the next depth-2
    // line clears skipBelow and is tested itself.
    for (int n = 2;; ++n) {
        const std::string line = g_GTex.GetText("GI_Tree_Main_Body", n);
        if (!line.empty() && line[0] == '#') break;
        const size_t depth = line.find('+');
        if (depth == std::string::npos) continue;
        if (skipBelow >= 0 && int(depth) > skipBelow) continue;
        skipBelow = -1;
        cmcCellObj cell;
        CellCounters counters{};
        cmcCellObj::ParseCell(&cell, line.substr(depth + 1), &counters, &basic, false);
        if (cell.GetFlag(hidden) || (Main().MakerMode() == 0 && cell.GetFlag(makerOnly))) {
            skipBelow = int(depth);
            continue;
        }
        captions.push_back(std::string(2 * depth, ' ') + cell.GetText());
    }
    return captions;
}

std::vector<std::string> ProgramFixture::BankNodeSheets()
{
    std::vector<std::string> specs;
    if (Main().Tree() == nullptr) return specs;
    plat::TreeView* view = Main().Tree()->View();
    for (int i = 0; i < view->Count(); ++i) {
        const cmcCellObj* cell = cuiTree::CellOf(view->Item(i));
        // rfind with position 0 only matches at the start, so this is a prefix test.
        if (cell != nullptr && cell->Argument && cell->Argument->rfind("[St_ChBank]", 0) == 0)
            specs.push_back(*cell->Argument);
    }
    return specs;
}

std::vector<std::string> ProgramFixture::ProgramBankSheets(int modelType)
{
    const std::string sheet = modelType == indMain::ModelTypePmr ? "GI_Sheet_Mch_Pmr" : "GI_Sheet_Mch_Lmr";
    std::vector<std::string> specs;
    for (int bank = 0; bank < WorkTables::Banks; ++bank)
        specs.push_back("[St_ChBank]" + sheet + ",Bank " + std::to_string(bank));
    return specs;
}

std::vector<std::string> ProgramFixture::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const plat::MessageBoxRecord& box : dialogs.Boxes()) texts.push_back(box.text);
    return texts;
}

cuiSheet& ProgramFixture::Sheet() { return *Main().CurrentSheet(); }

cuiGrid& ProgramFixture::Grid() { return *Sheet().Grid(); }

plat::TreeNode* ProgramFixture::PageNode(const std::string& spec)
{
    plat::TreeView* view = Main().Tree()->View();
    for (int i = 0; i < view->Count(); ++i) {
        const cmcCellObj* cell = cuiTree::CellOf(view->Item(i));
        if (cell && cell->Argument && *cell->Argument == spec) return view->Item(i);
    }
    return nullptr;
}

plat::TreeNode* ProgramFixture::CaptionNode(const std::string& caption)
{
    plat::TreeView* view = Main().Tree()->View();
    for (int i = 0; i < view->Count(); ++i)
        if (view->Item(i)->Text() == caption) return view->Item(i);
    return nullptr;
}

std::vector<std::string> ProgramFixture::TreePages(int banks)
{
    std::vector<std::string> specs;
    plat::TreeView* view = Main().Tree()->View();
    int bank = 0;
    for (int i = 0; i < view->Count(); ++i) {
        const cmcCellObj* cell = cuiTree::CellOf(view->Item(i));
        if (cell == nullptr || !cell->Argument || cell->Argument->empty()) continue;
        const bool bankNode = cell->Argument->rfind("[St_ChBank]", 0) == 0;
        // bank counts bank nodes after the increment. With banks = 2 the first two bank nodes are
        // kept and later ones skipped, except the node at which the count reaches
        // WorkTables::Banks.
        if (bankNode && bank++ >= banks && bank != WorkTables::Banks) continue;
        specs.push_back(*cell->Argument);
    }
    return specs;
}

void ProgramFixture::OpenNode(plat::TreeNode* node)
{
    Main().Tree()->View()->SetSelected(node);
    Wait(400);
}

void ProgramFixture::OpenPage(const std::string& spec)
{
    if (plat::TreeNode* node = PageNode(spec)) OpenNode(node);
    else ADD_FAILURE() << "no tree node opens " << spec;
}

void ProgramFixture::OpenCaption(const std::string& caption)
{
    if (plat::TreeNode* node = CaptionNode(caption)) OpenNode(node);
    else ADD_FAILURE() << "no page " << caption;
}

// Searches row by row and stops at the first match. On failure row is left past the last row, so
// callers must check the result before using col and row.
bool ProgramFixture::FindCell(int label, int& col, int& row)
{
    for (row = 0; row < Grid().RowCount(); ++row)
        for (col = 0; col < Grid().ColCount(); ++col)
            if (Sheet().CellAt(col, row).Label == label) return true;
    return false;
}

bool ProgramFixture::FindCell(int label, int index, int& col, int& row)
{
    for (row = 0; row < Grid().RowCount(); ++row)
        for (col = 0; col < Grid().ColCount(); ++col)
            if (Sheet().CellAt(col, row).Label == label && Sheet().CellAt(col, row).Index == index) return true;
    return false;
}

// Fills a capsule from the sheet and runs the active-cell handler on it, which gives the text and
// marks the cell would show.
ProgramFixture::Shown ProgramFixture::ShowCell(int col, int row)
{
    cmcCellCapsule capsule;
    Sheet().FillCapsule(col, row, capsule);
    indActiveCell().Exec(&capsule, 0);
    return {capsule.Text, capsule.ErrorMark, capsule.WarningMark};
}

std::string ProgramFixture::LabelText(int label, int index)
{
    int col = 0, row = 0;
    if (!FindCell(label, index, col, row)) return "(no cell)";
    return CellText(col, row);
}

void ProgramFixture::ClickCell(int col, int row)
{
    cuiGrid& grid = Grid();
    // Scrolled so that the middle of the cell is in view: the last column
    // or row in view may show only in part.
    auto middleOutOfView = [&] {
        const plat::Rect r = grid.GetCellRect(col, row);
        return (r.left + r.right) / 2 >= grid.ClientWidth() || (r.top + r.bottom) / 2 >= grid.ClientHeight();
    };
    // Fixed columns and rows are never scrolled; the cell rectangle is read again after scrolling
    // because it changes with the scroll position.
    if (col >= grid.FixedCols() && (col < grid.LeftCol() || col > grid.LastVisibleCol() || middleOutOfView()))
        grid.SetLeftCol(col);
    if (row >= grid.FixedRows() && (row < grid.TopRow() || row > grid.LastVisibleRow() || middleOutOfView()))
        grid.SetTopRow(row);
    const plat::Rect r = grid.GetCellRect(col, row);
    plat::ClickAt(grid, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void ProgramFixture::CursorTo(int label, int index)
{
    int col = 0, row = 0;
    ASSERT_TRUE(FindCell(label, index, col, row)) << "row " << index;
    ClickCell(col, row);
    Wait();
}

// Opens the grid's context menu with the menu key; ChooseInOpenMenu then requires it to be the
// sheet's popup.
void ProgramFixture::FromRowMenu(int label, int index, Qt::Key accessKey)
{
    CursorTo(label, index);
    plat::SendMenuKey(Grid());
    ChooseInOpenMenu(accessKey, true);
}

void ProgramFixture::FromEditMenu(int label, int index, Qt::Key accessKey)
{
    CursorTo(label, index);
    QTest::keyClick(Grid().Widget(), Qt::Key_E, Qt::AltModifier);
    ChooseInOpenMenu(accessKey, false);
}

// Fails the test when no popup is open, or when the open popup's identity does not match rowMenu,
// before any key is sent.
void ProgramFixture::ChooseInOpenMenu(Qt::Key accessKey, bool rowMenu)
{
    Wait();
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr) << (rowMenu ? "the row menu" : "the Edit menu");
    ASSERT_EQ(menu == static_cast<QWidget*>(Sheet().PopupMenu()->Menu()), rowMenu);
    QTest::keyClick(menu, accessKey);
    Wait();
    CloseMenus();
}

// Each Escape closes one open popup; the loop stops after four presses even if a popup is still
// open.
void ProgramFixture::CloseMenus()
{
    for (int i = 0; i < 4 && QApplication::activePopupWidget() != nullptr; ++i) {
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        Wait();
    }
}

// The Return key commits the typed text to the clicked cell.
void ProgramFixture::TypeInto(int col, int row, const std::string& text)
{
    ClickCell(col, row);
    plat::TypeText(Form(), text);
    plat::SendKey(Form(), plat::VK_RETURN);
    Wait();
}

} // namespace apptest
