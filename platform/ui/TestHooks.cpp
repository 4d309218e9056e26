/*
 * Holds the state behind the window layer's test seams: the innermost live dialog script, one
 * exception kept from a window handler, and the late frame margins. Scripts nest: each constructor
 * makes itself current and remembers the one it replaced, and the destructor puts that one back.
 * The Take methods hand out the queued answers oldest first and record every dialog, throwing
 * UnscriptedDialog when nothing fits. An exception reported from a handler while a script lives is
 * kept rather than shown, and is thrown again to the test by RethrowKeptException, which
 * ScopedLateFrame::Arrive calls after the move events it sends.
 */
#include "platform/ui/TestHooks.h"

#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtAccess.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMoveEvent>
#include <QWidget>

#include <cstdio>

namespace plat {

namespace {
// The innermost live script; null while no ScopedDialogScript exists.
ScopedDialogScript* g_script = nullptr;
// Only the first exception reported while a script lives; later ones are dropped until this one is
// rethrown or printed.
std::exception_ptr g_kept;

// Gives what() for a std::exception and a fixed text for anything else thrown.
std::string MessageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "Unknown exception.";
}
} // namespace

// ---- window frames ----

namespace {
// Empty: real frames. Holding an empty Rect: no frame has come yet. Holding margins: the frame has
// arrived.
std::optional<Rect> g_frameMargins;
} // namespace

// The pointer aims into the optional, so it is only good until the next change of the override.
const Rect* FrameMarginsOverride() { return g_frameMargins ? &*g_frameMargins : nullptr; }

ScopedLateFrame::ScopedLateFrame(int left, int top, int right, int bottom) : m_margins{left, top, right, bottom}
{
    // From construction until Arrive, every form reports no frame.
    g_frameMargins = Rect{};
}

ScopedLateFrame::~ScopedLateFrame()
{
    g_frameMargins.reset();
}

void ScopedLateFrame::Arrive()
{
    // Each visible top-level window gets a move event whose old and new positions are the same, so
    // forms react to the new frame as they would when a window manager reparents them; hidden
    // windows are skipped.
    g_frameMargins = m_margins;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        QMoveEvent move(window->pos(), window->pos());
        QCoreApplication::sendEvent(window, &move);
    }
    // An exception that a form's move handler raised during those events was kept, since a script
    // is expected to live; it reaches the test here.
    RethrowKeptException();
}

// ---- handler exceptions ----

void ReportHandlerException(std::exception_ptr error)
{
    // Inside a script an error box would itself need a scripted answer, so the exception is kept
    // for the test instead.
    if (g_script != nullptr) {
        if (!g_kept) g_kept = error;
        return;
    }
    const std::string message = MessageOf(error);
    std::fprintf(stderr, "%s: %s\n", ApplicationTitle().c_str(), message.c_str());
    MessageBox(message, ApplicationTitle(), MB_OK | MB_ICONERROR);
}

void RethrowKeptException()
{
    // The kept exception is cleared before it is rethrown, so a second call does nothing.
    if (!g_kept) return;
    std::exception_ptr error = g_kept;
    g_kept = nullptr;
    std::rethrow_exception(error);
}

// ---- ScopedDialogScript ----

ScopedDialogScript::ScopedDialogScript() : m_previous(g_script) { g_script = this; }

ScopedDialogScript::~ScopedDialogScript()
{
    g_script = m_previous;
    // Only the outermost script reports a leftover exception, and only by printing it: a
    // destructor that threw would end the program.
    if (g_script == nullptr && g_kept) {
        std::fprintf(stderr, "exception left in a window handler: %s\n", MessageOf(g_kept).c_str());
        g_kept = nullptr;
    }
}

ScopedDialogScript* ScopedDialogScript::Current() { return g_script; }

void ScopedDialogScript::Answer(int id) { m_answers.push_back({id, nullptr}); }

void ScopedDialogScript::AnswerAfter(std::function<void()> meanwhile, int id)
{
    m_answers.push_back({id, std::move(meanwhile)});
}

void ScopedDialogScript::Drive(std::function<void(Form&)> driver) { m_drivers.push_back(std::move(driver)); }

void ScopedDialogScript::AnswerFile(const std::string& path) { m_files.push_back(path); }

void ScopedDialogScript::CancelFile() { m_files.push_back(std::nullopt); }

void ScopedDialogScript::AnswerPrinterSetup(bool ok) { m_setupAnswers.push_back(ok); }

std::optional<std::string> ScopedDialogScript::TakeFile(const FileDialogRecord& dialog)
{
    // The dialog is recorded before the check, so FileDialogs lists it even when the call throws;
    // an empty optional in the queue means cancel.
    m_fileDialogs.push_back(dialog);
    if (m_files.empty())
        throw UnscriptedDialog(std::string("no scripted answer for the ") + (dialog.save ? "save" : "open") +
                               " dialog \"" + dialog.title + "\"");
    std::optional<std::string> answer = m_files.front();
    m_files.pop_front();
    return answer;
}

bool ScopedDialogScript::TakePrinterSetup()
{
    // Counted even when no answer is scripted.
    ++m_printerSetups;
    if (m_setupAnswers.empty()) throw UnscriptedDialog("no scripted answer for the printer set-up dialog");
    const bool ok = m_setupAnswers.front();
    m_setupAnswers.pop_front();
    return ok;
}

int ScopedDialogScript::TakeAnswer(const std::string& text, const std::string& caption, unsigned flags)
{
    MessageBoxRecord record{text, caption, flags, 0};
    const std::string what = "the message box \"" + caption + "\" (\"" + text + "\")";
    // An unscripted box is still recorded, with answer 0, before the throw.
    if (m_answers.empty()) {
        m_boxes.push_back(record);
        throw UnscriptedDialog("no scripted answer for " + what);
    }
    const int answer = m_answers.front().id;
    std::function<void()> meanwhile = std::move(m_answers.front().meanwhile);
    m_answers.pop_front();
    bool offered = false;
    // Button sets other than these four accept no answer. For MB_YESNO answered IDOK, the box is
    // recorded with IDOK and then the call throws.
    switch (record.Buttons()) {
    case MB_OK: offered = answer == IDOK; break;
    case MB_OKCANCEL: offered = answer == IDOK || answer == IDCANCEL; break;
    case MB_YESNOCANCEL: offered = answer == IDYES || answer == IDNO || answer == IDCANCEL; break;
    case MB_YESNO: offered = answer == IDYES || answer == IDNO; break;
    default: break;
    }
    record.answer = answer;
    m_boxes.push_back(record);
    if (!offered) throw UnscriptedDialog("the scripted answer " + std::to_string(answer) + " is not a button of " + what);
    if (!meanwhile) return answer;

    // An index into m_boxes rather than a pointer, so boxes shown during `meanwhile` can grow the
    // vector without breaking it.
    m_shown.push_back({m_boxes.size() - 1, false});
    try {
        meanwhile();
    } catch (...) {
        // Popped on the way out so m_shown still matches the boxes whose meanwhile is running.
        m_shown.pop_back();
        throw;
    }
    // Boxes shown inside `meanwhile` pushed and popped their own entries, so the back entry is
    // this box again.
    const ShownBox shown = m_shown.back();
    m_shown.pop_back();
    if (!shown.withdrawn) return answer;
    // The escape answer is IDOK for MB_OK, IDNO for MB_YESNO and IDCANCEL otherwise; it overwrites
    // the answer recorded for the box.
    int escape = IDCANCEL;
    if (record.Buttons() == MB_OK) escape = IDOK;
    if (record.Buttons() == MB_YESNO) escape = IDNO;
    m_boxes[shown.record].answer = escape;
    return escape;
}

bool ScopedDialogScript::Withdraw(const std::string& text)
{
    // Searches newest first and skips boxes already withdrawn, so two boxes with the same text are
    // withdrawn one per call.
    for (auto shown = m_shown.rbegin(); shown != m_shown.rend(); ++shown) {
        if (shown->withdrawn || m_boxes[shown->record].text != text) continue;
        shown->withdrawn = true;
        return true;
    }
    return m_previous != nullptr && m_previous->Withdraw(text);
}

std::function<void(Form&)> ScopedDialogScript::TakeDriver(const std::string& caption)
{
    // The caption is recorded before the checks, so ModalForms lists the form even when no driver
    // fits.
    m_modalForms.push_back(caption);
    if (m_drivers.empty()) throw UnscriptedDialog("no driver for the modal form \"" + caption + "\"");
    std::function<void(Form&)> driver = std::move(m_drivers.front());
    m_drivers.pop_front();
    if (!driver) throw UnscriptedDialog("an empty driver for the modal form \"" + caption + "\"");
    return driver;
}

} // namespace plat
