// Modal message boxes. Texts and captions are CP932.
#pragma once

namespace plat {

enum class BoxButtons { Ok, YesNo, RetryCancel };
// Stop is the error icon; Information the notice of an outcome.
enum class BoxIcon { None, Stop, Information };
enum class BoxOwner { None, ActiveWindow };
enum class BoxAnswer { Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };

BoxAnswer MessageBox(const char* text, const char* caption, BoxButtons buttons, BoxIcon icon, BoxOwner owner);

}  // namespace plat
