// Kind of a product: the one the user is placing, the product a shop link
// names, and the file a download entry of the scene waits for. The numbers
// are the ones the catalogue's records use.
#pragma once

enum DataAttribute {
    DATA_NONE = 0,    // nothing being placed; a download entry of a house's package and scene
    DATA_MODEL = 1,   // a product package (".zip" under "Module/Mesh/")
    DATA_PICTURE = 2, // a surface picture (".jpg" under "Module/Pic/")
    DATA_MODULE = 3,  // a grouped product scene (".osm" under "Module/Group/")
};
