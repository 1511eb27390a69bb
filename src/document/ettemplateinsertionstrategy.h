#pragma once

// To which pages of a product a template goes. The keywords in brackets are the template's
// "repeat" attribute.
enum ETTemplateInsertionStrategy {
    // The template's own strategy, or OnlyThisPage when it names none.
    TemplateOwnStrategy = 0,
    // "once"
    OnlyThisPage = 1,
    // "everywhere"
    OnAllPages = 2,
    // "on_all_normal_pages": from the first normal page to the last page that is not empty.
    OnAllNormalPages = 3,
    // "on_all_normal_left_pages", "on_all_normal_right_pages": as 3, left (right) pages only.
    OnAllNormalLeftPages = 4,
    OnAllNormalRightPages = 5,
    // As 3, upper (lower) pages of a stacked product only.
    OnAllNormalUpperPages = 6,
    OnAllNormalLowerPages = 7,
    // "here_and_the_following"
    HereAndTheFollowing = 8,
    // "on_all_same_aligned_normal_pages": 4 to 7 by the position of the given page.
    OnAllSameAlignedNormalPages = 9,
};
