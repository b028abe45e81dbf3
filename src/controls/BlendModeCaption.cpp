/*
 * Turns a blend mode into its caption by using the enum value as an index into a table of Korean
 * source texts and translating the entry found.
 */
#include "controls/BlendModeCaption.h"

#include <QCoreApplication>
#include <array>

namespace {

// Indexed by TBlendMode.
constexpr std::array<const char*, BlendModeCount> Captions{
    QT_TRANSLATE_NOOP("TBlendMode", "보통"),
    QT_TRANSLATE_NOOP("TBlendMode", "곱하기"),
    QT_TRANSLATE_NOOP("TBlendMode", "스크린"),
    QT_TRANSLATE_NOOP("TBlendMode", "오버레이"),
    QT_TRANSLATE_NOOP("TBlendMode", "어둡게"),
    QT_TRANSLATE_NOOP("TBlendMode", "밝게"),
    QT_TRANSLATE_NOOP("TBlendMode", "색상 닷지"),
    QT_TRANSLATE_NOOP("TBlendMode", "색상 번"),
    QT_TRANSLATE_NOOP("TBlendMode", "하드 라이트"),
    QT_TRANSLATE_NOOP("TBlendMode", "소프트 라이트"),
    QT_TRANSLATE_NOOP("TBlendMode", "차이"),
    QT_TRANSLATE_NOOP("TBlendMode", "제외"),
    QT_TRANSLATE_NOOP("TBlendMode", "색조"),
    QT_TRANSLATE_NOOP("TBlendMode", "채도"),
    QT_TRANSLATE_NOOP("TBlendMode", "색상"),
    QT_TRANSLATE_NOOP("TBlendMode", "광도"),
    QT_TRANSLATE_NOOP("TBlendMode", "더하기"),
};

} // namespace

// The table only marks its texts for translation; the lookup happens on each call, so a caption
// follows the translator installed at that moment. mode must be below BlendModeCount.
QString BlendModeCaption(TBlendMode mode) {
    return QCoreApplication::translate("TBlendMode", Captions[std::size_t(mode)]);
}
