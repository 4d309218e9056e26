// Edits, memos and labels as a person uses them.
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "tests/support/UiDrivers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace plat;

TEST(UiEdit, LimitsOnWhatCanBeTyped)
{
    struct Case {
        const char* name;
        std::function<void(Edit&)> setUp;
        const char* typed;
        const char* text;
        const char* shown;
    };
    // Each case sets the edit up, types the string, then compares the text kept with what the
    // QLineEdit displays.
    const Case cases[] = {
        {"maximum length", [](Edit& e) { e.SetMaxLength(3); }, "12345", "123", "123"},
        {"digits only", [](Edit& e) { e.SetNumbersOnly(true); }, "a1-b2 3", "123", "123"},
        {"password", [](Edit& e) { e.SetPasswordChar('*'); }, "Ab1", "Ab1", "***"},
        {"password, 16 at most",
         [](Edit& e) {
             // Twenty digits are typed; the limit of 16 keeps the first 16, and the display shows
             // one '*' for each.
             e.SetPasswordChar('*');
             e.SetMaxLength(16);
         },
         "12345678901234567890", "1234567890123456", "****************"},
        {"password shown again", [](Edit& e) {
             e.SetPasswordChar('*');
             // Setting the password character to 0 turns the mask off again, so the typed text is
             // shown as it is.
             e.SetPasswordChar(0);
         },
         "ab", "ab", "ab"},
        {"printable ASCII only", [](Edit& e) { e.SetPrintableAsciiOnly(true); }, "a\u00e9 ~\u20ac\u00b4Z", "a ~Z", "a ~Z"},
        {"printable ASCII password of 16",
         [](Edit& e) {
             // Traced: the nine é are dropped and take none of the 16 places, so of the 17 letters
             // a to q the first 16 are kept.
             e.SetPrintableAsciiOnly(true);
             e.SetPasswordChar('*');
             e.SetMaxLength(16);
         },
         "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9abcdefghijklmnopq", "abcdefghijklmnop", "****************"},
        {"digits only, then anything", [](Edit& e) {
             // Turning the digit limit off again lets letters through.
             e.SetNumbersOnly(true);
             e.SetNumbersOnly(false);
         },
         "a1", "a1", "a1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        auto* edit = new Edit(f);
        c.setUp(*edit);
        f.Show();
        edit->SetFocus();
        TypeText(f, c.typed);
        EXPECT_EQ(edit->Text(), c.text);
        // displayText is what the widget shows, which for a password edit differs from the text
        // kept.
        EXPECT_EQ(static_cast<QLineEdit*>(edit->Widget())->displayText().toStdString(), c.shown);
        // No input method composes characters the text could not hold.
        EXPECT_EQ(edit->Widget()->testAttribute(Qt::WA_InputMethodEnabled),
                  !edit->PrintableAsciiOnly() && !edit->NumbersOnly());
    }
}

TEST(UiEdit, SelectAllThenTypingReplacesTheText)
{
    Form f;
    auto* edit = new Edit(f);
    edit->SetText("255");
    f.Show();
    edit->SetFocus();
    // With all selected, the typed "7" replaces the three digits instead of going in among them;
    // the edit keeps the focus.
    edit->SelectAll();
    TypeText(f, "7");
    EXPECT_EQ(edit->Text(), "7");
    EXPECT_TRUE(edit->Focused());
}

namespace {
// A form with a button and an edit that holds "255", the button first in
// the tab order, and another form to take the activation away.
struct EntryForm {
    Form form;
    Button* button = new Button(form);
    Edit* edit = new Edit(form);
    // A second window whose activation takes the activation away from form, so the cases can test
    // what happens when it comes back.
    Form other;
    EntryForm()
    {
        button->SetBounds(8, 8, 75, 25);
        edit->SetBounds(8, 40, 121, 21);
        edit->SetText("255");
        // The button comes first and the edit second, so Tab from the button reaches the edit, and
        // with only two controls Shift+Tab does too.
        Control::SetTabOrder({button, edit});
    }
    // Shown, and activated by the window system.
    static void Open(Form& f)
    {
        f.Show();
        ActivateFromOutside(f);
    }
    void Open() { Open(form); }
    // A person's click near the left end of the edit.
    void ClickEdit() { QTest::mouseClick(edit->Widget(), Qt::LeftButton, {}, QPoint(2, edit->Height() / 2)); }
};
} // namespace

// The focus that comes to an edit from the program, from Tab or from its
// window as it opens selects the whole text, so that what is typed replaces
// it; a click places the caret where it is, and the focus that comes back
// with the window's activation leaves the text as the user left it.
TEST(UiEdit, TheFocusSelectsTheTextUnlessAClickPlacesTheCaret)
{
    struct Case {
        const char* name;
        std::function<void(EntryForm&)> focus;
        // "7" means all of "255" was selected and replaced; "7255" that the caret sat at the
        // start; "17" and "127" that earlier typing stayed with the caret after it.
        const char* text; // after "7" is typed
    };
    const Case cases[] = {
        {"the program focuses it",
         [](EntryForm& e) {
             e.Open();
             e.button->SetFocus();
             e.edit->SetFocus();
         },
         "7"},
        {"the program focuses it while its window is inactive, and a key comes first",
         [](EntryForm& e) {
             e.Open();
             e.button->SetFocus();
             EntryForm::Open(e.other);
             // The focus is set while the other form is active; it still selects, so the key sent
             // to the form afterwards replaces the text.
             e.edit->SetFocus();
         },
         "7"},
        {"Tab reaches it",
         [](EntryForm& e) {
             e.Open();
             e.button->SetFocus();
             SendKey(e.form, VK_TAB);
         },
         "7"},
        {"Shift+Tab reaches it",
         [](EntryForm& e) {
             e.Open();
             e.button->SetFocus();
             // With two controls in the order, Shift+Tab from the button goes round to the edit.
             SendKey(e.form, VK_TAB, ShiftState(ssShift));
         },
         "7"},
        {"the form opens with it as its active control",
         [](EntryForm& e) {
             // The edit is focused before the form is shown, so opening the form selects it.
             e.edit->SetFocus();
             e.Open();
         },
         "7"},
        {"the form opens and gives it the focus by itself",
         [](EntryForm& e) {
             // With the button disabled the edit is the only control that can take the focus, so
             // the form gives it the focus on its own.
             e.button->SetEnabled(false);
             e.Open();
         },
         "7"},
        {"the form opens again with the focus still in it",
         [](EntryForm& e) {
             e.edit->SetFocus();
             e.Open();
             // "12" replaces "255"; hiding the form and opening it again selects anew, so the "7"
             // replaces "12".
             TypeText(e.form, "12");
             e.form.Hide();
             EntryForm::Open(e.other);
             e.Open();
         },
         "7"},
        {"the form opens and a key comes before its activation",
         [](EntryForm& e) {
             e.edit->SetFocus();
             e.form.Show();
             // "1" comes before the activation and replaces the selected text; the activation that
             // follows does not select again, hence "17".
             TypeText(e.form, "1");
             ActivateFromOutside(e.form);
         },
         "17"},
        {"a click",
         [](EntryForm& e) {
             e.Open();
             e.button->SetFocus();
             // A click two pixels from the left end puts the caret before "255", so the "7" goes
             // in front.
             e.ClickEdit();
         },
         "7255"},
        {"a click that comes before the window's activation",
         [](EntryForm& e) {
             e.Open();
             e.button->SetFocus();
             EntryForm::Open(e.other);
             e.ClickEdit();
             // The activation that follows the click keeps the caret where the click put it.
             ActivateFromOutside(e.form);
         },
         "7255"},
        {"the window is activated again",
         [](EntryForm& e) {
             e.Open();
             e.edit->SetFocus();
             TypeText(e.form, "12");
             EntryForm::Open(e.other);
             // Activation coming back leaves the caret after "12", so the result is "127".
             ActivateFromOutside(e.form);
         },
         "127"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryForm e;
        c.focus(e);
        // An assertion: without the focus the typed "7" would go elsewhere and the text check
        // would prove nothing.
        ASSERT_TRUE(e.edit->Focused());
        TypeText(e.form, "7");
        EXPECT_EQ(e.edit->Text(), c.text);
    }
}

// A memo keeps its caret where it was: the program's focus and Tab select
// nothing.
TEST(UiMemo, TheFocusSelectsNothing)
{
    EntryForm e;
    auto* memo = new Memo(e.form);
    memo->SetRawText("abc");
    Control::SetTabOrder({e.button, memo});
    EntryForm::Open(e.form);
    // The same move from the button to the memo is made both ways; a selection length of 0 means
    // nothing was selected.
    for (bool byTab : {false, true}) {
        SCOPED_TRACE(byTab ? "Tab" : "program");
        e.button->SetFocus();
        if (byTab)
            SendKey(e.form, VK_TAB);
        else
            memo->SetFocus();
        ASSERT_TRUE(memo->Focused());
        EXPECT_EQ(memo->SelLength(), 0);
    }
}

TEST(UiControl, TabFollowsTheOrderSetNotTheOrderMade)
{
    Form f;
    auto* first = new Button(f);
    auto* second = new Button(f);
    auto* edit = new Edit(f);
    // The order is set edit, first, second though they were made first, second, edit; from the
    // edit three Tabs go first, second, then round to the edit.
    Control::SetTabOrder({edit, first, second});
    f.Show();
    edit->SetFocus();
    std::vector<const Control*> visited;
    for (int i = 0; i < 3; ++i) {
        SendKey(f, VK_TAB);
        // The casts give the initializer list one element type.
        for (const Control* control : {static_cast<Control*>(first), static_cast<Control*>(second), static_cast<Control*>(edit)})
            if (control->Focused()) visited.push_back(control);
    }
    const std::vector<const Control*> expected{first, second, edit};
    EXPECT_EQ(visited, expected);
}

TEST(UiMemo, LinesAddedSetAndTyped)
{
    Form f;
    auto* memo = new Memo(f);
    auto* widget = static_cast<QPlainTextEdit*>(memo->Widget());
    EXPECT_EQ(memo->LineCount(), 0);

    // The empty line counts, and "a\nb" becomes two lines, so the three calls make four lines.
    memo->AddLine(""); // an empty first line is a line
    memo->AddLine("QM-7150Q RR 4.6.8");
    memo->AddLine("a\nb");
    EXPECT_EQ(memo->LineCount(), 4);
    // Lines count from 0: 0 is empty, 1 the version text, 2 "a", 3 "b"; 4 and -1 are out of range
    // and give empty text.
    EXPECT_EQ(memo->Line(1), "QM-7150Q RR 4.6.8");
    EXPECT_EQ(memo->Line(3), "b");
    EXPECT_EQ(memo->Line(4), "");
    EXPECT_EQ(memo->Line(-1), "");
    // Text ends each line with "\n"; the widget holds the same lines joined, with no newline after
    // the last.
    EXPECT_EQ(memo->Text(), "\nQM-7150Q RR 4.6.8\na\nb\n");
    EXPECT_EQ(widget->toPlainText().toStdString(), "\nQM-7150Q RR 4.6.8\na\nb");

    // "\r\n" reads as one break and the final newline makes no empty line, so two lines remain,
    // given back with "\n" endings.
    memo->SetText("x\r\ny\n");
    EXPECT_EQ(memo->LineCount(), 2);
    EXPECT_EQ(memo->Text(), "x\ny\n");

    memo->Clear();
    EXPECT_EQ(memo->LineCount(), 0);
    EXPECT_EQ(widget->toPlainText().toStdString(), "");

    // Typed text, Enter included, stays in the memo even with a default
    // button on the form.
    auto* ok = new Button(f);
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = [&] { ++clicks; };
    f.Show();
    memo->SetFocus();
    TypeText(f, "ab");
    // Enter in the memo starts a new line and does not press the default button, so the click
    // count stays 0.
    SendKey(f, VK_RETURN);
    TypeText(f, "c");
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(memo->LineCount(), 2);
    EXPECT_EQ(memo->Text(), "ab\nc\n");

    // Read-only: typing changes nothing.
    memo->SetReadOnly(true);
    TypeText(f, "zz");
    EXPECT_EQ(memo->Text(), "ab\nc\n");
}

TEST(UiLabel, PlainTextSizedToItself)
{
    Form f;
    auto* label = new Label(f);
    label->SetCaption("Enter COM port [ 1-255]");
    // The one-line height is kept to compare with the two-line caption set next.
    const int oneLine = label->Height();
    const int width = label->Width();
    EXPECT_GT(width, 0);
    label->SetCaption("R&D\nsecond line");
    EXPECT_GT(label->Height(), oneLine);
    auto* widget = static_cast<QLabel*>(label->Widget());
    EXPECT_EQ(widget->textFormat(), Qt::PlainText);
    // The "&" is kept as typed and the format is plain text, so the caption reaches the widget
    // unchanged.
    EXPECT_EQ(widget->text().toStdString(), "R&D\nsecond line");
    // With auto size off the width of 10 holds however long the caption grows.
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 10, 10);
    label->SetCaption("a much longer text than ten pixels");
    EXPECT_EQ(label->Width(), 10);
}
