#pragma once
// Top-level windows.
//
// A form is shown non-modally (Show) or modally (ShowModal returns the modal
// result once set: by a button or a handler, by Esc through the cancel
// button, Enter through the default button, or mrCancel as the window
// closes). The close query may refuse (a refused modal close resets the
// result to mrNone). Its owner frees it with itself; it may be freed at any
// time, with `delete` from outside its handlers and Release from inside.
// OnDestroy runs as it is freed, before its controls go.
//
// Keys: with key preview the form's key handlers see every key before the
// focus control (otherwise only keys sent to the form itself). A key stroke
// belongs to the window where its key went down: the repeats and release of a
// key that went down elsewhere (on a box it closed) never reach this form's
// controls. Commands (a menu item, a shortcut) run once back in the message
// loop, in order; the keys typed behind one wait, and reach what it brings up
// (a dialog, once active) in order.
//
// Pop-ups: a form without border (bsNone) is a pop-up. From its showing the
// program hands it every key typed, while the activation stays on the window
// beneath; it holds neither the window system's keyboard nor its pointer. It
// reports OnActivate as it is shown, and OnDeactivate as it closes: on a
// press on another window of the program (the press then goes on), when the
// program loses the activation, when the window beneath moves or is resized,
// when the program shows another window, and when a command or menu key typed
// into it goes on to its window's menus. Hidden by the program it reports
// OnDeactivate once back in the message loop; released, nothing more. A press
// outside a toolkit menu over it (its row menu) closes the menu alone.
//
// The activation: the program activates a window of its own accord (one it
// shows or focuses, the one beneath one that closed) only while it has the
// activation, or as it starts, so that nothing is taken from a program the
// user went to; a window the user presses a button in, or that keeps one the
// user chose, comes forward at once.
//
// Framed forms: the keyboard belongs to the framed form the program showed or
// activated last, that the user last pressed a button in, or that the window
// system activated. Until it has been active once, keys arriving at other
// forms go to it, in order. When it is hidden (closed, released, freed, a
// modal form ended), or a toolkit dialog over it closes, the keyboard goes
// back to the window beneath (FormBeneath), which is activated even where no
// window manager would do so. A hidden or freed form is gone for the user at
// once: keys still sent to its window go to the form with the keyboard. A
// form keeps its focus control while disabled, hidden or inactive, and gives
// it the focus again as it returns.
//
// A form is kept from the user by the modal form that runs (unless owned by
// it at any depth), by the window that disabled it (the form with the
// keyboard, else the newest shown), and by a running toolkit dialog
// (RunDialog, QtAccess.h). A press on, or an activation of, a kept form
// brings the keeper back with the keyboard; the kept form's shortcuts and
// close box do nothing, and keys arriving at it are the keeper's, in order.
#include "platform/ui/Control.h"
#include "platform/ui/KeyStrokes.h"

#include <functional>
#include <memory>
#include <string>

class QEvent;
class QEventLoop;
class QKeyEvent;

namespace plat {

class Button;
class FormHost;
class FormWindow;
class MainMenu;
struct KeptFocus;

enum BorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow };

enum BorderIcon : unsigned {
    biSystemMenu = 1u << 0,
    biMinimize = 1u << 1,
    biMaximize = 1u << 2,
};

enum WindowState { wsNormal, wsMinimized, wsMaximized };

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

class Form : public Container {
public:
    explicit Form(Component* owner = nullptr);
    ~Form() override;

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);

    // Sizeable by default with all border icons; the user cannot resize the
    // other styles. A framed window without a minimise button is a dialog.
    // A dialog, or a form with an owner, is transient for the window beneath
    // (FormBeneath, else the active window): the window manager keeps it
    // above that window and minimises them together.
    BorderStyle GetBorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(BorderStyle style);
    unsigned BorderIcons() const { return m_borderIcons; }
    void SetBorderIcons(unsigned icons);

    // The outer rectangle on the desktop, frame included as far as the
    // window system reports it (it does once the window has been shown).
    int Left() const override;
    int Top() const override;
    int Width() const override;
    int Height() const override;
    void SetBounds(int left, int top, int width, int height) override;
    // Moving keeps the size as it was set: a client size stays the client
    // size once the window manager frames the window.
    void SetLeft(int left) override;
    void SetTop(int top) override;

    // The client area: the window without frame and menu bar.
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int width) { SetClientSize(width, ClientHeight()); }
    void SetClientHeight(int height) { SetClientSize(ClientWidth(), height); }
    void SetClientSize(int width, int height);
    // The smallest outer size the user can give the window.
    void SetMinTrackSize(int width, int height);

    // A state set while the form is hidden takes effect when it is shown.
    WindowState GetWindowState() const;
    void SetWindowState(WindowState state);
    // Its bounds, or, minimised or maximised, the bounds it returns to.
    Rect NormalBounds() const;

    // Showing makes the form the active window and then runs OnShow.
    bool Visible() const override;
    void SetVisible(bool visible) override;
    // Enabled again, the form takes the keyboard if the window that had it
    // went meanwhile (a dialog or message box over it).
    void SetEnabled(bool enabled) override;
    // Activates the form, with the focus at the control that had it.
    void SetFocus() override;
    // Shows the form modally and returns its modal result; under a test
    // script (TestHooks.h) its next driver runs instead of a message loop.
    int ShowModal();
    bool Modal() const { return m_modal; }
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result);
    // A modal form: sets mrCancel (when no result is set). Otherwise: when
    // the close query allows, OnClose runs and the form is hidden; closing
    // the application's main form ends the message loop.
    void Close();
    bool CloseQuery(); // OnCloseQuery's answer (true without a handler)
    // Hides the form at once and frees it once back in the message loop.
    void Release();
    // A command of the window (a menu item, pop-up menu item, tool button or
    // shortcut) is about to run: OnBeforeCommand runs first, so that an open
    // edit lets go. A command that this takes away or disables does not run.
    static void BeforeCommand(Form* window);
    // The newest running modal form whose result is not set yet, or null.
    static Form* RunningModal();

    void SetKeyPreview(bool preview) { m_keyPreview = preview; }
    Control* ActiveControl() const; // has the focus (or will, when activated)
    MainMenu* Menu() const { return m_menu; }

    QWidget* ClientWidget() const override { return m_client; }

    std::function<void()> OnShow;
    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void()> OnClose;
    std::function<void()> OnDestroy;
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;
    std::function<void()> OnResize;
    std::function<void()> OnBeforeCommand; // see BeforeCommand

    // While set, the form takes no keys but Esc (it waits on a device): the
    // keys typed at it wait for the next window the program shows and reach
    // it once it is active; cleared with none shown, they are dropped.
    void SetKeysWaitForNextWindow(bool wait);

    void WatchKeys(QWidget* widget); // for the window layer: routes its keys

private:
    friend class FormHost;
    friend class FormWindow;
    friend class Keyboard;
    friend class MainMenu;
    friend class PointerGuard;
    friend class DialogWatcher;
    friend class PopupWatcher;
    friend Form* FormBeneath(const QWidget* window, bool usableOnly);
    friend QWidget* ChooseFocusControl(QWidget* window);

    // ---- the window and its geometry (Form.cpp) ----
    void ApplyWindowFlags();
    // Shows the window with the window manager hints of its border.
    void ShowWindow();
    void ResizeWindow(int width, int height);
    // Takes the frame, once known, off an outer size set while hidden.
    void ApplyPendingOuterSize();
    void ApplySizeLimits();
    void LayoutWindow();
    int MenuBarHeight(int width) const;
    Form* OwnerForm() const;
    bool IsDialog() const; // a framed window without a minimise button
    bool IsPopup() const { return m_borderStyle == bsNone; }
    void EndModal();
    void LeaveModalList(); // out of the modal forms that run
    void Later(void (Form::*step)()); // runs it back in the message loop, unless the form is gone
    // The form goes for the program: OnDestroy runs, its controls and the
    // components it owns go, and none of its handlers runs any more.
    void Dismantle();

    // ---- the keyboard and the focus (FormKeyboard.cpp) ----
    // Shown, enabled, not on its way out (nor a modal form whose result is
    // set), and kept by no window: the form can take the keyboard.
    bool Usable() const;
    void TakeKeyboard(); // the keyboard is this form's from now on (see above)
    QWidget* KeyboardElsewhere() const; // the window a key arriving here is for, if another
    void HandleActivation(bool active);
    // OnActivate, and OnDeactivate, each once for an activation.
    void ReportActivation();
    void ReportDeactivation();
    // The keyboard goes to the window beneath: the form to activate, or null.
    Form* HandKeyboardOn();
    // Asks the window system to activate the form (again if need be).
    void TakeActivation();
    void HideWindow(); // the keyboard handed on first
    void WindowHidden();
    void KeepFocusControl(); // while the form is disabled or hidden
    void RestoreFocusControl();

    // ---- keys and commands (FormKeys.cpp) ----
    // The key press to the form's handlers and the control's (a repeat of a
    // held key presses no button).
    bool DispatchKey(Control* target, const QKeyEvent& event, bool repeat = false);
    Button* FindButton(bool cancel) const;
    // A menu bar key is about to open a menu: the focus control lets go.
    void BeforeMenuKey(QWidget* focus, const QKeyEvent& event);
    // The form whose menu bar answers keys typed here (this one, a pop-up's
    // owner at any depth); null when none, or the user may not use it now.
    Form* MenuOwner() const;
    // A command key (Ctrl with a key, or a function key) that neither the
    // focus control nor the toolkit took closes the pop-ups and runs the
    // menu bar's item with that shortcut; true when one ran.
    bool PassShortCutToOwner(QWidget* focus, const QKeyEvent& event);
    // A menu key (Alt with a letter) closes the pop-ups and opens that menu.
    void PassMenuKeyToOwner(const QKeyEvent& event);
    // ---- pop-ups (FormPopups.cpp) ----
    // All pop-ups close, the newest first (and a toolkit menu over them);
    // this one closes; those over this window close (it moved or resized).
    static void DismissPopups();
    void Dismiss();
    void DismissPopupsOver();

    // ---- modality (FormModality.cpp) ----
    Form* BlockingModal() const; // the modal form keeping this one, or null
    // The window that keeps the user from this form (see above), or null;
    // Kept also counts a toolkit dialog that runs.
    Form* Keeper() const;
    bool Kept() const;
    // This form is the other one or owned by it, at any depth.
    bool LiesOver(const Form* other) const;
    // The form comes to the front with the keyboard: of the program's own
    // accord (only when Keyboard::MayActivate), or at the user's act (a
    // press on or activation of a window it keeps; a closed dialog over it).
    void BringBack();
    void BringBackForUser();

    QWidget* m_window;
    QWidget* m_client;
    FormHost* m_host;
    MainMenu* m_menu = nullptr;
    std::shared_ptr<bool> m_alive;
    QEventLoop* m_loop = nullptr;
    std::string m_caption;
    BorderStyle m_borderStyle = bsSizeable;
    unsigned m_borderIcons = biSystemMenu | biMinimize | biMaximize;
    bool m_pendingOuter = false;
    int m_pendingWidth = 0;
    int m_pendingHeight = 0;
    int m_minTrackWidth = 0;
    int m_minTrackHeight = 0;
    int m_modalResult = mrNone;
    bool m_modal = false;
    bool m_keyPreview = false;
    KeyStrokes m_strokes;
    bool m_releasing = false;
    bool m_keysWait = false; // see SetKeysWaitForNextWindow
    bool m_destroying = false; // dismantled, or being destroyed
    bool m_awaitingActivation = false; // the keyboard is this form's, the activation not yet
    bool m_activationReported = false; // OnActivate ran, and no OnDeactivate since
    std::unique_ptr<KeptFocus> m_keptFocus; // the focus control while disabled or hidden
};

} // namespace plat
