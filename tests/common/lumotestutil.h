#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QString>

// Small helpers shared by the tests.
namespace LumoTest {

// Absolute path of a fixture below tests/data.
QString dataPath(const QString &relative);

// Absolute path of a file of the shipped resource directory.
QString shippedResource(const QString &relative);

// Path of the built program, for tests that run it as a process.
QString lumoBinary();

// The document element of an XML text, null when the text does not parse.
QDomElement parseElement(const QString &xml);

// Writes bytes to a file, creating its folders; returns false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);

// Hides the modal "browser is opening" box that opening a page leaves up for a few
// seconds, so that it does not swallow the key presses of the next test.
void hideBrowserWaitBox();

} // namespace LumoTest
