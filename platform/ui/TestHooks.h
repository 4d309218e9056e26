#pragma once
// Test seams of the window layer: what the layer itself consults, so that a
// test can stand in for the user and the desktop. Scripted answers to
// message boxes, file and printer dialogs and drivers of modal forms; a
// desktop work area and screen size of the test's choosing; window frames
// that arrive late. The drivers of keys and the mouse live with the tests
// (tests/support/UiDrivers.h): the programs never call them.
//
// While a ScopedDialogScript lives, no message box or modal form waits for a
// person: a message box takes the next scripted answer, a modal form runs the
// next driver (which fills in edits and clicks buttons) and must be closed
// when the driver returns, and file and printer set-up dialogs take their
// scripted answers. A dialog that finds nothing scripted, an answer that is
// not one of the box's buttons, or a driver that leaves its form open throws
// UnscriptedDialog, so that the test fails loudly instead of hanging.
#include "platform/base/Rect.h"

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat {

class Form;

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    unsigned flags = 0; // buttons and icon, as given (MessageBox.h)
    int answer = 0;
    unsigned Buttons() const { return flags & 0x0Fu; }
    unsigned Icon() const { return flags & 0xF0u; }
};

// What a file dialog was opened with (FileDialogs.h).
struct FileDialogRecord {
    bool save = false;
    std::string title;
    std::string filter;
    std::string defaultExt;
    std::string initialDir;
    std::string fileName;
};

class UnscriptedDialog : public std::logic_error {
public:
    explicit UnscriptedDialog(const std::string& what) : std::logic_error(what) {}
};

class ScopedDialogScript {
public:
    ScopedDialogScript();
    ~ScopedDialogScript();
    ScopedDialogScript(const ScopedDialogScript&) = delete;
    ScopedDialogScript& operator=(const ScopedDialogScript&) = delete;

    // The answer (IDOK, IDCANCEL, IDYES, IDNO) of the next message box.
    void Answer(int id);
    // The next message box stays shown while `meanwhile` runs (the test lets
    // the program's timers run there) and then takes the answer id; withdrawn
    // meanwhile (WithdrawMessageBox), it takes its escape answer instead.
    void AnswerAfter(std::function<void()> meanwhile, int id);
    // The driver of the next modal form, called once the form is shown.
    void Drive(std::function<void(Form&)> driver);
    // The next file dialog: the file the user picks (as typed: the dialog
    // still adds the default extension and asks its questions), or cancel.
    void AnswerFile(const std::string& path);
    void CancelFile();
    // The next printer set-up dialog: OK (true) or cancel.
    void AnswerPrinterSetup(bool ok);

    // Every message box shown, in order.
    const std::vector<MessageBoxRecord>& Boxes() const { return m_boxes; }
    // The last message box shown; when none was, a record whose text says
    // so, so that an expectation on it fails instead of the test crashing.
    MessageBoxRecord LastBox() const
    {
        if (m_boxes.empty()) return MessageBoxRecord{"(no message box was shown)", "", 0, 0};
        return m_boxes.back();
    }
    // The caption of every modal form shown, in order.
    const std::vector<std::string>& ModalForms() const { return m_modalForms; }
    // Every file dialog shown, in order, and the number of printer set-up
    // dialogs.
    const std::vector<FileDialogRecord>& FileDialogs() const { return m_fileDialogs; }
    int PrinterSetups() const { return m_printerSetups; }
    size_t UnusedAnswers() const { return m_answers.size(); }
    size_t UnusedDrivers() const { return m_drivers.size(); }
    size_t UnusedFiles() const { return m_files.size(); }

    // For the window layer.
    static ScopedDialogScript* Current();
    int TakeAnswer(const std::string& text, const std::string& caption, unsigned flags);
    // Withdraws the newest box with this text that is shown here or in the
    // scripts around this one; false when there is none.
    bool Withdraw(const std::string& text);
    std::function<void(Form&)> TakeDriver(const std::string& caption);
    std::optional<std::string> TakeFile(const FileDialogRecord& dialog);
    bool TakePrinterSetup();

private:
    struct ScriptedAnswer {
        int id;
        std::function<void()> meanwhile;
    };
    struct ShownBox {
        size_t record; // in m_boxes
        bool withdrawn;
    };
    ScopedDialogScript* m_previous;
    std::deque<ScriptedAnswer> m_answers;
    std::vector<ShownBox> m_shown; // boxes whose answers wait for their meanwhile, oldest first
    std::deque<std::function<void(Form&)>> m_drivers;
    std::vector<MessageBoxRecord> m_boxes;
    std::vector<std::string> m_modalForms;
    std::deque<std::optional<std::string>> m_files;
    std::vector<FileDialogRecord> m_fileDialogs;
    std::deque<bool> m_setupAnswers;
    int m_printerSetups = 0;
};

// Sets the desktop work area that DesktopWorkArea reports (none: the real
// one); returns the previous setting.
std::optional<Rect> SetDesktopWorkArea(std::optional<Rect> area);
class ScopedWorkArea {
public:
    explicit ScopedWorkArea(const Rect& area) : m_previous(SetDesktopWorkArea(area)) {}
    ~ScopedWorkArea() { SetDesktopWorkArea(m_previous); }
    ScopedWorkArea(const ScopedWorkArea&) = delete;
    ScopedWorkArea& operator=(const ScopedWorkArea&) = delete;

private:
    std::optional<Rect> m_previous;
};

// Sets the screen size that ScreenSize reports (none: the real one);
// returns the previous setting.
std::optional<Size> SetScreenSize(std::optional<Size> size);
class ScopedScreenSize {
public:
    explicit ScopedScreenSize(const Size& size) : m_previous(SetScreenSize(size)) {}
    ~ScopedScreenSize() { SetScreenSize(m_previous); }
    ScopedScreenSize(const ScopedScreenSize&) = delete;
    ScopedScreenSize& operator=(const ScopedScreenSize&) = delete;

private:
    std::optional<Size> m_previous;
};

// Window frames as a reparenting window manager reports them: a window
// that has just been shown has none yet; the frame comes a moment later,
// when the manager has put the window into it (each visible form then sees
// a move). While the object lives every form reports no frame until Arrive,
// and the given margins from then on.
class ScopedLateFrame {
public:
    ScopedLateFrame(int left, int top, int right, int bottom);
    ~ScopedLateFrame();
    ScopedLateFrame(const ScopedLateFrame&) = delete;
    ScopedLateFrame& operator=(const ScopedLateFrame&) = delete;
    void Arrive();

private:
    Rect m_margins;
};

// What the keys typed ahead of the window they are meant for wait for now
// (the window layer holds them): nothing, a command's window or its end, a
// window that came up for them, or the next window to come up.
enum class KeysWait { Free, ForCommand, ForWindow, ForNextWindow };
KeysWait HeldKeysState();

} // namespace plat
