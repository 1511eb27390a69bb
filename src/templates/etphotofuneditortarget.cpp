/*
 * Keeps one process-wide map from template kind to editor controller and finds the editor that is
 * current. The map holds plain pointers, so the destructor has to take out its own entries.
 */
#include "templates/etphotofuneditortarget.h"

#include "templates/etcurrenteditor.h"

#include <QHash>

namespace {
QHash<int, ETPhotoFunEditorTarget *> &editorTargetsByKind()
{
    static QHash<int, ETPhotoFunEditorTarget *> editors;
    return editors;
}
} // namespace

ETPhotoFunEditorTarget::~ETPhotoFunEditorTarget()
{
    QHash<int, ETPhotoFunEditorTarget *> &editors = editorTargetsByKind();
    // Searches by value because one editor may be registered under several kinds; erase() already
    // returns the next entry.
    for (auto it = editors.begin(); it != editors.end();) {
        if (it.value() == this)
            it = editors.erase(it);
        else
            ++it;
    }
}

ETPhotoFunEditorTarget *ETPhotoFunEditorTarget::current()
{
    return dynamic_cast<ETPhotoFunEditorTarget *>(ETCurrentEditor::current());
}

ETPhotoFunEditorTarget *ETPhotoFunEditorTarget::forKind(int templateKind)
{
    return editorTargetsByKind().value(templateKind);
}

void ETPhotoFunEditorTarget::setForKind(int templateKind, ETPhotoFunEditorTarget *editor)
{
    if (editor)
        editorTargetsByKind().insert(templateKind, editor);
    else
        editorTargetsByKind().remove(templateKind);
}
