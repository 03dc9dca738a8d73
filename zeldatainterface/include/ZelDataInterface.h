// The catalogue data library's whole boundary: the records it hands out,
// the interface `Zel::ZelDataInterface` and the exported factory
// `CreateZelDataInterface`. The program includes this header without linking
// the library; it loads libZelDataInterface.so from the program folder and
// resolves the factory by name.
//
// Texts in the records are NUL-terminated UTF-8. A text longer than its field
// is cut at a character boundary to at most (width - 1) bytes. Paths of the
// user's own files keep the form ".\User\<folders>\<file>" (backslashes).
//
// Every record stays owned by the library: the host reads the fields and never
// writes or frees them. Product, house and tag records stay valid until
// `clear` or `release`; a product made from a user file ends at the next
// `scanUserResources`.
#pragma once

#include <string>
#include <vector>

// One product: of the catalogue file, or one of the user's own files.
struct CatalogProduct {
    char FileName[256];       // product file; user files: ".\User\...\name.ext"
    char ProductName[256];    // display name
    char Levl_1[256];         // first-level category
    char Levl_2[256];         // second-level category
    char Levl_3[256];         // third-level category (the product's type)
    char Supplier[256];
    char Numbers[256];        // product number, the key of findProduct
    char Specifications[256];
    float UnitPrice;
    char Thumbnail[256];      // picture file name
    char Description[256];
    int State;                // 1 on sale ("在售"), 0 otherwise
    int Attribute;            // 1 model, 2 material (picture), 3 module, 0 other
    char pinpai[256];         // brand
    char miancengcaizhi[256]; // size text such as "60x40"
    char leixing[256];
    char fengge[256];
    char shiyongfanwei[256];
    char chandi[256];
    char xinghao[256];
    char yanse[256];
    char miancenggongyi[256];
    char huawen[256];
};

// One house listing.
struct CatalogHouse {
    char Numbers[32];      // the key of findHouse
    char FilePath[255];
    char Name[32];
    char Category[32];     // the key of getHouses
    char SerialNumber[32];
    char BuildingArea[32];
    char SetInsideArea[32];
    char Village[32];
    char City[32];
    char Area[32];
    char Price[32];
    char Address[255];
    char OpeninTime[10];
    char Download[32];
    char Developers[32];
    char Url[255];
    char Note[255];
};

// The tag vocabularies of the catalogue file, one word list per group.
struct CatalogTags {
    std::vector<std::string> pinpai;
    std::vector<std::string> fengge;
    std::vector<std::string> fanwei;
    std::vector<std::string> secai;
    std::vector<std::string> huawen;
    std::vector<std::string> miancengcaizhi;
    std::vector<std::string> miancenggongyi;
    std::vector<std::string> chandi;
    std::vector<std::string> leixing;
    std::vector<std::string> jiage;
    std::vector<std::string> jiajuleixing;
    std::vector<std::string> dengjuleixing;
    std::vector<std::string> zhuangshipinleixing;
    std::vector<std::string> qitaleixing;
    std::vector<std::string> mudibanleixing;
    std::vector<std::string> buliaoleixing;
    std::vector<std::string> guahualeixing;
};

static_assert(sizeof(float) == 4 && sizeof(int) == 4, "catalogue records need 32-bit float and int");

namespace Zel {

// The catalogue object. The operations keep this slot order: the program and
// the library are built apart and meet only through the table of this class.
// Text arguments are NUL-terminated UTF-8; a null text matches nothing (and
// gives 0, null or an empty list) except the levels of getCategoryNames.
class ZelDataInterface {
public:
    // 0: returns 1.
    virtual int init() = 0;
    // 1: clear, then destroys the object; returns 1. Do not use it afterwards.
    virtual int release() = 0;
    // 2: reads cat_list/file.xml, cat_list/list.xml and scans User/. 1 on
    // success; 0 when list.xml cannot be read or has no root element "Zel"
    // (then the products and houses loaded before stay as they were).
    // The list.xml products are added to those already held: call clear first
    // to load again.
    virtual int loadCatalog() = 0;
    // 3: releases every record and empties every list.
    virtual void clear() = 0;
    // 4: distinct names of one category level, in order of first appearance:
    // both levels null -> first-level names; level1 given -> second-level names
    // under it; both given -> third-level names under them. The pointers point
    // into product records.
    virtual std::vector<char*> getCategoryNames(const char* level1, const char* level2) = 0;
    // 5: products of one third-level category, in catalogue order.
    virtual std::vector<CatalogProduct*> getProducts(const char* level1, const char* level2,
                                                     const char* level3) = 0;
    // 6: first product with that number, or null.
    virtual CatalogProduct* findProduct(const char* number) = 0;
    // 7: products matching every space-separated keyword, the price range
    // (any price when maxPrice <= 0) and the size class (0 any, -1 no size
    // text, 30, 50, 80, 100, 1000 by the larger of the two size numbers).
    virtual std::vector<CatalogProduct*> searchProducts(const char* keywords, float minPrice,
                                                        float maxPrice, int sizeClass) = 0;
    // 8: adds the number to cat_list/file.xml (which must exist) and to the
    // recorded-number list; 1 on success, 0 when the file cannot be read or
    // written.
    virtual int recordProduct(const char* number) = 0;
    // 9: 1 when the number is in the recorded-number list (file.xml numbers,
    // recorded numbers and the names of scanned user files).
    virtual int isProductRecorded(const char* number) = 0;
    // 10: reads the tag vocabularies of list.xml into a new record (the object
    // keeps only the newest), or null when list.xml cannot be read.
    virtual CatalogTags* loadTags() = 0;
    // 11: house listings of one category, in file order.
    virtual std::vector<CatalogHouse*> getHouses(const char* category) = 0;
    // 12: first house listing with that number, or null.
    virtual CatalogHouse* findHouse(const char* number) = 0;
    // 13: rescans User/ and rebuilds the product list; returns 1.
    virtual int scanUserResources() = 0;
    // 14: frees the object; release is the way to end it.
    virtual ~ZelDataInterface() = 0;
};

inline ZelDataInterface::~ZelDataInterface() {}

} // namespace Zel

#if defined(ZEL_DATAINTERFACE_BUILD)
#define ZEL_DATAINTERFACE_EXPORT __attribute__((visibility("default")))
#else
#define ZEL_DATAINTERFACE_EXPORT
#endif

// The factory. When *out is already set it returns 0 and changes nothing;
// otherwise it stores a new, empty catalogue object in *out and returns 1.
extern "C" ZEL_DATAINTERFACE_EXPORT int CreateZelDataInterface(Zel::ZelDataInterface** out);

// Type of the factory as the program resolves it by name.
typedef int (*CreateZelDataInterfaceFunc)(Zel::ZelDataInterface** out);

// Environment variable naming another folder to read cat_list/ and User/ from
// in place of the program folder; used only when set and not empty.
#define ZEL_CATALOG_FOLDER_ENV "ZEL_CATALOG_FOLDER"
