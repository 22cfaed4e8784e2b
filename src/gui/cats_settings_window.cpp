/*
 * Keeps a category tree and a search string list in step with an in-memory rules editor: a handler
 * asks the editor first and touches the widgets only once it has accepted. Adding, moving and
 * removing in the tree redraw it from the editor, while renames and search strings are written
 * into their single row. current_selection records the kind and name of the selected tree row, and
 * the buttons and the name dialog's result act on that record.
 */
#include "gui/cats_settings_window.hpp"

#include <glibmm/main.h>
#include <glibmm/markup.h>

#include <iostream>

#include "gui/user_message_dialog.hpp"
#include "runtime/settings_refusal.hpp"
#include "storage/storage_error.hpp"

namespace zuna::gui {
namespace {

// Pixels. Two lists whose columns are at least MIN_COLUMN_WIDTH wide (2 x 250) already take up
// MIN_WIDTH (500).
constexpr int MIN_WIDTH = 500;
constexpr int MIN_HEIGHT = 150;
constexpr int PANED_POSITION = 200;
constexpr int MIN_LIST_HEIGHT = 400;
constexpr int MIN_COLUMN_WIDTH = 250;
constexpr int SAVE_HEIGHT = 30;
// Pango weights of the tree's three levels.
constexpr int WEIGHT_TOP = 800;
constexpr int WEIGHT_MAIN = 500;
constexpr int WEIGHT_CATEGORY = 400;

using Purpose = AlterAccsCatsDialog::Purpose;

// The tooltip doubles as the accessible name, because a button with only an icon has no label that
// a screen reader could speak.
void icon_button(Gtk::Button& button, const char* icon, const std::string& tooltip, int margin) {
  button.set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  button.set_tooltip_text(tooltip);
  button.get_accessible()->set_name(tooltip);
  button.set_margin_start(margin);
  button.set_margin_end(margin);
  button.set_margin_top(margin);
  button.set_margin_bottom(margin);
  // The info button's wider margin would otherwise stretch its neighbours.
  button.set_valign(Gtk::ALIGN_CENTER);
}

// The text is escaped before it is wrapped in markup: a name such as "Food & Drink" would
// otherwise not parse. Empty text empties the label.
void show_bold(Gtk::Label& label, const std::string& text) {
  label.set_markup(text.empty() ? "" : "<b>" + Glib::Markup::escape_text(text) + "</b>");
}

}  // namespace

// The connection and the dictionary section are held by reference, so both must outlive the
// window. The stores are created from the column records, which therefore have to stay declared
// before them in the class.
CatsSettingsWindow::CatsSettingsWindow(Gtk::Window& master, storage::Connection& conn, const std::string& language,
                                       const core::DictLanguage& dictionary, AfterSave after_save)
    : conn_(conn),
      texts_(core::section(dictionary, "GUI_Windows_vars")),
      editor_(conn, language, dictionary),
      after_save_(std::move(after_save)),
      cats_store_(Gtk::TreeStore::create(tree_columns_)),
      searchstr_store_(Gtk::ListStore::create(list_columns_)) {
  set_title(core::text(texts_, "adaptcats_header", 0));
  set_transient_for(master);
  // Modal: the main window's bookings and drop-downs must not change under the unsaved edits.
  set_modal(true);
  set_resizable(false);
  set_size_request(MIN_WIDTH, MIN_HEIGHT);
  set_border_width(10);
  set_position(Gtk::WIN_POS_MOUSE);
  // Must come before connect_signals, which fetches the text renderers out of the columns built
  // here.
  build_layout();
  connect_signals();
  update_catsview();
  // Called directly so that the buttons start in the state for "nothing selected", whether or not
  // filling the tree emitted a selection change.
  current_selection();
  show_all();
}

void CatsSettingsWindow::open(Gtk::Window& master, storage::Connection& conn, const std::string& language,
                              const core::DictLanguage& dictionary, AfterSave after_save) {
  // No caller gets the pointer. The hide handler is what leads to the deletion, so each way of
  // closing the window has to end in hide().
  auto* window = new CatsSettingsWindow(master, conn, language, dictionary, std::move(after_save));
  // Deleted from the main loop, never inside one of its own signal emissions.
  window->signal_hide().connect([window] { Glib::signal_idle().connect_once([window] { delete window; }); });
}

// Cell text and header sorting both use `column` of the view's model. The renderer and the view
// column are managed, so their containers free them.
Gtk::TreeViewColumn& CatsSettingsWindow::add_text_column(Gtk::TreeView& view, const std::string& title,
                                                         const Gtk::TreeModelColumn<Glib::ustring>& column) {
  auto* renderer = Gtk::manage(new Gtk::CellRendererText);
  // This only lets the user type into the cell. The typed text reaches the store when a
  // signal_edited handler writes it there, which gives the editor the chance to refuse it.
  renderer->property_editable() = true;
  auto* view_column = Gtk::manage(new Gtk::TreeViewColumn(title, *renderer));
  view_column->add_attribute(renderer->property_text(), column);
  view_column->set_resizable(true);
  view_column->set_min_width(MIN_COLUMN_WIDTH);
  view_column->set_alignment(0.5);
  view_column->set_sort_column(column);
  view.append_column(*view_column);
  return *view_column;
}

// Builds either half of the window. `relink` is null for the search strings, which have no such
// button; otherwise it is packed between add and remove.
void CatsSettingsWindow::build_pane(Pane& pane, Gtk::TreeView& view, Gtk::Button* relink) {
  // Without horizontal scrolling the pane is at least as wide as its list; only the height
  // scrolls.
  pane.scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  pane.scroll.set_min_content_height(MIN_LIST_HEIGHT);
  pane.scroll.add(view);

  pane.selection_title.set_markup("<b>" + Glib::Markup::escape_text(core::text(texts_, "adaptcats_selecttitle", 0)) +
                                  "</b>");
  pane.selection_line.set_halign(Gtk::ALIGN_CENTER);
  pane.selection_line.pack_start(pane.selection_title, Gtk::PACK_SHRINK);
  pane.selection_line.pack_start(pane.selection, Gtk::PACK_SHRINK);

  icon_button(pane.add, "list-add-symbolic", core::text(texts_, "adaptcats_tooltip_add", 0), 5);
  icon_button(pane.remove, "edit-delete-symbolic", core::text(texts_, "adaptcats_tooltip_rmv", 0), 5);
  icon_button(pane.info, "dialog-information-symbolic", "Info", 15);
  pane.buttons.set_spacing(5);
  pane.buttons.set_halign(Gtk::ALIGN_CENTER);
  pane.buttons.pack_start(pane.add, Gtk::PACK_SHRINK);
  if (relink != nullptr) {
    icon_button(*relink, "applications-engineering-symbolic", core::text(texts_, "adaptcats_tooltip_relink", 0), 5);
    pane.buttons.pack_start(*relink, Gtk::PACK_SHRINK);
  }
  pane.buttons.pack_start(pane.remove, Gtk::PACK_SHRINK);
  pane.buttons.pack_start(pane.info, Gtk::PACK_SHRINK);

  pane.box.set_spacing(5);
  pane.box.pack_start(pane.scroll, Gtk::PACK_EXPAND_WIDGET);
  pane.box.pack_start(pane.selection_line, Gtk::PACK_SHRINK);
  pane.box.pack_start(pane.buttons, Gtk::PACK_SHRINK);
}

void CatsSettingsWindow::build_layout() {
  cats_view_.set_model(cats_store_);
  auto& cats_column =
      add_text_column(cats_view_, core::text(texts_, "adaptcats_columnlabels", 0), tree_columns_.name);
  // add_text_column packed a text renderer as the first cell, so the cast succeeds. The weight
  // attribute lets this one renderer draw all three levels of the tree, each row bringing its own
  // boldness.
  auto* cats_renderer = dynamic_cast<Gtk::CellRendererText*>(cats_column.get_first_cell());
  cats_column.add_attribute(cats_renderer->property_weight(), tree_columns_.weight);
  searchstr_view_.set_model(searchstr_store_);
  add_text_column(searchstr_view_, core::text(texts_, "adaptcats_columnlabels", 1), list_columns_.text);

  build_pane(cats_pane_, cats_view_, &relink_);
  build_pane(searchstr_pane_, searchstr_view_, nullptr);
  // Both halves share extra width (true), and neither can be dragged smaller than its minimum
  // (false).
  paned_.pack1(cats_pane_.box, true, false);
  paned_.pack2(searchstr_pane_.box, true, false);
  paned_.set_position(PANED_POSITION);

  save_button_.set_label(core::text(texts_, "adaptcats_proceedbtn", 0));
  save_button_.set_name("main_btn");
  save_button_.set_size_request(-1, SAVE_HEIGHT);
  save_button_.set_margin_top(10);
  save_button_.set_margin_bottom(15);
  content_.pack_start(paned_, Gtk::PACK_EXPAND_WIDGET);
  content_.pack_start(save_button_, Gtk::PACK_SHRINK);
  add(content_);
}

void CatsSettingsWindow::connect_signals() {
  cats_view_.get_selection()->signal_changed().connect(sigc::mem_fun(*this, &CatsSettingsWindow::current_selection));
  searchstr_view_.get_selection()->signal_changed().connect(
      sigc::mem_fun(*this, &CatsSettingsWindow::searchstr_selection_changed));
  dynamic_cast<Gtk::CellRendererText*>(cats_view_.get_column(0)->get_first_cell())
      ->signal_edited()
      .connect(sigc::mem_fun(*this, &CatsSettingsWindow::cat_edited));
  dynamic_cast<Gtk::CellRendererText*>(searchstr_view_.get_column(0)->get_first_cell())
      ->signal_edited()
      .connect(sigc::mem_fun(*this, &CatsSettingsWindow::searchstr_edited));
  cats_pane_.add.signal_clicked().connect([this] { add_entry(false); });
  searchstr_pane_.add.signal_clicked().connect([this] { add_entry(true); });
  relink_.signal_clicked().connect(sigc::mem_fun(*this, &CatsSettingsWindow::relink_cats));
  cats_pane_.remove.signal_clicked().connect([this] { remove_entry(false); });
  searchstr_pane_.remove.signal_clicked().connect([this] { remove_entry(true); });
  cats_pane_.info.signal_clicked().connect([this] { info_dialog("adaptcats_infodialog_cats"); });
  searchstr_pane_.info.signal_clicked().connect([this] { info_dialog("adaptcats_infodialog_words"); });
  save_button_.signal_clicked().connect(sigc::mem_fun(*this, &CatsSettingsWindow::save_changes));
  // The close control discards: the editor and its edits go with the window.
  signal_delete_event().connect([this](GdkEventAny*) {
    // Hiding starts the deletion that open() arranged; returning true keeps GTK from destroying
    // the window by itself.
    hide();
    return true;
  });
}

// Redraws the whole tree, two fixed roots with main categories and their categories below.
// Clearing the store takes the selected row with it, so a selection does not survive this call.
void CatsSettingsWindow::update_catsview() {
  cats_store_->clear();
  auto top_row = [this](std::size_t position) {
    auto row = *cats_store_->append();
    row[tree_columns_.name] = core::text(texts_, "adaptcats_labels_costincome", position);
    row[tree_columns_.weight] = WEIGHT_TOP;
    return row;
  };
  // The positions select the root's label: 0 is income, 1 is costs. Both rows stay usable during
  // the appends below, because a TreeStore's iterators persist while their rows exist.
  const auto income = top_row(0);
  const auto costs = top_row(1);
  for (const auto& main : editor_.tree()) {
    auto main_row = *cats_store_->append((main.income ? income : costs).children());
    main_row[tree_columns_.name] = main.name;
    main_row[tree_columns_.weight] = WEIGHT_MAIN;
    for (const auto& category : main.categories) {
      auto row = *cats_store_->append(main_row.children());
      row[tree_columns_.name] = category.name;
      row[tree_columns_.weight] = WEIGHT_CATEGORY;
    }
  }
  cats_view_.expand_all();
}

// Depth identifies only the two roots; below them the editor decides by name. A row whose text no
// longer matches the editor's name for it would count as a plain category, which is why a rename
// has to reach the row as well.
CatsSettingsWindow::Kind CatsSettingsWindow::kind_of(const Gtk::TreeModel::iterator& row) const {
  if (!row) return Kind::None;
  if (!row->parent()) return Kind::TopRow;
  const std::string name = Glib::ustring((*row)[tree_columns_.name]).raw();
  return editor_.is_main_category(name) ? Kind::MainCategory : Kind::Category;
}

void CatsSettingsWindow::current_selection() {
  // Lasts only when no row is selected; for a selected row the value is replaced below.
  cats_pane_.remove.set_sensitive(!cats_store_->children().empty());
  const auto row = cats_view_.get_selection()->get_selected();
  selected_kind_ = kind_of(row);
  if (selected_kind_ == Kind::None) {
    selected_name_.clear();
    cats_pane_.selection.set_text("");
    relink_.set_sensitive(false);
    searchstr_pane_.add.set_sensitive(false);
    searchstr_pane_.remove.set_sensitive(false);
    return;
  }
  selected_name_ = Glib::ustring((*row)[tree_columns_.name]).raw();
  show_bold(cats_pane_.selection, selected_name_);
  // Roots and protected names can be neither removed nor relinked. Search strings do not depend on
  // this: a protected category still gets its list and its add button from set_searchstring.
  const bool editable = !editor_.is_protected(selected_name_) && selected_kind_ != Kind::TopRow;
  cats_pane_.remove.set_sensitive(editable);
  relink_.set_sensitive(editable);
  // One button does two jobs: for a category it chooses another main category (text 1), for a main
  // category it switches between income and costs (text 0).
  relink_.set_tooltip_text(
      core::text(texts_, "adaptcats_tooltip_relink", selected_kind_ == Kind::Category ? 1 : 0));
  set_searchstring(selected_kind_, selected_name_);
}

void CatsSettingsWindow::set_searchstring(Kind kind, const std::string& name) {
  if (kind == Kind::TopRow) {
    searchstr_pane_.add.set_sensitive(false);
    searchstr_pane_.remove.set_sensitive(false);
    return;
  }
  // Only categories own search strings, so a main category is shown with an empty list.
  searchstr_store_->clear();
  if (kind == Kind::Category)
    for (const auto& text : editor_.search_strings_of(name)) (*searchstr_store_->append())[list_columns_.text] = text;
  // Set after the refill, because clearing the list can run searchstr_selection_changed, which
  // judges the remove button by the row count alone.
  searchstr_pane_.add.set_sensitive(kind == Kind::Category);
  searchstr_pane_.remove.set_sensitive(kind == Kind::Category && !searchstr_store_->children().empty());
}

void CatsSettingsWindow::searchstr_selection_changed() {
  searchstr_pane_.remove.set_sensitive(!searchstr_store_->children().empty());
  const auto row = searchstr_view_.get_selection()->get_selected();
  show_bold(searchstr_pane_.selection, row ? Glib::ustring((*row)[list_columns_.text]).raw() : "");
}

// Taken, protected and empty names are ignored without a message, as the rename happens in place.
void CatsSettingsWindow::cat_edited(const Glib::ustring& path, const Glib::ustring& new_text) {
  auto row = cats_store_->get_iter(path);
  // The two roots are labels from the dictionary, not names the editor holds, so they are left out
  // here.
  if (!row || new_text.empty() || kind_of(row) == Kind::TopRow) return;
  const std::string old_name = Glib::ustring((*row)[tree_columns_.name]).raw();
  // The row receives the name that the editor returns, not the typed text. A refusal is thrown
  // before the assignment, so the old name stays in the cell.
  try {
    (*row)[tree_columns_.name] = editor_.rename(old_name, new_text.raw());
  } catch (const runtime::SettingsRefusal&) {
    return;
  }
  // Selecting a row that is already selected emits no change, hence the direct call:
  // selected_name_ must take the new name, or the next action would ask the editor for the old
  // one.
  cats_view_.get_selection()->select(row);
  current_selection();
}

void CatsSettingsWindow::searchstr_edited(const Glib::ustring& path, const Glib::ustring& new_text) {
  auto row = searchstr_store_->get_iter(path);
  if (!row || new_text.empty()) return;
  // Works as in cat_edited: the row takes the editor's version of the text, and a refusal leaves
  // it as it was.
  try {
    (*row)[list_columns_.text] = editor_.rename_search_string(Glib::ustring((*row)[list_columns_.text]).raw(),
                                                              new_text.raw());
  } catch (const runtime::SettingsRefusal&) {
  }
}

// There is one dialog at a time: the assignment destroys the previous one. The callback may hold
// `this` because the dialog belongs to the window and goes with it.
void CatsSettingsWindow::open_dialog(Purpose purpose, std::vector<std::string> refused) {
  dialog_ = std::make_unique<AlterAccsCatsDialog>(
      *this, purpose, std::move(refused), editor_.main_cats(), texts_,
      [this](Purpose p, const AlterAccsCatsDialog::Result& r) { apply_dialog_result(p, r); });
}

// A category can be added whatever is selected, but a search string needs a selected category to
// belong to; without one the call does nothing.
void CatsSettingsWindow::add_entry(bool search_strings) {
  if (!search_strings) return open_dialog(Purpose::AddCat, editor_.existing_categories());
  if (selected_kind_ == Kind::Category) open_dialog(Purpose::AddSearchstr, editor_.search_strings());
}

void CatsSettingsWindow::relink_cats() {
  if (selected_kind_ == Kind::MainCategory) open_dialog(Purpose::RelinkIncomecat, editor_.existing_categories());
  else if (selected_kind_ == Kind::Category) open_dialog(Purpose::RelinkMaincat, editor_.existing_categories());
}

// A refusal passes on to the dialog, which shows it and stays open.
void CatsSettingsWindow::apply_dialog_result(Purpose purpose, const AlterAccsCatsDialog::Result& result) {
  switch (purpose) {
    case Purpose::AddCat:
      // An empty corsp_maincat means that the new entry is itself a main category, and
      // income_maincat then puts it under income or costs.
      if (result.corsp_maincat.empty()) editor_.add_main_category(result.name, result.income_maincat);
      else editor_.add_category(result.name, result.corsp_maincat);
      break;
    case Purpose::AddSearchstr:
      (*searchstr_store_->append())[list_columns_.text] = editor_.add_search_string(selected_name_, result.name);
      searchstr_pane_.remove.set_sensitive(true);
      // Leaves without redrawing the tree, which would drop the selection and with it
      // selected_name_, the category that the next search string is added to.
      return;
    case Purpose::RelinkIncomecat: editor_.set_income(selected_name_, result.income_maincat); break;
    case Purpose::RelinkMaincat: editor_.move_category(selected_name_, result.corsp_maincat); break;
    // This window opens no account dialog, so there is nothing to apply.
    case Purpose::AddAccount:
    case Purpose::EditAccount: return;
  }
  update_catsview();
}

void CatsSettingsWindow::remove_entry(bool search_strings) {
  if (search_strings) {
    const auto row = searchstr_view_.get_selection()->get_selected();
    if (!row) return;
    try {
      editor_.remove_search_string(Glib::ustring((*row)[list_columns_.text]).raw());
    } catch (const runtime::SettingsRefusal&) {
      return;
    }
    // Reached only when the editor has removed the string, so list and editor stay equal.
    searchstr_store_->erase(row);
    return;
  }
  if (selected_kind_ != Kind::MainCategory && selected_kind_ != Kind::Category) return;
  try {
    editor_.remove(selected_name_);
  } catch (const runtime::SettingsRefusal&) {
    return;
  }
  // The redraw leaves no row selected, and current_selection does not touch the list in that case,
  // so the removed entry's strings are cleared here.
  searchstr_store_->clear();
  update_catsview();
}

void CatsSettingsWindow::info_dialog(const char* key) {
  MESSENGER.info(this, core::text(texts_, key, 0), core::text(texts_, key, 1));
}

void CatsSettingsWindow::save_changes() {
  try {
    editor_.save(conn_);
  } catch (const storage::StorageError& e) {
    const std::string text = std::string("Nothing was saved, your changes are still here (") + e.what() +
                             "). Close other programs that use the ZUNA database, make room on the disk, "
                             "then press Save again.";
    std::cerr << "zuna: " << text << '\n';
    MESSENGER.error(this, "ZUNA", text);
    return;
  }
  // Runs while the window and its editor still exist, and only after a successful save. It is
  // called unchecked, so the function passed in must not be empty.
  after_save_();
  hide();
}

}  // namespace zuna::gui
