/*
 * Brings up real message dialogs through MESSENGER and checks what the user sees and what the
 * caller gets back. The MESSENGER calls return only after the dialog was answered, so a
 * WindowAnswerer is set up first and acts on the dialog from inside the call. What look_at reads
 * is copied into a SeenDialog while the dialog exists, and the expectations run on that copy
 * afterwards.
 */
#include "gui/user_message_dialog.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gui/gtk_test_support.hpp"

namespace zuna::gui {
namespace {

using test::WindowAnswerer;

// What the user saw of a message dialog.
struct SeenDialog {
  // Several defaults, such as markup set and modal unset, are the opposite of what the test
  // expects, so values that were never read do not pass as good ones.
  Gtk::MessageType type = Gtk::MESSAGE_OTHER;
  std::string primary;
  std::string secondary;
  bool markup = true;
  Gtk::Window* transient_for = nullptr;
  bool modal = false;
  Gtk::WindowPosition position = Gtk::WIN_POS_NONE;
  bool has_ok = false;
  bool has_cancel = false;
};

SeenDialog look_at(Gtk::MessageDialog& dialog) {
  SeenDialog seen;
  seen.type = dialog.property_message_type().get_value();
  seen.primary = dialog.property_text().get_value();
  seen.secondary = dialog.property_secondary_text().get_value();
  // The two texts have separate markup flags; either one being set counts, since both texts must
  // stay plain.
  seen.markup = dialog.property_use_markup().get_value() || dialog.property_secondary_use_markup().get_value();
  seen.transient_for = dialog.get_transient_for();
  seen.modal = dialog.get_modal();
  seen.position = dialog.property_window_position().get_value();
  // GTK returns null when no button carries the response, which is how a missing button shows.
  seen.has_ok = dialog.get_widget_for_response(Gtk::RESPONSE_OK) != nullptr;
  seen.has_cancel = dialog.get_widget_for_response(Gtk::RESPONSE_CANCEL) != nullptr;
  return seen;
}

// Clicks the button itself instead of emitting the response, so its connection to the dialog is
// tested too. ASSERT_NE requires a void function and, on failure, leaves only this helper.
void click_response_button(Gtk::MessageDialog& dialog, Gtk::ResponseType response) {
  auto* button = dynamic_cast<Gtk::Button*>(dialog.get_widget_for_response(response));
  ASSERT_NE(button, nullptr);
  button->clicked();
}

// GTK lists hidden toplevels as well, so a dialog that was merely hidden and not destroyed still
// counts as left.
bool message_dialog_left() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels())
    if (dynamic_cast<Gtk::MessageDialog*>(window) != nullptr) return true;
  return false;
}

class UserMessageDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_.set_title("ZUNA");
    parent_.show();
    test::process_events();
  }

  // Declared before parent_ because members are built in order and GTK must be running before a
  // window is created.
  test::GtkStarted gtk_;
  Gtk::Window parent_;
};

TEST_F(UserMessageDialogTest, EachKindShowsPlainTextsCentredModalOverItsParentAndIsGoneAfterwards) {
  // Characters that markup would swallow or reject must reach the user unchanged.
  const std::string title1 = "Saldo <b>1 & 2</b>";
  const std::string title2 = "Datei C:\\Konto <neu>.csv: 5 < 7";
  using Show = std::function<void(Gtk::Window*)>;
  struct KindCase {
    const char* name;
    Show show;
    Gtk::MessageType type;
    bool has_cancel;
  };
  const KindCase cases[] = {
      {"info", [&](Gtk::Window* p) { MESSENGER.info(p, title1, title2); }, Gtk::MESSAGE_INFO, false},
      {"error", [&](Gtk::Window* p) { MESSENGER.error(p, title1, title2); }, Gtk::MESSAGE_ERROR, false},
      {"warning", [&](Gtk::Window* p) { MESSENGER.warning(p, title1, title2); }, Gtk::MESSAGE_WARNING, false},
      {"question", [&](Gtk::Window* p) { MESSENGER.question(p, title1, title2); }, Gtk::MESSAGE_QUESTION, true},
  };
  for (const auto& c : cases) {
    // Each kind also runs without a parent, where the dialog must still be modal and centred and
    // have no window it is transient for.
    for (Gtk::Window* parent : {static_cast<Gtk::Window*>(&parent_), static_cast<Gtk::Window*>(nullptr)}) {
      SCOPED_TRACE(std::string(c.name) + (parent != nullptr ? " with parent" : " without parent"));
      SeenDialog seen;
      WindowAnswerer<Gtk::MessageDialog> answerer([&](Gtk::MessageDialog& dialog) {
        seen = look_at(dialog);
        click_response_button(dialog, Gtk::RESPONSE_OK);
      });
      c.show(parent);
      // A failure here ends the whole test, not just this round, because the values in seen would
      // mean nothing.
      ASSERT_TRUE(answerer.answered());
      EXPECT_EQ(seen.type, c.type);
      EXPECT_EQ(seen.primary, title1);
      EXPECT_EQ(seen.secondary, title2);
      EXPECT_FALSE(seen.markup);
      EXPECT_EQ(seen.transient_for, parent);
      EXPECT_TRUE(seen.modal);
      EXPECT_EQ(seen.position, Gtk::WIN_POS_CENTER);
      EXPECT_TRUE(seen.has_ok);
      EXPECT_EQ(seen.has_cancel, c.has_cancel);
      EXPECT_FALSE(message_dialog_left());
    }
  }
}

TEST_F(UserMessageDialogTest, QuestionIsYesOnlyForOk) {
  struct AnswerCase {
    const char* name;
    std::function<void(Gtk::MessageDialog&)> answer;
    bool expected;
  };
  // Escape and the close control do not press a button, yet they must count as a no: only an
  // explicit OK may give true.
  const AnswerCase cases[] = {
      {"OK button", [](Gtk::MessageDialog& d) { click_response_button(d, Gtk::RESPONSE_OK); }, true},
      {"Cancel button", [](Gtk::MessageDialog& d) { click_response_button(d, Gtk::RESPONSE_CANCEL); }, false},
      {"Escape key", [](Gtk::MessageDialog& d) { test::press_key(d, GDK_KEY_Escape); }, false},
      {"close control", [](Gtk::MessageDialog& d) { test::press_close_control(d); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so answered() speaks of this dialog and not of an earlier one.
    WindowAnswerer<Gtk::MessageDialog> answerer(c.answer);
    EXPECT_EQ(MESSENGER.question(&parent_, "Bitte beachten:", "Programm jetzt schließen?"), c.expected);
    EXPECT_TRUE(answerer.answered());
    EXPECT_FALSE(message_dialog_left());
  }
}

}  // namespace
}  // namespace zuna::gui
