/*
 * Tests the dialog that asks for an account name, a category or a search string, on its own and
 * with English texts, without a main window or a database. The tests open it for a purpose through
 * the fixture, work its widgets and read what it passed to its apply callback, which the fixture
 * records. Accepted input reaches the callback and hides the dialog; refused input brings a
 * message and leaves it open. The refusal comes from the dialog itself for an empty or taken name,
 * or from the callback when that throws.
 */
#include "gui/alter_accs_cats_dialog.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/settings_refusal.hpp"
#include "settings_window_support.hpp"

namespace zuna::gui {
namespace {

using Purpose = AlterAccsCatsDialog::Purpose;
using test::SeenMessage;

// What one call of the apply callback received; while applied_ is empty, the dialog has passed
// nothing on.
struct Applied {
  Purpose purpose;
  AlterAccsCatsDialog::Result result;
};

class AlterAccsCatsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    caller_.show();
    test::process_events();
  }

  // Replaces the dialog of an earlier call, so references to that one are dead afterwards. A test
  // that gives no apply of its own gets the one that records into applied_.
  AlterAccsCatsDialog& open(Purpose purpose, std::vector<std::string> refused = {"Giro", "Spar"},
                            AlterAccsCatsDialog::Apply apply = {}) {
    if (!apply) apply = [this](Purpose p, const AlterAccsCatsDialog::Result& r) { applied_ = Applied{p, r}; };
    dialog_ = std::make_unique<AlterAccsCatsDialog>(caller_, purpose, std::move(refused),
                                                    std::vector<std::string>{"Wohnen", "Essen"}, texts_, apply);
    test::process_events();
    return *dialog_;
  }

  // The labels of the grid's rows, top to bottom.
  static std::vector<std::string> labels(AlterAccsCatsDialog& dialog) {
    std::vector<std::string> texts;
    auto& grid = *test::widgets_of<Gtk::Grid>(dialog).at(0);
    // The declaration in the condition ends the loop at the first row whose first cell is empty or
    // holds something other than a label.
    for (int row = 0; auto* label = dynamic_cast<Gtk::Label*>(grid.get_child_at(0, row)); ++row)
      texts.push_back(label->get_text());
    return texts;
  }

  // Members are built in this order and destroyed in reverse: gtk_ has to come before caller_,
  // which is a GTK window, texts_ refers into dictionary_, and dialog_ goes before the window it
  // was opened on.
  test::GtkStarted gtk_;
  core::LanguageDictionary dictionary_;
  const core::DictSection& texts_ = core::section(dictionary_.language("eng"), "GUI_Windows_vars");
  Gtk::Window caller_;
  std::unique_ptr<AlterAccsCatsDialog> dialog_;
  std::optional<Applied> applied_;
};

TEST_F(AlterAccsCatsDialogTest, EachPurposeHasItsTitleAndRows) {
  struct Case {
    Purpose purpose;
    std::string title;
    std::vector<std::string> labels;
    // False for the two relinking purposes, which ask for no name.
    bool entry_shown;
  };
  const Case cases[] = {
      {Purpose::AddAccount, "Add account", {"Name for the new account"}, true},
      {Purpose::EditAccount, "Change account name", {"Name for the account you want to change"}, true},
      {Purpose::AddCat,
       "Add category",
       {"Category type", "Corresponding main category", "Category name", "Set main category as income category"},
       true},
      {Purpose::RelinkMaincat, "Reassign subcategory", {"New main category"}, false},
      {Purpose::RelinkIncomecat,
       "Change classification of the main category",
       {"Set main category as income category"},
       false},
      {Purpose::AddSearchstr, "Add search string", {"Enter new search string"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto& dialog = open(c.purpose);
    EXPECT_EQ(dialog.get_title(), c.title);
    EXPECT_EQ(dialog.get_transient_for(), &caller_);
    EXPECT_TRUE(dialog.get_modal());
    EXPECT_FALSE(dialog.get_resizable());
    EXPECT_EQ(labels(dialog), c.labels);
    // Mapped is stricter than visible: an entry inside a hidden container counts as not shown.
    EXPECT_EQ(dialog.name_entry().get_mapped(), c.entry_shown);
  }
}

TEST_F(AlterAccsCatsDialogTest, AccountNamesStopAtTwentyCharacters) {
  for (const auto purpose : {Purpose::AddAccount, Purpose::EditAccount}) {
    auto& dialog = open(purpose);
    // 26 letters go in and the first 20, up to t, remain.
    dialog.name_entry().set_text("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(dialog.name_entry().get_text(), "abcdefghijklmnopqrst");
  }
}

TEST_F(AlterAccsCatsDialogTest, AnAcceptedNameTakesTypedLineBreaksAndReachesTheCallerOnce) {
  auto& dialog = open(Purpose::AddAccount);
  // The literal stands for a typed backslash followed by the letter n; the result holds one real
  // line break in their place.
  test::type_and_accept(dialog, "Haus\\nkonto");
  ASSERT_TRUE(applied_);
  EXPECT_EQ(applied_->purpose, Purpose::AddAccount);
  EXPECT_EQ(applied_->result.name, "Haus\nkonto");
  EXPECT_EQ(applied_->result.corsp_maincat, "");
  EXPECT_FALSE(applied_->result.income_maincat);
  EXPECT_FALSE(dialog.get_visible());
}

TEST_F(AlterAccsCatsDialogTest, AnEmptyOrTakenNameIsRefusedWithItsMessageAndTheDialogStaysAsTyped) {
  struct Case {
    std::string typed;
    SeenMessage message;
  };
  // Blanks alone count as empty. The last case types a backslash and n and matches the refused
  // name that has a real line break, so the comparison runs on the converted text.
  const Case cases[] = {
      {"", {"Incomplete input", "You have not entered anything."}},
      {"   ", {"Incomplete input", "You have not entered anything."}},
      {"Giro", {"Incorrect input", "Your text entry is identical to an existing entry."}},
      {"Sp\\nar", {"Incorrect input", "Your text entry is identical to an existing entry."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto& dialog = open(Purpose::EditAccount, {"Giro", "Sp\nar"});
    EXPECT_EQ(test::message_after([&] { test::type_and_accept(dialog, c.typed); }), c.message);
    EXPECT_FALSE(applied_);
    EXPECT_TRUE(dialog.get_visible());
    // The entry keeps the characters as typed, not the converted name.
    EXPECT_EQ(dialog.name_entry().get_text(), c.typed);
  }
}

TEST_F(AlterAccsCatsDialogTest, ARefusalOfTheCallerIsShownAndKeepsTheDialogOpen) {
  // With no refused names, Neu passes the dialog's own check and it is the callback that refuses.
  // The exception's title and text become the message.
  auto& dialog = open(Purpose::AddCat, {}, [](Purpose, const AlterAccsCatsDialog::Result&) {
    throw runtime::SettingsRefusal(runtime::SettingsRefusal::Reason::Protected, "Not possible", "Fixed name.");
  });
  EXPECT_EQ(test::message_after([&] { test::type_and_accept(dialog, "Neu"); }),
            (SeenMessage{"Not possible", "Fixed name."}));
  EXPECT_TRUE(dialog.get_visible());
}

TEST_F(AlterAccsCatsDialogTest, CancelAndTheCloseControlEndWithoutAResult) {
  auto& dialog = open(Purpose::AddAccount);
  dialog.name_entry().set_text("Neu");
  dialog.cancel_button().clicked();
  test::process_events();
  EXPECT_FALSE(dialog.get_visible());
  // This destroys the first dialog. Nothing clears applied_ in between, so the check at the end
  // covers both ways of leaving.
  auto& again = open(Purpose::AddAccount);
  again.name_entry().set_text("Neu");
  test::press_close_control(again);
  test::process_events();
  EXPECT_FALSE(again.get_visible());
  EXPECT_FALSE(applied_);
}

TEST_F(AlterAccsCatsDialogTest, TheSubTypeOffersTheMainCategoriesAndTheMainTypeClearsTheLinkAgain) {
  auto& dialog = open(Purpose::AddCat);
  // Type 0 is a main category, type 1 a subcategory. Switching to 1 clears and locks the income
  // check set here and preselects the first main category.
  dialog.income_check().set_active(true);
  dialog.type_choice().set_active(1);
  EXPECT_EQ(dialog.maincat_choice().get_active_text(), "Wohnen");
  EXPECT_FALSE(dialog.income_check().get_active());
  EXPECT_FALSE(dialog.income_check().get_sensitive());
  // Essen is chosen before the type goes back to 0, so the empty link below shows that a leftover
  // choice is not passed on.
  dialog.maincat_choice().set_active(1);
  dialog.type_choice().set_active(0);
  EXPECT_TRUE(dialog.income_check().get_sensitive());
  dialog.income_check().set_active(true);
  test::type_and_accept(dialog, "Reisen");
  ASSERT_TRUE(applied_);
  EXPECT_EQ(applied_->result.corsp_maincat, "");
  EXPECT_TRUE(applied_->result.income_maincat);

  // Cleared so that the checks below can be met by the second dialog's result alone.
  applied_.reset();
  auto& sub = open(Purpose::AddCat);
  sub.type_choice().set_active(1);
  sub.maincat_choice().set_active(1);
  test::type_and_accept(sub, "Brot");
  ASSERT_TRUE(applied_);
  EXPECT_EQ(applied_->result.corsp_maincat, "Essen");
}

TEST_F(AlterAccsCatsDialogTest, RelinkingOpensOnTheFirstMainCategoryAndNeedsNoName) {
  auto& dialog = open(Purpose::RelinkMaincat);
  EXPECT_EQ(dialog.maincat_choice().get_active_text(), "Wohnen");
  // Accepted untouched: the preselected category is the result, and the empty name is not refused
  // here.
  dialog.accept_button().clicked();
  test::process_events();
  ASSERT_TRUE(applied_);
  EXPECT_EQ(applied_->result.corsp_maincat, "Wohnen");

  applied_.reset();
  auto& income = open(Purpose::RelinkIncomecat);
  income.income_check().set_active(true);
  income.accept_button().clicked();
  test::process_events();
  ASSERT_TRUE(applied_);
  EXPECT_TRUE(applied_->result.income_maincat);
}

}  // namespace
}  // namespace zuna::gui
