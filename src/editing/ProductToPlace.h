// The product the user is placing: what the product panel, the web shop or
// the product detail chose (file, product number, folder, address, kind,
// picture size, whether it is the user's own file), and what its drop has
// made of it so far (the download entry it fills, whether its file is on
// disk, where a module lands, the picture record waiting for its file).
// Plain data the editing controller's placement reads and writes. No Qt.
#pragma once

#include "Operate.h"
#include "ZelSceneRecords.h"

#include <OgreVector.h>

#include <memory>
#include <string>

namespace ZelCore {

struct ProductToPlace {
    // The product as chosen.
    std::string fileName;   // the product's file, e.g. "p100.zip"
    std::string number;     // its product number, the name of its mesh and group
    std::string folder;     // local folder, e.g. "Module/Mesh/" (empty: the product's own)
    std::string url;        // its address on the service
    DataAttribute kind = DATA_NONE;
    float sizeV = 50.0f;    // a picture's size in centimetres, along V and U
    float sizeU = 50.0f;
    bool local = false;     // the user's own file, always on disk

    // The drop under way.
    SDownLoadedQueue download;                   // the entry a product not on disk waits under
    bool present = false;                        // the product's file was on disk at the drag's start
    Ogre::Vector3 dropPosition = Ogre::Vector3::ZERO;  // where a module lands
    // The record of a picture dropped on a surface, until its download
    // comes and it joins the undo list.
    std::unique_ptr<OperatePicture> pendingPicture;
};

} // namespace ZelCore
