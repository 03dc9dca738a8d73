/*
 * Builds the label of one undo step from its record: the kind of edit, followed by the touched
 * object's name when there is a single one to give. The record's kind also decides which derived
 * type it is cast to, so the kind and the real type of a record must agree.
 */
#include "UndoStepNames.h"

#include "Operate.h"

namespace Zel {

namespace {

const char* kindName(const Operate& record)
{
    switch (record.kind) {
    case OPERATE_MOVE:
        return "移动";
    case OPERATE_ROTATE:
        return "旋转";
    case OPERATE_SCALE:
        return "缩放";
    case OPERATE_COLOURPANEL:
        return "更换材质";
    case OPERATE_CASTSHADOWS:
        return "阴影";
    case OPERATE_ENTITIES:
        // One kind covers both directions; the record's removed flag tells a deletion from an
        // addition.
        return static_cast<const OperateEntities&>(record).removed ? "删除物体" : "添加物体";
    case OPERATE_LIGHT:
        return "灯光属性";
    case OPERATE_EMISSIVE:
        return "自发光";
    case OPERATE_AMBIENT:
        return "环境光";
    case OPERATE_DIFFUSE:
        return "漫反射";
    case OPERATE_SPECULAR:
        return "镜面光";
    case OPERATE_SHADOWLIGHT:
        return "阴影明暗度";
    case OPERATE_SHADOWSHADE:
        return "阴影柔化度";
    case OPERATE_HALO:
        return "光晕";
    case OPERATE_SHININESS:
        return "光泽度";
    case OPERATE_BRIGHTNESS:
        return "亮度";
    case OPERATE_EFFECTMODULUS:
        return "效果系数";
    case OPERATE_PERPIXELLIGHT:
        return "灯光效果";
    case OPERATE_EFFECTTYPE:
        return "效果类型";
    case OPERATE_PICTURE:
        return "贴图";
    case OPERATE_COMPOUND:
        return static_cast<const OperateCompound&>(record).purpose == OperateCompound::Purpose::Replace ? "替换"
                                                                                                      : "放置模块";
    // A kind without a case of its own still gets a general word, so a step's label is not empty.
    default:
        return "编辑";
    }
}

// The object a record names, or the one object a group record moved or
// turned; empty for several objects.
std::string objectOf(const Operate& record)
{
    // Any name other than the shared group name is the object's own and is used as it is.
    if (record.name != OPERATE_GROUP_NAME)
        return record.name;
    // A group move is named only when it holds one entry: a single move of "chair_2" gives
    // "chair_2", two moves give an empty name.
    if (record.kind == OPERATE_MOVE) {
        const auto& moves = static_cast<const OperateMove&>(record).moves;
        return moves.size() == 1 ? moves.front().nodeName : std::string();
    }
    if (record.kind == OPERATE_ROTATE) {
        const auto& turns = static_cast<const OperateRotate&>(record).rotations;
        return turns.size() == 1 ? turns.front().nodeName : std::string();
    }
    // Group records of the other kinds are not looked into and give no name.
    return std::string();
}

} // namespace

QString undoStepName(const Operate* record)
{
    if (!record)
        return QString();
    QString text = QString::fromUtf8(kindName(*record));
    std::string object = objectOf(*record);
    if (record->kind == OPERATE_ENTITIES && object == OPERATE_GROUP_NAME)
        object.clear();
    // With a name the label reads "移动 chair_2"; without one it is just "移动", with no trailing
    // space.
    if (!object.empty())
        text += QLatin1Char(' ') + QString::fromStdString(object);
    return text;
}

} // namespace Zel
