#pragma once
// Top-level windows.
//
// A form is shown non-modally (Show) or modally (ShowModal, which returns
// when the form's modal result becomes non-zero: a button with a modal
// result sets it when clicked, a handler may set it, Esc clicks the cancel
// button, Enter the default button, and closing the window sets mrCancel).
// Before a form closes its close query is asked, which may refuse (a
// refused modal close resets the modal result to mrNone and the form stays).
//
// A form's owner (any component) frees it when the owner is freed; the form
// itself may be freed at any time: with `delete` from outside its own
// handlers, with Release from inside them (the form is freed once control
// is back in the message loop). OnDestroy runs when the form is freed,
// before its controls; a class derived from Form does its own clean-up in
// its destructor.
//
// Key preview: the form's key handlers see every key before the control
// that has the focus (without key preview only keys sent to the form
// itself).
//
// A key stroke belongs to the window where its key went down: the repeats
// and the release of a key that went down elsewhere (on a dialog or message
// box that it closed) never reach this form's controls.
//
// Pop-ups: a form without border (bsNone) is a pop-up. It has the keyboard
// the moment it is shown, in the program's own hands: every key typed into
// any window of the program goes to it, and the activation stays on the
// window beneath, so that nothing has to be handed back when it closes. It
// holds neither the keyboard nor the pointer of the window system: a press
// goes where it was made, the window manager's keys stay its own. It
// reports OnActivate as it is shown. It closes, reporting OnDeactivate
// first, when the user presses a mouse button on another window of the
// program (the press then goes on to where it was made), when the program
// loses the activation (the user pressed a button on another program, or
// chose it), when the window beneath moves or changes its size, when the
// program shows another window, and when a command key or a menu key typed
// into it goes on to the menus of the window it belongs to; hidden by the
// program, it reports OnDeactivate once the program is back in its message
// loop; released, it reports nothing more. A menu of the toolkit's may open
// over a pop-up (its own row menu): a press outside both closes the menu
// alone, as a press outside a menu does.
//
// Commands (a menu item chosen, a shortcut typed) run once the program is
// back in its message loop, in the order they were given; the keys typed
// behind one wait for it and reach whatever it brings up (a dialog, once
// that is active), in the order they were typed.
//
// The activation: the program activates a window of its own accord (one it
// shows, one given the focus, the window beneath one that closed) only
// while it has the activation, or as it starts; a window the user presses
// a button in, or that keeps one the user chose, comes forward at once.
// While the user works in another program, nothing is taken from it.
//
// Framed forms: the keyboard belongs to the framed form that the program
// showed or activated last, or that the user last pressed a mouse button in
// or the window system activated. The window system hands the activation to
// a new window only a moment later: keys that arrive at another form of the
// program meanwhile go to the form the keyboard belongs to, in the order
// they were typed, until it has been active once.
//
// When the form that the keyboard belongs to is hidden (closed, released,
// freed, a modal form ended), the keyboard goes back to the window beneath
// (the form it belongs to, see FormBeneath in FormParts.h), and that form
// is activated, so that the keys typed next reach it even where no window
// manager hands the activation on (unless the user went to another program
// meanwhile). The same holds when one of the toolkit's own dialogs (a
// message box, a file or printer dialog) closes. A hidden or
// freed form is gone for the user at once: keys that the window system
// still sends to its window go on to the form that has the keyboard.
//
// A form keeps the control that has its focus while it is disabled, hidden
// or inactive, and gives it the focus again when it comes back.
//
// A window that keeps a form from the user: the modal form that runs (for
// every form but those that lie over it: the forms it owns, and theirs), or
// for a disabled form the window that disabled it (the form that has the
// keyboard, else the newest shown form). A press on, or an activation of, a
// form so kept brings the keeper back and gives it the keyboard; the kept
// form's shortcuts and close box do nothing, and the keys that arrive at it
// are the keeper's, in the order they were typed. One of the toolkit's
// dialogs that runs (a message box, a file or printer dialog: RunDialog in
// QtAccess.h) keeps every form so.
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

    // Sizeable by default with all border icons; single, dialog, tool window
    // and no border cannot be resized by the user. A framed window without a
    // minimise button (a dialog or tool window, or a single or sizeable one
    // without that icon) is a dialog to the window manager: transient for
    // its owner's form (without an owner: for the main form, else for the
    // window it comes up over), so that it stays above that window and is
    // never minimised on its own.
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

    // Normal, minimised or maximised; a state set while the form is hidden
    // takes effect when it is shown.
    WindowState GetWindowState() const;
    void SetWindowState(WindowState state);
    // The outer rectangle the window has in its normal state: its bounds,
    // and while it is minimised or maximised the bounds it returns to.
    Rect NormalBounds() const;

    // Showing makes the form the active window and then runs OnShow.
    bool Visible() const override;
    void SetVisible(bool visible) override;
    // A form enabled again takes the keyboard when the window that had it
    // went while this one was disabled (a dialog that disabled its owner,
    // or a message box over it).
    void SetEnabled(bool enabled) override;
    // Activates the form, with the focus at the control that had it.
    void SetFocus() override;
    // Shows the form modally and returns its modal result. While a test
    // script is installed (TestHooks.h), the script's next driver runs
    // instead of a message loop.
    int ShowModal();
    bool Modal() const { return m_modal; }
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result);
    // A modal form: sets mrCancel (when no result is set). Otherwise: when
    // the close query allows, OnClose runs and the form is hidden; closing
    // the application's main form ends the message loop.
    void Close();
    // OnCloseQuery's answer (true without a handler).
    bool CloseQuery();
    // Hides the form at once and frees it once control is back in the
    // message loop.
    void Release();
    // A command of the window (a menu item, a pop-up menu item, a tool
    // button, or a shortcut of one) is about to run: OnBeforeCommand runs
    // first, so that whatever holds an edit open lets go and the command
    // runs on what was typed. A command that this takes away or disables
    // does not run.
    static void BeforeCommand(Form* window);
    // The modal form that runs, the newest of them whose result is not set
    // yet; null when none does.
    static Form* RunningModal();

    bool KeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool preview) { m_keyPreview = preview; }
    // The control that has (or, in an inactive window, will get) the focus.
    Control* ActiveControl() const;
    MainMenu* Menu() const { return m_menu; }

    QWidget* ClientWidget() const override { return m_client; }

    std::function<void()> OnShow;
    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void()> OnClose;
    std::function<void()> OnDestroy;
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;
    std::function<void()> OnResize;
    // See BeforeCommand.
    std::function<void()> OnBeforeCommand;

    // For the window layer: routes the keys of a widget on this form.
    void WatchKeys(QWidget* widget);

private:
    friend class FormHost;
    friend class FormWindow;
    friend class Keyboard;
    friend class MainMenu;
    friend class PointerGuard;
    friend class DialogWatcher;
    friend class PopupWatcher;
    friend Form* FormBeneath(const QWidget* window, bool usableOnly);

    // ---- the window and its geometry (Form.cpp) ----
    void ApplyWindowFlags();
    // Shows the window with the window manager hints of its border.
    void ShowWindow();
    void ResizeWindow(int width, int height);
    // Takes the frame off an outer size set while the form was hidden, once
    // the window system tells the frame.
    void ApplyPendingOuterSize();
    void ApplySizeLimits();
    void LayoutWindow();
    int MenuBarHeight(int width) const;
    Form* OwnerForm() const;
    // A framed window without a minimise button.
    bool IsDialog() const;
    bool IsPopup() const { return m_borderStyle == bsNone; }
    void EndModal();
    // The form is no longer among the modal forms that run
    // (FormModality.cpp).
    void LeaveModalList();
    // Runs the step once the program is back in its message loop, unless
    // the form is gone by then.
    void Later(void (Form::*step)());
    // The form goes for the program: OnDestroy runs, its controls and the
    // components it owns go, and none of its handlers runs any more.
    void Dismantle();

    // ---- the keyboard and the focus (FormKeyboard.cpp) ----
    // The form is shown, enabled, not on its way out (nor a modal form
    // whose result is set), and no modal form keeps it from the user: it
    // can take the keyboard.
    bool Usable() const;
    // The keyboard belongs to this form from now on (see above).
    void TakeKeyboard();
    // The form that a key arriving here belongs to, when not this one.
    Form* KeyboardElsewhere() const;
    // The control that has the focus, or, in a window that has not chosen
    // one yet, the one its activation would give it (which gets it now).
    QWidget* ChooseFocusControl();
    // A key or input method event that arrived at another form, to the
    // control that has (or will get) the focus here.
    void TakeEventFromElsewhere(const QEvent& event);
    void HandleActivation(bool active);
    // Reports the activation (OnActivate) unless it stands reported.
    void ReportActivation();
    // Reports a deactivation (OnDeactivate) that ends the activation last
    // reported; nothing when there is none.
    void ReportDeactivation();
    // The keyboard goes from this form to the window beneath; the form that
    // is to be activated for it, or null (the user went to another program,
    // or no form can take it).
    Form* HandKeyboardOn();
    // Asks the window system to activate the form (once more, should
    // nothing of the program be active a moment later).
    void TakeActivation();
    // Hides the window, the keyboard handed on first.
    void HideWindow();
    void WindowHidden();
    // The user pressed a mouse button in this form.
    void ClickedIn();
    // The control that has the focus is kept (the form is disabled or
    // hidden), and has it again when the form comes back.
    void KeepFocusControl();
    void RestoreFocusControl();

    // ---- keys and commands (FormKeys.cpp) ----
    // The key press to the form's handlers and the control's (a repeat of a
    // held key presses no button).
    bool DispatchKey(Control* target, const QKeyEvent& event, bool repeat = false);
    // False for a repeat or a release of a key that went down elsewhere, or
    // of a key that presses buttons and went down on another control.
    bool OwnsStroke(const QKeyEvent& event, const QWidget* control) { return m_strokes.Owns(event, control); }
    Button* FindButton(bool cancel) const;
    // A menu key of the form's menu bar is about to become a shortcut: the
    // focus control lets go first.
    void BeforeMenuKey(QWidget* focus, const QKeyEvent& event);
    // The form whose menu bar answers the command keys and menu keys typed
    // here: this one's, or for a pop-up the one of the window it belongs to
    // (through its owners); null when there is none or the user may not
    // work in it now.
    Form* MenuOwner() const;
    // A command key (Ctrl with a key, or a function key) that the focus
    // control does not take and the toolkit did not take as a shortcut
    // closes the pop-ups and runs the item of the menu bar that has it as
    // its shortcut; true when one ran.
    bool PassShortCutToOwner(QWidget* focus, const QKeyEvent& event);
    // A menu key (Alt with a letter) closes the pop-ups and opens that menu
    // of the menu bar.
    void PassMenuKeyToOwner(const QKeyEvent& event);
    // ---- pop-ups (FormPopups.cpp) ----
    // Every pop-up shown closes, the newest first, as on a press outside
    // them (a menu of the toolkit's over them too).
    static void DismissPopups();
    // This pop-up closes as on a press outside it.
    void Dismiss();
    // The pop-ups over this window close: it moved or changed its size.
    void DismissPopupsOver();

    // ---- modality (FormModality.cpp) ----
    // The modal form that keeps the user from this form, or null.
    Form* BlockingModal() const;
    // The window that keeps the user from this form (see above), or null.
    Form* Keeper() const;
    // A window keeps the user from this form: its keeper, or one of the
    // toolkit's dialogs that runs (RunDialog, QtAccess.h).
    bool Kept() const;
    // This form lies over the other one: it is that form or owned by it,
    // at any depth.
    bool LiesOver(const Form* other) const;
    // The form comes to the front with the keyboard, of the program's own
    // accord (only when Keyboard::MayActivate).
    void BringBack();
    // The form comes to the front with the keyboard at the user's own act in
    // the program (a press on, or an activation of, a window it keeps; a
    // dialog over it that the user closed).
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
    bool m_destroying = false; // dismantled, or being destroyed
    bool m_awaitingActivation = false; // the keyboard is this form's, the activation not yet
    bool m_activationReported = false; // OnActivate ran, and no OnDeactivate since
    std::unique_ptr<KeptFocus> m_keptFocus; // the focus control while disabled or hidden
};

} // namespace plat
