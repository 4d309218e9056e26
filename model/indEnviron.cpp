/*
 * Holds the program's settings and its single-instance check. The constructor takes the instance
 * lock, shows a refusal and stops when another instance holds it, and otherwise loads the settings
 * store and reads the values into fields, falling back to defaults. LoadValues clamps what it
 * reads, and any missing required value sends Load to SetDefaults. The destructor saves only when
 * start was allowed and BBT holds the valid marker. Edit-form positions are kept in a list with
 * the most recently used entry first, filled from the store on demand. indEnvironHolder makes one
 * instance the global g_Environ for its lifetime.
 */
#include "model/indEnviron.h"

#include "core/TextFunctions.h"
#include "platform/base/Fatal.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <optional>

// Set and restored only by indEnvironHolder.
indEnviron* g_Environ = nullptr;

namespace {

const char* const SecGlobal = "Global";
const char* const SecRecent = "Recent File List";
const char* const SecView = "View Option";
const char* const SecWindow = "Window Position";
const char* const SecSetup = "Setup";
const char* const SecEditForm = "EditForm Position";
const char* const SecPassword = "Password";

const char* const DefaultMakerWord = "marlock";
const char* const FixedCustomerWord = "corvel";

// The order matches the value arrays in Save and FindEditForm.
const char* const EditFormValues[5] = {"Left", "Top", "Width", "Height", "WindowState"};

// Assumes lo <= hi; for example, Clamp(300, 1, 256) is 256.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }

std::string RecentName(int i) { return "Recent" + std::to_string(i); }

// For a window named X, value 2 is "X_Width".
std::string EditFormValueName(const std::string& window, int i) { return window + "_" + EditFormValues[i]; }

// The maker word of its stored form: upper-case hexadecimal digits, two per
// character, "00" for the empty word. A missing, empty or malformed value
// gives the default word.
std::string MakerWordOf(const std::optional<std::string>& stored)
{
    if (!stored || stored->empty()) return DefaultMakerWord;
    if (*stored == "00") return {};
    std::optional<std::string> word = HexToString(*stored);
    // A decoded word that contains a NUL character counts as malformed.
    if (!word || word->find('\0') != std::string::npos) return DefaultMakerWord;
    return *word;
}

// An empty word is stored as "00" because an empty stored value reads back as the default word.
std::string StoredMakerWord(const std::string& word) { return word.empty() ? std::string("00") : StringToHex(word); }

void ShowRefusal()
{
    plat::MessageBox(indEnviron::RefusalText, plat::ProgramFileName(), plat::MB_OK | plat::MB_ICONERROR);
}

} // namespace

indEnviron::indEnviron(const std::string& mutexName, const std::string& settingsKey, int screenWidth,
                       int screenHeight)
    : m_mutexName(mutexName), m_settingsKey(settingsKey), m_screenWidth(screenWidth), m_screenHeight(screenHeight),
      m_store(settingsKey)
{
    // These three are fixed here and are neither read from nor written to the store.
    PriorityRemoval = 1;
    RotaryLimit = 1;
    KeyCRemoval = 0;

    m_instance = std::make_unique<plat::SingleInstance>(mutexName);
    switch (m_instance->GetState()) {
    case plat::SingleInstance::State::Held:
        m_startAllowed = true;
        break;
    case plat::SingleInstance::State::Unavailable:
        // Refusing here would lock the user out for a reason that has
        // nothing to do with a second instance.
        std::fprintf(stderr, "%s: cannot create the instance lock %s; starting without the single-instance check\n",
                     plat::ProgramFileName().c_str(), m_instance->LockPath().c_str());
        m_startAllowed = true;
        break;
    case plat::SingleInstance::State::HeldElsewhere:
        m_startAllowed = false;
        break;
    }
    // After a refusal the store is never loaded, and m_startAllowed keeps the destructor from
    // saving.
    if (!m_startAllowed) {
        ShowRefusal();
        return;
    }
    m_store.Load();
    Load();
    // This catches a store where every value was read but BBT holds some other number.
    if (BBT != ValidMarker) SetDefaults();
}

indEnviron::~indEnviron()
{
    if (m_startAllowed && BBT == ValidMarker) Save();
}

void indEnviron::Load()
{
    if (!LoadValues()) SetDefaults();
}

bool indEnviron::LoadValues()
{
    // A missing value returns false and leaves the field unchanged.
    auto readInt = [this](const char* section, const std::string& name, int32_t& out) {
        std::optional<int32_t> v = m_store.ReadInt(section, name);
        if (!v) return false;
        out = *v;
        return true;
    };
    auto readText = [this](const char* section, const std::string& name) {
        return m_store.ReadText(section, name).value_or(std::string());
    };

    // Any required value that is missing stops the read, and Load then calls SetDefaults.
    if (!readInt(SecGlobal, "BBT", BBT)) return false;
    if (!readInt(SecGlobal, "ComPort", ComPort)) return false;
    ComPort = Clamp(ComPort, 1, 256);
    if (!readInt(SecGlobal, "ComSpeedHigh", ComSpeedHigh)) return false;
    ComSpeedHigh = Clamp(ComSpeedHigh, 0, 1);
    // Texts are optional: a missing one reads as empty.
    CurrentDirectory = readText(SecGlobal, "Current Directory");

    RecentFiles.Clear();
    for (int i = 0; i < RecentCapacity; ++i) {
        // Save writes empty texts for the unused places; they are no files.
        std::string path = readText(SecRecent, RecentName(i));
        if (!path.empty()) RecentFiles.AddBack(path);
    }

    if (!readInt(SecView, "FontSize Percentage", FontSizePercentage)) return false;
    FontSizePercentage = Clamp(FontSizePercentage, 25, 1000);
    if (!readInt(SecView, "Toolbar Visible", ToolbarVisible)) return false;
    // Any nonzero value becomes 1.
    ToolbarVisible = ToolbarVisible != 0 ? 1 : 0;
    if (!readInt(SecView, "FontSize Printer", FontSizePrinter)) return false;
    FontSizePrinter = Clamp(FontSizePrinter, 8, 12);
    if (!readInt(SecView, "ViewType", ViewType)) return false;
    ViewType = Clamp(ViewType, 0, 1);

    if (!readInt(SecWindow, "Left", Left)) return false;
    if (!readInt(SecWindow, "Top", Top)) return false;
    if (!readInt(SecWindow, "Width", Width)) return false;
    if (!readInt(SecWindow, "Height", Height)) return false;
    if (!readInt(SecWindow, "SplitterV", SplitterV)) return false;
    // Files of earlier versions have no such value (nor does a missing one
    // reset the settings): they kept a width the user never set as the
    // default width.
    const std::optional<int32_t> set = m_store.ReadInt(SecWindow, SplitterVSetName);
    // A stored flag wins. Without one, the width counts as set only when it differs from
    // DefaultSplitterV.
    SplitterVSet = (set ? *set != 0 : SplitterV != DefaultSplitterV) ? 1 : 0;

    if (!readInt(SecSetup, "ModelType", ModelType)) return false;
    if (!readInt(SecSetup, "Language", Language)) return false;
    // Indexes at or above the language count are reset once the list is
    // known; a negative one can be reset at once.
    if (Language < 0) Language = 0;

    MakerWord = MakerWordOf(m_store.ReadText(SecPassword, "MakerMarlockMode"));
    // The customer word is never read from the store.
    CustomerWord = FixedCustomerWord;
    return true;
}

void indEnviron::SetDefaults()
{
    ComPort = 1;
    ComSpeedHigh = 1;
    BBT = ValidMarker;
    CurrentDirectory.clear();
    ClonePassword.clear();
    RecentFiles.Clear();
    FontSizePercentage = 100;
    ToolbarVisible = 1;
    FontSizePrinter = 10;
    // For example, a 1024 x 768 screen gives Width 800, Height 600, Left 112 and Top 50 (168 x 0.3
    // truncated).
    Width = std::min(static_cast<int32_t>(m_screenWidth * 0.9), 800);
    Height = std::min(static_cast<int32_t>(m_screenHeight * 0.9), 600);
    Left = (m_screenWidth - Width) / 2;
    Top = static_cast<int32_t>((m_screenHeight - Height) * 0.3);
    SplitterV = DefaultSplitterV;
    SplitterVSet = 0;
    ModelType = 0;
    Language = 0;
    MakerWord = DefaultMakerWord;
    CustomerWord = FixedCustomerWord;
}

void indEnviron::Save()
{
    m_store.WriteInt(SecGlobal, "BBT", BBT);
    m_store.WriteInt(SecGlobal, "ComPort", ComPort);
    m_store.WriteInt(SecGlobal, "ComSpeedHigh", ComSpeedHigh);
    m_store.WriteText(SecGlobal, "Current Directory", CurrentDirectory);

    // Every place up to RecentCapacity is written, so places left over from a longer list are
    // overwritten.
    for (int i = 0; i < RecentCapacity; ++i) m_store.WriteText(SecRecent, RecentName(i), RecentFiles.Path(i));

    m_store.WriteInt(SecView, "FontSize Percentage", FontSizePercentage);
    m_store.WriteInt(SecView, "Toolbar Visible", ToolbarVisible);
    m_store.WriteInt(SecView, "FontSize Printer", FontSizePrinter);
    m_store.WriteInt(SecView, "ViewType", ViewType);

    m_store.WriteInt(SecWindow, "Left", Left);
    m_store.WriteInt(SecWindow, "Top", Top);
    m_store.WriteInt(SecWindow, "Width", Width);
    m_store.WriteInt(SecWindow, "Height", Height);
    m_store.WriteInt(SecWindow, "SplitterV", SplitterV);
    m_store.WriteInt(SecWindow, SplitterVSetName, SplitterVSet);

    m_store.WriteInt(SecSetup, "ModelType", ModelType);
    // Only the five listed values are stored per form; the grid, column, row and open fields are
    // not.
    for (const dst_EditFormPos& p : m_editForms) {
        const int32_t values[5] = {p.Left, p.Top, p.Width, p.Height, p.WindowState};
        for (int i = 0; i < 5; ++i) m_store.WriteInt(SecEditForm, EditFormValueName(p.Name, i), values[i]);
    }
    m_store.WriteInt(SecSetup, "Language", Language);
    m_store.WriteText(SecPassword, "MakerMarlockMode", StoredMakerWord(MakerWord));

    // The file is replaced as a whole: when that fails, the previous
    // settings stay as they were.
    m_store.Save();
}

dst_EditFormPos* indEnviron::FindEditForm(const std::string& name)
{
    // A cached entry wins over the store.
    for (dst_EditFormPos& p : m_editForms)
        if (p.Name == name) return &p;
    // Without valid settings the store is not consulted.
    if (BBT != ValidMarker) return nullptr;

    int32_t values[5];
    for (int i = 0; i < 5; ++i) {
        std::optional<int32_t> v = m_store.ReadInt(SecEditForm, EditFormValueName(name, i));
        // All five values must exist, or no entry is made.
        if (!v) return nullptr;
        values[i] = *v;
    }
    dst_EditFormPos p;
    p.Name = name;
    p.Left = values[0];
    p.Top = values[1];
    p.Width = values[2];
    p.Height = values[3];
    p.WindowState = values[4];
    // The new entry goes to the front. List nodes do not move, so the returned pointer stays valid
    // while the entry remains in the list.
    m_editForms.push_front(std::move(p));
    return &m_editForms.front();
}

dst_EditFormPos* indEnviron::SetEditFormPosition(const std::string& name, int32_t left, int32_t top, int32_t width,
                                                 int32_t height, int32_t gridCol, int32_t gridRow, int32_t leftCol,
                                                 int32_t topRow, int32_t windowState, int32_t open)
{
    // An existing entry is moved to the front, and a new one is created there, so the most
    // recently set form always comes first.
    auto it = std::find_if(m_editForms.begin(), m_editForms.end(),
                           [&](const dst_EditFormPos& p) { return p.Name == name; });
    if (it == m_editForms.end()) {
        dst_EditFormPos fresh;
        fresh.Name = name;
        m_editForms.push_front(std::move(fresh));
    } else {
        m_editForms.splice(m_editForms.begin(), m_editForms, it);
    }
    dst_EditFormPos& p = m_editForms.front();
    p.Left = left;
    p.Top = top;
    p.Width = width;
    p.Height = height;
    p.GridCol = gridCol;
    p.GridRow = gridRow;
    p.LeftCol = leftCol;
    p.TopRow = topRow;
    p.WindowState = windowState;
    p.Open = open;
    return &p;
}

int32_t indEnviron::ReadInteger(const std::string& key, const std::string& valueName) const
{
    std::optional<std::string> section = m_store.SectionOf(key);
    if (!section) return -1;
    // -1 also stands for an unknown key or a missing value, so a stored -1 cannot be told apart
    // from these.
    return m_store.ReadInt(*section, valueName).value_or(-1);
}

void indEnviron::WriteInteger(const std::string& key, int32_t value, const std::string& valueName)
{
    std::optional<std::string> section = m_store.SectionOf(key);
    // An unknown key writes nothing.
    if (section) m_store.WriteInt(*section, valueName, value);
}

void indEnviron::DeleteKey(const std::string& key, const std::string& subkey)
{
    std::optional<std::string> section = m_store.SectionOf(key);
    if (!section || subkey.empty()) return;
    // An empty section deletes the subkey as a section of its own. Otherwise the two are joined,
    // so section "A" and subkey "B" delete "A\B".
    m_store.DeleteSection(section->empty() ? subkey : *section + "\\" + subkey);
}

indEnvironHolder::indEnvironHolder(int screenWidth, int screenHeight)
    : m_environ(std::make_unique<indEnviron>(indEnviron::MutexName, indEnviron::SettingsKeyName, screenWidth,
                                             screenHeight)),
      m_previous(g_Environ)
{
    // g_Environ changes only here, so m_previous has already captured the old pointer whatever the
    // member order.
    g_Environ = m_environ.get();
}

indEnvironHolder::~indEnvironHolder()
{
    // The global is restored first, so while the settings object is destroyed and saves, g_Environ
    // already points at the previous object.
    g_Environ = m_previous;
    m_environ.reset();
}
