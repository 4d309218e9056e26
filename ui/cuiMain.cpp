// The main object's life: the overlays it opens, the images and parts it
// owns, the title, the image header check and the base behaviour of the
// virtual operations that the model replaces.
#include "ui/cuiMain.h"

#include "core/cmcGTex.h"
#include "core/cmcIcfFile.h"
#include "core/cmcTask.h"
#include "model/EepromMap.h"
#include "model/ListRows.h"
#include "model/datClipCh.h"
#include "model/indEnviron.h"
#include "platform/base/Fatal.h"
#include "platform/base/Folders.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "ui/Segchar.h"
#include "ui/cuiMenu.h"
#include "ui/cuiPrinter.h"
#include "ui/cuiSheet.h"
#include "ui/cuiSheetHost.h"
#include "ui/cuiToolBar.h"
#include "ui/cuiTree.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Text key whose lines name the languages; the part after a tab in a line is the language file's
// name.
constexpr const char* LanguageListKey = "GI_Sys_Language";
// The language list is read up to its first '#' line, at most this many
// lines.
constexpr int LanguageLinesRead = 256;

} // namespace

// Without a program folder, neither the overlays nor Segchar are set up. The object puts its own
// clipboard into g_ClipCh and restores the previous one on destruction. The image starts as zero
// bytes of imageSize, copied into m_initial.
cuiMain::cuiMain(std::string baseName, int imageSize, std::optional<std::string> programFolder)
    : m_baseName(std::move(baseName)), m_imageSize(imageSize), m_valueLabels(std::make_unique<cmcFCache>())
{
    if (programFolder) {
        m_programFolder = *programFolder;
        OpenOverlays(*programFolder);
        m_segchar = std::make_unique<Segchar>(g_GTex);
    }
    InitDefaultFolder();

    m_clipboard = std::make_unique<datClipCh>();
    m_previousClipboard = g_ClipCh;
    g_ClipCh = m_clipboard.get();

    m_current.Resize(m_imageSize);
    m_current.Fill(0);
    m_initial.Assign(m_current);

    m_tick = new cmcTask;
    m_tick->SetCallback([this](void*, cmcTask*) { OnTick(); }, nullptr);

    cuiSheetHost host;
    host.CustomerMode = [this] { return m_customerMode != 0; };
    host.ListPrinting = [this] { return m_listPrinting; };
    host.RowDeleteRunning = [] { return g_RowDeleteRunning != 0; };
    host.ApplicationInactive = [this] { return m_appInactive; };
    host.ClearApplicationInactive = [this] { m_appInactive = false; };
    host.DocumentModified = [this] { return m_modified; };
    host.TakeBackMadeItem = [this](const dst_MadeItem& made, bool modifiedBefore) {
        TakeBackMadeItem(made, modifiedBefore);
    };
    m_sheetHost = std::make_unique<ScopedSheetHost>(std::move(host));

    m_events = cmcEvSubscription(MemberEventHandler<&cuiMain::OnEvent>(this));
    InitModelInfo();
}

// The tick goes first so OnTick cannot run during teardown. g_ClipCh is restored in the body,
// before m_clipboard is destroyed with the members.
cuiMain::~cuiMain()
{
    m_tick->Dispose();
    m_tick = nullptr;
    m_events.Reset();
    ReleaseWindowParts();
    g_ClipCh = m_previousClipboard;
    m_sheetHost.reset();
}

// Empty lines count as languages too, and the count is capped at MaxLanguages. For example, with 2
// lines before the '#' line, a stored language of 5 falls back to 0. An entry without a tab gives
// the folder itself as the file name.
void cuiMain::OpenOverlays(const std::string& folder)
{
    g_GTexSys.OpenOverlayFile(folder + m_baseName + ".OVL");
    // The languages are the lines before the first '#' line; the stored
    // choice falls back to the first one when it names none of them.
    int count = 0;
    for (int n = 0; n < LanguageLinesRead; ++n) {
        const std::string line = g_GTexSys.GetText(LanguageListKey, n);
        if (!line.empty() && line[0] == '#') break;
        count = n + 1;
    }
    count = std::min(count, MaxLanguages);
    int language = g_Environ != nullptr ? g_Environ->Language : 0;
    if (language < 0 || language >= count) language = 0;
    if (g_Environ != nullptr) g_Environ->Language = language;

    const std::string entry = g_GTexSys.GetText(LanguageListKey, language);
    const size_t tab = entry.find('\t');
    const std::string languageFile = folder + (tab == std::string::npos ? std::string() : entry.substr(tab + 1));
    // Without a language there is no language file to open (the name would
    // be the folder itself).
    if (count == 0) plat::Fatal("Cannot open '" + languageFile + "'.");
    g_GTex.OpenOverlayFile(languageFile);
    g_GTexHelp.OpenOverlayFile(folder + m_baseName + "H.OVL");
}

// Owned parts are destroyed in this order: printer, open sheet, owned sheet, tree, tool bar and
// menu. The raw pointers to form controls are only forgotten.
void cuiMain::ReleaseWindowParts()
{
    m_printer.reset();
    if (m_currentSheet != nullptr) CloseSheet();
    m_ownedSheet.reset();
    if (m_tree != nullptr) delete m_tree; // forgets itself through OnDestroyed
    m_toolBar.reset();
    m_menu.reset();
    m_mainMenu = nullptr;
    m_leftPanel = nullptr;
    m_rightPanel = nullptr;
    m_splitter = nullptr;
    m_statusBar = nullptr;
    m_mainForm = nullptr;
}

void cuiMain::InitModelInfo()
{
    m_modelCode = 0;
    m_subCode = 0;
}

// The fallback order is the environment's current directory, then the documents folder, then the
// process's current directory.
void cuiMain::InitDefaultFolder()
{
    m_folder = g_Environ != nullptr ? g_Environ->CurrentDirectory : std::string();
    if (m_folder.empty()) m_folder = plat::DocumentsFolder();
    if (m_folder.empty()) m_folder = plat::CurrentDirectory();
}

// Without a file name the path is the folder plus UntitledName, e.g. "docs" gives "docs/" plus
// UntitledName. An empty folder gives UntitledName alone.
std::string cuiMain::FilePath() const
{
    if (!m_fileName.empty()) return m_fileName;
    std::string path = m_folder;
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path + UntitledName;
}

void cuiMain::SetFileName(const std::string& path)
{
    m_fileName = path;
    UpdateTitle();
}

// Compares with the saved image only while unmodified; once set, the flag stays until MarkSaved or
// RestoreModified.
bool cuiMain::UpdateModified()
{
    if (!m_modified && m_current.Differs(m_saved)) MarkModified();
    return m_modified;
}

void cuiMain::MarkModified()
{
    m_modified = true;
    UpdateTitle();
}

void cuiMain::RestoreModified(bool modified)
{
    if (m_modified == modified) return;
    m_modified = modified;
    UpdateTitle();
}

void cuiMain::MarkSaved()
{
    m_saved.Assign(m_current);
    m_modified = false;
    UpdateTitle();
}

// The title is always rebuilt, but it reaches the caption and the application title only once
// there is a main form.
void cuiMain::UpdateTitle()
{
    m_title = plat::FileNameOf(FilePath()) + " - " + g_GTex.GetText("GI_Sys_AppTitle", 0);
    if (m_mainForm) {
        m_mainForm->SetCaption(m_title);
        plat::SetApplicationTitle(m_title);
    }
}

// Copies the smallest of the three sizes, e.g. a 100-byte target and an 80-byte source copy 80
// bytes. A null or empty side copies nothing.
void cuiMain::CopyCloneArea(cmcEeprom* target, const cmcEeprom* source)
{
    if (target == nullptr || source == nullptr) return;
    const int size = std::min({EepromMap::CloneSize, target->Size(), source->Size()});
    if (size > 0) std::memcpy(target->Data(), source->Data(), size_t(size));
}

void cuiMain::ScheduleCheck()
{
    if (!m_checkDelay) m_checkDelay = std::make_unique<cmcTick>();
    m_checkDelay->Start(CheckDelayMs);
}

uint32_t cuiMain::CheckDelayRemaining() const
{
    return m_checkDelay ? m_checkDelay->Remaining() : 0;
}

// Answers true once per expiry and drops the timer, so later calls answer false until
// ScheduleCheck runs again.
bool cuiMain::TakeExpiredCheck()
{
    if (!m_checkDelay || m_checkDelay->Remaining() != 0) return false;
    m_checkDelay.reset();
    return true;
}

// Codes are stored high byte first, e.g. model 0x1234 gives 0x12, 0x34. The payload is zeroed and
// then gets at most IdentityPayloadSize bytes, so a short payload leaves zeros and a long one is
// cut.
void cuiMain::SetIdentity(int modelCode, int subCode, const uint8_t* payload, int length)
{
    m_identityBytes = {uint8_t((modelCode >> 8) & 0xFF), uint8_t(modelCode & 0xFF), uint8_t((subCode >> 8) & 0xFF),
                       uint8_t(subCode & 0xFF)};
    m_identityPayload.fill(0);
    if (payload && length > 0)
        std::memcpy(m_identityPayload.data(), payload, size_t(std::min(length, IdentityPayloadSize)));
    m_identified = true;
}

bool cuiMain::TickRunning() const { return m_tick != nullptr && !m_tick->IsStopped(); }

// ---- The base behaviour of the virtual operations ----------------------------

int cuiMain::CheckImageHeader(const cmcEeprom& image, bool checkMarkers)
{
    return CheckCloneImageHeader(image, checkMarkers);
}

// The base answers no, and the following hooks leave the image as it is.
bool cuiMain::CheckNewerData(const cmcEeprom&) { return false; }

void cuiMain::AfterImageLoaded(cmcEeprom&) {}

void cuiMain::BeforeImageSaved(cmcEeprom&, int) {}

void cuiMain::PrepareImageForOutput(cmcEeprom&, int, int) {}

void cuiMain::BeforeCloneWrite(cmcEeprom&) {}

bool cuiMain::CheckOldData(const cmcEeprom&) { return false; }

// A differing model reports kIcfModel even when the sub code also differs; kIcfExtra means only
// the sub code differs.
bool cuiMain::CheckModelCode(int model, int sub, int* error)
{
    if (model == m_modelCode && sub == m_subCode) return true;
    if (error != nullptr) *error = model != m_modelCode ? kIcfModel : kIcfExtra;
    return false;
}

// The base answers the same two ranges whatever the argument.
std::vector<dst_AdrRange> cuiMain::AddressRanges(int)
{
    return {{0, EepromMap::CloneLast}, {1, 0}};
}

void cuiMain::OnFormKeyPress(char32_t&) {}

void cuiMain::OnStatusBarResize() {}
