/*
 * Converts shortcut keys between text, virtual-key codes with modifier bits, and toolkit key
 * sequences, and builds menus as trees of MenuItem objects, each backed by a QAction. A root item
 * places its children's actions on a container widget (a menu bar or a QMenu); any other item gets
 * its own QMenu once it receives children. Clicks and shortcut keys are deferred through
 * RunCommandLater, guarded by a shared alive flag so that an item or form freed meanwhile is
 * skipped. Only items under a MainMenu bind their shortcut to the toolkit, and ShortCutWatcher
 * turns each match into ChooseShortCutLater, which looks the item up again by key when the command
 * runs.
 */
#include "platform/ui/Menus.h"

#include "platform/ui/Form.h"
#include "platform/ui/QtAccess.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <charconv>

#include <strings.h>

namespace plat {

// ---- shortcuts ----

namespace {

struct KeyName {
    const char* name;
    int key;
};
// ShortCutToText searches this table before its F-key and letter rules, so the name listed here is
// the one written back for the key.
constexpr KeyName kKeyNames[] = {
    {"BkSp", VK_BACK},  {"Tab", VK_TAB},     {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE}, {"Space", VK_SPACE},
    {"PgUp", VK_PRIOR}, {"PgDn", VK_NEXT},   {"End", VK_END},      {"Home", VK_HOME},  {"Left", VK_LEFT},
    {"Up", VK_UP},      {"Right", VK_RIGHT}, {"Down", VK_DOWN},    {"Ins", VK_INSERT}, {"Del", VK_DELETE},
};
struct Modifier {
    const char* name;
    ShortCut bit;
    ShiftFlag shift;
};
// The order here is the order ShortCutToText writes the modifiers: Shift+, then Ctrl+, then Alt+.
constexpr Modifier kModifiers[] = {{"Shift+", scShift, ssShift}, {"Ctrl+", scCtrl, ssCtrl}, {"Alt+", scAlt, ssAlt}};

// Lengths must match before the case-insensitive compare, so "Del" never matches "Delete".
bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A single letter is upper-cased and returned as its character code ("c" gives 'C'); other names
// go through the table, then the F-key rule; anything else gives 0.
int KeyOfName(std::string_view name)
{
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
        return 0;
    }
    for (const KeyName& k : kKeyNames)
        if (SameLetters(name, k.name)) return k.key;
    int n = 0;
    const char* end = name.data() + name.size();
    // Accepts 'F' or 'f' followed by at most two characters that from_chars parses completely:
    // "F5" gives n=5 and so VK_F1+4, "F13" parses but fails the range check, and a bare "F" leaves
    // n=0, which also gives 0.
    if ((name[0] != 'F' && name[0] != 'f') || name.size() > 3 || std::from_chars(name.data() + 1, end, n).ptr != end)
        return 0;
    return n >= 1 && n <= 12 ? VK_F1 + n - 1 : 0;
}

// Only the low byte is the key; a code QtKeyOf cannot map gives an empty sequence, so the action
// is left unbound.
QKeySequence KeySequenceOf(ShortCut shortCut)
{
    const int key = QtKeyOf(shortCut & 0xFF);
    if (key == 0) return {};
    unsigned bits = 0;
    for (const Modifier& m : kModifiers)
        if ((shortCut & m.bit) != 0) bits |= m.shift;
    return QKeySequence(QKeyCombination(ModifiersOf(ShiftState(bits)), static_cast<Qt::Key>(key)));
}

} // namespace

ShortCut TextToShortCut(std::string_view text)
{
    ShortCut modifiers = 0;
    // Passes repeat until one strips nothing, so modifiers are taken in any order. The size test
    // keeps at least one character for the key, so a lone "Ctrl+" is not stripped and then fails
    // as a key name.
    for (bool found = true; found;) {
        found = false;
        for (const Modifier& m : kModifiers) {
            const std::string_view name = m.name;
            if (text.size() > name.size() && SameLetters(text.substr(0, name.size()), name)) {
                modifiers |= m.bit;
                text.remove_prefix(name.size());
                found = true;
            }
        }
    }
    const int key = text.empty() ? 0 : KeyOfName(text);
    // For "ctrl+shift+del": modifiers are scCtrl|scShift, the key is VK_DELETE, and the result is
    // VK_DELETE|0x6000.
    return key == 0 ? 0 : key | modifiers;
}

std::string ShortCutToText(ShortCut shortCut)
{
    // The key is the low byte and the modifier bits lie above it; a key with no name gives "" even
    // when modifiers are set.
    const int key = shortCut & 0xFF;
    if (key == 0) return {};
    std::string text;
    for (const Modifier& m : kModifiers)
        if ((shortCut & m.bit) != 0) text += m.name;
    for (const KeyName& k : kKeyNames)
        if (k.key == key) return text + k.name;
    if (key >= VK_F1 && key <= VK_F12) return text + "F" + std::to_string(key - VK_F1 + 1);
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return text + static_cast<char>(key);
    return {};
}

ShortCut ShortCutOf(int key, ShiftState shift)
{
    // A code above 0xFF would overlap the modifier bits, so only codes 1 to 255 make a shortcut.
    if (key <= 0 || key > 0xFF) return 0;
    ShortCut shortCut = key;
    for (const Modifier& m : kModifiers)
        if (shift.Has(m.shift)) shortCut |= m.bit;
    return shortCut;
}

// ---- MenuItem ----

namespace {

const MenuItem& RootOf(const MenuItem& item)
{
    const MenuItem* root = &item;
    while (root->Parent() != nullptr) root = root->Parent();
    return *root;
}

// The search is depth-first in item order and the first match wins. A hidden or disabled item
// hides its whole subtree, and an item that has sub-items is never matched itself.
MenuItem* ChoosableItemOf(MenuItem& item, ShortCut shortCut)
{
    if (shortCut == 0) return nullptr;
    for (int i = 0; i < item.Count(); ++i) {
        MenuItem* sub = item.Items(i);
        if (!sub->Visible() || !sub->Enabled() || sub->IsSeparator()) continue;
        if (sub->Count() > 0) {
            if (MenuItem* found = ChoosableItemOf(*sub, shortCut)) return found;
        } else if (sub->GetShortCut() == shortCut) {
            return sub;
        }
    }
    return nullptr;
}

// A main menu item's shortcut key runs the item that has the key by the time
// the command runs (MainMenu::ChooseShortCutLater), not the toolkit's match.
class ShortCutWatcher : public QObject {
public:
    ShortCutWatcher(QAction* action, MenuItem& item) : QObject(action), m_item(item) { action->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut) return false;
        // Items whose root is not owned by a MainMenu let the event go on to the action; otherwise
        // the event is consumed, so the action does not trigger and the item is chosen later by
        // key.
        auto* menu = dynamic_cast<MainMenu*>(RootOf(m_item).Owner());
        if (menu == nullptr) return false;
        menu->ChooseShortCutLater(m_item.GetShortCut());
        return true;
    }

private:
    MenuItem& m_item;
};

} // namespace

MenuItem::MenuItem(Component* owner) : Component(owner), m_action(new QAction())
{
    QObject::connect(m_action, &QAction::triggered, m_action, [this] {
        // Qt flips the check mark of a checkable item; the item's own state
        // decides. The click itself runs once the menu has closed.
        m_action->setChecked(m_checked);
        ClickLater();
    });
    // The watcher is a child of the action, so it is freed with the action in the destructor.
    new ShortCutWatcher(m_action, *this);
}

void MenuItem::ClickLater()
{
    if (m_action == nullptr) return;
    // The weak pointer lets a command queued for an item that has been deleted by then do nothing.
    RunCommandLater([this, alive = std::weak_ptr(m_alive)] {
        if (!alive.expired()) Click();
    });
}

MenuItem::MenuItem(Component* owner, QWidget* container, std::function<void()> onItemsChanged)
    : Component(owner), m_container(container), m_onItemsChanged(std::move(onItemsChanged))
{
}

MenuItem::~MenuItem()
{
    *m_alive = false;
    m_onItemsChanged = nullptr;
    while (!m_items.empty()) delete m_items.back();
    if (m_parent != nullptr) m_parent->Remove(this);
    delete m_subMenu;
    delete m_action;
}

void MenuItem::SetCaption(const std::string& caption)
{
    m_caption = caption;
    if (m_action == nullptr) return;
    m_action->setSeparator(caption == "-");
    ShowPlacement();
}

void MenuItem::SetShortCut(ShortCut shortCut)
{
    m_shortCut = shortCut;
    ShowPlacement();
}

void MenuItem::ShowPlacement()
{
    if (m_action != nullptr) {
        // True only when the root's container is a QMenuBar. Only there is the shortcut bound;
        // pop-up items show its text alone.
        const bool live = qobject_cast<QMenuBar*>(RootOf(*this).m_container) != nullptr; // in a main menu
        // The key is named in our own words in every menu (the toolkit would
        // name some keys differently in the main menu: "Return" for Enter).
        QString text = IsSeparator() ? QString() : ToQString(m_caption);
        // For example, caption "&Copy" with Ctrl+C gives the text "&Copy\tCtrl+C".
        if (m_shortCut != 0 && !IsSeparator()) text += QLatin1Char('\t') + ToQString(ShortCutToText(m_shortCut));
        m_action->setText(text);
        m_action->setShortcut(live ? KeySequenceOf(m_shortCut) : QKeySequence());
        m_action->setShortcutContext(Qt::WindowShortcut);
    }
    // Recursion makes moving an item into or out of a main menu rebind its whole subtree.
    for (MenuItem* item : m_items) item->ShowPlacement();
}

void MenuItem::SetChecked(bool checked)
{
    m_checked = checked;
    if (m_action == nullptr) return;
    // Only a checked item shows a mark (and room for one).
    m_action->setCheckable(checked);
    m_action->setChecked(checked);
}

void MenuItem::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_action != nullptr) m_action->setEnabled(enabled);
}

void MenuItem::SetVisible(bool visible)
{
    m_visible = visible;
    if (m_action != nullptr) m_action->setVisible(visible);
}

void MenuItem::Click()
{
    if (!m_enabled) return;
    // The copied flag stays readable even if BeforeCommand frees this item. Both the flag and
    // m_enabled are checked again after that call.
    const std::shared_ptr<bool> alive = m_alive;
    Form::BeforeCommand(WindowOf());
    if (!*alive || !m_enabled) return;
    if (OnClick) OnClick(*this);
}

Form* MenuItem::WindowOf() const
{
    // Returns the ParentForm of the first Control found on the owner chain of the menu's root.
    for (const Component* c = RootOf(*this).Owner(); c != nullptr; c = c->Owner())
        if (const auto* control = dynamic_cast<const Control*>(c)) return control->ParentForm();
    return nullptr;
}

int MenuItem::IndexOf(const MenuItem* item) const
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

QWidget* MenuItem::SubItemWidget()
{
    if (m_container != nullptr) return m_container;
    // The sub-menu is created the first time the item needs one. Root items return their container
    // instead and never reach this.
    if (m_subMenu == nullptr) m_subMenu = new QMenu();
    if (m_action->menu() != m_subMenu) m_action->setMenu(m_subMenu);
    return m_subMenu;
}

void MenuItem::Insert(int index, MenuItem* item)
{
    // Root items have no action and cannot be inserted. The loop refuses to place an ancestor
    // under its descendant.
    if (item == nullptr || item == this || item->m_action == nullptr) return;
    for (const MenuItem* p = this; p != nullptr; p = p->m_parent)
        if (p == item) return; // an item cannot lie under itself
    if (item->m_parent != nullptr) item->m_parent->Remove(item);
    // Insert(-3, x) puts x first and Insert(99, x) appends it.
    index = std::clamp(index, 0, Count());
    // This is read before m_items changes, so it names the item now at the index; null appends.
    QAction* before = index < Count() ? m_items[static_cast<size_t>(index)]->m_action : nullptr;
    SubItemWidget()->insertAction(before, item->m_action);
    m_items.insert(m_items.begin() + index, item);
    item->m_parent = this;
    item->ShowPlacement();
    if (m_onItemsChanged) m_onItemsChanged();
}

MenuItem* MenuItem::Add(const std::string& caption, std::function<void(MenuItem&)> onClick)
{
    // The new item has no owner; this item's destructor frees it.
    auto* item = new MenuItem();
    item->SetCaption(caption);
    item->OnClick = std::move(onClick);
    Add(item);
    return item;
}

void MenuItem::Remove(MenuItem* item)
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end()) return;
    m_items.erase(it);
    // The parent is cleared before ShowPlacement, so RootOf no longer reaches a menu bar and the
    // item's shortcut binding is dropped.
    item->m_parent = nullptr;
    item->ShowPlacement();
    SubItemWidget()->removeAction(item->m_action);
    // When the last child goes, the action loses its sub-menu; m_subMenu itself is kept and is
    // given back by SubItemWidget.
    if (m_items.empty() && m_action != nullptr) m_action->setMenu(nullptr);
    if (m_onItemsChanged) m_onItemsChanged();
}

void MenuItem::Clear()
{
    while (!m_items.empty()) delete m_items.back();
}

// ---- MainMenu ----

MainMenu::MainMenu(Form& form) : Component(&form), m_form(form), m_bar(new QMenuBar(form.m_window))
{
    // Keeps the bar inside the form's window.
    m_bar->setNativeMenuBar(false);
    // The root's callback lays the form out again whenever the bar's items change.
    m_root = new MenuItem(this, m_bar, [this] { m_form.LayoutWindow(); });
    // The old menu's destructor sees m_form.m_menu still pointing to it, clears it, and lays the
    // form out before this menu takes its place.
    delete m_form.m_menu;
    m_form.m_menu = this;
    m_bar->show();
    m_form.LayoutWindow();
}

MenuItem* MainMenu::ItemOfMenuKey(int qtKey) const
{
    if (qtKey < Qt::Key_A || qtKey > Qt::Key_Z) return nullptr;
    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(qtKey)));
    for (int i = 0; i < m_root->Count(); ++i) {
        MenuItem* item = m_root->Items(i);
        if (item->Visible() && item->Enabled() && QKeySequence::mnemonic(ToQString(item->Caption())) == wanted)
            return item;
    }
    return nullptr;
}

MenuItem* MainMenu::ItemOfShortCut(ShortCut shortCut) const { return ChoosableItemOf(*m_root, shortCut); }
MenuItem* PopupMenu::ItemOfShortCut(ShortCut shortCut) const { return ChoosableItemOf(*m_root, shortCut); }

void MainMenu::OpenItem(MenuItem* item)
{
    // Only items directly on the bar can be opened this way.
    if (item != nullptr && item->m_parent == m_root) m_bar->setActiveAction(item->m_action);
}

void MainMenu::ChooseShortCutLater(ShortCut shortCut)
{
    // A kept window's shortcuts do nothing: the toolkit may match a key
    // against the window it takes for active while another has the keyboard.
    if (m_form.Kept()) return;
    RunCommandLater([form = &m_form, alive = std::weak_ptr(m_form.m_alive), shortCut] {
        // The check is repeated when the command runs, because the form, its menu, or its kept
        // state may have changed since the key was typed.
        if (alive.expired() || form->m_menu == nullptr || form->Kept()) return;
        if (MenuItem* item = form->m_menu->ItemOfShortCut(shortCut)) item->Click();
    });
}

MainMenu::~MainMenu()
{
    // The root is freed first, so its items leave while the bar still exists.
    delete m_root;
    // The pointer is cleared and the form laid out again only when the form still points to this
    // menu.
    const bool shown = m_form.m_menu == this;
    if (shown) m_form.m_menu = nullptr;
    delete m_bar;
    if (shown) m_form.LayoutWindow();
}

// ---- PopupMenu ----

PopupMenu::PopupMenu(Component* owner) : Component(owner), m_menu(new QMenu()), m_root(new MenuItem(this, m_menu, {}))
{
}

PopupMenu::~PopupMenu()
{
    // The root is freed before the QMenu that holds its items' actions.
    delete m_root;
    delete m_menu;
}

bool PopupMenu::HasItemToShow() const
{
    for (int i = 0; i < m_root->Count(); ++i) {
        const MenuItem* item = m_root->Items(i);
        if (item->Visible() && !item->IsSeparator()) return true;
    }
    return false;
}

void PopupMenu::Popup(int screenX, int screenY)
{
    // OnPopup runs before the check, so it can add, show or hide items that decide whether the
    // menu opens.
    if (OnPopup) OnPopup();
    // A menu with nothing to choose from shows nothing: opened, it would be
    // an empty window of its own that takes the next key.
    if (!HasItemToShow()) return;
    m_menu->popup(QPoint(screenX, screenY));
}

} // namespace plat
