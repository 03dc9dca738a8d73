// main of the test programs that show web pages.
#include "WebTestEnvironment.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (zeltest::asksOnlyForTheList(argc, argv)) {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    zeltest::prepareWebTestEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
