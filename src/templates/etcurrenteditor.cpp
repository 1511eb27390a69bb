/*
 * Holds one lookup function for the whole program and calls it anew for each current(), without
 * keeping its answer.
 */
#include "templates/etcurrenteditor.h"

namespace {

ETCurrentEditor::Lookup &currentEditorLookup()
{
    static ETCurrentEditor::Lookup s_lookup;
    return s_lookup;
}

} // namespace

ETCurrentEditor *ETCurrentEditor::current()
{
    const Lookup &lookup = currentEditorLookup();
    return lookup ? lookup() : nullptr;
}

void ETCurrentEditor::setCurrentLookup(const Lookup &lookup)
{
    currentEditorLookup() = lookup;
}
