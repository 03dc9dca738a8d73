/*
 * Looks up a text by context and source in a small compiled-in table and returns its Chinese.
 */
#include "ProgramTranslator.h"

#include <cstring>

namespace Zel {

namespace {

struct Translation {
    const char* context;
    const char* source;
    const char* chinese;
};

// Both keys must equal the strings in the calling code byte for byte; a changed source text
// silently loses its translation.
const Translation kTranslations[] = {
    {"Zel::PlanToolbox", "Blue Grid", "蓝色网格"},
    {"Zel::PlanToolbox", "White Grid", "白色网格"},
    {"Zel::PlanToolbox", "Gray Grid", "灰色网格"},
    {"Zel::PlanToolbox", "No Grid", "无网格"},
    {"Zel::OgreMainWindow", "Image Files(*.jpg *.png)", "图片文件(*.jpg *.png)"},
};

} // namespace

QString ProgramTranslator::translate(const char* context, const char* sourceText, const char*, int) const
{
    if (!context || !sourceText)
        return QString();
    for (const Translation& t : kTranslations)
        if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, sourceText) == 0)
            return QString::fromUtf8(t.chinese);
    // A null string means not translated here, so Qt goes on to other installed translators and
    // finally the source text.
    return QString();
}

} // namespace Zel
