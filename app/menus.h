// The menus the field and the events reach: the program installs the menus' side of the field's hooks
// (FieldMenus, field/menus.h) and of the events' (EventMenus, event/menus.h), and registers the shops' and inns'
// event commands into the command table.
#pragma once

// Installs them all.
void InstallMenuHooks();
