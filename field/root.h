// The field root: the full-screen window at the back of the field's window tree, parent of every field object.
#pragma once

#include "ui/window.h"

// The field's root, null while no field map is entered.
extern Window* FieldRootWindow;
