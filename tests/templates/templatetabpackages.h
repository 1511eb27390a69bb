#pragma once

#include <QByteArray>

class PhotoFunFixture;

// Template packages for the template tab tests: layouts of one to three pictures and one of
// a hundred, cover layouts, backgrounds with sub-categories and a multicolor one, a
// foreground mask, calendar grids and a theme content for the A4 landscape book.
namespace TemplateTabPackages {

QByteArray layoutsAndBackgrounds();
QByteArray themeContents();
// Writes both into the per-user "categories" folder, with the backgrounds' pictures.
void write(const PhotoFunFixture &fixture);

} // namespace TemplateTabPackages
