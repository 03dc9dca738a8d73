#include "PlanDesignCommands.h"

#include "DiagramScene.h"
#include "ZelSceneLog.h"

#include <QBrush>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace Zel {

PlanDesignCommands::PlanDesignCommands(DiagramScene* scene, Host host, QObject* parent)
    : QObject(parent), m_scene(scene), m_host(std::move(host))
{
}

void PlanDesignCommands::manualCreate()
{
    if (m_host.planShown && m_host.planShown()) {
        leavePlan();
        return;
    }
    call(m_host.showPlan, true);
    call(m_host.hideToolWindows, true);
    call(m_host.enableGenerate, true);
    if (m_host.setSceneSource)
        m_host.setSceneSource(SceneSource::ManualDesign);
}

void PlanDesignCommands::importUnitMap()
{
    const QString file = m_host.choosePlanPicture ? m_host.choosePlanPicture() : QString();
    if (!file.isEmpty()) {
        // A file that is no picture the program reads changes nothing: the
        // plan keeps its background, its drawing and its place on screen.
        QImageReader reader(file);
        const QImage picture = reader.read();
        if (picture.isNull()) {
            ZelCore::SceneLog::critical(QStringLiteral("ERROR:The house-plan picture \"%1\" cannot be read: %2")
                                            .arg(file, reader.errorString())
                                            .toStdString());
            if (m_host.tellUser)
                m_host.tellUser(QString::fromUtf8("无法读取户型图：%1\n文件无法打开，或不是 JPG、PNG 格式的图片；"
                                                  "户型图未作改动。")
                                    .arg(file));
            return;
        }
        if (m_scene)
            m_scene->setBackgroundBrush(QBrush(QPixmap::fromImage(picture)));
        call(m_host.showPlan, true);
        call(m_host.hideToolWindows, true);
        call(m_host.enableGenerate, true);
    }
    if (m_host.setSceneSource)
        m_host.setSceneSource(SceneSource::ManualDesign);
}

void PlanDesignCommands::generateH()
{
    // The loading thread owns the scene while a load runs.
    if (m_host.busy && m_host.busy())
        return;
    if (!m_host.freshScene) {
        ZelCore::SceneLog::critical("ERROR:program error: the house-design commands were given no way to open a "
                                    "fresh scene (Host::freshScene); no house is generated");
        return;
    }
    // A room drawn but not yet ended with the right button is part of the
    // plan the user sees: it is ended here and built with the others.
    if (m_scene)
        m_scene->finishDrawingInProgress();
    // The house never joins the scene that is open: that one is saved or
    // left first, and stays as it is when the user cancels. A plan without
    // rooms builds nothing and leaves the scene alone.
    if (m_scene && !m_scene->records().empty() && !m_host.freshScene())
        return;
    if (m_scene) {
        m_scene->generationHouse();
        if (m_scene->builtRoomCount() > 0 && m_host.houseGenerated)
            m_host.houseGenerated();
        const size_t skipped = m_scene->skippedRooms().size();
        if (skipped > 0 && m_host.tellUser)
            m_host.tellUser(QString::fromUtf8("%1 个房间未能生成：房间的轮廓至少要有三个不在一条直线上的角点"
                                              "（用左键依次点出各个角点，右键结束绘制）。")
                                .arg(skipped));
    }
    call(m_host.showPlan, false);
    call(m_host.hideToolWindows, false);
    call(m_host.enableGenerate, false);
    if (m_host.setSceneSource)
        m_host.setSceneSource(SceneSource::ManualDesign);
}

void PlanDesignCommands::leavePlan()
{
    call(m_host.showPlan, false);
    call(m_host.hideToolWindows, false);
    // Generating is offered with the plan on screen, where it is built from.
    call(m_host.enableGenerate, false);
}

void PlanDesignCommands::sceneReplaced()
{
    if (m_host.planShown && m_host.planShown())
        leavePlan();
    if (m_scene)
        m_scene->startOver();
}

} // namespace Zel
