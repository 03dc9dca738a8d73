// zeldemolib: writes the demo library (products, pictures, the furnished
// demo house and its scene, thumbnails and catalogue) into a program folder.
//
//   zeldemolib <program folder>
#include "DemoLibrary.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: zeldemolib <program folder>\n";
        return 2;
    }
    std::string error;
    if (!ZelDemo::writeDemoLibrary(argv[1], &error)) {
        std::cerr << "zeldemolib: " << error << "\n";
        return 1;
    }
    return 0;
}
