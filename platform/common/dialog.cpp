// The dialog service: modal message boxes (the backend shows or answers them) and their trace line.
#include "platform/dialog.h"

#include <string>

#include "platform/backend.h"
#include "platform/system.h"
#include "platform/text.h"

namespace plat {

namespace detail {

// Turns a message box into a single trace line and passes box requests to the backend. MessageBox
// converts text and caption from code page 932 to UTF-8, a null counting as empty, and returns the
// backend's answer. TraceMessageBox escapes line breaks, names the answer by its number (2 gives
// "cancel") and ends with the note and a tag for stop or information icons.
void TraceMessageBox(const std::string& caption, const std::string& text, BoxIcon icon, BoxAnswer answer,
                     const char* note) {
  static const char* const kNames[] = {"?", "ok", "cancel", "?", "retry", "?", "yes", "no"};
  int index = static_cast<int>(answer);
  std::string flat;
  for (char c : text) {
    if (c == '\n')
      flat += "\\n";
    else
      flat += c;
  }
  const char* shown = icon == BoxIcon::Stop ? " [stop]" : icon == BoxIcon::Information ? " [information]" : "";
  Trace("msgbox %s | %s -> %s%s%s", caption.c_str(), flat.c_str(), index >= 0 && index < 8 ? kNames[index] : "?",
        note, shown);
}

}  // namespace detail

BoxAnswer MessageBox(const char* text, const char* caption, BoxButtons buttons, BoxIcon icon, BoxOwner) {
  std::string t = Cp932ToUtf8(text ? text : "");
  std::string c = Cp932ToUtf8(caption ? caption : "");
  return detail::Current().MessageBox(t, c, buttons, icon);
}

}  // namespace plat
