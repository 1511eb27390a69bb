#pragma once

class ETPhotoFunArea;
class ETPhotoFunPage;

// What the editor tells its painters about the user's focus: the active (selected) page
// and area, and the page and area under the mouse. All none by default; copied into every
// painting call.
struct ETPhotoFunRenderHints
{
    ETPhotoFunPage *activePage = nullptr;
    ETPhotoFunArea *activeArea = nullptr;
    ETPhotoFunPage *highlightedPage = nullptr;
    ETPhotoFunArea *highlightedArea = nullptr;
};
