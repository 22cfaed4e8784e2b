#pragma once

namespace zuna::gui {

// The one style sheet of every ZUNA window, for the whole screen at application priority. A
// sheet the toolkit refuses leaves the default look; it never stops the program.
void install_style_sheet();

}  // namespace zuna::gui
