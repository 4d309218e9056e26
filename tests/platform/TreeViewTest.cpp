// The tree view: node order over collapsed branches, deletion with the
// subtree, the delayed change notice on the manual clock, expansion
// handlers, overlay marks and what a person sees.
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/TreeView.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiDrivers.h"

#include <QImage>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

// Walks absolute indices from 0 to Count()-1, so the list holds every node, those under collapsed
// branches too, in the order the first test expects.
std::vector<std::string> TextsInOrder(const TreeView& tree)
{
    std::vector<std::string> texts;
    for (int i = 0; i < tree.Count(); ++i) texts.push_back(tree.Item(i)->Text());
    return texts;
}

// The tree's image list as the main form builds it: 12 the warning and 13
// the error mark, overlays 0 and 1.
void AddTreePictures(ImageList& images)
{
    // The order of the AddArtwork calls fixes the indices: these four pictures take 0 to 3, the
    // eight banks 4 to 11, and the two marks then land on 12 and 13.
    for (const char* name : {"imgIcon_Tree_Rig", "imgIcon_Tree_Folder01", "imgIcon_Tree_Note01", "imgIcon_Tree_Note02"})
        images.AddArtwork(name);
    for (int i = 0; i < 8; ++i) images.AddArtwork("imgIcon_Tree_Bank" + std::to_string(i));
    images.AddArtwork("imgIcon_Tree_WarnW_RB");
    images.AddArtwork("imgIcon_Tree_WarnE_RB");
    // Overlay 0 is picture 13 and overlay 1 is picture 12, so a node given overlay index 0 carries
    // the error mark and one given 1 the warning.
    images.SetOverlay(0, 13);
    images.SetOverlay(1, 12);
}

} // namespace

TEST(TreeView, NodeOrderCoversCollapsedBranchesAndDeletionTakesTheSubtree)
{
    Form f;
    auto* tree = new TreeView(f);
    TreeNode* a = tree->AddChild(nullptr, "A");
    TreeNode* a1 = tree->AddChild(a, "A1");
    tree->AddChild(a1, "A1a");
    TreeNode* a2 = tree->AddChild(a, "A2");
    TreeNode* b = tree->AddChild(nullptr, "B");
    tree->AddChild(b, "B1");
    tree->AddChild(b, "B2");
    // A is collapsed before the order is read, so the checks below show that Count, Item and
    // AbsoluteIndex still count nodes hidden under it.
    a->SetExpanded(false);
    EXPECT_FALSE(a1->Expanded());

    // Traced: A 0, A1 1, A1a 2, A2 3, B 4, B1 5, B2 6; so A2's absolute index is 3, and 7 is one
    // past the last of the seven nodes.
    EXPECT_EQ(TextsInOrder(*tree), (std::vector<std::string>{"A", "A1", "A1a", "A2", "B", "B1", "B2"}));
    EXPECT_EQ(a2->AbsoluteIndex(), 3);
    EXPECT_EQ(a1->GetNextSibling(), a2);
    EXPECT_EQ(a2->GetNextSibling(), nullptr);
    EXPECT_EQ(a->GetNextSibling(), b);
    EXPECT_EQ(b->GetNextSibling(), nullptr);
    EXPECT_EQ(a1->Item(0)->Parent(), a1);
    EXPECT_EQ(a1->Item(0)->Level(), 2);
    // An index past either end gives null rather than failing.
    EXPECT_EQ(tree->Item(7), nullptr);
    EXPECT_EQ(tree->Item(-1), nullptr);

    // Data set on A2 before A1 goes shows that deleting a sibling's subtree leaves the other nodes
    // and what they carry as they were.
    int x = 5;
    a2->SetData(&x);
    // Deleting A1 takes A1a with it, so two entries leave the order and A2 becomes A's first
    // child.
    a1->Delete();
    EXPECT_EQ(TextsInOrder(*tree), (std::vector<std::string>{"A", "A2", "B", "B1", "B2"}));
    EXPECT_EQ(a->GetFirstChild(), a2);
    EXPECT_EQ(a2->Data(), &x);
    // B itself stays; the check on the QTreeWidget shows its children are gone from the widget
    // too, and B takes a new child afterwards.
    b->DeleteChildren();
    EXPECT_EQ(TextsInOrder(*tree), (std::vector<std::string>{"A", "A2", "B"}));
    EXPECT_EQ(static_cast<QTreeWidget*>(tree->Widget())->topLevelItem(1)->childCount(), 0);
    tree->AddChild(b, "B3");
    EXPECT_EQ(TextsInOrder(*tree), (std::vector<std::string>{"A", "A2", "B", "B3"}));
    // With no node left, nothing can be selected either.
    tree->Clear();
    EXPECT_EQ(tree->Count(), 0);
    EXPECT_EQ(tree->Selected(), nullptr);
}

TEST(TreeView, ChangeIsToldAfterTheDelayOnceTheSelectionRests)
{
    ScopedDialogScript script;
    qmtest::ManualTime time;
    Form f;
    auto* tree = new TreeView(f);
    TreeNode* first = tree->AddChild(nullptr, "first");
    TreeNode* second = tree->AddChild(nullptr, "second");
    TreeNode* third = tree->AddChild(nullptr, "third");
    std::vector<std::string> told;
    tree->OnChange = [&](TreeNode* node) { told.push_back(node != nullptr ? node->Text() : "none"); };
    // The delay counts on the manual clock, which moves only when the test calls Advance, so the
    // notice can be checked at exact points.
    tree->SetChangeDelay(100);

    tree->SetSelected(first);
    time.Advance(60);
    tree->SetSelected(second); // within the delay: the wait starts again
    // Traced: second is selected at 60, the wait restarts there, and 60 + 99 = 159 is one short of
    // 60 + 100 = 160, so nothing is told yet; first is never told.
    time.Advance(99);
    EXPECT_TRUE(told.empty());
    time.Advance(1);
    EXPECT_EQ(told, std::vector<std::string>{"second"});
    EXPECT_EQ(tree->Selected(), second);

    // The user's keys select as well.
    f.Show();
    ProcessMessages();
    tree->SetFocus();
    // Down from "second" selects "third" at once, but its notice still waits the full delay.
    SendKey(f, VK_DOWN);
    EXPECT_EQ(tree->Selected(), third);
    time.Advance(100);
    EXPECT_EQ(told, (std::vector<std::string>{"second", "third"}));

    // Without a delay at once; deleting the selected node selects another.
    tree->SetChangeDelay(0);
    // With a delay of 0 the notice comes inside SetSelected, before any Advance.
    tree->SetSelected(first);
    EXPECT_EQ(told.back(), "first");
    first->Delete();
    // Which node the tree selects after the deletion is left to it; the notice only has to name
    // that node, or "none" when nothing is selected.
    EXPECT_EQ(told.back(), tree->Selected() != nullptr ? tree->Selected()->Text() : "none");
    // No timer of the manual clock is left running once the delay is 0.
    EXPECT_EQ(time.host.ActiveCount(), 0);
}

TEST(TreeView, ExpandedAndCollapsedHandlers)
{
    Form f;
    auto* tree = new TreeView(f);
    TreeNode* root = tree->AddChild(nullptr, "root");
    tree->AddChild(root, "child");
    std::vector<std::string> seen;
    tree->OnExpanded = [&](TreeNode* n) { seen.push_back("expanded " + n->Text()); };
    tree->OnCollapsed = [&](TreeNode* n) { seen.push_back("collapsed " + n->Text()); };
    root->SetExpanded(true);
    // The root was collapsed before, as the first notice shows; setting it expanded a second time
    // tells nothing, so each handler runs once.
    root->SetExpanded(true); // already: nothing
    EXPECT_TRUE(root->Expanded());
    root->SetExpanded(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"expanded root", "collapsed root"}));
}

TEST(TreeView, OverlayMarksAndSelectedImagesAsShown)
{
    ScopedDialogScript script;
    Form f;
    f.SetClientSize(220, 160);
    // The form owns the list, so the test never deletes it.
    ImageList& images = *new ImageList(&f); // owned by the form, as the main form owns its lists
    AddTreePictures(images);
    auto* tree = new TreeView(f);
    tree->SetAlign(alClient);
    tree->SetImages(&images);
    Font font;
    font.height = -13;
    tree->SetFont(font);
    tree->SetColor(clWindow);
    TreeNode* rig = tree->AddChild(nullptr, "Radio");
    rig->SetImageIndex(0);
    rig->SetSelectedIndex(0);
    TreeNode* folder = tree->AddChild(rig, "Lists");
    folder->SetImageIndex(1);
    folder->SetSelectedIndex(1);
    TreeNode* bank = tree->AddChild(folder, "Bank 3");
    bank->SetImageIndex(7);
    bank->SetSelectedIndex(2);
    TreeNode* common = tree->AddChild(rig, "Common");
    common->SetImageIndex(2);
    common->SetSelectedIndex(3);
    rig->SetExpanded(true);
    folder->SetExpanded(true);
    // Through the overlay table above, the bank shows the error mark (picture 13) and Common the
    // warning (picture 12).
    bank->SetOverlayIndex(0);   // error
    common->SetOverlayIndex(1); // warning
    auto* other = new Edit(f);
    other->SetAlign(alBottom);
    f.Show();
    ProcessMessages();
    tree->SetSelected(common);
    other->SetFocus(); // the tree loses the focus; its selection stays shown

    auto* widget = static_cast<QTreeWidget*>(tree->Widget());
    // Items are reached by position: Radio is top-level 0, Lists its child 0, Bank 3 the first
    // child of Lists, Common Radio's child 1.
    QTreeWidgetItem* bankItem = widget->topLevelItem(0)->child(0)->child(0);
    QTreeWidgetItem* commonItem = widget->topLevelItem(0)->child(1);
    QTreeWidgetItem* folderItem = widget->topLevelItem(0)->child(0);
    // The bank's icon must equal image 7 composed with overlay 0; the check two lines down shows
    // the composite differs from the bare picture, so the overlay really adds to it.
    EXPECT_EQ(bankItem->icon(0).pixmap(16, 16).toImage(), images.Composed(7, 0).toImage());
    // Common is selected, so its icon in Selected mode is compared with its selected index 3
    // composed with overlay 1.
    EXPECT_EQ(commonItem->icon(0).pixmap(16, 16, QIcon::Selected).toImage(), images.Composed(3, 1).toImage());
    EXPECT_NE(images.Composed(7, 0).toImage(), images.Pixmap(7)->toImage());

    // The grab is saved to the output directory for a person to look at; the pixel counts below
    // read the same image.
    QImage shot = widget->viewport()->grab().toImage();
    shot.save(QString::fromStdString((qmtest::OutputDir() / "treeview-marks.png").string()));
    // Counts pixels that match the predicate over the full width of the item's row, from its top
    // line to its bottom line.
    auto count = [&](QTreeWidgetItem* item, auto predicate) {
        const QRect r = widget->visualItemRect(item);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = 0; x < shot.width(); ++x) n += predicate(shot.pixelColor(x, y));
        return n;
    };
    // Exact colours are matched, so red must show on the bank row only and yellow on Common only,
    // not spill onto other rows.
    auto markRed = [](const QColor& c) { return c == QColor(217, 52, 43); };
    auto markYellow = [](const QColor& c) { return c == QColor(246, 201, 69); };
    EXPECT_GT(count(bankItem, markRed), 10);
    EXPECT_EQ(count(folderItem, markRed), 0);
    EXPECT_GT(count(commonItem, markYellow), 5);
    EXPECT_EQ(count(bankItem, markYellow), 0);
    // The selected row is shown in a selection colour, not the background.
    auto notBackground = [](const QColor& c) { return c != QColor(255, 255, 255); };
    const QRect selectedRow = widget->visualItemRect(commonItem);
    // A pixel two in from the right end of the selected row, away from icon and text, must not be
    // the white background.
    EXPECT_NE(shot.pixelColor(selectedRow.right() - 2, selectedRow.center().y()), QColor(255, 255, 255))
        << "selection hidden without focus";
    EXPECT_GT(count(commonItem, notBackground), count(folderItem, notBackground));
}
