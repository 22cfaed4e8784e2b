/*
 * Asks for a new or changed account name, a category, a category's link or a search string; the
 * purpose decides the title and which rows appear. The choice and check controls are filled
 * whether shown or not, and their handlers copy each change into result_. Accepting runs
 * check_name, which checks the name, hands result_ to the caller's function and hides the dialog.
 * A refusal from either step is shown and leaves it open. Deleting the dialog is left to its
 * owner.
 */
#include "gui/alter_accs_cats_dialog.hpp"

#include "gui/user_message_dialog.hpp"
#include "runtime/name_check.hpp"
#include "runtime/settings_refusal.hpp"

namespace zuna::gui {
namespace {

// The relink purposes ask for no name, but the name still goes through the checks.
constexpr const char* RELINK_PLACEHOLDER = "RelinkTextPlaceholder";
// Limits account names alone; category names and search strings get no maximum length here.
constexpr int ACCOUNT_NAME_CHARS = 20;
constexpr int LABEL_CHARS = 30;

using Purpose = AlterAccsCatsDialog::Purpose;

std::string title_of(Purpose purpose, const core::DictSection& texts) {
  switch (purpose) {
    case Purpose::AddAccount: return core::text(texts, "alteraccscats_header_accs", 0);
    case Purpose::EditAccount: return core::text(texts, "alteraccscats_header_accs", 1);
    case Purpose::AddCat: return core::text(texts, "alteraccscats_header_cats", 0);
    case Purpose::RelinkMaincat: return core::text(texts, "alteraccscats_header_cats", 1);
    case Purpose::RelinkIncomecat: return core::text(texts, "alteraccscats_maincat_incomecost", 0);
    case Purpose::AddSearchstr: return core::text(texts, "alteraccscats_searchstr", 0);
  }
  // Reached only for a value outside the cases above. A new purpose needs a case here and in
  // build_rows, or it has no title and no rows.
  return {};
}

void icon_button(Gtk::Button& button, const char* icon) {
  button.set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
}

}  // namespace

AlterAccsCatsDialog::AlterAccsCatsDialog(Gtk::Window& caller, Purpose purpose,
                                         std::vector<std::string> existing_entries, std::vector<std::string> main_cats,
                                         const core::DictSection& window_texts, Apply apply)
    : purpose_(purpose),
      existing_entries_(std::move(existing_entries)),
      main_cats_(std::move(main_cats)),
      texts_(window_texts),
      apply_(std::move(apply)) {
  set_title(title_of(purpose, texts_));
  set_transient_for(caller);
  set_modal(true);
  set_position(Gtk::WIN_POS_MOUSE);
  set_resizable(false);
  set_border_width(5);

  grid_.set_column_spacing(20);
  grid_.set_row_spacing(15);
  // Runs before the handlers are connected, so the starting values set in it do not trigger them.
  build_rows();

  icon_button(cancel_button_, "window-close-symbolic");
  icon_button(accept_button_, "object-select-symbolic");
  // Icon buttons get names that assistive tools read out.
  cancel_button_.get_accessible()->set_name("Cancel");
  accept_button_.get_accessible()->set_name("OK");
  button_row_.set_spacing(5);
  button_row_.set_homogeneous(true);
  button_row_.set_margin_top(15);
  button_row_.pack_start(cancel_button_);
  button_row_.pack_start(accept_button_);
  content_.set_spacing(10);
  content_.pack_start(grid_, Gtk::PACK_SHRINK);
  content_.pack_start(button_row_, Gtk::PACK_SHRINK);
  add(content_);

  cancel_button_.signal_clicked().connect([this] { hide(); });
  accept_button_.signal_clicked().connect(sigc::mem_fun(*this, &AlterAccsCatsDialog::check_name));
  // Enter in the name field does the same as the accept button.
  name_entry_.signal_activate().connect(sigc::mem_fun(*this, &AlterAccsCatsDialog::check_name));
  type_choice_.signal_changed().connect(sigc::mem_fun(*this, &AlterAccsCatsDialog::selected_cattype));
  maincat_choice_.signal_changed().connect([this] { result_.corsp_maincat = maincat_choice_.get_active_text().raw(); });
  income_check_.signal_toggled().connect([this] { result_.income_maincat = income_check_.get_active(); });
  // Must follow the connections: the change from entry 0 to 1 calls selected_cattype, which fills
  // the list of main categories. Without it the user would find only the empty entry, as the type
  // choice itself is not shown for this purpose.
  if (purpose_ == Purpose::RelinkMaincat) type_choice_.set_active(1);
  show_all();
}

void AlterAccsCatsDialog::add_row(const std::string& label_text, Gtk::Widget& control) {
  auto* label = Gtk::manage(new Gtk::Label);
  // The text is read as markup, so a literal & or < in it has to be escaped. get_text below
  // returns it without the tags: "<b>Name</b>" is read out as "Name".
  label->set_markup(label_text);
  label->set_max_width_chars(LABEL_CHARS);
  label->set_line_wrap(true);
  label->set_xalign(0.0);
  control.get_accessible()->set_name(label->get_text());
  grid_.attach(*label, 0, rows_);
  grid_.attach(control, 1, rows_);
  ++rows_;
}

void AlterAccsCatsDialog::build_rows() {
  type_choice_.append(core::text(texts_, "alteraccscats_cattypes_choice", 0));
  type_choice_.append(core::text(texts_, "alteraccscats_cattypes_choice", 1));
  type_choice_.set_active(0);
  // The empty entry stands for no main category and fits type 0, which is selected to begin with.
  maincat_choice_.append("");
  maincat_choice_.set_active(0);
  income_check_.set_active(false);

  switch (purpose_) {
    case Purpose::AddAccount:
    case Purpose::EditAccount:
      name_entry_.set_max_length(ACCOUNT_NAME_CHARS);
      add_row(core::text(texts_, "alteraccscats_labels_accsname", purpose_ == Purpose::AddAccount ? 0 : 1),
              name_entry_);
      break;
    case Purpose::AddCat:
      add_row(core::text(texts_, "alteraccscats_labels_cattype", 0), type_choice_);
      add_row(core::text(texts_, "alteraccscats_labels_maincat", 0), maincat_choice_);
      add_row(core::text(texts_, "alteraccscats_labels_catsname", 0), name_entry_);
      add_row(core::text(texts_, "alteraccscats_maincat_incomecost", 1), income_check_);
      break;
    case Purpose::RelinkMaincat:
      name_entry_.set_text(RELINK_PLACEHOLDER);
      add_row(core::text(texts_, "alteraccscats_labels_maincat", 1), maincat_choice_);
      break;
    case Purpose::RelinkIncomecat:
      name_entry_.set_text(RELINK_PLACEHOLDER);
      add_row(core::text(texts_, "alteraccscats_maincat_incomecost", 1), income_check_);
      break;
    case Purpose::AddSearchstr:
      add_row(core::text(texts_, "alteraccscats_searchstr", 1), name_entry_);
      break;
  }
}

void AlterAccsCatsDialog::selected_cattype() {
  maincat_choice_.remove_all();
  // Entry 1 is the type that belongs to a main category: it offers main_cats_ and locks the income
  // box. Unticking a ticked box also fires its handler, so result_.income_maincat turns false
  // along with it.
  if (type_choice_.get_active_row_number() == 1) {
    for (const auto& name : main_cats_) maincat_choice_.append(name);
    income_check_.set_active(false);
    income_check_.set_sensitive(false);
  } else {
    maincat_choice_.append("");
    income_check_.set_sensitive(true);
  }
  maincat_choice_.set_active(0);
  // Keeps the result in step with the refilled list. Going from type 1 with "Food" chosen back to
  // type 0 leaves an empty string, and so does type 1 when there are no main categories.
  result_.corsp_maincat = maincat_choice_.get_active_text().raw();
}

void AlterAccsCatsDialog::check_name() {
  try {
    // The check comes first, so apply_ sees only names that passed it. apply_ may still refuse by
    // throwing the same exception, and the user's input then stays in place for another try.
    result_.name = runtime::checked_name(name_entry_.get_text().raw(), existing_entries_, texts_);
    apply_(purpose_, result_);
  } catch (const runtime::SettingsRefusal& refusal) {
    MESSENGER.error(this, refusal.title(), refusal.what());
    return;
  }
  hide();
}

}  // namespace zuna::gui
