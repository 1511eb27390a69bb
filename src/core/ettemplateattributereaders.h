#pragma once

#include "core/etxmltree.h"

#include <QString>

// Readers of the attributes and children of template and slot elements. None fails: a
// missing or unknown word gives the value documented with the reader. Lower-cased
// attributes are compared lower-cased; the others must match exactly.

// Placement bits: 1 left page, 2 right page, 4 cover (template) or spine (slot); 7 anywhere.
// Template form: "nowhere" 0, "leftpage"/"left" 1, "rightpage"/"right" 2, "coverpage"/"cover" 4,
// "normalpages" 3, anything else 7.
int readTemplateAlign(const ETXmlElement &element);
// Slot form: "nowhere" 0, "leftpage"/"left" 1, "rightpage"/"right" 2, "spinepage"/"spine" 4,
// anything else 7.
int readAreaAlign(const ETXmlElement &element);

// Template kind bits of "type" (default "content-page") and "backgroundType" (default
// "content-background"): "foreground-mask" 2, "content-page" 4, "greetingcard" 8,
// "content-0".."content-4" 16..256, "background-mask" 512, anything else 1.
int readTemplateType(const ETXmlElement &element);
int readBackgroundType(const ETXmlElement &element);

// Orientation bits: 1 portrait, 2 landscape, 4 quadratic, 8 portrait_slim, 16 landscape_slim,
// 32 landscape_large, 63 any. Without an orientation, backgrounds and calendar grids
// ("hintergrund", "calendarium" categories) fit any page, everything else is portrait.
int readOrientation(const ETXmlElement &element);

// "once" 1 (also unknown), "everywhere" 2, "on_all_normal_pages" 3, "on_all_normal_left_pages" 4,
// "on_all_normal_right_pages" 5, "here_and_the_following" 8, "on_all_same_aligned_normal_pages" 9.
int readRepeat(const ETXmlElement &element);
// Only "true" keeps a content on its page.
bool readStayOnPage(const ETXmlElement &element);
// 1 for "doublepage", otherwise 0.
int readImageSize(const ETXmlElement &element);
// "true"/"yes" true, "false"/"no" false, any other word true; missing gives the default.
bool readIsLocked(const ETXmlElement &element, bool lockedByDefault);
// Lower-cased "referenceid", or the default when missing.
QString readReferenceId(const ETXmlElement &element, const QString &defaultId);
// 1 for "gray" (greyscale), otherwise 0.
int readImageFx(const ETXmlElement &element);
