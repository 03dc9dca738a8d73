// The scene reader and writer as the engine sees it.
#pragma once

class TiXmlElement;

namespace ZelCore {

class ZelResource {
public:
    virtual ~ZelResource() = default;
    // Reads a scene document (its root element) into the scene model.
    virtual bool parseXml(const char* path, const char* sceneName, TiXmlElement* root) = 0;
    // Writes the scene to a file.
    virtual bool writeXmlFile(const char* path) = 0;
};

} // namespace ZelCore
