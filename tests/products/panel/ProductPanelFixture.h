// The product panel on the demo house: a started 3D view with the demo
// house open (the panel sets the current resource of its editing
// controller) and a program folder of the test's own with the user folders:
//   User/UserPic/   木地板.jpg (name stored in GB2312, a red picture),
//                   broken.jpg (bytes no reader understands)
//   User/UserZip/   沙发.zip (GB2312 name) with 沙发.jpg beside it (green),
//                   a.zip.bak, A.ZIP, notes.txt
//   User/UserOsm/   (empty)
//   User/UserScalePic/  thumbnails of the catalogue records
#pragma once

#include "ViewFixture.h"

#include "EntityViewWidget.h"
#include "PatientWait.h"

#include <ZelDataInterface.h>

#include <QBuffer>
#include <QListWidget>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zeltest {

// GB2312 bytes of the names in the folder.
inline const std::string kWoodFloorGb = "\xc4\xbe\xb5\xd8\xb0\xe5"; // 木地板
inline const std::string kSofaGb = "\xc9\xb3\xb7\xa2";              // 沙发

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string pictureBytes(int w, int h, QColor colour, const char* format = "JPG")
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// A catalogue record filled from the given texts.
struct Record {
    CatalogProduct product{};
    Record(const std::string& fileName, const std::string& number, int attribute, const std::string& thumbnail,
           const std::string& specifications = "", const std::string& productName = "")
    {
        std::strncpy(product.FileName, fileName.c_str(), sizeof product.FileName - 1);
        std::strncpy(product.Numbers, number.c_str(), sizeof product.Numbers - 1);
        std::strncpy(product.Thumbnail, thumbnail.c_str(), sizeof product.Thumbnail - 1);
        std::strncpy(product.Specifications, specifications.c_str(), sizeof product.Specifications - 1);
        std::strncpy(product.ProductName, productName.c_str(), sizeof product.ProductName - 1);
        product.Attribute = attribute;
    }
};

class ProductPanel : public DemoHouseView
{
protected:
    void SetUp() override
    {
        DemoHouseView::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(folder.isValid());
        root = folder.path().toStdString() + "/";
        writeBytes(root + "User/UserPic/" + kWoodFloorGb + ".jpg", pictureBytes(64, 48, Qt::red));
        writeBytes(root + "User/UserPic/broken.jpg", "\xff\xd8\xff this is no picture");
        writeBytes(root + "User/UserZip/" + kSofaGb + ".zip", "PK not really a package");
        writeBytes(root + "User/UserZip/" + kSofaGb + ".jpg", pictureBytes(32, 32, Qt::green));
        writeBytes(root + "User/UserZip/a.zip.bak", "x");
        writeBytes(root + "User/UserZip/A.ZIP", "x");
        writeBytes(root + "User/UserZip/notes.txt", "x");
        std::filesystem::create_directories(root + "User/UserOsm");
        std::filesystem::create_directories(root + "User/UserZip/folder.zip");
        panel = std::make_unique<Zel::EntityViewWidget>(*session, nullptr, folder.path());
        panel->show();
        ASSERT_TRUE(zeltest::waitExposed(panel.get()));
    }
    void TearDown() override
    {
        panel.reset();
        DemoHouseView::TearDown();
    }

    QListWidget* list() const { return panel->listWidget(); }
    QStringList texts() const
    {
        QStringList t;
        for (int i = 0; i < list()->count(); ++i)
            t << list()->item(i)->text();
        return t;
    }
    // The picture an item's icon shows, at icon size.
    QImage icon(int row) const
    {
        return list()->item(row)->icon().pixmap(QSize(128, 128)).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    // The error picture as the folder view makes its icons.
    static QImage folderErrorIcon()
    {
        return QImage(":/icons/picError.png")
            .scaled(640, 480, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    }
    int row(const QString& text) const
    {
        const QList<QListWidgetItem*> found = list()->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? -1 : list()->row(found.first());
    }
    void click(int r)
    {
        QListWidgetItem* item = list()->item(r);
        ASSERT_NE(item, nullptr);
        list()->setCurrentItem(item);
    }
    ZelCore::OperateObject& controller() const { return *session->controller(); }

    QTemporaryDir folder;
    std::string root;
    std::unique_ptr<Zel::EntityViewWidget> panel;
};

} // namespace zeltest
