#include "core/ettemplateattributereaders.h"

#include "core/etxmlhelpers.h"

#include <QDebug>

#include <span>

namespace {

struct WordEntry
{
    QLatin1StringView word;
    int value;
};

int lookup(const QString &word, std::span<const WordEntry> table, int fallback)
{
    for (const WordEntry &entry : table) {
        if (word == entry.word)
            return entry.value;
    }
    return fallback;
}

QString attribute(const QDomNode &node, const char *name, const char *defaultValue)
{
    return elementAttribute(node.toElement(), QLatin1StringView(name), QLatin1StringView(defaultValue));
}

QString lowerAttribute(const QDomNode &node, const char *name, const char *defaultValue)
{
    return elementAttributeLower(node.toElement(), QLatin1StringView(name), QLatin1StringView(defaultValue));
}

int readKind(const QDomNode &node, const char *name, const char *defaultValue)
{
    static constexpr WordEntry kinds[] = {
        {QLatin1StringView("foreground-mask"), 2}, {QLatin1StringView("background-mask"), 512},
        {QLatin1StringView("greetingcard"), 8},    {QLatin1StringView("content-page"), 4},
        {QLatin1StringView("content-0"), 16},      {QLatin1StringView("content-1"), 32},
        {QLatin1StringView("content-2"), 64},      {QLatin1StringView("content-3"), 128},
        {QLatin1StringView("content-4"), 256},
    };
    return lookup(lowerAttribute(node, name, defaultValue), kinds, 1);
}

} // namespace

int readTemplateAlign(const QDomNode &node)
{
    static constexpr WordEntry placements[] = {
        {QLatin1StringView("nowhere"), 0},     {QLatin1StringView("leftpage"), 1},
        {QLatin1StringView("left"), 1},        {QLatin1StringView("rightpage"), 2},
        {QLatin1StringView("right"), 2},       {QLatin1StringView("coverpage"), 4},
        {QLatin1StringView("cover"), 4},       {QLatin1StringView("normalpages"), 3},
    };
    return lookup(attribute(node, "align", "anywhere"), placements, 7);
}

int readAreaAlign(const QDomNode &node)
{
    static constexpr WordEntry placements[] = {
        {QLatin1StringView("nowhere"), 0},     {QLatin1StringView("leftpage"), 1},
        {QLatin1StringView("left"), 1},        {QLatin1StringView("rightpage"), 2},
        {QLatin1StringView("right"), 2},       {QLatin1StringView("spinepage"), 4},
        {QLatin1StringView("spine"), 4},
    };
    return lookup(attribute(node, "align", "anywhere"), placements, 7);
}

int readTemplateType(const QDomNode &node)
{
    return readKind(node, "type", "content-page");
}

int readBackgroundType(const QDomNode &node)
{
    return readKind(node, "backgroundType", "content-background");
}

int readOrientation(const QDomElement &element)
{
    constexpr int any = 63;
    const QString orientation = lowerAttribute(element, "orientation", "");
    if (orientation.isEmpty()) {
        const QString category = lowerAttribute(element, "category", "");
        return category == QLatin1StringView("hintergrund") || category == QLatin1StringView("calendarium")
            ? any
            : 1;
    }
    static constexpr WordEntry orientations[] = {
        {QLatin1StringView("portrait"), 1},       {QLatin1StringView("landscape"), 2},
        {QLatin1StringView("landscape_large"), 32}, {QLatin1StringView("landscape_slim"), 16},
        {QLatin1StringView("portrait_slim"), 8},  {QLatin1StringView("quadratic"), 4},
    };
    return lookup(orientation, orientations, any);
}

int readRepeat(const QDomNode &node)
{
    static constexpr WordEntry repeats[] = {
        {QLatin1StringView("everywhere"), 2},
        {QLatin1StringView("on_all_normal_pages"), 3},
        {QLatin1StringView("on_all_normal_left_pages"), 4},
        {QLatin1StringView("on_all_normal_right_pages"), 5},
        {QLatin1StringView("here_and_the_following"), 8},
        {QLatin1StringView("on_all_same_aligned_normal_pages"), 9},
    };
    return lookup(lowerAttribute(node, "repeat", "once"), repeats, 1);
}

bool readStayOnPage(const QDomNode &node)
{
    return lowerAttribute(node, "stayonpage", "false") == QLatin1StringView("true");
}

int readImageSize(const QDomNode &node)
{
    return lowerAttribute(node, "imagesize", "singlepage") == QLatin1StringView("doublepage") ? 1 : 0;
}

bool readIsLocked(const QDomNode &node, bool lockedByDefault)
{
    const QString locked = lowerAttribute(node, "islocked", lockedByDefault ? "true" : "false");
    return locked != QLatin1StringView("false") && locked != QLatin1StringView("no");
}

QString readReferenceId(const QDomNode &node, const QString &defaultId)
{
    return elementAttributeLower(node.toElement(), QStringLiteral("referenceid"), defaultId);
}

int readImageFx(const QDomNode &node)
{
    return lowerAttribute(node, "imageFX", "") == QLatin1StringView("gray") ? 1 : 0;
}
