/*
 * Turns attribute words of an XML element into the integer codes and flags of a template. A reader
 * fetches the word through a shared helper, with a default for a missing attribute, and most then
 * look it up in a constant table. A word the table lacks gives the reader's fallback instead of an
 * error, so misspelt input still yields a code. Nothing is kept between calls.
 */
#include "core/ettemplateattributereaders.h"

#include "core/etxmlhelpers.h"

#include <QDebug>

#include <span>

namespace {

struct WordEntry
{
    // A view owns no text; the string literals it points at live as long as the program.
    QLatin1StringView word;
    int value;
};

// The comparison minds case, so "Left" does not match "left". Several words may share one value.
int lookup(const QString &word, std::span<const WordEntry> table, int fallback)
{
    for (const WordEntry &entry : table) {
        if (word == entry.word)
            return entry.value;
    }
    return fallback;
}

QString attribute(const ETXmlElement &element, const char *name, const char *defaultValue)
{
    return elementAttribute(element, QLatin1StringView(name), QLatin1StringView(defaultValue));
}

QString lowerAttribute(const ETXmlElement &element, const char *name, const char *defaultValue)
{
    return elementAttributeLower(element, QLatin1StringView(name), QLatin1StringView(defaultValue));
}

int readKind(const ETXmlElement &element, const char *name, const char *defaultValue)
{
    static constexpr WordEntry kinds[] = {
        {QLatin1StringView("foreground-mask"), 2}, {QLatin1StringView("background-mask"), 512},
        {QLatin1StringView("greetingcard"), 8},    {QLatin1StringView("content-page"), 4},
        {QLatin1StringView("content-0"), 16},      {QLatin1StringView("content-1"), 32},
        {QLatin1StringView("content-2"), 64},      {QLatin1StringView("content-3"), 128},
        {QLatin1StringView("content-4"), 256},
    };
    // A word outside the table gives 1, the one power of two up to 512 that no entry uses.
    return lookup(lowerAttribute(element, name, defaultValue), kinds, 1);
}

} // namespace

int readTemplateAlign(const ETXmlElement &element)
{
    static constexpr WordEntry placements[] = {
        {QLatin1StringView("nowhere"), 0},     {QLatin1StringView("leftpage"), 1},
        {QLatin1StringView("left"), 1},        {QLatin1StringView("rightpage"), 2},
        {QLatin1StringView("right"), 2},       {QLatin1StringView("coverpage"), 4},
        {QLatin1StringView("cover"), 4},       {QLatin1StringView("normalpages"), 3},
    };
    // "anywhere" is left out of the table on purpose of the fallback: 7 is 1 + 2 + 4, left, right
    // and cover together, as "normalpages" is 1 + 2 = 3. An unknown word gives 7 too.
    return lookup(attribute(element, "align", "anywhere"), placements, 7);
}

int readAreaAlign(const ETXmlElement &element)
{
    static constexpr WordEntry placements[] = {
        {QLatin1StringView("nowhere"), 0},     {QLatin1StringView("leftpage"), 1},
        {QLatin1StringView("left"), 1},        {QLatin1StringView("rightpage"), 2},
        {QLatin1StringView("right"), 2},       {QLatin1StringView("spinepage"), 4},
        {QLatin1StringView("spine"), 4},
    };
    // Here 4 belongs to the spine, not the cover, and "normalpages" is no entry: it gives 7, not
    // 3.
    return lookup(attribute(element, "align", "anywhere"), placements, 7);
}

int readTemplateType(const ETXmlElement &element)
{
    // A missing type counts as "content-page" and gives 4, while an unknown word gives 1.
    return readKind(element, "type", "content-page");
}

int readBackgroundType(const ETXmlElement &element)
{
    // The default word is not in the table, so a missing attribute ends at the fallback 1.
    return readKind(element, "backgroundType", "content-background");
}

int readOrientation(const ETXmlElement &element)
{
    // The sum of the six orientation values below: 1 + 2 + 4 + 8 + 16 + 32. A new orientation must
    // be added here as well.
    constexpr int any = 63;
    const QString orientation = lowerAttribute(element, "orientation", "");
    // Without an orientation the category decides: the two named ones fit any orientation, others
    // count as portrait (1). A word that is present but unknown gives 63 instead.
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

int readRepeat(const ETXmlElement &element)
{
    static constexpr WordEntry repeats[] = {
        {QLatin1StringView("everywhere"), 2},
        {QLatin1StringView("on_all_normal_pages"), 3},
        {QLatin1StringView("on_all_normal_left_pages"), 4},
        {QLatin1StringView("on_all_normal_right_pages"), 5},
        {QLatin1StringView("here_and_the_following"), 8},
        {QLatin1StringView("on_all_same_aligned_normal_pages"), 9},
    };
    return lookup(lowerAttribute(element, "repeat", "once"), repeats, 1);
}

bool readStayOnPage(const ETXmlElement &element)
{
    // Only "true" counts; "yes" or "1" gives false.
    return lowerAttribute(element, "stayonpage", "false") == QLatin1StringView("true");
}

int readImageSize(const ETXmlElement &element)
{
    return lowerAttribute(element, "imagesize", "singlepage") == QLatin1StringView("doublepage") ? 1 : 0;
}

bool readIsLocked(const ETXmlElement &element, bool lockedByDefault)
{
    const QString locked = lowerAttribute(element, "islocked", lockedByDefault ? "true" : "false");
    // The test is the reverse of the one for stayonpage: every word but "false" and "no" locks,
    // even "0".
    return locked != QLatin1StringView("false") && locked != QLatin1StringView("no");
}

QString readReferenceId(const ETXmlElement &element, const QString &defaultId)
{
    return elementAttributeLower(element, QStringLiteral("referenceid"), defaultId);
}

int readImageFx(const ETXmlElement &element)
{
    return lowerAttribute(element, "imageFX", "") == QLatin1StringView("gray") ? 1 : 0;
}
