// vykdata's text render (arguments after the subcommand's name).
#pragma once

int VykdataText(int argc, char** argv);
