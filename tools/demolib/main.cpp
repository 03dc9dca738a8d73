// zeldemolib: writes the demo library (products, pictures, the furnished
// demo house and its scene, thumbnails and catalogue) into a program folder,
// or the revised demo house a designer merges into a design of it.
//
//   zeldemolib <program folder>
//   zeldemolib --revised-house osm|scene <folder>
//   zeldemolib --help
#include "DemoLibrary.h"
#include "DemoRevisedHouse.h"

#include <QCoreApplication>

#include <cstring>
#include <iostream>

namespace {

const char* const kUsage =
    "usage: zeldemolib <program folder>\n"
    "       zeldemolib --revised-house osm|scene <folder>\n"
    "       zeldemolib --help\n";

const char* const kHelp =
    "Writes the demo library (products, pictures, the furnished demo house\n"
    "and its scene, thumbnails and catalogue) into a program folder, or, with\n"
    "--revised-house, the revised demo house a designer merges into a design\n"
    "of it: osm writes it as the program's own scene file, scene as a dot\n"
    "scene, into the folder given.\n";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::string error;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage << "\n" << kHelp;
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--revised-house") == 0) {
        const std::string form = argv[2];
        if (form != "osm" && form != "scene") {
            std::cerr << "zeldemolib: the form is osm or scene, not \"" << form << "\"\n";
            return 2;
        }
        if (!ZelDemo::writeRevisedHouse(argv[3], form == "osm" ? ZelDemo::RevisedForm::OwnScene
                                                              : ZelDemo::RevisedForm::DotScene,
                                        &error)) {
            std::cerr << "zeldemolib: " << error << "\n";
            return 1;
        }
        return 0;
    }
    // An option it does not know is never taken for a folder name.
    if (argc != 2 || argv[1][0] == '-') {
        std::cerr << kUsage;
        return 2;
    }
    if (!ZelDemo::writeDemoLibrary(argv[1], &error)) {
        std::cerr << "zeldemolib: " << error << "\n";
        return 1;
    }
    return 0;
}
