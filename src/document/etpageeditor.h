#pragma once

class ETPhotoFunArea;
class ETPhotoFunPage;

// The editor that places pictures through the page models: after an insertion or a drop
// the page and area that took the last picture become the active ones. The page editor is
// one; the models know no more of it.
class ETPageEditor
{
public:
    virtual ~ETPageEditor() = default;

    // notify tells the views of the change.
    virtual void setActivePageAndArea(ETPhotoFunPage *page, ETPhotoFunArea *area, bool notify) = 0;
};
