/*
 * Holds one process-wide pointer to the dialogs and, while it is null, hands out a static base
 * object whose dialog methods return false and leave their arguments untouched.
 */
#include "document/etdocumentdialogs.h"

namespace {

ETDocumentDialogs *&installedDocumentDialogs()
{
    static ETDocumentDialogs *s_dialogs = nullptr;
    return s_dialogs;
}

} // namespace

ETDocumentDialogs *ETDocumentDialogs::instance()
{
    static ETDocumentDialogs s_cancelling;
    ETDocumentDialogs *installed = installedDocumentDialogs();
    return installed ? installed : &s_cancelling;
}

void ETDocumentDialogs::setInstance(ETDocumentDialogs *dialogs)
{
    // Passing null brings the cancelling default back.
    installedDocumentDialogs() = dialogs;
}

bool ETDocumentDialogs::borderSettings(int *, QColor *, int *)
{
    return false;
}

bool ETDocumentDialogs::editText(ETPhotoFunText *)
{
    return false;
}

bool ETDocumentDialogs::correctPhoto(ETImage *, bool *, ETImage **)
{
    return false;
}
