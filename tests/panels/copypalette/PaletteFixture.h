// The copy palette on the demo house.
#pragma once

#include "ViewFixture.h"

#include "EffectCopyView.h"
#include "ZelSceneRecords.h"

#include <IZelEffectManager.h>

#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <QListWidget>

namespace zeltest {

// Puts a copy palette on top of the demo house's session and records the paint modes it asks for,
// in order. Tests hand it records made by copyOf and compare its icons as images; cubeWithTexture
// adds objects whose texture format and colour are known.
class Palette : public DemoHouseView
{
protected:
    void SetUp() override
    {
        DemoHouseView::SetUp();
        // A failed ASSERT in the base leaves only the base's SetUp, so the session used below may
        // not exist.
        if (HasFatalFailure())
            return;
        palette = std::make_unique<Zel::EffectCopyView>(*session);
        QObject::connect(palette.get(), &Zel::EffectCopyView::paintModeRequested,
                         [this](Zel::PaintMode mode) { requestedModes.push_back(mode); });
        palette->show();
    }
    void TearDown() override
    {
        // The palette was built on the session, so it goes before the base takes that down.
        palette.reset();
        DemoHouseView::TearDown();
    }

    static ZelCore::ZelEntityEffect copyOf(const std::string& name, int index)
    {
        ZelCore::ZelEntityEffect record;
        record.name = name;
        record.index = index;
        return record;
    }
    Ogre::SubEntity* subEntity(const std::string& name, int index) const
    {
        // getEntity throws for an unknown name, so the object must exist.
        return engine->getOgreSceneManager()->getEntity(name)->getSubEntity(static_cast<unsigned>(index));
    }
    // A cube with its own material showing an 8 x 8 texture of one colour
    // stored in the given pixel format.
    Ogre::Entity* cubeWithTexture(const std::string& name, Ogre::PixelFormat format, const Ogre::ColourValue& colour)
    {
        // The name also serves the entity and its node, so it must be new in each place. There are
        // no further mip levels; the one filled below is the whole texture.
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
            name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, Ogre::TEX_TYPE_2D, 8, 8, 0, format);
        // The buffer follows the format: 192 bytes at 24 bits a pixel, 128 at 16. The pixel box
        // only points into it, so it must live until the blit.
        std::vector<unsigned char> bytes(Ogre::PixelUtil::getMemorySize(8, 8, 1, format));
        Ogre::PixelBox source(8, 8, 1, format, bytes.data());
        for (size_t y = 0; y < 8; ++y)
            for (size_t x = 0; x < 8; ++x)
                source.setColourAt(colour, x, y, 0);
        texture->getBuffer()->blitFromMemory(source);
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(
            name + "_material", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
        material->getTechnique(0)->getPass(0)->createTextureUnitState(name);
        Ogre::SceneManager* scene = engine->getOgreSceneManager();
        Ogre::Entity* cube = scene->createEntity(name, Ogre::SceneManager::PT_CUBE);
        cube->setMaterial(material);
        scene->getRootSceneNode()->createChildSceneNode(name)->attachObject(cube);
        return cube;
    }
    QImage iconAt(int i) const
    {
        // One common pixel format lets icons be compared with pictures from other sources.
        return palette->itemAt(i)->icon().pixmap(64, 64).toImage().convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<Zel::EffectCopyView> palette;
    std::vector<Zel::PaintMode> requestedModes;
};

} // namespace zeltest
