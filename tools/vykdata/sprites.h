// vykdata's sprite, cursor and palette renders (arguments after the subcommand's name).
#pragma once

int VykdataSprite(int argc, char** argv);
int VykdataCursor(int argc, char** argv);
int VykdataPalette(int argc, char** argv);
